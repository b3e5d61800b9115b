/*
 * Exercises the update download against an in-process HTTP or HTTPS test server. Transfer owns a
 * temporary target folder and a downloader, and records the downloader's start, progress, end and
 * error signals in plain fields. Its run() starts one transfer and keeps the event loop turning
 * until an end or an error has been recorded. The tests cover a complete transfer with its
 * progress, trust through a given CA file, which redirects are followed, failures that must leave
 * the earlier package and no ".part" file behind, and a second Start while a transfer is running.
 */
#include "UpdateDownload.h"
#include "HttpTestServer.h"
#include "TestCertificates.h"
#include "UpdaterTestSupport.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>

using namespace UpdaterTest;

namespace {
// Path the servers answer at. The download URL is the server's base address plus the file name,
// and the first test expects exactly this path to be requested, so the base address has to end in
// this folder.
const QByteArray PackagePath = "/download/QuiveroRepresentantes_.zip";

// Fills every byte with a repeating a to z, so a body cut or shifted in transit no longer compares
// equal; for example, Size 28 gives the alphabet followed by "ab".
QByteArray packageBytes(int Size)
{
    QByteArray bytes(Size, Qt::Uninitialized);
    for (int i = 0; i < Size; ++i)
        bytes[i] = char('a' + i % 26);
    return bytes;
}

// A function-local static, so the test certificates are built on the first call and then shared by
// every test in the process.
const TestCertificates &certificates()
{
    static const TestCertificates certs;
    return certs;
}

// One transfer into a temporary folder, run to its end.
struct Transfer {
    QTemporaryDir dir;
    // Works only because dir is declared before target, so the folder exists when its path is
    // taken.
    QString target = dir.filePath(QStringLiteral("QuiveroRepresentantes_.zip"));
    TUpdateDownload download;
    // Left empty until EndTransfer sets true or Error sets false; run() waits for it to get a
    // value.
    std::optional<bool> ok;
    QList<qint64> progress;
    // Stays -1 unless EndTransfer fires; the failure test relies on it staying so.
    qint64 ended = -1;
    int started = 0;

    Transfer()
    {
        // Each lambda uses the downloader as its context object, so the connections go away
        // together with the downloader that Transfer owns.
        QObject::connect(&download, &TUpdateDownload::StartTransfer, &download, [this] { ++started; });
        QObject::connect(&download, &TUpdateDownload::Transfer, &download, [this](qint64 n) { progress.append(n); });
        QObject::connect(&download, &TUpdateDownload::EndTransfer, &download, [this](qint64 n) {
            ended = n;
            ok = true;
        });
        QObject::connect(&download, &TUpdateDownload::Error, &download, [this](const QString &) { ok = false; });
    }
    bool run(const QString &Url)
    {
        // A Start that is refused at once returns false here without any wait.
        if (!download.Start(QUrl(Url), target))
            return false;
        // qWaitFor keeps processing events, which the transfer needs in order to advance; on a 30
        // s timeout this expectation fails and value_or turns the missing result into false.
        EXPECT_TRUE(QTest::qWaitFor([this] { return ok.has_value(); }, 30000));
        return ok.value_or(false);
    }
};
} // namespace

TEST(UpdateDownload, Transfer_StoresThePackageAndReportsProgress)
{
    HttpTestServer server;
    ASSERT_TRUE(server.isListening());
    // 3 MiB, large enough that progress is reported more than once.
    const QByteArray body = packageBytes(3 << 20);
    server.setReply(PackagePath, HttpTestServer::file(body));
    Transfer t;
    ASSERT_TRUE(t.run(server.baseAddress() + QStringLiteral("QuiveroRepresentantes_.zip")))
        << t.download.MessageError().toStdString();
    EXPECT_EQ(server.requests(), QList<QByteArray> { PackagePath });
    EXPECT_EQ(readFile(t.target), body);
    // After success no ".part" file may remain beside the target.
    EXPECT_FALSE(QFileInfo::exists(t.target + QStringLiteral(".part")));
    EXPECT_EQ(t.started, 1);
    EXPECT_EQ(t.ended, body.size());
    ASSERT_FALSE(t.progress.isEmpty());
    EXPECT_EQ(t.progress.last(), body.size());
    // Progress counts must never go down, and the last one must equal the full body size.
    EXPECT_TRUE(std::is_sorted(t.progress.begin(), t.progress.end()));
}

TEST(UpdateDownload, TrustedCertificate_IsAccepted)
{
    ASSERT_TRUE(certificates().isValid()) << certificates().failure().toStdString();
    const QSslConfiguration tls = certificates().loopbackServer();
    // The server presents the loopback certificate; the transfer succeeds only because the test CA
    // file is handed to the downloader.
    HttpTestServer server(&tls);
    server.setReply(PackagePath, HttpTestServer::file("package"));
    Transfer t;
    t.download.SetCaFile(certificates().caFile());
    EXPECT_TRUE(t.run(server.baseAddress() + QStringLiteral("QuiveroRepresentantes_.zip")))
        << t.download.MessageError().toStdString();
    EXPECT_EQ(readFile(t.target), "package");
}

TEST(UpdateDownload, Redirects_FollowedOnlyToHttpsOrWithinAPlainAddress)
{
    ASSERT_TRUE(certificates().isValid()) << certificates().failure().toStdString();
    const QSslConfiguration tls = certificates().loopbackServer();
    HttpTestServer secure(&tls);
    HttpTestServer plain;
    secure.setReply("/download/moved.zip", HttpTestServer::file("secure package"));
    plain.setReply("/download/moved.zip", HttpTestServer::file("plain package"));
    // Absolute address of the moved file on the HTTPS server.
    const QByteArray toSecure = secure.baseAddress().toLatin1() + "moved.zip";
    const QByteArray toPlain = plain.baseAddress().toLatin1() + "moved.zip";
    // The same plain server reached under the name localhost, so only the host name differs from
    // toPlain.
    const QByteArray toOtherHost = plain.baseAddress(QStringLiteral("localhost")).toLatin1() + "moved.zip";
    const struct {
        const char *what;
        HttpTestServer &from;
        QByteArray location;
        bool followed;
    } cases[] = {
        { "https to https", secure, toSecure, true },
        { "http to https", plain, toSecure, true },
        { "http to the same host", plain, toPlain, true },
        { "http to a path of the same host", plain, "/download/moved.zip", true },
        { "https to http", secure, toPlain, false },
        { "http to another host", plain, toOtherHost, false },
        { "to another scheme", plain, "ftp://127.0.0.1/download/moved.zip", false },
    };
    // The servers are shared across all cases; each case replaces the redirect at the package path
    // of its source server, and every Transfer is new, so each target starts out missing.
    for (const auto &c : cases) {
        c.from.setReply(PackagePath, HttpTestServer::redirect(c.location));
        Transfer t;
        t.download.SetCaFile(certificates().caFile());
        EXPECT_EQ(t.run(c.from.baseAddress() + QStringLiteral("QuiveroRepresentantes_.zip")), c.followed) << c.what;
        // The target exists only when the redirect was followed to a file.
        EXPECT_EQ(QFileInfo::exists(t.target), c.followed) << c.what;
    }
}

TEST(UpdateDownload, FailedTransfer_LeavesNoFileAndKeepsTheEarlierPackage)
{
    ASSERT_TRUE(certificates().isValid()) << certificates().failure().toStdString();
    const QSslConfiguration trusted = certificates().loopbackServer();
    const QSslConfiguration otherHost = certificates().otherHostServer();
    const QByteArray body = packageBytes(4 << 20);
    auto cut = HttpTestServer::file(body);
    // The connection is dropped after 2 of the 4 MiB.
    cut.cutAfter = body.size() / 2;
    auto declared2GiB = HttpTestServer::file(packageBytes(1 << 20));
    // The header announces 2 GiB while only 1 MiB is sent and the connection stays open, so the
    // size alone in the header must lead to the refusal.
    declared2GiB.contentLength = qint64(2) << 30;
    declared2GiB.keepOpen = true;
    auto endless = HttpTestServer::file(QByteArray(8 << 20, '\0'));
    // No length is announced; 8 MiB is streamed, so the limit of 1 MiB set in that case can only
    // be caught while the bytes arrive.
    endless.contentLength = -1;
    auto silent = HttpTestServer::file(body);
    silent.silent = true;
    auto missing = HttpTestServer::file("not found");
    missing.status = 404;
    // A 500 reply with an empty body.
    auto serverError = HttpTestServer::file("");
    serverError.status = 500;

    // Each case names the reply, an optional TLS setup (null means plain HTTP), the CA file to
    // trust and an optional limit applied before the start.
    const struct {
        const char *what;
        HttpTestServer::Reply reply;
        const QSslConfiguration *tls;
        QString caFile;
        std::function<void(TUpdateDownload &)> limit;
        // Refused before a byte of the body is taken.
        bool noBytes;
        // What the representative is told.
        const char *reason;
    } cases[] = {
        { "missing package (404)", missing, nullptr, {}, {}, true,
            "o pacote de atualização não foi encontrado no servidor." },
        { "server error (500)", serverError, nullptr, {}, {}, true,
            "o servidor de atualização respondeu com erro (HTTP 500)." },
        { "cut in the middle", cut, nullptr, {}, {}, false, "a transferência do pacote foi interrompida." },
        { "2 GiB declared", declared2GiB, nullptr, {}, {}, true, "o pacote de atualização é grande demais." },
        { "more than the limit streamed", endless, nullptr, {}, [](TUpdateDownload &d) { d.SetMaxBytes(1 << 20); },
            false, "o pacote de atualização é grande demais." },
        { "server that never answers", silent, nullptr, {}, [](TUpdateDownload &d) { d.SetTimeoutMs(500); }, true,
            "o servidor de atualização não respondeu a tempo." },
        { "untrusted certificate", HttpTestServer::file(body), &trusted, {}, {}, true,
            "o certificado do servidor de atualização não é confiável." },
        { "certificate of another host", HttpTestServer::file(body), &otherHost, certificates().caFile(), {}, true,
            "o certificado do servidor de atualização não é confiável." },
    };
    for (const auto &c : cases) {
        HttpTestServer server(c.tls);
        server.setReply(PackagePath, c.reply);
        Transfer t;
        // An earlier package already sits at the target and must survive each failure byte for
        // byte.
        writeFile(t.target, "earlier package");
        // An empty CA file in most cases, which is why the HTTPS server in the untrusted case is
        // refused.
        t.download.SetCaFile(c.caFile);
        if (c.limit)
            c.limit(t.download);
        EXPECT_FALSE(t.run(server.baseAddress() + QStringLiteral("QuiveroRepresentantes_.zip"))) << c.what;
        EXPECT_FALSE(t.download.MessageError().isEmpty()) << c.what;
        EXPECT_EQ(t.download.Reason(), QString::fromUtf8(c.reason)) << c.what;
        EXPECT_EQ(readFile(t.target), "earlier package") << c.what;
        EXPECT_FALSE(QFileInfo::exists(t.target + QStringLiteral(".part"))) << c.what;
        // No EndTransfer may fire on failure.
        EXPECT_EQ(t.ended, -1) << c.what;
        EXPECT_FALSE(t.download.IsRunning()) << c.what;
        // Cases that fail on the status, the announced size, a timeout or the certificate must not
        // report a start or any progress.
        if (c.noBytes) {
            EXPECT_TRUE(t.progress.isEmpty()) << c.what;
            EXPECT_EQ(t.started, 0) << c.what;
        }
    }
}

TEST(UpdateDownload, SecondStart_WhileRunning_StartsNoSecondTransfer)
{
    HttpTestServer server;
    auto held = HttpTestServer::file(packageBytes(1 << 20));
    // The reply is held after holdAfter until releaseHeld, which keeps the first transfer running
    // while the second Start is tried.
    held.holdAfter = 1000;
    server.setReply(PackagePath, held);
    Transfer t;
    const QUrl url(server.baseAddress() + QStringLiteral("QuiveroRepresentantes_.zip"));
    ASSERT_TRUE(t.download.Start(url, t.target));
    // The first progress report shows that the transfer is under way before Start is called again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !t.progress.isEmpty(); }, 10000));
    EXPECT_FALSE(t.download.Start(url, t.target));
    server.releaseHeld();
    ASSERT_TRUE(QTest::qWaitFor([&] { return t.ok.has_value(); }, 10000));
    EXPECT_TRUE(*t.ok);
    // A single request reached the server, so the refused Start sent nothing.
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(readFile(t.target).size(), 1 << 20);
}
