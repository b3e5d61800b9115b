/*
 * Runs TUpdateClient end to end against an HttpTestServer that answers in the test's own thread.
 * Each ProgramFixture makes a program folder with an old program, updater, SQL script and user
 * data, plus settings that point at the server with a 2-second timeout and trust a fresh signing
 * key. run() starts one update and waits for Finished. The tests then check the files, the paths
 * requested in order, the restart marker and the reason left in update/failure.txt. Transfer
 * faults come from Reply fields (status, cutAfter, silent, holdAfter); signature faults come from
 * what is served at the .sig path.
 */
#include "UpdateClient.h"
#include "HttpTestServer.h"
#include "QVRIOUtils.h"
#include "SigningKey.h"
#include "TestCertificates.h"
#include "UpdateSettings.h"
#include "UpdaterTestSupport.h"
#include "ZipBytes.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <optional>

using namespace UpdaterTest;

namespace {
const QString Program = QStringLiteral("QuiveroRepresentantes");
const QByteArray PackagePath = "/download/QuiveroRepresentantes_.zip";

// Marker goes into the program and the html page, so each check can tell which package was
// installed and started; the updater goes in as the _New file with mode 0100755, like the program.
QByteArray newPackage(const QByteArray &Marker)
{
    return zipBytes({ ZipEntry::file("QuiveroRepresentantes", standIn(Marker), 0100755),
        ZipEntry::file("QVRPlenixClientUpdate_New", "new updater", 0100755),
        ZipEntry::file("Update/0002_more.sql", "alter table x;"),
        ZipEntry::file("html/confped.html", "<html>" + Marker + "</html>") });
}

const QByteArray SignaturePath = PackagePath + ".sig";

// The exact text expected in failure.txt: a fixed prefix, the reason, and a newline.
QByteArray failureText(const char *Reason)
{
    return "A atualização não foi concluída: " + QByteArray(Reason) + '\n';
}

// An installed program directory, pointed at a test server and trusting a key.
struct ProgramFixture {
    QTemporaryDir dir;
    HttpTestServer server;
    SigningKey key;

    // A null Tls gives a plain http server, so baseAddress starts with http.
    explicit ProgramFixture(const QSslConfiguration *Tls = nullptr)
        : server(Tls)
    {
        writeFile(path(Program), standIn("old"), true);
        writeFile(path(QStringLiteral("QVRPlenixClientUpdate")), "old updater", true);
        writeFile(path(QStringLiteral("Update/0001_schema.sql")), "create table x;");
        writeFile(path(QStringLiteral("Dados/QVRREP.FDB")), "the user's data");
        // The 2-second timeout keeps the case with a silent server short; the key written here is
        // the one serve() signs with.
        writeSettings(dir.path(),
            { { QString::fromLatin1(TUpdateSettings::BaseAddress.key), server.baseAddress() },
                { QString::fromLatin1(TUpdateSettings::TimeoutSeconds.key), 2 },
                { QString::fromLatin1(TUpdateSettings::PublicKey.key), key.publicKeyBase64() } });
    }
    // Serves Package at PackagePath with its signature from this fixture's key.
    void serve(const QByteArray &Package) { serveSigned(server, PackagePath, Package, key); }
    QByteArray failure() const { return readFile(path(QStringLiteral("update/failure.txt"))); }
    // The program directory apart from the updater's folder and the mark of a start.
    QMap<QString, QString> files() const
    {
        // Leaves out the updater's own folder and the restart mark, so comparing two snapshots
        // shows only changes to the installed program.
        return snapshot(dir.path(), { QStringLiteral("update"), QStringLiteral("restarted") });
    }
    QString path(const QString &Relative) const { return dir.filePath(Relative); }
    // Runs one update to its end; the result of Finished.
    std::optional<bool> run(
        const QStringList &Arguments = { Program, QString() }, const QDate &Today = QDate(2023, 1, 31))
    {
        // A new client for each call, so state from one run never carries into the next.
        TUpdateClient client(dir.path(), Arguments);
        client.SetToday(Today);
        std::optional<bool> updated;
        QObject::connect(&client, &TUpdateClient::Finished, &client, [&](bool u) { updated = u; });
        client.Start();
        // Start is called twice on purpose; the run test expects exactly one signature request and
        // one package request, so the second call must not start another update.
        client.Start();
        // Waits up to 30 seconds; on timeout the result stays empty, and the caller's comparison
        // with true or false fails.
        EXPECT_TRUE(QTest::qWaitFor([&] { return updated.has_value(); }, 30000));
        return updated;
    }
    bool restarted(const QByteArray &Marker)
    {
        // True once the file named restarted holds Marker after trimming, within 10 seconds.
        return QTest::qWaitFor([&] { return readFile(path(QStringLiteral("restarted"))).trimmed() == Marker; }, 10000);
    }
};
} // namespace

TEST(UpdateClient, Arguments_NameThePackage)
{
    // Program and version are trimmed of spaces and tabs, e.g. "  QuiveroRepresentantes \t" and "
    // 1.1.46 " give "..._1.1.46.zip". A missing or blank program, or a name or version with path
    // parts, makes HasProgram false, while PackageName still joins the raw pieces.
    const struct {
        QStringList arguments;
        bool hasProgram;
        const char *package;
    } cases[] = {
        { { Program, QString() }, true, "QuiveroRepresentantes_.zip" },
        { { QStringLiteral("  QuiveroRepresentantes \t"), QStringLiteral(" 1.1.46 ") }, true,
            "QuiveroRepresentantes_1.1.46.zip" },
        { { Program }, true, "QuiveroRepresentantes_.zip" },
        { {}, false, "_.zip" },
        { { QStringLiteral("   ") }, false, "_.zip" },
        { { QStringLiteral("../x") }, false, "../x_.zip" },
        { { QStringLiteral("..") }, false, ".._.zip" },
        { { Program, QStringLiteral("1/../../x") }, false, "QuiveroRepresentantes_1/../../x.zip" },
    };
    for (const auto &c : cases) {
        const TUpdateClient client(QStringLiteral("/opt/qvr"), c.arguments);
        EXPECT_EQ(client.HasProgram(), c.hasProgram) << c.package;
        EXPECT_EQ(client.PackageName().toStdString(), c.package);
    }
    const TUpdateClient client(QStringLiteral("/opt/qvr"), { Program, QString() });
    // The download folder is update/download beneath the program folder given to the constructor.
    EXPECT_EQ(client.PathDownload().toStdString(), "/opt/qvr/update/download");
    EXPECT_EQ(client.PackageFile().toStdString(), "/opt/qvr/update/download/QuiveroRepresentantes_.zip");
}

TEST(UpdateClient, PackageUrl_IsBeneathTheBaseAddressOfTheSettings)
{
    QTemporaryDir dir;
    const TUpdateClient client(dir.path(), { Program, QStringLiteral("a b") });
    // With no settings file the default base address is used; the space in the version is
    // percent-encoded as %20.
    EXPECT_EQ(client.PackageUrl().toString(QUrl::FullyEncoded).toStdString(),
        TUpdateSettings::BaseAddress.defaultValue.toString().toStdString() + "QuiveroRepresentantes_a%20b.zip");
    const struct {
        const char *base;
        const char *url;
    } cases[] = {
        { "http://updates.example:8080/download/",
            "http://updates.example:8080/download/QuiveroRepresentantes_a%20b.zip" },
        { "https://updates.example/pub", "https://updates.example/pub/QuiveroRepresentantes_a%20b.zip" },
    };
    for (const auto &c : cases) {
        // The same client object sees each new base address, so PackageUrl reads the settings on
        // every call, not once at construction.
        writeSettings(
            dir.path(), { { QString::fromLatin1(TUpdateSettings::BaseAddress.key), QString::fromUtf8(c.base) } });
        EXPECT_EQ(client.PackageUrl().toString(QUrl::FullyEncoded).toStdString(), c.url);
    }
}

TEST(UpdateClient, Run_InstallsThePackageAndStartsTheNewProgram)
{
    ProgramFixture f;
    const QByteArray package = newPackage("new");
    f.serve(package);
    EXPECT_EQ(f.run(), std::optional<bool>(true));

    // The signature is fetched before the package, and each only once.
    EXPECT_EQ(f.server.requests(), (QList<QByteArray> { SignaturePath, PackagePath }));
    EXPECT_EQ(readFile(f.path(QStringLiteral("update/download/QuiveroRepresentantes_.zip"))), package);
    EXPECT_EQ(readFile(f.path(Program)), standIn("new"));
    // The old program is kept under the name plus the date from SetToday as yyMMdd: 2023-01-31
    // gives _230131.
    EXPECT_EQ(readFile(f.path(QStringLiteral("QuiveroRepresentantes_230131"))), standIn("old"));
    EXPECT_EQ(readFile(f.path(QStringLiteral("QVRPlenixClientUpdate_New"))), "new updater");
    // The running updater is not replaced; the new one is left beside it under the _New name.
    EXPECT_EQ(readFile(f.path(QStringLiteral("QVRPlenixClientUpdate"))), "old updater");
    EXPECT_EQ(readFile(f.path(QStringLiteral("Update/0001_schema.sql"))), "create table x;");
    EXPECT_EQ(readFile(f.path(QStringLiteral("Update/0002_more.sql"))), "alter table x;");
    EXPECT_EQ(readFile(f.path(QStringLiteral("html/confped.html"))), "<html>new</html>");
    // The user's data file is not touched by an update.
    EXPECT_EQ(readFile(f.path(QStringLiteral("Dados/QVRREP.FDB"))), "the user's data");
    EXPECT_TRUE(f.restarted("new"));
    // Only the package and its signature stay in the updater's work folder.
    EXPECT_EQ(QDir(f.path(QStringLiteral("update"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
        QStringList { QStringLiteral("download") });
    EXPECT_EQ(QDir(f.path(QStringLiteral("update/download"))).entryList(QDir::Files),
        (QStringList {
            QStringLiteral("QuiveroRepresentantes_.zip"), QStringLiteral("QuiveroRepresentantes_.zip.sig") }));
}

TEST(UpdateClient, LeftoversOfARunCutShort_StagingGoesTheOldFilesSetAsideStay)
{
    ProgramFixture f;
    // Leftovers of an interrupted run: a half-unpacked staging folder, a backup folder and an old
    // failure note. The staging folder must go and the backup must stay.
    writeFile(f.path(QStringLiteral("update/staging/QuiveroRepresentantes")), "half unpacked");
    writeFile(f.path(QStringLiteral("update/backup-20230130101010000/Update/0001_schema.sql")), "only copy");
    writeFile(f.path(QStringLiteral("update/failure.txt")), failureText("o pacote está corrompido."));
    f.serve(newPackage("new"));
    ASSERT_EQ(f.run(), std::optional<bool>(true));
    EXPECT_TRUE(f.restarted("new"));
    EXPECT_FALSE(QFileInfo::exists(f.path(QStringLiteral("update/staging"))));
    EXPECT_EQ(readFile(f.path(QStringLiteral("update/backup-20230130101010000/Update/0001_schema.sql"))), "only copy");
    // The reason of an earlier failure is not shown after a good update.
    EXPECT_FALSE(QFileInfo::exists(f.path(QStringLiteral("update/failure.txt"))));
}

TEST(UpdateClient, SecondUpdateOfTheDay_KeepsTheFirstDatedCopy)
{
    // Two updates on the same day: the second must not overwrite the dated copy, which still holds
    // the first old program.
    ProgramFixture f;
    f.serve(newPackage("second"));
    ASSERT_EQ(f.run(), std::optional<bool>(true));
    ASSERT_TRUE(f.restarted("second"));
    f.serve(newPackage("third"));
    ASSERT_EQ(f.run(), std::optional<bool>(true));
    EXPECT_TRUE(f.restarted("third"));
    EXPECT_EQ(readFile(f.path(Program)), standIn("third"));
    EXPECT_EQ(readFile(f.path(QStringLiteral("QuiveroRepresentantes_230131"))), standIn("old"));
    // The next day's update keeps the program of that day.
    QFile::remove(f.path(QStringLiteral("restarted")));
    // On the next date, 2023-02-01, the program installed the day before is kept as _230201.
    ASSERT_EQ(f.run({ Program, QString() }, QDate(2023, 2, 1)), std::optional<bool>(true));
    EXPECT_EQ(readFile(f.path(QStringLiteral("QuiveroRepresentantes_230201"))), standIn("third"));
    EXPECT_TRUE(f.restarted("third"));
}

TEST(UpdateClient, FailedRun_LeavesTheProgramAsItWasStartsItAgainAndSaysWhy)
{
    // Three transfer faults: the body cut after half its bytes, a 404, and a server that reads the
    // request but never answers and so runs into the 2-second timeout.
    auto cut = HttpTestServer::file(newPackage("new"));
    cut.cutAfter = cut.body.size() / 2;
    auto missing = HttpTestServer::file("not found");
    missing.status = 404;
    auto silent = HttpTestServer::file(newPackage("new"));
    silent.silent = true;
    const char *const corrupt = "o pacote está corrompido.";
    const struct {
        const char *what;
        HttpTestServer::Reply reply;
        const char *reason;
    } cases[] = {
        { "missing package (404)", missing, "o pacote de atualização não foi encontrado no servidor." },
        { "cut in the middle", cut, "a transferência do pacote foi interrompida." },
        { "server that never answers", silent, "o servidor de atualização não respondeu a tempo." },
        { "not a ZIP", HttpTestServer::file("<html>maintenance</html>"), corrupt },
        { "empty", HttpTestServer::file(""), "a assinatura do pacote não confere; ele não foi instalado." },
        { "entry out of the folder",
            HttpTestServer::file(zipBytes(
                { ZipEntry::file("QuiveroRepresentantes", "x", 0100755), ZipEntry::file("../../etc/x", "owned") })),
            corrupt },
        { "link",
            HttpTestServer::file(
                zipBytes({ ZipEntry::file("QuiveroRepresentantes", "x", 0100755), ZipEntry::symlink("html", "/etc") })),
            corrupt },
        { "bomb",
            HttpTestServer::file(zipBytes({ ZipEntry::file("QuiveroRepresentantes", "x", 0100755),
                zeroBomb("Update/big.sql", qint64(1) << 30, 1024) })),
            corrupt },
    };
    for (const auto &c : cases) {
        ProgramFixture f;
        // Signed as the deployer would: the fault is in the transfer or the package.
        f.server.setReply(PackagePath, c.reply);
        // Each body is signed with the trusted key, so the signature check passes for non-empty
        // bodies and the fault must be found in the transfer or in the ZIP; the empty body is
        // still expected to end with the signature reason.
        f.server.setReply(SignaturePath, HttpTestServer::file(f.key.sign(c.reply.body)));
        const auto before = f.files();
        EXPECT_EQ(f.run(), std::optional<bool>(false)) << c.what;
        // On every failure the program folder is byte-for-byte as before, the old program is
        // started again, and only download and failure.txt remain in the update folder.
        EXPECT_EQ(f.files(), before) << c.what;
        EXPECT_TRUE(f.restarted("old")) << c.what;
        EXPECT_EQ(f.failure(), failureText(c.reason)) << c.what;
        EXPECT_EQ(QDir(f.path(QStringLiteral("update"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
            (QStringList { QStringLiteral("download"), QStringLiteral("failure.txt") }))
            << c.what;
    }
}

TEST(UpdateClient, PackageWithAMissingWrongOrForeignSignature_IsRefused)
{
    const QByteArray package = newPackage("new");
    const SigningKey foreign;
    auto missing = HttpTestServer::file("not found");
    missing.status = 404;
    const char *const mismatch = "a assinatura do pacote não confere; ele não foi instalado.";
    const struct {
        const char *what;
        // A function, since each fixture makes its own key and the signature must be built from
        // that key.
        std::function<HttpTestServer::Reply(const SigningKey &)> signature;
        const char *reason;
        bool packageRequested;
    } cases[] = {
        { "missing", [&](const SigningKey &) { return missing; }, "o pacote de atualização não está assinado.", false },
        { "of another package",
            [&](const SigningKey &key) { return HttpTestServer::file(key.sign(newPackage("other"))); }, mismatch,
            true },
        { "by a foreign key", [&](const SigningKey &) { return HttpTestServer::file(foreign.sign(package)); }, mismatch,
            true },
        { "not a signature", [&](const SigningKey &) { return HttpTestServer::file("<html>oops</html>"); }, mismatch,
            true },
    };
    for (const auto &c : cases) {
        ProgramFixture f;
        f.server.setReply(PackagePath, HttpTestServer::file(package));
        f.server.setReply(SignaturePath, c.signature(f.key));
        const auto before = f.files();
        EXPECT_EQ(f.run(), std::optional<bool>(false)) << c.what;
        EXPECT_EQ(f.files(), before) << c.what;
        EXPECT_TRUE(f.restarted("old")) << c.what;
        EXPECT_EQ(f.failure(), failureText(c.reason)) << c.what;
        // A missing signature ends the run before the package is asked for; any other signature
        // fault is found only after the download.
        EXPECT_EQ(f.server.requests().contains(PackagePath), c.packageRequested) << c.what;
        // Nothing of a refused package is kept.
        EXPECT_TRUE(QDir(f.path(QStringLiteral("update/download"))).isEmpty()) << c.what;
    }
}

TEST(UpdateClient, WithoutAKeyOnlyHttpsIsAccepted_WithOneHttpToo)
{
    const TestCertificates certificates;
    ASSERT_TRUE(certificates.isValid()) << certificates.failure().toStdString();
    const QSslConfiguration tls = certificates.loopbackServer();
    const QByteArray package = newPackage("new");
    const char *const keyNeeded = "o endereço de atualização usa http, aceito só com uma chave pública configurada "
                                  "(Update/PublicKey); sem ela, use https.";
    const struct {
        const char *what;
        bool https;
        QString key; // "-" for the fixture's own key
        QList<QByteArray> requests;
        const char *reason; // nullptr: updated
    } cases[] = {
        { "http without a key", false, QString(), {}, keyNeeded },
        { "http with a key", false, QStringLiteral("-"), { SignaturePath, PackagePath }, nullptr },
        { "https without a key", true, QString(), { PackagePath }, nullptr },
        { "https with a key", true, QStringLiteral("-"), { SignaturePath, PackagePath }, nullptr },
        { "a key that is no key", true, QStringLiteral("c2hvcnQ="), {},
            "a chave pública de atualização configurada (Update/PublicKey) é inválida." },
    };
    for (const auto &c : cases) {
        ProgramFixture f(c.https ? &tls : nullptr);
        f.serve(package);
        writeSettings(f.dir.path(),
            { { QString::fromLatin1(TUpdateSettings::PublicKey.key),
                  c.key == QStringLiteral("-") ? f.key.publicKeyBase64() : c.key },
                { QString::fromLatin1(TUpdateSettings::CaFile.key), certificates.caFile() } });
        EXPECT_EQ(f.run(), std::optional<bool>(c.reason == nullptr)) << c.what;
        // Plain http without a key and an invalid key both end before any request; https without a
        // key fetches the package alone, with no signature.
        EXPECT_EQ(f.server.requests(), c.requests) << c.what;
        EXPECT_TRUE(f.restarted(c.reason ? "old" : "new")) << c.what;
        EXPECT_EQ(f.failure(), c.reason ? failureText(c.reason) : QByteArray()) << c.what;
    }
}

TEST(UpdateClient, SecondUpdaterOfTheFolder_EndsAtOnceAndLeavesTheFirstOneItsFiles)
{
    ProgramFixture f;
    auto held = HttpTestServer::file(newPackage("new"));
    // The first client gets 100 bytes of the package and then waits until releaseHeld, so it is
    // still in the middle of its update while the second client starts.
    held.holdAfter = 100;
    f.server.setReply(PackagePath, held);
    f.server.setReply(SignaturePath, HttpTestServer::file(f.key.sign(held.body)));
    TUpdateClient first(f.dir.path(), { Program, QString() });
    std::optional<bool> firstUpdated;
    QObject::connect(&first, &TUpdateClient::Finished, &first, [&](bool u) { firstUpdated = u; });
    first.Start();
    // Once the package has been requested, the first client holds the program folder.
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.server.requests().contains(PackagePath); }, 10000));
    const auto before = snapshot(f.dir.path(), {});

    TUpdateClient second(f.dir.path(), { Program, QString() });
    // While the first client runs, the second cannot claim the folder.
    EXPECT_FALSE(second.ClaimProgramDirectory());
    std::optional<bool> secondUpdated;
    QObject::connect(&second, &TUpdateClient::Finished, &second, [&](bool u) { secondUpdated = u; });
    second.Start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return secondUpdated.has_value(); }, 5000));
    EXPECT_FALSE(*secondUpdated);
    // Still only the first client's two requests: the second made none.
    EXPECT_EQ(f.server.requests().size(), 2);
    // The second client changes nothing in the folder and starts no program.
    EXPECT_EQ(snapshot(f.dir.path(), {}), before);
    EXPECT_FALSE(QFileInfo::exists(f.path(QStringLiteral("restarted"))));

    // Sends the rest of the held package, so the first client can finish and start the new
    // program.
    f.server.releaseHeld();
    ASSERT_TRUE(QTest::qWaitFor([&] { return firstUpdated.has_value(); }, 20000));
    EXPECT_TRUE(*firstUpdated);
    EXPECT_TRUE(f.restarted("new"));
}

TEST(UpdateClient, NoProgramName_EndsWithoutARequest)
{
    ProgramFixture f;
    f.serve(newPackage("new"));
    // A blank program name ends with false before any request, and the update folder is never
    // created.
    EXPECT_EQ(f.run({ QStringLiteral("  ") }), std::optional<bool>(false));
    EXPECT_TRUE(f.server.requests().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(f.path(QStringLiteral("update"))));
}
