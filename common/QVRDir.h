#pragma once

#include <QString>

// The program directory and the fixed folders beneath it.
class TQVRDir
{
public:
    static QString Combine(const QString &Path1, const QString &Path2);
    // Directory of the running program, without a trailing separator.
    static QString PathApp();
    // Points the program directory elsewhere (tests, tools that prepare a program directory).
    static void SetPathApp(const QString &path);

    static QString DirData();
    static QString DirLog();
    static QString DirTemp();
    static QString DirB2BFiles();
    static QString DirScripts(const QString &AFileName = QString());
    static bool CreateDir(const QString &ADir);
    static QString DirB2BFilesService(qint64 ID, bool ACreateDir);
    static QString DirB2BFilesUpload(qint64 ID, bool ACreateDir);
    static void Init();
};
