#pragma once

#include "DatabaseError.h"
#include "DbaStatement.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class TBackOfficeConnection;
class TUpdateProgress;

// The process-wide connection to the local database of the current work
// environment and to the back-office server, with a read-only copy of that
// environment's values.
class TDBConnection {
public:
    TDBConnection();
    ~TDBConnection();
    TDBConnection(const TDBConnection &) = delete;
    TDBConnection &operator=(const TDBConnection &) = delete;

    // The single instance: the most recently created one that still exists.
    static TDBConnection *Instance();
    // Closes the instance's connections, the back-office one first (process end).
    static void ReleaseInstance();

    // Switches to the environment with that ID: reads it from the store,
    // opens its local database and runs the due schema scripts.
    void SetEnvironmentID(int id);
    int EnvironmentID() const { return FEnvironmentID; }

    // Where the schema update shows its progress; the program opens a window.
    using ProgressFactory = std::function<std::unique_ptr<TUpdateProgress>()>;
    void SetProgressFactory(ProgressFactory factory) { m_progressFactory = std::move(factory); }

    // Asked, with the path, when the environment's database file does not exist (or
    // it names none); true has it made from the template before it is opened.
    using MissingDatabaseQuestion = std::function<bool(const QString &path)>;
    void SetMissingDatabaseQuestion(MissingDatabaseQuestion question)
    {
        m_missingDatabaseQuestion = std::move(question);
    }

    bool IsOpen() const { return FIsOpen; }
    // Closes the local database (IsOpen is then false): before the program hands
    // over to the updater, which starts it again on the same database.
    void CloseDatabase();
    QString MessageError() const { return FMessageError; }
    bool MasterUser() const { return FMasterUser; }
    void SetMasterUser(bool value) { FMasterUser = value; }

    QString DisplayName() const { return FDisplayName; }
    QString DB_Server() const { return FDB_Server; }
    int HttpPort() const { return FHttpPort; }
    QString UserPWS() const { return FUserPWS; }
    QString PriceTable() const { return FPriceTable; }
    int UserID() const { return FUserID; }
    QString HttpUri() const { return FHttpUri; }
    int SalesManID() const { return FSalesManID; }
    QString HttpServer() const { return FHttpServer; }
    bool KeepConnected() const { return FKeepConnected; }
    int DB_Port() const { return FDB_Port; }
    int CompanyID() const { return FCompanyID; }
    double DateLastSync() const { return FDateLastSync; }
    // After a synchronization stored its moment in the environment.
    void SetDateLastSync(double value) { FDateLastSync = value; }
    QString UserName() const { return FUserName; }
    QString DB_Database() const { return FDB_Database; }
    int PriceTableDefault() const { return FPriceTableDefault; }
    void SetPriceTableDefault(int value) { FPriceTableDefault = value; }
    double DateUpdateDB() const { return FDateUpdateDB; }
    void SetDateUpdateDB(double value) { FDateUpdateDB = value; }
    double DescMax() const { return FDescMax; }
    void SetDescMax(double value) { FDescMax = value; }

    // The local connection, for table and query classes.
    QSqlDatabase GetDbxQuiveroRepres() const;

    // Transactions nest: inside an open one, StartTransaction only counts a level and
    // only the outermost CommitTransaction commits. A rollback at any level, or a write
    // that fails inside, leaves the whole transaction to be rolled back at the
    // outermost end. Table and query writes take part as one level each.
    // False when no transaction could be begun (then there is nothing to end).
    bool StartTransaction();
    // Ends one level. False when the whole transaction is, or now was, rolled back
    // (a failed part, or the engine refused the commit); TransactionError says why.
    bool CommitTransaction();
    // Ends one level; the outermost one rolls everything back.
    void RollbackTransaction();
    // A level inside the open transaction that is undone on its own (a savepoint): when
    // a part of it fails, ending it rolls back to where it began and the transaction goes
    // on. False, with nothing begun, when no transaction is open, it is already bound to
    // roll back, or the engine refuses.
    bool StartSavepoint();
    // A level inside the open transaction for a part whose only write is one statement
    // (reads around it allowed). The engine undoes a statement that fails, so no savepoint
    // is set: when the write fails, ending the level leaves the transaction going on. Should
    // the level end otherwise after a write of it succeeded, that write can only be undone
    // with the whole transaction, which is then bound to roll back. False, with nothing
    // begun, as for StartSavepoint.
    bool StartStatementLevel();
    // Told by every write statement run on the local connection, whether it succeeded.
    void WriteRan(bool succeeded);
    // The statement with this text prepared once for the open transaction, for writes
    // and reads that repeat row after row inside it (an import step); bind its values by
    // position. Dropped when the transaction ends. nullptr outside a transaction or when
    // the text cannot be prepared (the caller's own prepare then tells why).
    QSqlQuery *TransactionStatement(const QString &sql);
    bool InTransaction() const { return m_transactionDepth > 0; }
    // A level inside another: a write here is part of a caller's transaction.
    bool IsNestedTransaction() const { return m_transactionDepth > 1; }
    // The open transaction can only end in a rollback: a part of it failed.
    bool IsRollbackOnly() const { return m_rollbackOnly; }
    QString TransactionError() const { return m_transactionError; }

    // Runs a query and hands its reader and affected-row count to AProc.
    // Errors reach the caller as TDatabaseError.
    void CreateDBXQuery(const QString &ASQL, const std::function<void(QSqlQuery &, int)> &AProc);

    // One statement in its own transaction (a level of the caller's); false, rolled
    // back, on any error or when the commit is refused.
    static bool ExecCMDMain(const QString &SQL);
    // First column of the first row; 0 / empty when there is none or on error.
    // The error of a failed read, with the engine's text; a read on a database that
    // did not open has none, so it carries the connection's own message.
    static TDatabaseError ReadError(const QSqlQuery &AQuery);
    static int GetCMDInt32(const QString &SQL);
    static int GetCMDInt32(const TSqlStatement &AStatement);
    static QString GetCMDStr(const QString &SQL);

    // First code of a comma-separated list of price tables; 1 when there is none.
    static int PriceTableDefaultOf(const QString &priceTable);

    // Opens the back-office connection to Servidor:Porta with a new session. On
    // failure the connection stays closed and MessageError says why.
    bool SetCnxQuiveroDSAdm(const QString &Servidor, const QString &Porta);
    // Ends the back-office session and opens a new one with the same parameters
    // (the server forgets every setter value). Throws TBackOfficeError.
    void RestartConnDSAdm();
    // The back-office connection, for the server-method clients.
    TBackOfficeConnection *GetDbxQuiveroDSAdm() const { return m_backOffice.get(); }
    // The back office has no transactions over HTTP: these only mark the span.
    void QvrAdmStartTransaction() { FTransQvrAdm = true; }
    void QvrAdmCommitTransaction() { FTransQvrAdm = false; }
    void QvrAdmRollbackTransaction() { FTransQvrAdm = false; }
    bool InQvrAdmTransaction() const { return FTransQvrAdm; }

    // The user-facing text of a back-office failure.
    static QString DSAdmErrorText(const QString &message);

private:
    bool endSavepoint(bool keep);
    bool endStatementLevel(bool keep);
    void loadEnvironment();
    void openLocalDatabase();
    bool offerMissingDatabase();
    void updateSchema();
    void refuseEnvironment(const QString &reason);
    void closeLocalDatabase();

    bool FIsOpen = false;
    QString FMessageError;
    bool FMasterUser = false;
    bool FTransQvrAdm = false;
    int m_transactionDepth = 0;
    std::vector<int> m_savepointDepths; // levels that are savepoints, innermost last
    struct TStatementLevel {
        int depth = 0;
        bool wrote = false; // a write of it succeeded
    };
    std::vector<TStatementLevel> m_statementLevels; // innermost last
    std::map<QString, std::unique_ptr<QSqlQuery>> m_transactionStatements;
    bool m_rollbackOnly = false;
    QString m_transactionError;
    int FEnvironmentID = 0;
    QString FDisplayName;
    QString FDB_Server;
    int FHttpPort = 301;
    QString FUserPWS;
    QString FPriceTable;
    int FUserID = -1;
    QString FHttpUri;
    int FSalesManID = -1;
    QString FHttpServer;
    bool FKeepConnected = false;
    int FDB_Port = 3050;
    int FCompanyID = 1;
    double FDateLastSync = 0;
    QString FUserName;
    QString FDB_Database;
    int FPriceTableDefault = 1;
    double FDateUpdateDB = 0;
    double FDescMax = 0;

    QString m_connectionName;
    std::unique_ptr<TBackOfficeConnection> m_backOffice;
    ProgressFactory m_progressFactory;
    MissingDatabaseQuestion m_missingDatabaseQuestion;
    bool m_environmentFound = false;
    TDBConnection *m_previousInstance = nullptr;
};
