#pragma once

#include <QSqlDatabase>
#include <QString>

class TUpdateProgress;

// Brings a local database up to date by running the *.sql scripts of the
// program's Update folder that changed since the last run.
class TQvrDbaUpdateDatabase
{
public:
    explicit TQvrDbaUpdateDatabase(const QSqlDatabase &DbConnection, const QString &scriptFolder = DefaultScriptFolder());
    ~TQvrDbaUpdateDatabase();

    static QString DefaultScriptFolder();

    void SetProgress(TUpdateProgress *progress) { FProgress = progress; }
    QSqlDatabase GetDbConnection() const { return FDbConnection; }

    void StartTransaction();
    void CommitTransaction();
    void RoolbackTransaction();

    // Runs every script modified on or after ADateUpdate (a day count; 0 runs all).
    // True when at least one script ran, whether or not its statements succeeded.
    bool Update(double ADateUpdate);
    // Runs one script file.
    void RunScript(const QString &path);

    // True when the script must run as one statement (procedures, triggers).
    static bool IsWholeScript(const QString &script);
    // The script text as it is run: "COMMIT WORK;" removed, trimmed.
    static QString PrepareScript(const QString &text);

private:
    void executeStatement(const QString &statement);
    void reportStatus(const QString &path, int counter);
    void processEvents();

    QSqlDatabase FDbConnection;
    bool FDbTransaction = false;
    TUpdateProgress *FProgress = nullptr;
    QString m_scriptFolder;
};
