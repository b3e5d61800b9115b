// The update as a representative goes through it: the real program on an X display
// is asked to update, hands over to the real updater, which fetches a package built
// here from a loopback server and starts the program again.
#include "HttpTestServer.h"
#include "SigningKey.h"
#include "TempProgramDir.h"
#include "UpdateInstall.h"
#include "UpdateSettings.h"
#include "UpdaterTestSupport.h"
#include "XDisplay.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <unistd.h>

using namespace UpdaterTest;

namespace {
// Name of the program binary, copied from the build and run from the temporary directory.
const QString Program = QStringLiteral("QuiveroRepresentantes");
// Name of the updater binary, copied next to the program.
const QString Updater = QStringLiteral("QVRPlenixClientUpdate");
const QByteArray PackagePath = "/download/QuiveroRepresentantes_.zip";

// What the descriptors of a process point to.
QStringList openFiles(qint64 Pid)
{
    // One entry per descriptor under /proc/<pid>/fd. System is included because links to sockets
    // or pipes are broken symlinks, which QDir would otherwise leave out. A link that cannot be
    // read gives an empty string.
    QStringList targets;
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(Pid));
    for (const QString &fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        targets.append(QFile::symLinkTarget(fds.filePath(fd)));
    return targets;
}

// Fixture that prepares a program directory with the template database, schema scripts, both
// binaries and settings. Each test builds a real package, runs the real program on the X display
// and drives it with key presses sent through xdotool.
class HandOver : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Stops the test at once when the display cannot be used.
        ASSERT_TRUE(display.isValid()) << "Xvfb and xdotool are needed (scripts/bootstrap installs them)";
        dir.copyTemplateDatabase();
        dir.copySchemaScripts();
        for (const QString &file : { Program, Updater }) {
            // Both binaries are copied and made owner-executable, so either one can be run from
            // the temporary directory.
            ASSERT_TRUE(QFile::copy(TempProgramDir::buildBinDir() + QLatin1Char('/') + file, dir.file(file)));
            QFile::setPermissions(
                dir.file(file), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
        // Settings point the updater at this server, set a 10-second timeout and carry this
        // fixture's public key.
        writeSettings(dir.path(),
            { { QString::fromLatin1(TUpdateSettings::BaseAddress.key), server.baseAddress() },
                { QString::fromLatin1(TUpdateSettings::TimeoutSeconds.key), 10 },
                { QString::fromLatin1(TUpdateSettings::PublicKey.key), key.publicKeyBase64() } });
    }

    void TearDown() override
    {
        // The programs the updater started are not children of the test.
        for (const QString &file : { Program, Updater }) {
            // Matches processes by the path of their executable, since processes started by the
            // updater cannot be reached through first.
            for (qint64 pid : processesOf(dir.file(file)))
                ::kill(pid_t(pid), SIGKILL);
        }
        // Kills the process the test started itself if it is still running, waiting up to 5
        // seconds.
        if (first.state() != QProcess::NotRunning) {
            first.kill();
            first.waitForFinished(5000);
        }
    }

    // The package of this build, signed by the deployer's key with scripts/package.
    QByteArray buildPackage(QByteArray &Signature)
    {
        // Writes the private key into out, runs the packaging script over the build's binary
        // directory with out as its output, and returns the zip, with its .sig file passed back
        // through Signature. It returns an empty array and leaves Signature untouched when the
        // script fails or runs past 60 seconds.
        const QString keyFile = out.filePath(QStringLiteral("deployer.pem"));
        writeFile(keyFile, key.privatePem());
        QProcess script;
        // The script's output goes straight to the test log.
        script.setProcessChannelMode(QProcess::ForwardedChannels);
        script.start(QStringLiteral("bash"),
            { sourceDir() + QStringLiteral("/scripts/package"), QStringLiteral("--key"), keyFile,
                TempProgramDir::buildBinDir(), out.path() });
        if (!script.waitForFinished(60000) || script.exitCode() != 0)
            return {};
        Signature = readFile(out.filePath(QStringLiteral("QuiveroRepresentantes_.zip.sig")));
        return readFile(out.filePath(QStringLiteral("QuiveroRepresentantes_.zip")));
    }

    void startProgram()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The program runs with the test's own environment minus FIREBIRD_LOCK, on the xcb
        // platform and the test's display.
        environment.remove(QStringLiteral("FIREBIRD_LOCK"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("DISPLAY"), display.name());
        first.setProcessEnvironment(environment);
        first.setProcessChannelMode(QProcess::ForwardedChannels);
        // The program runs from the temporary directory, where its settings, database and updater
        // are.
        first.setWorkingDirectory(dir.path());
        first.start(dir.file(Program), {});
    }

    // Confirms the environment chooser with Enter; true once the main window shows.
    bool chooseEnvironment()
    {
        // waitForWindow returns an empty id on timeout, which makes this step fail.
        const QString chooser = display.waitForWindow(QStringLiteral("Selecionar Ambiente de Trabalho"));
        if (chooser.isEmpty())
            return false;
        // Focus is synced before the key is sent, so Return reaches the chooser and not another
        // window.
        display.xdotool({ QStringLiteral("windowfocus"), QStringLiteral("--sync"), chooser });
        display.xdotool({ QStringLiteral("key"), QStringLiteral("Return") });
        return !display.waitForWindow(QStringLiteral("Quivero Daduzeze")).isEmpty();
    }

    // "Atualizar Versão do Sistema", the next to last entry of the side menu, then "Sim".
    bool askForTheUpdate()
    {
        // The key presses go to the focused main window, and the focus order decides which entry
        // Return activates.
        const QString mainWindow = display.waitForWindow(QStringLiteral("Quivero Daduzeze"));
        display.xdotool({ QStringLiteral("windowfocus"), QStringLiteral("--sync"), mainWindow });
        display.xdotool({ QStringLiteral("key"), QStringLiteral("shift+Tab"), QStringLiteral("shift+Tab"),
            QStringLiteral("Return") });
        // Waits up to 10 seconds for the confirmation question.
        const QString question = display.waitForWindow(QStringLiteral("Quivero Representante"), 10000);
        if (question.isEmpty())
            return false;
        display.xdotool({ QStringLiteral("windowfocus"), QStringLiteral("--sync"), question });
        display.xdotool({ QStringLiteral("key"), QStringLiteral("Return") });
        // Confirming hands over to the updater; success means the first process has exited within
        // 20 seconds.
        return QTest::qWaitFor([this] { return first.state() == QProcess::NotRunning; }, 20000);
    }

    // The program the updater started (not the test's own child).
    qint64 restartedProgram()
    {
        // Polls for up to 60 seconds. It waits while there is not exactly one process running the
        // program binary, or while the only one is first, and it returns 0 on timeout.
        qint64 pid = 0;
        const bool started = QTest::qWaitFor(
            [&] {
                const QList<qint64> pids = processesOf(dir.file(Program));
                pid = pids.size() == 1 && pids.first() != first.processId() ? pids.first() : 0;
                return pid != 0;
            },
            60000);
        return started ? pid : 0;
    }

    // Declared first, so the display is built before the other members and destroyed after them.
    XDisplay display;
    TempProgramDir dir;
    QTemporaryDir out;
    SigningKey key;
    HttpTestServer server;
    // The program the test starts itself; later instances are started by the updater.
    QProcess first;
};
} // namespace

TEST_F(HandOver, Update_TheProgramStartedAgainReachesItsMainWindowOnItsDatabase)
{
    QByteArray signature;
    const QByteArray package = buildPackage(signature);
    ASSERT_FALSE(package.isEmpty());
    server.setReply(PackagePath, HttpTestServer::file(package));
    server.setReply(PackagePath + ".sig", HttpTestServer::file(signature));

    startProgram();
    ASSERT_TRUE(chooseEnvironment());
    ASSERT_TRUE(askForTheUpdate());
    // The first program exits normally with code 0 when it hands over.
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);

    const qint64 restarted = restartedProgram();
    ASSERT_NE(restarted, 0);
    EXPECT_EQ(server.requests(), (QList<QByteArray> { PackagePath + ".sig", PackagePath }));
    EXPECT_TRUE(QFileInfo::exists(dir.file(TUpdateInstall::DatedName(Program, QDate::currentDate()))));
    // It opens the same database: no connection error, the main window comes.
    ASSERT_TRUE(chooseEnvironment());
    // canonicalFilePath resolves symlinks, so the path can be compared with the resolved targets
    // in /proc. It is empty when the file does not exist.
    const QString database = QFileInfo(dir.file(QStringLiteral("Dados/QVRREP.FDB"))).canonicalFilePath();
    // On failure, prints every open descriptor target so the opened files can be seen.
    EXPECT_TRUE(openFiles(restarted).contains(database)) << qPrintable(openFiles(restarted).join(QLatin1Char('\n')));
    // A successful update leaves no failure report behind.
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("update/failure.txt"))));
}

TEST_F(HandOver, RefusedPackage_TheOldProgramComesBackAndSaysWhyOnce)
{
    QByteArray signature;
    const QByteArray package = buildPackage(signature);
    ASSERT_FALSE(package.isEmpty());
    server.setReply(PackagePath, HttpTestServer::file(package));
    // The signature comes from a fresh key that the settings do not hold, so the updater must
    // refuse the package.
    server.setReply(PackagePath + ".sig", HttpTestServer::file(SigningKey().sign(package)));
    // The program bytes before the update, compared after the restart to show nothing was
    // replaced.
    const QByteArray before = readFile(dir.file(Program));

    startProgram();
    ASSERT_TRUE(chooseEnvironment());
    ASSERT_TRUE(askForTheUpdate());
    ASSERT_NE(restartedProgram(), 0);
    EXPECT_EQ(readFile(dir.file(Program)), before);

    // The reason comes first, in the program's message box, then the usual start.
    const QString reason = display.waitForWindow(QStringLiteral("Quivero Representante"));
    // A message box with this title must appear in the restarted program before the chooser.
    ASSERT_FALSE(reason.isEmpty());
    // The failure report is already gone by the time its reason is shown.
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("update/failure.txt"))));
    display.xdotool({ QStringLiteral("windowfocus"), QStringLiteral("--sync"), reason });
    display.xdotool({ QStringLiteral("key"), QStringLiteral("Return") });
    // After the message is dismissed, the usual environment chooser follows.
    EXPECT_TRUE(chooseEnvironment());
}
