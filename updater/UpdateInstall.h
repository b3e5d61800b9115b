#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

// Moves the files of an unpacked package from the staging folder into the program
// directory. The old program file is first moved to its dated name (once a day);
// every other file that is replaced is kept aside until all files are in place.
// When a move fails, everything already moved is put back, so the old program is
// left as it was.
class TUpdateInstall {
public:
    TUpdateInstall(const QString &ProgramDir, const QString &ProgramName, const QDate &Today);

    // "QuiveroRepresentantes_230131": the program name, "_" and the date as yymmdd.
    static QString DatedName(const QString &ProgramName, const QDate &Day);

    // Files and Dirs are relative to StagingDir, as the package names them.
    // BackupDir must not exist; it is removed again after a successful install.
    bool Install(
        const QString &StagingDir, const QStringList &Files, const QStringList &Dirs, const QString &BackupDir);
    QString MessageError() const { return m_messageError; }

private:
    struct Move {
        QString from;
        QString to;
    };

    bool makeDir(const QString &Relative);
    bool move(const QString &From, const QString &To);
    bool rollBack();
    bool fail(const QString &Message);

    QString m_programDir;
    QString m_programName;
    QDate m_today;
    QString m_backupDir;
    std::vector<Move> m_done;
    QStringList m_createdDirs;
    QString m_messageError;
};
