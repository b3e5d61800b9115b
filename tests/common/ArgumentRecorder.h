#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// A stand-in program: a shell script that records how it was started (its
// arguments and working directory) into a file, so a test sees what a real
// program would have received.
class ArgumentRecorder
{
public:
    struct Record
    {
        QStringList arguments;
        QString workingDirectory;
    };

    // Writes the executable script at AProgram; it records into ARecordFile.
    static void Install(const QString &AProgram, const QString &ARecordFile);
    // Waits for the record (the started program runs on its own); nullopt when
    // nothing came within a generous time.
    static std::optional<Record> Wait(const QString &ARecordFile);
};
