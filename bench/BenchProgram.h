#pragma once

// What the benchmarks share: a throw-away program directory with the template database and
// the work-environment store, the link to the simulator, and medians of wall and CPU time.
#include "DBConnection.h"
#include "QVRDir.h"
#include "QVROrmClient.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <stdexcept>
#include <vector>

// Points the program at ADir (built next to build/bin, or QVR_BIN_DIR) and opens its store.
inline bool PrepareBenchProgramDir(const QTemporaryDir &ADir)
{
    qputenv("FIREBIRD_LOCK", ADir.filePath(QStringLiteral("lock")).toLocal8Bit());
    const QString bin = qEnvironmentVariable(
        "QVR_BIN_DIR", QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../bin")));
    TQVRDir::SetPathApp(ADir.path());
    QDir().mkpath(ADir.filePath(QStringLiteral("Dados")));
    const QString database = ADir.filePath(QStringLiteral("Dados/QVRREP_NEW.FDB"));
    if (!QFile::copy(bin + QStringLiteral("/Dados/QVRREP_NEW.FDB"), database)) {
        std::fprintf(stderr, "template database not found; build qvr_template_database or set QVR_BIN_DIR\n");
        return false;
    }
    QFile(database).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return TQVROrmClient::Init(ADir.filePath(QStringLiteral("store.db")), nullptr);
}

// Opens the environment's database as the simulator's representative and a session with the
// simulator on APort; APriceTable, when given, lists the tables the representative sells from.
inline void ConnectBenchToSimulator(TDBConnection &AConnection, const QString &APort, const QString &APriceTable = {})
{
    TSQLSSysEnvironment env;
    TQVROrmClient::Client()->Retrieve(1, env);
    env.UserName = QStringLiteral("REPRESENTANTE");
    env.UserID = 10;
    env.SalesManID = 12;
    if (!APriceTable.isEmpty())
        env.PriceTable = APriceTable;
    env.HttpServer = QStringLiteral("127.0.0.1");
    env.HttpPort = APort.toInt();
    TQVROrmClient::Client()->Update(env);
    AConnection.SetEnvironmentID(1);
    if (!AConnection.IsOpen() || !AConnection.SetCnxQuiveroDSAdm(QStringLiteral("127.0.0.1"), APort))
        throw std::runtime_error(AConnection.MessageError().toStdString());
}

// The process's CPU time (the embedded engine runs in-process), to tell a busy machine apart.
inline double BenchCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

struct TBenchSample
{
    double wall;
    double cpu;
};

inline void ReportBenchMedian(const char *AWhat, std::vector<TBenchSample> ASamples)
{
    std::sort(ASamples.begin(), ASamples.end(),
              [](const TBenchSample &a, const TBenchSample &b) { return a.wall < b.wall; });
    const TBenchSample &median = ASamples[ASamples.size() / 2];
    std::printf("%-52s median %6.1f ms (cpu %6.1f ms), best %6.1f ms, worst %6.1f ms\n", AWhat, median.wall,
                median.cpu, ASamples.front().wall, ASamples.back().wall);
}
