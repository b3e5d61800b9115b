/*
 * Moves staged files into the program directory and records each step so a failure can undo it.
 * move logs every successful rename in m_done, and makeDir logs each folder it creates in
 * m_createdDirs. fail replays both lists backwards through rollBack and deletes the backup folder
 * only when every rename was undone. Install restores execute bits, moves the old program to its
 * dated name, and then, for each file, sets any existing target aside under BackupDir before
 * moving the staged file in.
 */
#include "UpdateInstall.h"

#include "QVRIOUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TUpdateInstall::TUpdateInstall(const QString &ProgramDir, const QString &ProgramName, const QDate &Today)
    : m_programDir(ProgramDir)
    , m_programName(ProgramName)
    , m_today(Today)
{
}

QString TUpdateInstall::DatedName(const QString &ProgramName, const QDate &Day)
{
    // The date is written as two-digit year, month and day.
    return ProgramName + QLatin1Char('_') + Day.toString(QStringLiteral("yyMMdd"));
}

bool TUpdateInstall::fail(const QString &Message)
{
    // What could not be put back stays in the backup folder.
    if (rollBack() && !m_backupDir.isEmpty())
        QDir(m_backupDir).removeRecursively();
    m_messageError = Message;
    return false;
}

// Every folder on the way must be a real folder: one that is a link could lead
// out of the program directory.
bool TUpdateInstall::makeDir(const QString &Relative)
{
    const QStringList segments = Relative.split(QLatin1Char('/'));
    QString path = m_programDir;
    for (const QString &segment : segments) {
        path += QLatin1Char('/') + segment;
        const QFileInfo info(path);
        // An existing real folder is passed through. A link, a file in the way or a failed mkdir
        // fails the whole path, and only folders made here are recorded.
        if (info.isDir() && !info.isSymLink())
            continue;
        if (info.exists() || info.isSymLink() || !QDir().mkdir(path))
            return false;
        m_createdDirs.append(path);
    }
    return true;
}

bool TUpdateInstall::move(const QString &From, const QString &To)
{
    if (!QFile::rename(From, To))
        return false;
    m_done.push_back({ From, To });
    return true;
}

bool TUpdateInstall::rollBack()
{
    bool ok = true;
    // Undone newest first, so a file moved twice comes back through each step. One failed rename
    // does not stop the rest, but it makes the result false.
    for (auto it = m_done.rbegin(); it != m_done.rend(); ++it)
        ok = QFile::rename(it->to, it->from) && ok;
    m_done.clear();
    for (auto it = m_createdDirs.crbegin(); it != m_createdDirs.crend(); ++it)
        QDir().rmdir(*it);
    m_createdDirs.clear();
    return ok;
}

bool TUpdateInstall::Install(
    const QString &StagingDir, const QStringList &Files, const QStringList &Dirs, const QString &BackupDir)
{
    m_done.clear();
    m_createdDirs.clear();
    m_messageError.clear();
    m_backupDir.clear();
    if (!QFileInfo(m_programDir).isDir())
        return fail(QStringLiteral("Pasta do programa inexistente: %1").arg(m_programDir));

    // Programs unpacked from a package made elsewhere may lack their execute bits.
    const QStringList programs { m_programName, TQVRIOUtils::UpdaterFileName(), TQVRIOUtils::UpdaterNewFileName() };
    for (const QString &file : Files) {
        if (programs.contains(file)) {
            const QString staged = StagingDir + QLatin1Char('/') + file;
            QFile::setPermissions(staged,
                QFile::permissions(staged) | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther);
        }
    }

    const QDir backup(BackupDir);
    if (!QDir().mkpath(BackupDir))
        return fail(QStringLiteral("Falha ao criar a pasta %1").arg(BackupDir));
    m_backupDir = BackupDir;

    // The old program goes to its dated name once a day; a later update that day
    // keeps that copy and sets the old file aside like any other.
    const QString program = m_programDir + QLatin1Char('/') + m_programName;
    const QString dated = m_programDir + QLatin1Char('/') + DatedName(m_programName, m_today);
    // Moved only when today's dated copy does not exist yet. If this move fails, the program file
    // is set aside below like any other replaced file.
    if (QFileInfo(program).isFile() && !QFileInfo::exists(dated))
        move(program, dated);

    for (const QString &dir : Dirs) {
        if (!makeDir(dir))
            return fail(QStringLiteral("Falha ao criar a pasta %1").arg(dir));
    }
    for (const QString &file : Files) {
        const QString target = m_programDir + QLatin1Char('/') + file;
        const QString parent = QFileInfo(file).path();
        if (parent != QLatin1String(".") && !makeDir(parent))
            return fail(QStringLiteral("Falha ao criar a pasta %1").arg(parent));
        const QFileInfo existing(target);
        // A real folder in a file's place stops the install; a link, even one to a folder, is set
        // aside like a file.
        if (existing.isDir() && !existing.isSymLink())
            return fail(QStringLiteral("Já existe uma pasta com o nome %1").arg(file));
        if (existing.exists() || existing.isSymLink()) {
            const QString aside = backup.filePath(file);
            if (!backup.mkpath(QFileInfo(file).path()) || !move(target, aside))
                return fail(QStringLiteral("Falha ao substituir %1").arg(file));
        }
        if (!move(StagingDir + QLatin1Char('/') + file, target))
            return fail(QStringLiteral("Falha ao instalar %1").arg(file));
    }
    m_done.clear();
    m_createdDirs.clear();
    // On success the replaced files are deleted with the backup folder; the old program survives
    // only under its dated name.
    QDir(BackupDir).removeRecursively();
    return true;
}
