#include "ChildDescriptors.h"

#include "StandInScript.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <unistd.h>

void ChildDescriptors::Install(const QString &AProgram, const QString &ARecordFile)
{
    // $$ is the running shell's own PID, so the loop prints, one per line, the descriptors the
    // started program holds; Wait later splits these lines.
    WriteStandInScript(AProgram, QStringLiteral("for f in /proc/$$/fd/*; do readlink \"$f\"; done"), ARecordFile);
}

QStringList ChildDescriptors::Wait(const QString &ARecordFile)
{
    // Polls for up to 30 seconds while processing events; no record and an unreadable record both
    // give an empty list.
    if (!QTest::qWaitFor([&] { return QFileInfo::exists(ARecordFile); }, 30000))
        return {};
    QFile file(ARecordFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList ChildDescriptors::Own()
{
    QStringList targets;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        // Read as written: QFileInfo would resolve "pipe:[n]" as a relative name.
        char target[4096];
        // readlink does not terminate the buffer, so only `size` bytes are used; an entry gone
        // since the listing gives -1 and is skipped.
        const ssize_t size = ::readlink(QFile::encodeName(fds.filePath(fd)).constData(), target, sizeof target);
        if (size > 0)
            targets.append(QFile::decodeName(QByteArray(target, size)));
    }
    return targets;
}
