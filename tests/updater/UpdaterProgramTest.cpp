// The updater and the scripts as programs, the way the main program and a user run them.
#include "HttpTestServer.h"
#include "QVRIOUtils.h"
#include "SigningKey.h"
#include "TempProgramDir.h"
#include "TestCertificates.h"
#include "UpdateInstall.h"
#include "UpdateSettings.h"
#include "UpdaterTestSupport.h"
#include "ZipBytes.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <sys/stat.h>
#include <unistd.h>

using namespace UpdaterTest;

namespace {
const QString Program = QStringLiteral("QuiveroRepresentantes");
const QString Updater = QStringLiteral("QVRPlenixClientUpdate");
const QByteArray PackagePath = "/download/QuiveroRepresentantes_.zip";

// The programs and scripts come from the build's binary folder.
QString builtFile(const QString &Name)
{
    return TempProgramDir::buildBinDir() + QLatin1Char('/') + Name;
}

// The updater uses the real clock, so the expected dated name is built for the current day.
QString today()
{
    return TUpdateInstall::DatedName(Program, QDate::currentDate());
}

// Runs a program to its end while this thread keeps serving the test servers.
// The exit code, or -1 when it crashed or did not end within a minute.
int runToEnd(QProcess &Process, const QString &Program, const QStringList &Arguments, const QString &WorkDir)
{
    Process.setWorkingDirectory(WorkDir);
    Process.start(Program, Arguments);
    // Gives the process 10 s to start.
    if (!Process.waitForStarted(10000))
        return -1;
    // qWaitFor keeps processing events, so the in-process test servers can still answer while the
    // child runs; a blocking wait would stall them.
    if (!QTest::qWaitFor([&] { return Process.state() == QProcess::NotRunning; }, 60000)) {
        // On timeout the child is killed and reaped before -1 is returned.
        Process.kill();
        Process.waitForFinished();
        return -1;
    }
    return Process.exitStatus() == QProcess::NormalExit ? Process.exitCode() : -1;
}

// A program directory with a copy of the real updater, as the main program leaves
// it when it hands over. Ends, by their id, the programs started from it.
struct ProgramDir {
    QTemporaryDir dir;
    // Each directory has its own key: pointAt writes its public half into the settings and serve
    // signs replies with it.
    SigningKey key;

    explicit ProgramDir(const QByteArray &UpdaterSuffix = {})
    {
        // The real updater is copied in, so each test runs the built program itself.
        QFile::copy(builtFile(Updater), path(Updater));
        if (!UpdaterSuffix.isEmpty()) {
            // Trailing bytes tell this copy apart and do not stop it from running.
            QFile updater(path(Updater));
            // With a suffix the copy differs from the built updater, which lets a test see when it
            // has been replaced.
            if (updater.open(QIODevice::Append))
                updater.write(UpdaterSuffix);
        }
        // The old program is executable and is marked "old", the marker restarted() later looks
        // for.
        writeFile(path(Program), standIn("old"), true);
        writeFile(path(QStringLiteral("Update/0001_schema.sql")), "create table x;");
        writeFile(path(QStringLiteral("Dados/QVRREP.FDB")), "the user's data");
    }
    ~ProgramDir()
    {
        // Kills any program still running from this directory so it cannot outlive the temporary
        // folder.
        for (qint64 pid : processesOf(path(Program)))
            ::kill(pid_t(pid), SIGKILL);
    }
    QString path(const QString &Relative) const { return dir.filePath(Relative); }
    // TimeoutSeconds defaults to 5; the failure test passes 1 so that the silent server gives up
    // quickly.
    void pointAt(const QString &BaseAddress, int TimeoutSeconds = 5)
    {
        writeSettings(dir.path(),
            { { QString::fromLatin1(TUpdateSettings::BaseAddress.key), BaseAddress },
                { QString::fromLatin1(TUpdateSettings::TimeoutSeconds.key), TimeoutSeconds },
                { QString::fromLatin1(TUpdateSettings::PublicKey.key), key.publicKeyBase64() } });
    }
    // Reply at the package's path, with the signature of its body by this directory's key.
    void serve(HttpTestServer &Server, const HttpTestServer::Reply &Reply) const
    {
        Server.setReply(PackagePath, Reply);
        // The signature is of the reply body whatever the status, so a 404 body is signed too.
        Server.setReply(PackagePath + ".sig", HttpTestServer::file(key.sign(Reply.body)));
    }
    QMap<QString, QString> files() const
    {
        // Skips the updater's own update folder and the restarted file, which a run may change.
        return snapshot(dir.path(), { QStringLiteral("update"), QStringLiteral("restarted") });
    }
    // By default the updater gets the program name and an empty second argument; a Wrapper runs it
    // through another command, with the updater's path placed after the wrapper's own arguments.
    int runUpdater(const QStringList &Arguments = { Program, QString() }, const QStringList &Wrapper = {})
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        if (Wrapper.isEmpty())
            return runToEnd(process, path(Updater), Arguments, dir.path());
        return runToEnd(
            process, Wrapper.first(), Wrapper.mid(1) + QStringList { path(Updater) } + Arguments, dir.path());
    }
    bool restarted(const QByteArray &Marker) const
    {
        // Waits up to 10 s for the restarted file to hold Marker, which tells which program was
        // started.
        return QTest::qWaitFor([&] { return readFile(path(QStringLiteral("restarted"))).trimmed() == Marker; }, 10000);
    }
};

QByteArray standInPackage(const QByteArray &Marker)
{
    // A package with an executable program, a new script and an HTML page, each carrying the
    // marker.
    return zipBytes({ ZipEntry::file("QuiveroRepresentantes", standIn(Marker), 0100755),
        ZipEntry::file("Update/0002_more.sql", "alter table x;"),
        ZipEntry::file("html/confped.html", "<html>" + Marker + "</html>") });
}
} // namespace

TEST(UpdaterProgram, NoProgramName_EndsAtOnceTouchingNothing)
{
    // No arguments, an empty name, a blank name with a second argument, and a name with a parent
    // path.
    const QList<QStringList> cases { {}, { QString() }, { QStringLiteral("   "), QStringLiteral("1.0") },
        { QStringLiteral("../QuiveroRepresentantes") } };
    for (const QStringList &arguments : cases) {
        ProgramDir dir;
        HttpTestServer server;
        dir.pointAt(server.baseAddress());
        const auto before = snapshot(dir.dir.path(), {});
        // Exit code 1 with no change to the directory and no request sent.
        EXPECT_EQ(dir.runUpdater(arguments), 1) << arguments.join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(snapshot(dir.dir.path(), {}), before);
        EXPECT_TRUE(server.requests().isEmpty());
    }
}

TEST(UpdaterProgram, Update_InstallsThePackageAndStartsTheNewProgramTwiceADay)
{
    ProgramDir dir;
    HttpTestServer server;
    dir.pointAt(server.baseAddress());
    const QByteArray first = standInPackage("new");
    dir.serve(server, HttpTestServer::file(first));
    ASSERT_EQ(dir.runUpdater(), 0);
    // The signature is fetched before the package.
    EXPECT_EQ(server.requests(), (QList<QByteArray> { PackagePath + ".sig", PackagePath }));
    // The downloaded package is kept under update/download.
    EXPECT_EQ(readFile(dir.path(QStringLiteral("update/download/QuiveroRepresentantes_.zip"))), first);
    EXPECT_TRUE(dir.restarted("new"));
    EXPECT_EQ(readFile(dir.path(Program)), standIn("new"));
    // The old program is kept under today's dated name.
    EXPECT_EQ(readFile(dir.path(today())), standIn("old"));
    EXPECT_EQ(readFile(dir.path(QStringLiteral("Update/0001_schema.sql"))), "create table x;");
    EXPECT_EQ(readFile(dir.path(QStringLiteral("Update/0002_more.sql"))), "alter table x;");
    EXPECT_EQ(readFile(dir.path(QStringLiteral("html/confped.html"))), "<html>new</html>");

    // Second update the same day: the dated copy stays that of the first.
    QFile::remove(dir.path(QStringLiteral("restarted")));
    dir.serve(server, HttpTestServer::file(standInPackage("newer")));
    ASSERT_EQ(dir.runUpdater(), 0);
    EXPECT_TRUE(dir.restarted("newer"));
    EXPECT_EQ(readFile(dir.path(Program)), standIn("newer"));
    // Still the old program, because the second update leaves the existing dated copy alone.
    EXPECT_EQ(readFile(dir.path(today())), standIn("old"));
    EXPECT_EQ(readFile(dir.path(QStringLiteral("html/confped.html"))), "<html>newer</html>");
}

TEST(UpdaterProgram, FailedUpdate_StartsTheProgramAsItWasAgainWhichIsToldWhy)
{
    const TestCertificates certificates;
    ASSERT_TRUE(certificates.isValid()) << certificates.failure().toStdString();
    const QSslConfiguration tls = certificates.loopbackServer();
    auto missing = HttpTestServer::file("not found");
    missing.status = 404;
    auto declared2GiB = HttpTestServer::file(QByteArray(1 << 20, 'x'));
    declared2GiB.contentLength = qint64(2) << 30;
    declared2GiB.keepOpen = true;
    auto silent = HttpTestServer::file(standInPackage("new"));
    silent.silent = true;
    auto cut = HttpTestServer::file(standInPackage("new"));
    // Drops the connection halfway through the package.
    cut.cutAfter = cut.body.size() / 2;
    const struct {
        const char *what;
        HttpTestServer::Reply reply;
        // Cases that leave out the last field get true.
        const QSslConfiguration *tls;
        // The request reaches the server (not when the certificate is refused).
        bool requested = true;
    } cases[] = {
        { "missing package (404)", missing, nullptr },
        { "2 GiB declared", declared2GiB, nullptr },
        { "server that never answers", silent, nullptr },
        { "cut in the middle", cut, nullptr },
        { "untrusted certificate", HttpTestServer::file(standInPackage("new")), &tls, false },
        { "symbolic link in the package",
            HttpTestServer::file(zipBytes({ ZipEntry::file("QuiveroRepresentantes", standIn("new"), 0100755),
                ZipEntry::symlink("Dados", "/tmp") })),
            nullptr },
        { "entry out of the folder",
            HttpTestServer::file(zipBytes({ ZipEntry::file("QuiveroRepresentantes", standIn("new"), 0100755),
                ZipEntry::file("/tmp/x", "owned") })),
            nullptr },
    };
    for (const auto &c : cases) {
        ProgramDir dir;
        HttpTestServer server(c.tls);
        dir.serve(server, c.reply);
        // A one-second timeout, so the silent server gives up quickly.
        dir.pointAt(server.baseAddress(), 1);
        const auto before = dir.files();
        EXPECT_EQ(dir.runUpdater(), 1) << c.what;
        // The signature, then the package.
        EXPECT_EQ(server.requests().size(), c.requested ? 2 : 0) << c.what;
        // Apart from the update folder and the restarted file, the directory must be unchanged.
        EXPECT_EQ(dir.files(), before) << c.what;
        // After a failure the program as it was is started again.
        EXPECT_TRUE(dir.restarted("old")) << c.what;
        // update/failure.txt must begin with the fixed prefix that states the failure reason.
        EXPECT_TRUE(
            readFile(dir.path(QStringLiteral("update/failure.txt"))).startsWith("A atualização não foi concluída: "))
            << c.what;
    }
}

TEST(UpdaterProgram, ReadOnlyProgramDirectory_IsLeftAsItWas)
{
    // Permissions do not hold back root: the updater then runs as nobody.
    QStringList wrapper;
    // When running as root, the updater is run through setpriv under uid and gid 65534.
    if (::geteuid() == 0)
        wrapper = { QStringLiteral("setpriv"), QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
            QStringLiteral("--clear-groups") };
    // First without an update folder, which the updater cannot create; then with a writable one,
    // where the download can be stored but not installed.
    for (const bool writableUpdateFolder : { false, true }) {
        ProgramDir dir;
        HttpTestServer server;
        dir.serve(server, HttpTestServer::file(standInPackage("new")));
        dir.pointAt(server.baseAddress());
        ::chmod(QFile::encodeName(dir.dir.path()).constData(), 0755);
        if (writableUpdateFolder) {
            QDir().mkpath(dir.path(QStringLiteral("update")));
            // Under the wrapper the update folder is handed to uid 65534 so the lowered updater
            // can write there.
            if (!wrapper.isEmpty())
                ::chown(QFile::encodeName(dir.path(QStringLiteral("update"))).constData(), 65534, 65534);
        }
        // The program directory itself, Update and Dados are made read-only.
        for (const QString &folder : { QString(), QStringLiteral("Update"), QStringLiteral("Dados") })
            ::chmod(QFile::encodeName(dir.path(folder)).constData(), 0555);
        const auto before = snapshot(dir.dir.path());
        EXPECT_EQ(dir.runUpdater({ Program, QString() }, wrapper), 1) << writableUpdateFolder;
        EXPECT_EQ(snapshot(dir.dir.path()), before) << writableUpdateFolder;
        // Downloaded only where it could be stored.
        EXPECT_EQ(server.requests().size(), writableUpdateFolder ? 2 : 0);
        // The program must not be started again.
        EXPECT_FALSE(QFileInfo::exists(dir.path(QStringLiteral("restarted"))));
        // Write permission is restored so the temporary folder can be deleted.
        for (const QString &folder : { QString(), QStringLiteral("Update"), QStringLiteral("Dados") })
            ::chmod(QFile::encodeName(dir.path(folder)).constData(), 0755);
    }
}

TEST(UpdaterProgram, PackageOfTheBuild_UpdatesAnOlderProgramDirectoryAndTheNextStartPlacesTheNewUpdater)
{
    // The suffix makes the directory's updater differ from the built one, so its replacement can
    // be seen.
    ProgramDir dir("old updater");
    QTemporaryDir out;
    const QString keyFile = out.filePath(QStringLiteral("deployer.pem"));
    // The private key of this directory goes to the packaging script, so the updater will accept
    // the signature it writes.
    writeFile(keyFile, dir.key.privatePem());
    QProcess script;
    script.setProcessChannelMode(QProcess::ForwardedChannels);
    // The packaging script gets the key, the build's binary folder and an output folder, and must
    // write the package and its .sig there.
    ASSERT_EQ(runToEnd(script, QStringLiteral("bash"),
                  { sourceDir() + QStringLiteral("/scripts/package"), QStringLiteral("--key"), keyFile,
                      TempProgramDir::buildBinDir(), out.path() },
                  out.path()),
        0);
    const QByteArray package = readFile(out.filePath(QStringLiteral("QuiveroRepresentantes_.zip")));
    ASSERT_FALSE(package.isEmpty());

    HttpTestServer server;
    server.setReply(PackagePath, HttpTestServer::file(package));
    server.setReply(PackagePath + ".sig",
        HttpTestServer::file(readFile(out.filePath(QStringLiteral("QuiveroRepresentantes_.zip.sig")))));
    dir.pointAt(server.baseAddress());
    ASSERT_EQ(dir.runUpdater(), 0);

    const QByteArray newUpdater = readFile(builtFile(Updater));
    // The program installed is the one from the build.
    EXPECT_EQ(readFile(dir.path(Program)), readFile(builtFile(Program)));
    EXPECT_TRUE(QFileInfo(dir.path(Program)).isExecutable());
    EXPECT_EQ(readFile(dir.path(today())), standIn("old"));
    EXPECT_EQ(readFile(dir.path(QStringLiteral("Dados/QVRREP.FDB"))), "the user's data");
    // Every SQL script of the build must be installed with the same content.
    const QStringList scripts = QDir(builtFile(QStringLiteral("Update"))).entryList({ QStringLiteral("*.sql") });
    ASSERT_FALSE(scripts.isEmpty());
    for (const QString &name : scripts)
        EXPECT_EQ(
            readFile(dir.path(QStringLiteral("Update/") + name)), readFile(builtFile(QStringLiteral("Update/") + name)))
            << name.toStdString();

    // The updater started the new program, whose start puts the new updater in place.
    const bool placed = QTest::qWaitFor(
        [&] {
            // Placed means the file named by UpdaterNewFileName is gone and the updater equals the
            // built one.
            return !QFileInfo::exists(dir.path(TQVRIOUtils::UpdaterNewFileName()))
                && readFile(dir.path(Updater)) == newUpdater;
        },
        60000);
    EXPECT_TRUE(placed);
    EXPECT_TRUE(QFileInfo(dir.path(Updater)).isExecutable());
    // Exactly one instance of the new program runs; it is then ended with SIGTERM and the test
    // waits until it is gone.
    const QList<qint64> started = processesOf(dir.path(Program));
    EXPECT_EQ(started.size(), 1);
    for (qint64 pid : started)
        ::kill(pid_t(pid), SIGTERM);
    EXPECT_TRUE(QTest::qWaitFor([&] { return processesOf(dir.path(Program)).isEmpty(); }, 20000));
}

TEST(UpdaterProgram, SecondUpdater_EndsAtOnceAndLeavesTheFirstOneItsFiles)
{
    ProgramDir dir;
    HttpTestServer server;
    auto held = HttpTestServer::file(standInPackage("new"));
    // The reply is held after holdAfter, which keeps the first updater busy with its download.
    held.holdAfter = 100;
    dir.serve(server, held);
    dir.pointAt(server.baseAddress());
    QProcess first;
    first.setProcessChannelMode(QProcess::ForwardedChannels);
    first.setWorkingDirectory(dir.dir.path());
    first.start(dir.path(Updater), { Program, QString() });
    // Once the package has been requested, the first updater is under way.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().contains(PackagePath); }, 20000));
    const auto before = snapshot(dir.dir.path(), {});

    QProcess second;
    // The second updater must end at once with exit code 1.
    EXPECT_EQ(runToEnd(second, dir.path(Updater), { Program, QString() }, dir.dir.path()), 1);
    // Still only the first updater's signature and package requests, so the second sent none.
    EXPECT_EQ(server.requests().size(), 2);
    EXPECT_EQ(snapshot(dir.dir.path(), {}), before);
    EXPECT_FALSE(QFileInfo::exists(dir.path(QStringLiteral("restarted"))));

    // Once released, the first updater finishes with exit code 0 and starts the new program.
    server.releaseHeld();
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.state() == QProcess::NotRunning; }, 30000));
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_TRUE(dir.restarted("new"));
}
