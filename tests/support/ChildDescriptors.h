#pragma once

#include <QString>
#include <QStringList>

// A stand-in program that writes what its open file descriptors point to (one
// target a line) into a record file when it is started: what a child inherited.
class ChildDescriptors {
public:
    // Writes the executable script at AProgram; it records into ARecordFile.
    static void Install(const QString &AProgram, const QString &ARecordFile);
    // Waits for the record; the targets, or nothing when no record came in time.
    static QStringList Wait(const QString &ARecordFile);
    // Targets of this process's own descriptors.
    static QStringList Own();
};
