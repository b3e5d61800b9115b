#pragma once

#include <QString>

// Whether the disk that holds a file has room for a step that writes to it.
class TQvrDiskSpace {
public:
    // Empty when the disk of `path` (the file, or its nearest existing folder) has
    // at least `neededMB` megabytes free for this user; else the text that tells the
    // user that `step` ("a sincronização") cannot run. A disk whose free space
    // cannot be read is not refused.
    static QString Shortage(const QString &path, qint64 neededMB, const QString &step);
};
