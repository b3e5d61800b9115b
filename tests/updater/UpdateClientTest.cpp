#include "UpdateClient.h"
#include "HttpTestServer.h"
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

#include <optional>

using namespace UpdaterTest;

namespace {
const QString Program = QStringLiteral("QuiveroRepresentantes");
const QByteArray PackagePath = "/download/QuiveroRepresentantes_.zip";

QByteArray newPackage(const QByteArray &Marker)
{
    return zipBytes({ ZipEntry::file("QuiveroRepresentantes", standIn(Marker), 0100755),
        ZipEntry::file("QVRPlenixClientUpdate_New", "new updater", 0100755),
        ZipEntry::file("Update/0002_more.sql", "alter table x;"),
        ZipEntry::file("html/confped.html", "<html>" + Marker + "</html>") });
}

// An installed program directory, pointed at a test server.
struct ProgramFixture {
    QTemporaryDir dir;
    HttpTestServer server;

    ProgramFixture()
    {
        writeFile(path(Program), standIn("old"), true);
        writeFile(path(QStringLiteral("QVRPlenixClientUpdate")), "old updater", true);
        writeFile(path(QStringLiteral("Update/0001_schema.sql")), "create table x;");
        writeFile(path(QStringLiteral("Dados/QVRREP.FDB")), "the user's data");
        writeSettings(dir.path(),
            { { QString::fromLatin1(TUpdateSettings::BaseAddress.key), server.baseAddress() },
                { QString::fromLatin1(TUpdateSettings::TimeoutSeconds.key), 2 } });
    }
    QString path(const QString &Relative) const { return dir.filePath(Relative); }
    // Runs one update to its end; the result of Finished.
    std::optional<bool> run(
        const QStringList &Arguments = { Program, QString() }, const QDate &Today = QDate(2023, 1, 31))
    {
        TUpdateClient client(dir.path(), Arguments);
        client.SetToday(Today);
        std::optional<bool> updated;
        QObject::connect(&client, &TUpdateClient::Finished, &client, [&](bool u) { updated = u; });
        client.Start();
        client.Start();
        EXPECT_TRUE(QTest::qWaitFor([&] { return updated.has_value(); }, 30000));
        return updated;
    }
    bool restarted(const QByteArray &Marker)
    {
        return QTest::qWaitFor([&] { return readFile(path(QStringLiteral("restarted"))).trimmed() == Marker; }, 10000);
    }
};
} // namespace

TEST(UpdateClient, Arguments_NameThePackage)
{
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
    EXPECT_EQ(client.PathDownload().toStdString(), "/opt/qvr/update/download");
    EXPECT_EQ(client.PackageFile().toStdString(), "/opt/qvr/update/download/QuiveroRepresentantes_.zip");
}

TEST(UpdateClient, PackageUrl_IsBeneathTheBaseAddressOfTheSettings)
{
    QTemporaryDir dir;
    const TUpdateClient client(dir.path(), { Program, QStringLiteral("a b") });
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
        writeSettings(
            dir.path(), { { QString::fromLatin1(TUpdateSettings::BaseAddress.key), QString::fromUtf8(c.base) } });
        EXPECT_EQ(client.PackageUrl().toString(QUrl::FullyEncoded).toStdString(), c.url);
    }
}

TEST(UpdateClient, Run_InstallsThePackageAndStartsTheNewProgram)
{
    ProgramFixture f;
    const QByteArray package = newPackage("new");
    f.server.setReply(PackagePath, HttpTestServer::file(package));
    EXPECT_EQ(f.run(), std::optional<bool>(true));

    EXPECT_EQ(f.server.requests(), QList<QByteArray> { PackagePath });
    EXPECT_EQ(readFile(f.path(QStringLiteral("update/download/QuiveroRepresentantes_.zip"))), package);
    EXPECT_EQ(readFile(f.path(Program)), standIn("new"));
    EXPECT_EQ(readFile(f.path(QStringLiteral("QuiveroRepresentantes_230131"))), standIn("old"));
    EXPECT_EQ(readFile(f.path(QStringLiteral("QVRPlenixClientUpdate_New"))), "new updater");
    EXPECT_EQ(readFile(f.path(QStringLiteral("QVRPlenixClientUpdate"))), "old updater");
    EXPECT_EQ(readFile(f.path(QStringLiteral("Update/0001_schema.sql"))), "create table x;");
    EXPECT_EQ(readFile(f.path(QStringLiteral("Update/0002_more.sql"))), "alter table x;");
    EXPECT_EQ(readFile(f.path(QStringLiteral("html/confped.html"))), "<html>new</html>");
    EXPECT_EQ(readFile(f.path(QStringLiteral("Dados/QVRREP.FDB"))), "the user's data");
    EXPECT_TRUE(f.restarted("new"));
    // Only the package stays in the updater's work folder.
    EXPECT_EQ(QDir(f.path(QStringLiteral("update"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
        QStringList { QStringLiteral("download") });
}

TEST(UpdateClient, LeftoversOfARunCutShort_StagingGoesTheOldFilesSetAsideStay)
{
    ProgramFixture f;
    writeFile(f.path(QStringLiteral("update/staging/QuiveroRepresentantes")), "half unpacked");
    writeFile(f.path(QStringLiteral("update/backup-20230130101010000/Update/0001_schema.sql")), "only copy");
    f.server.setReply(PackagePath, HttpTestServer::file(newPackage("new")));
    ASSERT_EQ(f.run(), std::optional<bool>(true));
    EXPECT_TRUE(f.restarted("new"));
    EXPECT_FALSE(QFileInfo::exists(f.path(QStringLiteral("update/staging"))));
    EXPECT_EQ(readFile(f.path(QStringLiteral("update/backup-20230130101010000/Update/0001_schema.sql"))), "only copy");
}

TEST(UpdateClient, SecondUpdateOfTheDay_KeepsTheFirstDatedCopy)
{
    ProgramFixture f;
    f.server.setReply(PackagePath, HttpTestServer::file(newPackage("second")));
    ASSERT_EQ(f.run(), std::optional<bool>(true));
    ASSERT_TRUE(f.restarted("second"));
    f.server.setReply(PackagePath, HttpTestServer::file(newPackage("third")));
    ASSERT_EQ(f.run(), std::optional<bool>(true));
    EXPECT_TRUE(f.restarted("third"));
    EXPECT_EQ(readFile(f.path(Program)), standIn("third"));
    EXPECT_EQ(readFile(f.path(QStringLiteral("QuiveroRepresentantes_230131"))), standIn("old"));
    // The next day's update keeps the program of that day.
    QFile::remove(f.path(QStringLiteral("restarted")));
    ASSERT_EQ(f.run({ Program, QString() }, QDate(2023, 2, 1)), std::optional<bool>(true));
    EXPECT_EQ(readFile(f.path(QStringLiteral("QuiveroRepresentantes_230201"))), standIn("third"));
    EXPECT_TRUE(f.restarted("third"));
}

TEST(UpdateClient, FailedRun_LeavesTheProgramAsItWasAndDoesNotStartIt)
{
    auto cut = HttpTestServer::file(newPackage("new"));
    cut.cutAfter = cut.body.size() / 2;
    auto missing = HttpTestServer::file("not found");
    missing.status = 404;
    auto silent = HttpTestServer::file(newPackage("new"));
    silent.silent = true;
    const struct {
        const char *what;
        HttpTestServer::Reply reply;
    } cases[] = {
        { "missing package (404)", missing },
        { "cut in the middle", cut },
        { "server that never answers", silent },
        { "not a ZIP", HttpTestServer::file("<html>maintenance</html>") },
        { "empty", HttpTestServer::file("") },
        { "entry out of the folder",
            HttpTestServer::file(zipBytes(
                { ZipEntry::file("QuiveroRepresentantes", "x", 0100755), ZipEntry::file("../../etc/x", "owned") })) },
        { "link",
            HttpTestServer::file(zipBytes(
                { ZipEntry::file("QuiveroRepresentantes", "x", 0100755), ZipEntry::symlink("html", "/etc") })) },
        { "bomb",
            HttpTestServer::file(zipBytes({ ZipEntry::file("QuiveroRepresentantes", "x", 0100755),
                zeroBomb("Update/big.sql", qint64(1) << 30, 1024) })) },
    };
    for (const auto &c : cases) {
        ProgramFixture f;
        f.server.setReply(PackagePath, c.reply);
        const auto before = snapshot(f.dir.path());
        EXPECT_EQ(f.run(), std::optional<bool>(false)) << c.what;
        EXPECT_EQ(snapshot(f.dir.path()), before) << c.what;
        EXPECT_FALSE(QFileInfo::exists(f.path(QStringLiteral("restarted")))) << c.what;
        EXPECT_EQ(QDir(f.path(QStringLiteral("update"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
            QStringList { QStringLiteral("download") })
            << c.what;
    }
}

TEST(UpdateClient, NoProgramName_EndsWithoutARequest)
{
    ProgramFixture f;
    f.server.setReply(PackagePath, HttpTestServer::file(newPackage("new")));
    EXPECT_EQ(f.run({ QStringLiteral("  ") }), std::optional<bool>(false));
    EXPECT_TRUE(f.server.requests().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(f.path(QStringLiteral("update"))));
}
