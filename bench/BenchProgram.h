#pragma once

// What the screen benchmarks share: a throw-away program directory with the template
// database and the work-environment store, and medians of wall and CPU time.
#include "QVRDir.h"
#include "QVROrmClient.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

// Points the program at ADir (built next to build/bin, or QVR_BIN_DIR) and opens its store.
inline bool PrepareBenchProgramDir(const QTemporaryDir &ADir)
{
    qputenv("FIREBIRD_LOCK", ADir.filePath(QStringLiteral("lock")).toLocal8Bit());
    const QString bin = qEnvironmentVariable(
        "QVR_BIN_DIR", QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../bin")));
    TQVRDir::SetPathApp(ADir.path());
    QDir().mkpath(ADir.filePath(QStringLiteral("Dados")));
    QFile::copy(bin + QStringLiteral("/Dados/QVRREP_NEW.FDB"), ADir.filePath(QStringLiteral("Dados/QVRREP_NEW.FDB")));
    return TQVROrmClient::Init(ADir.filePath(QStringLiteral("store.db")), nullptr);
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
