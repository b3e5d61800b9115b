/*
 * Builds the paths of the program directory and its fixed subfolders, and creates folders on
 * demand. PathApp finds the program directory once and caches it in a function-local string. Every
 * Dir method joins a fixed relative name onto that path with Combine, so SetPathApp, when called
 * before them, redirects them all.
 */
#include "QVRDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {
QString &cachedPathApp()
{
    static QString path;
    return path;
}
} // namespace

// Joins with a single slash: ("/a//", "b") gives "/a/b" and ("/", "b") gives "/b". An empty side
// yields the other side, and an absolute Path2 replaces Path1.
QString TQVRDir::Combine(const QString &Path1, const QString &Path2)
{
    if (Path2.isEmpty())
        return Path1;
    if (Path1.isEmpty() || QDir::isAbsolutePath(Path2))
        return Path2;
    QString left = Path1;
    while (left.size() > 1 && left.endsWith(QLatin1Char('/')))
        left.chop(1);
    QString right = Path2;
    while (right.startsWith(QLatin1Char('/')))
        right.remove(0, 1);
    if (left == QLatin1String("/"))
        return left + right;
    return left + QLatin1Char('/') + right;
}

QString TQVRDir::PathApp()
{
    QString &path = cachedPathApp();
    // The first call decides the path. Later calls return the cached value, even after the
    // application object exists, until SetPathApp replaces it.
    if (path.isEmpty()) {
        // applicationDirPath needs the application object; before it exists use /proc.
        if (QCoreApplication::instance())
            path = QCoreApplication::applicationDirPath();
        else
            path = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
    }
    return path;
}

void TQVRDir::SetPathApp(const QString &path)
{
    // A relative path is resolved against the current directory and then cleaned.
    QString clean = QDir::cleanPath(QDir(path).absolutePath());
    cachedPathApp() = clean;
}

QString TQVRDir::DirData()
{
    return Combine(PathApp(), QStringLiteral("Data"));
}

QString TQVRDir::DirLog()
{
    return Combine(PathApp(), QStringLiteral("Log"));
}

QString TQVRDir::DirTemp()
{
    return Combine(PathApp(), QStringLiteral("Temp"));
}

QString TQVRDir::DirB2BFiles()
{
    return Combine(PathApp(), QStringLiteral("B2B/Files"));
}

QString TQVRDir::DirScripts(const QString &AFileName)
{
    if (AFileName.trimmed().isEmpty())
        return Combine(PathApp(), QStringLiteral("Scripts"));
    return Combine(PathApp(), QStringLiteral("Scripts/") + AFileName);
}

bool TQVRDir::CreateDir(const QString &ADir)
{
    if (ADir.isEmpty())
        return false;
    // An existing directory counts as success; mkpath also creates any missing parents.
    if (QFileInfo(ADir).isDir())
        return true;
    return QDir().mkpath(ADir);
}

QString TQVRDir::DirB2BFilesService(qint64 ID, bool ACreateDir)
{
    // Zero-padded to six digits; a negative number keeps its sign in front ("-000042").
    const QString digits = QStringLiteral("%1").arg(qAbs(ID), 6, 10, QLatin1Char('0'));
    // 42 gives "000042"; a number wider than six digits keeps all its digits.
    const QString number = ID < 0 ? QLatin1Char('-') + digits : digits;
    const QString dir = Combine(DirB2BFiles(), number);
    if (ACreateDir)
        CreateDir(dir);
    return dir;
}

QString TQVRDir::DirB2BFilesUpload(qint64 ID, bool ACreateDir)
{
    const QString dir = Combine(DirB2BFilesService(ID, false), QStringLiteral("upload"));
    if (ACreateDir)
        CreateDir(dir);
    return dir;
}

void TQVRDir::Init()
{
    CreateDir(DirData());
    CreateDir(DirLog());
    CreateDir(DirB2BFiles());
    CreateDir(DirTemp());
}
