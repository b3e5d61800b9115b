/*
 * Drives the update window in the same process against a loopback HTTP server, with a temporary
 * directory as the program directory. WindowFixture writes the old program file and a settings
 * file that points the client at the server and carries the public key of a fresh signing key.
 * serve() registers a package reply together with a signature over its body. Each test builds the
 * form, shows it so that activation starts the work, and waits until the form hides itself. The
 * first test holds the transfer part way to read the progress line, and records label boldness
 * when the client emits EndTransfer and Updating.
 */
#include "FrmUpdateClient.h"
#include "ActivityIndicator.h"
#include "HttpTestServer.h"
#include "QVRIOUtils.h"
#include "SigningKey.h"
#include "UpdateSettings.h"
#include "UpdaterTestSupport.h"
#include "ZipBytes.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

using namespace UpdaterTest;

namespace {
// Path the client is expected to request. The signature is served at the same path with ".sig"
// appended, which serve() and the request-order checks both rely on.
const QByteArray PackagePath = "/download/QuiveroRepresentantes_.zip";

// Finds a child label by object name and returns null when there is none; bold() dereferences the
// result, so it relies on the name checks done before it is used.
QLabel *label(QWidget &Form, const char *Name)
{
    return Form.findChild<QLabel *>(QString::fromLatin1(Name));
}

bool bold(QWidget &Form, const char *Name)
{
    return label(Form, Name)->font().bold();
}

// Per-test state: the temporary directory is handed to the form as its program directory, the
// server listens on a loopback port, and key signs whatever serve() publishes.
struct WindowFixture {
    QTemporaryDir dir;
    HttpTestServer server;
    SigningKey key;

    WindowFixture()
    {
        // The program file starts with the old content, so a failed update can be told from a
        // finished one by reading the file back.
        writeFile(dir.filePath(QStringLiteral("QuiveroRepresentantes")), standIn("old"), true);
        // Settings give the client this server's address and this fixture's public key, so
        // signatures made with key are the ones that match.
        writeSettings(dir.path(),
            { { QString::fromLatin1(TUpdateSettings::BaseAddress.key), server.baseAddress() },
                { QString::fromLatin1(TUpdateSettings::PublicKey.key), key.publicKeyBase64() } });
    }
    // Registers the package reply and a signature computed over that same body, so any body a test
    // builds keeps a matching signature. holdAfter and contentLength affect only the package
    // reply, not the signature reply.
    void serve(const HttpTestServer::Reply &Reply)
    {
        server.setReply(PackagePath, Reply);
        server.setReply(PackagePath + ".sig", HttpTestServer::file(key.sign(Reply.body)));
    }
};
} // namespace

TEST(FrmUpdateClient, Window_ShowsEachStepInBoldAndClosesWhenTheProgramIsUpdated)
{
    WindowFixture f;
    // The package is padded so the transfer can be held at 1,5 KB.
    auto reply = HttpTestServer::file(zipBytes({ ZipEntry::file("QuiveroRepresentantes", standIn("new"), 0100755),
        ZipEntry::file("html/padding.txt", QByteArray(4000, 'x')) }));
    // The server writes 1536 bytes of the body and then waits for releaseHeld(), so the form can
    // be inspected while the download is part way.
    reply.holdAfter = 1536;
    f.serve(reply);
    // Total package size in bytes, used to check the progress text and the final byte count.
    const qint64 size = reply.body.size();

    TFrmUpdateClient form(f.dir.path(), { QStringLiteral("QuiveroRepresentantes"), QString() });
    // Every label the test reads must exist; otherwise bold() and label()->text() would
    // dereference null.
    for (const char *name : { "ImgLogo", "Label1", "LabelDownload", "LabelZipFile", "LabelUpdateFile" })
        ASSERT_NE(label(form, name), nullptr) << name;
    auto *indicator = form.findChild<TActivityIndicator *>(QStringLiteral("ActivityIndicator"));
    ASSERT_NE(indicator, nullptr);

    // Before the window is shown: the texts of the start.
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Quivero Plenix Update QuiveroRepresentantes_"));
    EXPECT_EQ(label(form, "Label1")->text(), QStringLiteral("Atualização"));
    EXPECT_TRUE(bold(form, "Label1"));
    EXPECT_EQ(label(form, "Label1")->font().pixelSize(), 19);
    EXPECT_TRUE(label(form, "LabelDownload")->text().isEmpty());
    EXPECT_EQ(label(form, "LabelZipFile")->text(), QStringLiteral("Descompactando Arquivo..."));
    EXPECT_EQ(label(form, "LabelUpdateFile")->text(), QStringLiteral("Atualizando Aplicação..."));
    EXPECT_FALSE(label(form, "ImgLogo")->pixmap().isNull());
    EXPECT_EQ(form.size(), QSize(460, 180));
    EXPECT_EQ(form.minimumSize(), QSize(460, 180));
    EXPECT_EQ(form.maximumSize(), QSize(460, 180));
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // The form is already centred on the primary screen's available area before it is shown.
    EXPECT_EQ(form.geometry().center(), QGuiApplication::primaryScreen()->availableGeometry().center());
    // Building the form sends no request; nothing is fetched before the window is shown.
    EXPECT_TRUE(f.server.requests().isEmpty());

    // Steps as the window shows them, sampled as each one begins.
    struct Step {
        // Boldness of the three step labels at the moment of sampling, plus the text of the
        // download line.
        bool download, zip, update;
        QString downloadText;
    };
    QList<Step> steps;
    // Connected with the form as context, so a sample is taken on each EndTransfer and each
    // Updating signal for as long as the form exists.
    auto sample = [&] {
        steps.append({ bold(form, "LabelDownload"), bold(form, "LabelZipFile"), bold(form, "LabelUpdateFile"),
            label(form, "LabelDownload")->text() });
    };
    QObject::connect(&form.Client(), &TUpdateClient::EndTransfer, &form, sample);
    QObject::connect(&form.Client(), &TUpdateClient::Updating, &form, sample);

    // Activation starts the download.
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // The counter must settle at exactly 1536 because the server sends nothing more until
    // releaseHeld(). The percentage checked next uses integer division: for a 4096-byte body,
    // 1536*100/4096 gives 37, not 37.5.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.BytesTransferred() == 1536; }, 10000));
    // The server said the size: the line shows the share received too.
    EXPECT_EQ(label(form, "LabelDownload")->text(),
        QStringLiteral("Transferindo Arquivo 1,5 KB de %1 (%2%)")
            .arg(TQVRIOUtils::FileSize(size))
            .arg(1536 * 100 / size));
    EXPECT_TRUE(bold(form, "LabelDownload"));
    EXPECT_FALSE(bold(form, "LabelZipFile"));
    EXPECT_TRUE(indicator->Animate());
    EXPECT_EQ(indicator->FrameDelay(), 40);

    // Another window takes the focus and gives it back: still one download.
    QWidget other;
    // A second top-level window takes activation away. If every activation started a download, the
    // request list checked later would hold more than two entries.
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    other.close();

    // Sends the rest of the body; the form then unpacks, updates and hides itself.
    f.server.releaseHeld();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form.isVisible(); }, 20000));
    EXPECT_TRUE(form.Updated());
    // The signature is fetched before the package, and each is fetched once.
    EXPECT_EQ(f.server.requests(), (QList<QByteArray> { PackagePath + ".sig", PackagePath }));
    EXPECT_EQ(form.BytesTransferred(), size);
    // One sample for EndTransfer and one for Updating, in that order.
    ASSERT_EQ(steps.size(), 2);
    const QString done = QStringLiteral("Tranferência Concluída ") + TQVRIOUtils::FileSize(size);
    // Transfer done: unpacking in bold.
    EXPECT_FALSE(steps[0].download);
    EXPECT_TRUE(steps[0].zip);
    EXPECT_FALSE(steps[0].update);
    EXPECT_EQ(steps[0].downloadText, done);
    // Unpacked: updating in bold.
    EXPECT_FALSE(steps[1].download);
    EXPECT_FALSE(steps[1].zip);
    EXPECT_TRUE(steps[1].update);
    // Closed: nothing in bold, the indicator stopped.
    EXPECT_FALSE(bold(form, "LabelUpdateFile"));
    // The indicator stops once the form has closed.
    EXPECT_FALSE(indicator->Animate());
    // After the update, a file named restarted must appear in the program directory holding the
    // new content.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return readFile(f.dir.filePath(QStringLiteral("restarted"))).trimmed() == "new"; }, 10000));
}

TEST(FrmUpdateClient, TransferOfUnknownSize_ShowsTheBytesReceived)
{
    WindowFixture f;
    auto reply = HttpTestServer::file(zipBytes({ ZipEntry::file("QuiveroRepresentantes", standIn("new"), 0100755),
        ZipEntry::file("html/padding.txt", QByteArray(4000, 'x')) }));
    reply.holdAfter = 1536;
    // With -1 the server omits Content-Length, so the line shows only the bytes received, with no
    // total and no percentage.
    reply.contentLength = -1;
    f.serve(reply);
    TFrmUpdateClient form(f.dir.path(), { QStringLiteral("QuiveroRepresentantes"), QString() });
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.BytesTransferred() == 1536; }, 10000));
    EXPECT_EQ(label(form, "LabelDownload")->text(), QStringLiteral("Transferindo Arquivo 1,5 KB"));
    f.server.releaseHeld();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form.isVisible(); }, 20000));
    EXPECT_TRUE(form.Updated());
}

TEST(FrmUpdateClient, MissingPackage_ClosesTheWindowSilently)
{
    WindowFixture f;
    // Only the signature is registered; the package path is unregistered, so the server answers it
    // with 404.
    f.server.setReply(PackagePath + ".sig", HttpTestServer::file(f.key.sign("the package")));
    TFrmUpdateClient form(f.dir.path(), { QStringLiteral("QuiveroRepresentantes"), QString() });
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // The form hides on its own without any user action.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form.isVisible(); }, 20000));
    EXPECT_FALSE(form.Updated());
    // The package is still requested after the signature, and the failure shows up only as the 404
    // reply.
    EXPECT_EQ(f.server.requests(), (QList<QByteArray> { PackagePath + ".sig", PackagePath }));
    // No message of any kind: the program started again shows why.
    for (const QWidget *window : QApplication::topLevelWidgets())
        EXPECT_FALSE(window->isVisible()) << window->metaObject()->className();
    // The program file keeps its old content.
    EXPECT_EQ(readFile(f.dir.filePath(QStringLiteral("QuiveroRepresentantes"))), standIn("old"));
}
