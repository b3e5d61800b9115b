/*
 * Tells whether the disk holding a path has enough free space for a step, and returns a Portuguese
 * message when it does not.
 */
#include "QvrDiskSpace.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

QString TQvrDiskSpace::Shortage(const QString &path, qint64 neededMB, const QString &step)
{
    QFileInfo place(path);
    // Climbs to the nearest existing folder. At the root, absolutePath equals absoluteFilePath, so
    // the loop stops there.
    while (!place.exists() && place.absolutePath() != place.absoluteFilePath())
        place = QFileInfo(place.absolutePath());
    const QStorageInfo disk(place.absoluteFilePath());
    if (!disk.isValid() || disk.bytesAvailable() < 0)
        return QString();
    // Bytes are divided down to whole megabytes: 1073741823 bytes count as 1023 MB.
    const qint64 freeMB = disk.bytesAvailable() / (1024 * 1024);
    if (freeMB >= neededMB)
        return QString();
    return QStringLiteral("Espaço em disco insuficiente para %1.\n\n"
                          "O disco de \"%2\" tem %3 MB livres e são necessários pelo menos %4 MB.\n"
                          "Libere espaço no disco e tente novamente.")
        .arg(step, QDir::toNativeSeparators(path))
        .arg(freeMB)
        .arg(neededMB);
}
