// The real program, started as a user starts it: a copy of the built executable
// in a temporary program directory, run as separate processes.
#include "DialogRecorder.h"
#include "QvrSingleInstance.h"
#include "TempProgramDir.h"
#include "XDisplay.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QLockFile>
#include <QMainWindow>
#include <QProcess>
#include <QTest>

#include <csignal>
#include <memory>
#include <vector>

namespace {

class ProgramDir : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir.copyTemplateDatabase();
        dir.copySchemaScripts();
        ASSERT_TRUE(QFile::copy(TempProgramDir::buildBinDir() + QStringLiteral("/QuiveroRepresentantes"), program()));
        QFile::setPermissions(program(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    void TearDown() override
    {
        for (const auto &process : processes) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
    }

    QString program() const { return dir.file(QStringLiteral("QuiveroRepresentantes")); }

    // Starts the program on the X display given, or offscreen without one.
    QProcess *start(const QString &display = QString())
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The program chooses where the engine keeps its lock files.
        environment.remove(QStringLiteral("FIREBIRD_LOCK"));
        if (display.isEmpty()) {
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        } else {
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
            environment.insert(QStringLiteral("DISPLAY"), display);
        }
        process->setProcessEnvironment(environment);
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        process->start(program(), {});
        processes.push_back(std::move(process));
        return processes.back().get();
    }

    // True once the running program answers on its local socket.
    bool waitUntilListening() const
    {
        return QTest::qWaitFor(
            [this] {
                QLocalSocket socket;
                socket.connectToServer(TQvrSingleInstance::ServerName(dir.path()));
                return socket.waitForConnected(200);
            },
            30000);
    }

    // Waits (handling this process's events meanwhile) for the program to end by itself.
    static bool waitForEnd(QProcess *process)
    {
        return QTest::qWaitFor([process] { return process->state() == QProcess::NotRunning; }, 15000);
    }

    void expectCleanEnd(QProcess *process, int signal) const
    {
        ASSERT_EQ(process->state(), QProcess::Running);
        ::kill(static_cast<pid_t>(process->processId()), signal);
        ASSERT_TRUE(waitForEnd(process)) << "still running after signal " << signal;
        EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process->exitCode(), 0);
        // Only the normal way out of main releases what the start-up took, this last of all.
        EXPECT_FALSE(QFile::exists(TQvrSingleInstance::LockFilePath(dir.path())));
    }

    TempProgramDir dir;
    std::vector<std::unique_ptr<QProcess>> processes;
};

} // namespace

TEST_F(ProgramDir, SecondStart_HandsOverToTheRunningProgramAndEnds)
{
    QProcess *first = start();
    ASSERT_TRUE(first->waitForStarted());
    ASSERT_TRUE(waitUntilListening());

    QProcess *second = start();
    ASSERT_TRUE(waitForEnd(second)) << "the second start must not wait on the first one's environment store";
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(first->state(), QProcess::Running);

    // The first one still shows its environment chooser: a signal ends it there too.
    expectCleanEnd(first, SIGTERM);
}

TEST_F(ProgramDir, SecondStart_BringsTheRunningProgramsWindowToTheFront)
{
    // This test process plays the running program; the second start is the real one.
    TQvrSingleInstance running;
    ASSERT_EQ(running.ClaimProgramDirectory(), TQvrSingleInstance::Claim::First);
    QMainWindow mainWindow;
    mainWindow.setWindowTitle(QStringLiteral("Quivero Daduzeze"));
    mainWindow.show();
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));

    QProcess *second = start();
    ASSERT_TRUE(waitForEnd(second));
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &mainWindow; }, 5000));
}

TEST_F(ProgramDir, HolderThatDoesNotAnswer_IsReportedInPortuguese)
{
    // A lock held without anyone listening: a program that hangs in this directory.
    QLockFile lock(TQvrSingleInstance::LockFilePath(dir.path()));
    QDir().mkpath(dir.file(QStringLiteral("Temp")));
    ASSERT_TRUE(lock.tryLock(0));

    DialogRecorder dialogs;
    TQvrSingleInstance second;
    EXPECT_EQ(second.ClaimProgramDirectory(), TQvrSingleInstance::Claim::NoAnswer);
    ASSERT_EQ(dialogs.requests.size(), 1);
    EXPECT_EQ(dialogs.requests.first().kind, TQvrDialogs::Kind::Error);
    EXPECT_TRUE(dialogs.requests.first().text.startsWith(
        QStringLiteral("O Quivero Representante já está aberto nesta pasta")))
        << qPrintable(dialogs.requests.first().text);
}

TEST_F(ProgramDir, LockLeftByAProgramThatDied_IsTakenOver)
{
    QProcess *crashed = start();
    ASSERT_TRUE(waitUntilListening());
    crashed->kill();
    ASSERT_TRUE(crashed->waitForFinished(5000));
    ASSERT_TRUE(QFile::exists(TQvrSingleInstance::LockFilePath(dir.path())));

    QProcess *program = start();
    ASSERT_TRUE(waitUntilListening());
    EXPECT_EQ(program->state(), QProcess::Running);
    expectCleanEnd(program, SIGINT);
}

class ProgramOnX : public ProgramDir, public ::testing::WithParamInterface<int>
{
};

TEST_P(ProgramOnX, SignalAtTheMainWindow_EndsCleanlyWithStatusZero)
{
    XDisplay display;
    ASSERT_TRUE(display.isValid()) << "Xvfb and xdotool are needed (scripts/bootstrap installs them)";
    QProcess *program = start(display.name());

    // Window titles are exactly the screens' captions.
    const QString chooser = display.waitForWindow(QStringLiteral("Selecionar Ambiente de Trabalho"));
    ASSERT_FALSE(chooser.isEmpty());
    EXPECT_EQ(display.windowName(chooser).toStdString(), "Selecionar Ambiente de Trabalho");
    display.xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), chooser});
    display.xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    const QString mainWindow = display.waitForWindow(QStringLiteral("Quivero Daduzeze"));
    ASSERT_FALSE(mainWindow.isEmpty());
    EXPECT_EQ(display.windowName(mainWindow).toStdString(), "Quivero Daduzeze");
    // The keyboard goes to the main window once the chooser is gone.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return display.xdotool({QStringLiteral("getwindowfocus")}) == mainWindow; }, 5000));

    expectCleanEnd(program, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Signals, ProgramOnX, ::testing::Values(SIGTERM, SIGINT));
