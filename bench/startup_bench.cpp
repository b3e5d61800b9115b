// Start-up timings: first start (store created, template copied, every script
// run), second start, all schema scripts on an empty database, and the environment
// store opened and written once.
// Usage: startup_bench [runs]   (needs the build's bin/ folder: QVR_BIN_DIR or ../bin)
#include "DBConnection.h"
#include "FirebirdDatabase.h"
#include "FrmQuiveroRepresentantes.h"
#include "QVRDir.h"
#include "QvrDbaUpdateDatabase.h"
#include "QVROrmClient.h"
#include "QvrStartup.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

QString binDir()
{
    const QString fromEnv = qEnvironmentVariable("QVR_BIN_DIR");
    // Folder holding Update and Dados: QVR_BIN_DIR when set, else ../bin beside the executable.
    return fromEnv.isEmpty() ? QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../bin")) : fromEnv;
}

void copyFolder(const QString &from, const QString &to)
{
    // Copies top-level files only; QFile::copy does not overwrite, so the target is expected to be
    // new.
    QDir().mkpath(to);
    for (const QString &name : QDir(from).entryList(QDir::Files))
        QFile::copy(from + QLatin1Char('/') + name, to + QLatin1Char('/') + name);
}

// As in an installed program: the scripts are older than the last schema update.
void ageScripts(const QString &folder)
{
    // Thirty days back from now.
    const QDateTime old = QDateTime::currentDateTime().addDays(-30);
    for (const QString &name : QDir(folder).entryList(QDir::Files)) {
        QFile file(folder + QLatin1Char('/') + name);
        // setFileTime needs an open file, hence read-write.
        if (file.open(QIODevice::ReadWrite))
            file.setFileTime(old, QFileDevice::FileModificationTime);
    }
}

// One start in this process, up to the main window shown; prints milliseconds since main().
int childStart(const QString &programDir, const QElapsedTimer &sinceMain)
{
    // Runs in the --child process; the callback supplies environment 1 and accepts. Any outcome
    // other than Ready exits 1 without printing, and the parent then parses an empty line.
    TQVRDir::SetPathApp(programDir);
    TQvrStartup startup([](int &id) {
        id = 1;
        return true;
    });
    if (startup.Start() != TQvrStartup::Outcome::Ready)
        return 1;
    // Lets pending show events run before the time is taken.
    QCoreApplication::processEvents();
    std::printf("%lld\n", static_cast<long long>(sinceMain.elapsed()));
    return 0;
}

// wallMs is spawn to exit as seen by the parent; inProcessMs is what the child printed.
struct Timing
{
    double wallMs;
    double inProcessMs;
};

Timing timeChildStart(const QString &programDir)
{
    QElapsedTimer wall;
    wall.start();
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), programDir});
    // Waits at most 60 s for the child.
    child.waitForFinished(60000);
    const double wallMs = double(wall.nsecsElapsed()) / 1e6;
    // Non-numeric or empty output converts to 0.
    return {wallMs, QString::fromLatin1(child.readAllStandardOutput()).trimmed().toDouble()};
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    // Upper middle for an even count; 0 when empty.
    return values.empty() ? 0 : values[values.size() / 2];
}

double timeAllScripts(const QString &workDir)
{
    const QString path = workDir + QStringLiteral("/scripts.fdb");
    // Creation and opening are outside the timed span; only Update(0) is timed.
    FirebirdDatabase::Create(path, QStringLiteral("SYSDBA"), QStringLiteral("x"));
    double elapsed = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("bench"));
        db.setDatabaseName(path);
        db.setUserName(QStringLiteral("SYSDBA"));
        db.setPassword(QStringLiteral("x"));
        db.setConnectOptions(QStringLiteral("ISC_DPB_SQL_DIALECT=3"));
        db.open();
        QElapsedTimer timer;
        timer.start();
        TQvrDbaUpdateDatabase(db, binDir() + QStringLiteral("/Update")).Update(0);
        elapsed = double(timer.nsecsElapsed()) / 1e6;
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
    return elapsed;
}

// Opening the environment store as a start does (file there already), then one write
// to it as the schema update does.
double timeStoreOpenAndWrite(const QString &workDir)
{
    TQVRDir::SetPathApp(workDir);
    const QString store = workDir + QStringLiteral("/store.db");
    // The first Init creates the store file untimed, so the timed Init below opens one that
    // already exists.
    TQVROrmClient::Init(store, nullptr);
    TQVROrmClient::ReleaseInstance();
    QElapsedTimer timer;
    timer.start();
    TQVROrmClient::Init(store, nullptr);
    TQVROrmClient::Client()->UpdateField(1, QStringLiteral("DateUpdateDB"), QStringLiteral("2026-01-01"));
    TQVROrmClient::ReleaseInstance();
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QElapsedTimer sinceMain;
    sinceMain.start();
    // Offscreen unless the caller set a platform, so the main window can be shown with no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Child mode: exactly "--child" followed by a folder.
    if (args.size() == 3 && args.at(1) == QLatin1String("--child"))
        return childStart(args.at(2), sinceMain);

    const int runs = args.size() > 1 ? std::max(1, args.at(1).toInt()) : 5;
    QTemporaryDir locks; // the embedded engine reads its lock folder once per process
    // Children inherit this variable, so every start shares one lock folder.
    qputenv("FIREBIRD_LOCK", locks.path().toLocal8Bit());
    std::vector<double> firstWall, firstIn, secondWall, secondIn, installedWall, installedIn, scripts, storeOpen;
    for (int run = 0; run < runs; ++run) {
        QTemporaryDir programDir;
        copyFolder(binDir() + QStringLiteral("/Update"), programDir.filePath(QStringLiteral("Update")));
        copyFolder(binDir() + QStringLiteral("/Dados"), programDir.filePath(QStringLiteral("Dados")));
        // First start on a fresh copy, second start on the same folder, then the same folder again
        // once the scripts are aged.
        const Timing first = timeChildStart(programDir.path());
        const Timing second = timeChildStart(programDir.path());
        ageScripts(programDir.filePath(QStringLiteral("Update")));
        const Timing installed = timeChildStart(programDir.path());
        installedWall.push_back(installed.wallMs);
        installedIn.push_back(installed.inProcessMs);
        firstWall.push_back(first.wallMs);
        firstIn.push_back(first.inProcessMs);
        secondWall.push_back(second.wallMs);
        secondIn.push_back(second.inProcessMs);
        QTemporaryDir work;
        scripts.push_back(timeAllScripts(work.path()));
        // Ten store samples per run, so storeOpen holds runs × 10 values.
        for (int open = 0; open < 10; ++open)
            storeOpen.push_back(timeStoreOpenAndWrite(work.path()));
    }
    std::printf("runs: %d (median)\n", runs);
    std::printf("first start : %.0f ms to main window (%.0f ms whole process incl. exit)\n", median(firstIn), median(firstWall));
    std::printf("second start: %.0f ms to main window (%.0f ms whole process incl. exit)\n", median(secondIn), median(secondWall));
    std::printf("later start, scripts older than the last update: %.0f ms to main window (%.0f ms whole process)\n",
                median(installedIn), median(installedWall));
    std::printf("all schema scripts on an empty database: %.0f ms\n", median(scripts));
    std::printf("environment store opened and written once: %.1f ms\n", median(storeOpen));
    return 0;
}
