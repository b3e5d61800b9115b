#pragma once

#include "SchemaCatalog.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <optional>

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
    // The scripts Update would run, in the order it runs them.
    QStringList DueScripts(double ADateUpdate) const;

    struct Failure
    {
        QString statement;
        QString error;
    };
    // The statements that failed since this runner was made, in order.
    const QList<Failure> &Failures() const { return m_failures; }
    // What keeps the database from holding every object of `expected`: the missing
    // objects and the failed statements whose object is not there as it should be
    // (a failure to create what exists already is a rerun, not a fault). Empty when
    // nothing; else a text for the user.
    QString Verify(const TSchemaCatalog &expected) const;
    // The object a statement creates, when it is one the catalogue names.
    static std::optional<TSchemaCatalog::Object> CreatedObject(const QString &statement);

    // Called with each statement before it runs (lets a test stop the program there).
    using StatementHook = std::function<void(const QString &statement)>;
    static void SetStatementHook(StatementHook hook);
    // Runs one script file.
    void RunScript(const QString &path);

    // True when the script must run as one statement (procedures, triggers).
    static bool IsWholeScript(const QString &script);
    // The script text as it is run: "COMMIT WORK;" removed, trimmed.
    static QString PrepareScript(const QString &text);

private:
    void executeStatement(const QString &statement);
    bool tryStatement(const QString &statement, QString *error);
    bool tableExists(const QString &table);
    void freeTableNumber();
    void reportStatus(const QString &path, int counter);
    void processEvents();

    QSqlDatabase FDbConnection;
    bool FDbTransaction = false;
    TUpdateProgress *FProgress = nullptr;
    QString m_scriptFolder;
    QList<Failure> m_failures;
};
