/*
 * Helpers for updater tests. They serve signed packages from HttpTestServer, seed the program's
 * INI settings, and read and write files. They also record a directory tree as a map two test
 * stages can compare, find live processes by executable through /proc, and produce a shell script
 * that reports when it is started. snapshot builds on readFile, so an unreadable file shows up
 * with empty content.
 */
#include "UpdaterTestSupport.h"
#include "HttpTestServer.h"
#include "SigningKey.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace UpdaterTest {

void serveSigned(HttpTestServer &Server, const QByteArray &PackagePath, const QByteArray &Body, const SigningKey &Key)
{
    Server.setReply(PackagePath, HttpTestServer::file(Body));
    Server.setReply(PackagePath + ".sig", HttpTestServer::file(Key.sign(Body)));
}

void writeSettings(const QString &Dir, std::initializer_list<QPair<QString, QVariant>> Values)
{
    // QSettings writes the file when settings is destroyed at the end of this function, so the
    // values are on disk once it returns; keys containing '/' land in INI sections.
    QSettings settings(QDir(Dir).filePath(QStringLiteral("QuiveroRepresentantes.conf")), QSettings::IniFormat);
    for (const auto &value : Values)
        settings.setValue(value.first, value.second);
}

QByteArray readFile(const QString &Path)
{
    QFile file(Path);
    // A missing or unreadable file gives the same empty array as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &Path, const QByteArray &Content, bool Executable)
{
    // Parent folders are made first, so Path may point into a tree that does not exist yet.
    QDir().mkpath(QFileInfo(Path).absolutePath());
    QFile file(Path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(Content);
    file.close();
    // The execute bits are added after close, for owner, group and others alike.
    if (Executable)
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther);
}

QMap<QString, QString> snapshot(const QString &Dir, const QStringList &Skip)
{
    QMap<QString, QString> files;
    const QDir root(Dir);
    QDirIterator it(
        Dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        const QString relative = root.relativeFilePath(info.filePath());
        // Skip is matched against the first path component only, so {"update"} drops the folder
        // update and everything below it, but not a file named update further down.
        if (Skip.contains(relative.section(QLatin1Char('/'), 0, 0)))
            continue;
        // Links are tested before isDir, so a link to a folder is recorded by its target and not
        // as a folder.
        if (info.isSymLink())
            files.insert(relative, QStringLiteral("-> ") + info.symLinkTarget());
        else if (info.isDir())
            files.insert(relative + QLatin1Char('/'), QString());
        else
            files.insert(relative,
                QString::fromLatin1(readFile(info.filePath()).toHex())
                    + (info.isExecutable() ? QStringLiteral("+x") : QString()));
    }
    return files;
}

QString sourceDir()
{
    const QString fromEnv = qEnvironmentVariable("QVR_SOURCE_DIR");
    return fromEnv.isEmpty() ? QStringLiteral(QVR_DEFAULT_SOURCE_DIR) : fromEnv;
}

QList<qint64> processesOf(const QString &Path)
{
    QList<qint64> pids;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric)
            continue;
        const QString exe = QFile::symLinkTarget(QStringLiteral("/proc/") + entry + QStringLiteral("/exe"));
        const QByteArray stat = readFile(QStringLiteral("/proc/") + entry + QStringLiteral("/stat"));
        // The state letter follows ") " after the command name; the last ')' is searched because
        // the name itself may hold parentheses. For a missing stat file the slice is empty, so the
        // process does not count as a zombie.
        const bool zombie = stat.mid(stat.lastIndexOf(')') + 2, 1) == "Z";
        // Path must equal the link target exactly, so it has to be the resolved absolute path.
        if (exe == Path && !zombie)
            pids.append(pid);
    }
    return pids;
}

QByteArray standIn(const QByteArray &Marker)
{
    // $0 is the script's own path, so "restarted" lands beside the script wherever it is written.
    return "#!/bin/sh\necho " + Marker + " > \"$(dirname \"$0\")/restarted\"\n";
}

} // namespace UpdaterTest
