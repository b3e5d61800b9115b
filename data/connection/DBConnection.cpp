/*
 * Keeps the local Firebird database of one work environment and the back-office connection behind
 * one process-wide object. SetEnvironmentID drives the setup: it copies the environment record
 * from the ORM store, derives the default price table, opens the database through Qt's QIBASE
 * driver (offering to create a missing file from the template), then runs the due schema scripts
 * and checks the result. An open or update failure leaves IsOpen false with the reason in
 * FMessageError instead of throwing. Transactions nest through a depth counter, with stacks for
 * savepoint and statement levels and a rollback-only flag that the outermost commit obeys.
 */
#include "DBConnection.h"

#include "BackOfficeConnection.h"
#include "DatabaseError.h"
#include "FirebirdDatabase.h"
#include "QVRDir.h"
#include "QVROrmClient.h"
#include "QvrDateTime.h"
#include "QvrDbaUpdateDatabase.h"
#include "QvrDiskSpace.h"
#include "QvrSettings.h"
#include "QvrText.h"
#include "SchemaCatalog.h"
#include "UpdateProgress.h"

#include <QDate>
#include <QFileInfo>
#include <QSqlError>

namespace {

// The newest live connection. Each constructor pushes itself here and keeps the previous pointer
// so its destructor can restore it.
TDBConnection *g_instance = nullptr;
// Numbers the Qt connection names so that two instances never share one registration: the first is
// "CnxQuiveroRepres1", the second "CnxQuiveroRepres2".
int g_connectionCounter = 0;

// Reported as TransactionError whenever a level or the whole transaction ends in a rollback that
// the engine gave no text for.
const QString kRolledBack = QStringLiteral("Gravação desfeita: uma parte da transação falhou.");

} // namespace

TDBConnection::TDBConnection()
    : m_connectionName(QStringLiteral("CnxQuiveroRepres%1").arg(++g_connectionCounter))
    , m_backOffice(std::make_unique<TBackOfficeConnection>())
    , m_previousInstance(g_instance)
{
    g_instance = this;
}

TDBConnection::~TDBConnection()
{
    // The back office closes first, then the local database; the name is removed from Qt's
    // registry only once the database is closed.
    m_backOffice->Close();
    closeLocalDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
    // Only the current instance restores its predecessor; destroying an older instance leaves the
    // pointer as it is.
    if (g_instance == this)
        g_instance = m_previousInstance;
}

TDBConnection *TDBConnection::Instance()
{
    return g_instance;
}

// Closes both connections but destroys nothing: the instance and its Qt registration stay, so the
// database can be opened again later.
void TDBConnection::ReleaseInstance()
{
    if (!g_instance)
        return;
    g_instance->m_backOffice->Close();
    g_instance->closeLocalDatabase();
}

QSqlDatabase TDBConnection::GetDbxQuiveroRepres() const
{
    // Passing false returns the registered connection without opening it. Before the first
    // openLocalDatabase this is an invalid QSqlDatabase.
    return QSqlDatabase::database(m_connectionName, false);
}

// Takes the text before the first comma, trimmed, as a number. "3, 7" gives 3 and " 5 " gives 5.
// Both "" and "abc,2" give 1, the second because "abc" is not a number.
int TDBConnection::PriceTableDefaultOf(const QString &priceTable)
{
    if (priceTable.isEmpty())
        return 1;
    const qsizetype comma = priceTable.indexOf(QLatin1Char(','));
    bool ok = false;
    const int code = (comma < 0 ? priceTable : priceTable.left(comma)).trimmed().toInt(&ok);
    return ok ? code : 1;
}

void TDBConnection::SetEnvironmentID(int id)
{
    // The order matters: the environment must be loaded before the price default and the database
    // path are used, and schema scripts run only on a database that opened.
    FEnvironmentID = id;
    loadEnvironment();
    FPriceTableDefault = PriceTableDefaultOf(FPriceTable);
    openLocalDatabase();
    if (FIsOpen)
        updateSchema();
}

void TDBConnection::loadEnvironment()
{
    TSQLSSysEnvironment environment;
    if (TQVROrmClient *store = TQVROrmClient::Client())
        store->Retrieve(FEnvironmentID, environment);
    // Found only when the retrieved record has a nonzero ID. The fields are copied either way.
    m_environmentFound = environment.ID != 0;
    FDisplayName = environment.DisplayName;
    FHttpServer = environment.HttpServer;
    FHttpUri = environment.HttpUri;
    FHttpPort = environment.HttpPort;
    FUserID = environment.UserID;
    FUserName = environment.UserName;
    FUserPWS = environment.UserPWS;
    FDateLastSync = environment.DateLastSync;
    FSalesManID = environment.SalesManID;
    FPriceTable = environment.PriceTable;
    FCompanyID = environment.CompanyID;
    FDB_Server = environment.DB_Server;
    FDB_Port = environment.DB_Port;
    FDB_Database = environment.DB_Database;
    FKeepConnected = environment.KeepConnected;
    FDateUpdateDB = environment.DateUpdateDB;
    FDescMax = environment.DescMax;
}

void TDBConnection::closeLocalDatabase()
{
    // Prepared statements belong to the connection being closed, so they are dropped first. An
    // open transaction is rolled back before the close. All counters and stacks are reset even
    // when no database was open. FIsOpen is left unchanged.
    m_transactionStatements.clear();
    QSqlDatabase db = GetDbxQuiveroRepres();
    if (db.isValid() && db.isOpen()) {
        if (m_transactionDepth > 0)
            db.rollback();
        db.close();
    }
    m_transactionDepth = 0;
    m_savepointDepths.clear();
    m_statementLevels.clear();
    m_rollbackOnly = false;
}

void TDBConnection::CloseDatabase()
{
    closeLocalDatabase();
    FIsOpen = false;
}

void TDBConnection::openLocalDatabase()
{
    // The state is cleared first, so any early return below leaves the database closed with only
    // the new message.
    FIsOpen = false;
    FMessageError.clear();
    closeLocalDatabase();
    FirebirdDatabase::PrepareLockDirectory(TQVRDir::Combine(TQVRDir::DirTemp(), QStringLiteral("firebird")));
    // False only when making the file from the template failed; FMessageError already says why.
    if (!offerMissingDatabase())
        return;

    // The registration is reused when the environment changes, so one name always carries one
    // connection.
    QSqlDatabase db = QSqlDatabase::contains(m_connectionName)
        ? QSqlDatabase::database(m_connectionName, false)
        : QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), m_connectionName);
    db.setDatabaseName(FDB_Database);
    db.setUserName(QStringLiteral("sysdba"));
    db.setPassword(TQvrSettings::Text(TQvrSettings::LocalDatabasePassword));
    db.setConnectOptions(QStringLiteral("ISC_DPB_SQL_DIALECT=3"));
    if (db.open()) {
        FIsOpen = true;
        return;
    }
    // With no driver text, an invalid handle means the QIBASE driver could not be loaded.
    // Otherwise the cause is taken to be a missing database name.
    QString reason = db.lastError().text();
    if (reason.trimmed().isEmpty())
        reason = db.isValid() ? QStringLiteral("Banco de dados não informado.")
                              : QStringLiteral("Driver do banco de dados não disponível.");
    FMessageError = QStringLiteral("Falha de Conexão do Banco de Dados!\r\r") + reason;
}

bool TDBConnection::offerMissingDatabase()
{
    TQVROrmClient *store = TQVROrmClient::Client();
    // Without a question callback, a found environment or a store, nothing is offered and the open
    // goes ahead as usual.
    if (!m_missingDatabaseQuestion || !m_environmentFound || !store)
        return true;
    // An environment whose creation was cut short may name no file at all.
    const QString path = FDB_Database.trimmed().isEmpty() ? store->NewDatabasePath(FEnvironmentID) : FDB_Database;
    // When the file exists or the user declines, the open goes ahead; a missing file then fails in
    // the driver with its own text.
    if (QFileInfo::exists(path) || !m_missingDatabaseQuestion(path))
        return true;
    QString error;
    if (!TQVROrmClient::CopyTemplate(path, &error)) {
        FMessageError = QStringLiteral("Falha de Conexão do Banco de Dados!\r\r") + error;
        return false;
    }
    // A newly chosen path is saved in the store and in FDB_Database, so the open below and every
    // later start use it.
    if (path != FDB_Database) {
        store->UpdateField(FEnvironmentID, QStringLiteral("DB_Database"), path);
        FDB_Database = path;
    }
    return true;
}

void TDBConnection::updateSchema()
{
    TQvrDbaUpdateDatabase runner(GetDbxQuiveroRepres());
    // With no script due, nothing below runs: no disk check, no verification, and the update date
    // stays as it was.
    if (runner.DueScripts(FDateUpdateDB).isEmpty())
        return;
    const QString shortage
        = TQvrDiskSpace::Shortage(FDB_Database, TQvrSettings::Value(TQvrSettings::SchemaUpdateMinFreeMB).toLongLong(),
            QStringLiteral("a atualização do banco de dados"));
    // A non-empty text means the disk lacks the configured minimum of free megabytes, and the
    // environment is refused before any script runs.
    if (!shortage.isEmpty()) {
        refuseEnvironment(shortage);
        return;
    }
    {
        // The progress object is scoped. The runner is detached from it before it is destroyed,
        // and a null factory result simply gives the runner no progress.
        std::unique_ptr<TUpdateProgress> progress = m_progressFactory ? m_progressFactory() : nullptr;
        runner.SetProgress(progress.get());
        runner.Update(FDateUpdateDB);
        runner.SetProgress(nullptr);
    }
    // Recorded only when the database holds all the template holds: a script cut
    // short (the program killed, a disk full) runs again at the next start.
    TSchemaCatalog expected;
    QString problem;
    // An unreadable template also refuses the environment, because without it nothing can be
    // verified.
    if (!TSchemaCatalog::ReadFile(TQVROrmClient::TemplateDatabasePath(),
            TQvrSettings::Text(TQvrSettings::LocalDatabasePassword), expected, &problem))
        problem = QStringLiteral("Não foi possível ler o banco de dados modelo \"%1\":\n%2")
                      .arg(TQVROrmClient::TemplateDatabasePath(), problem);
    else
        problem = runner.Verify(expected);
    if (!problem.isEmpty()) {
        refuseEnvironment(problem
            + QStringLiteral("\n\nO ambiente não foi aberto. A atualização será feita de novo "
                             "na próxima vez em que o sistema for iniciado."));
        return;
    }
    // Saved in memory and in the store as an ISO date, so the same scripts are not due at the next
    // start.
    FDateUpdateDB = TQvrDateTime::Today();
    if (TQVROrmClient *store = TQVROrmClient::Client())
        store->UpdateField(FEnvironmentID, QStringLiteral("DateUpdateDB"), QDate::currentDate().toString(Qt::ISODate));
}

void TDBConnection::refuseEnvironment(const QString &reason)
{
    // Closing also rolls back any open transaction. IsOpen then reads false and MessageError
    // carries the reason.
    closeLocalDatabase();
    FIsOpen = false;
    FMessageError = reason;
}

bool TDBConnection::StartTransaction()
{
    // Inside an open transaction only the depth grows; the engine is not asked.
    if (m_transactionDepth > 0) {
        ++m_transactionDepth;
        return true;
    }
    QSqlDatabase db = GetDbxQuiveroRepres();
    // The outermost level begins the real transaction and clears any leftover rollback-only mark.
    if (!db.transaction()) {
        m_transactionError = db.lastError().text().trimmed();
        if (m_transactionError.isEmpty())
            m_transactionError = QStringLiteral("Banco de dados não conectado.");
        return false;
    }
    m_transactionDepth = 1;
    m_rollbackOnly = false;
    return true;
}

bool TDBConnection::CommitTransaction()
{
    if (m_transactionDepth == 0)
        return false;
    // The innermost level is identified by its depth, because depths are unique. Example:
    // StartTransaction (1), StartSavepoint (2, stack [2]), StartTransaction (3). A commit at depth
    // 3 is a plain level; the next commit, at depth 2, ends the savepoint.
    if (!m_savepointDepths.empty() && m_savepointDepths.back() == m_transactionDepth)
        return endSavepoint(!m_rollbackOnly);
    if (!m_statementLevels.empty() && m_statementLevels.back().depth == m_transactionDepth)
        return endStatementLevel(true);
    // An inner plain level returns false when a part has already failed, so its caller learns the
    // outcome early.
    if (--m_transactionDepth > 0)
        return !m_rollbackOnly;
    m_transactionStatements.clear(); // tied to the transaction they were prepared in
    QSqlDatabase db = GetDbxQuiveroRepres();
    // A rollback-only mark turns the outermost commit into a rollback that reports kRolledBack.
    if (m_rollbackOnly) {
        m_rollbackOnly = false;
        db.rollback();
        m_transactionError = kRolledBack;
        return false;
    }
    // When the engine refuses, the commit fills m_transactionError.
    return FirebirdDatabase::Commit(db, &m_transactionError);
}

void TDBConnection::RollbackTransaction()
{
    if (m_transactionDepth == 0)
        return;
    if (!m_savepointDepths.empty() && m_savepointDepths.back() == m_transactionDepth) {
        endSavepoint(false);
        return;
    }
    if (!m_statementLevels.empty() && m_statementLevels.back().depth == m_transactionDepth) {
        endStatementLevel(false);
        return;
    }
    // An inner plain level cannot undo its own work, so it marks the whole transaction for
    // rollback.
    if (--m_transactionDepth > 0) {
        m_rollbackOnly = true;
        return;
    }
    m_rollbackOnly = false;
    m_transactionStatements.clear();
    GetDbxQuiveroRepres().rollback();
}

bool TDBConnection::StartSavepoint()
{
    if (m_transactionDepth == 0 || m_rollbackOnly)
        return false;
    // The savepoint name carries the depth (QVR_SP2 at depth 2). Nested savepoints get distinct
    // names, and a later one at the same depth reuses the same prepared text.
    const int depth = m_transactionDepth + 1;
    QSqlQuery *query = TransactionStatement(QStringLiteral("SAVEPOINT QVR_SP%1").arg(depth));
    if (!query || !query->exec()) {
        // When prepare fails there is no engine text, so only the command name is reported.
        m_transactionError = query ? query->lastError().text().trimmed() : QStringLiteral("SAVEPOINT");
        return false;
    }
    m_transactionDepth = depth;
    m_savepointDepths.push_back(depth);
    return true;
}

bool TDBConnection::StartStatementLevel()
{
    if (m_transactionDepth == 0 || m_rollbackOnly)
        return false;
    // No engine command is sent; the level exists only in the depth and the stack.
    m_statementLevels.push_back({ ++m_transactionDepth, false });
    return true;
}

void TDBConnection::WriteRan(bool succeeded)
{
    if (!succeeded)
        return;
    // Every open statement level is marked, outer ones included, because an inner write is also
    // part of each enclosing level.
    for (TStatementLevel &level : m_statementLevels)
        level.wrote = true;
}

QSqlQuery *TDBConnection::TransactionStatement(const QString &sql)
{
    if (m_transactionDepth == 0)
        return nullptr;
    // The map is keyed by the exact SQL text. The lookup inserts an empty slot, and that slot is
    // erased when prepare fails so that a later call tries again.
    std::unique_ptr<QSqlQuery> &statement = m_transactionStatements[sql];
    if (!statement) {
        auto prepared = std::make_unique<QSqlQuery>(GetDbxQuiveroRepres());
        prepared->setForwardOnly(true);
        if (!prepared->prepare(sql)) {
            m_transactionStatements.erase(sql);
            return nullptr;
        }
        statement = std::move(prepared);
    }
    return statement.get();
}

bool TDBConnection::endSavepoint(bool keep)
{
    // The depth is read before it is lowered, because it names the savepoint.
    const int depth = m_transactionDepth;
    m_savepointDepths.pop_back();
    --m_transactionDepth;
    // CommitTransaction passes keep as false when a part failed, so a failure inside the savepoint
    // still rolls it back.
    if (keep)
        return true; // the engine frees it with the transaction, or when the name is used again
    QSqlQuery query(GetDbxQuiveroRepres());
    if (query.exec(QStringLiteral("ROLLBACK TO SAVEPOINT QVR_SP%1").arg(depth))) {
        // Everything inside the savepoint is undone, including whatever marked the transaction, so
        // the mark is cleared and the transaction goes on.
        m_rollbackOnly = false;
        m_transactionError = kRolledBack;
    } else {
        // What the savepoint covered could not be undone: only the whole transaction can be.
        m_rollbackOnly = true;
        m_transactionError = query.lastError().text().trimmed();
    }
    return false;
}

bool TDBConnection::endStatementLevel(bool keep)
{
    const bool wrote = m_statementLevels.back().wrote;
    m_statementLevels.pop_back();
    --m_transactionDepth;
    // A level is kept only when nothing inside it failed. A rollback of it, or an earlier failure,
    // falls through to the cases below.
    if (keep && !m_rollbackOnly)
        return true;
    if (wrote) {
        // A write that succeeded is in the transaction for good: only the whole can go.
        m_rollbackOnly = true;
        m_transactionError = kRolledBack;
        return false;
    }
    // Its one write failed, and the engine already undid it.
    m_rollbackOnly = false;
    m_transactionError = kRolledBack;
    return false;
}

TDatabaseError TDBConnection::ReadError(const QSqlQuery &AQuery)
{
    const QString text = AQuery.lastError().text();
    const TDBConnection *connection = Instance();
    // A driver error with no text, on a connection that failed to open, takes the connection's own
    // message instead.
    if (text.trimmed().isEmpty() && connection && !connection->IsOpen() && !connection->MessageError().isEmpty())
        return TDatabaseError(connection->MessageError());
    return TDatabaseError(text);
}

void TDBConnection::CreateDBXQuery(const QString &ASQL, const std::function<void(QSqlQuery &, int)> &AProc)
{
    QSqlQuery query(GetDbxQuiveroRepres());
    query.setForwardOnly(true);
    if (!query.exec(ASQL.trimmed()))
        throw TDBConnection::ReadError(query);
    // The affected-row count is read after exec and passed as AProc's second argument.
    AProc(query, query.numRowsAffected());
}

bool TDBConnection::ExecCMDMain(const QString &SQL)
{
    const QString statement = TQvrText::Trim(SQL);
    // Blank text returns false before the database is touched. Any other text is handed to
    // TDbaStatement::Execute with no bound values.
    if (statement.isEmpty())
        return false;
    return TDbaStatement::Execute({ statement, {} });
}

namespace {

QVariant firstValue(const TSqlStatement &AStatement)
{
    TDBConnection *connection = TDBConnection::Instance();
    // Every failure returns an invalid QVariant, so the typed getters give 0 or an empty text
    // instead of throwing.
    if (AStatement.SQL.isEmpty() || !connection)
        return {};
    QSqlQuery query(connection->GetDbxQuiveroRepres());
    query.setForwardOnly(true);
    if (!query.prepare(AStatement.SQL))
        return {};
    for (const QVariant &value : AStatement.Values)
        query.addBindValue(value);
    if (!query.exec() || !query.next())
        return {};
    return query.value(0);
}

} // namespace

int TDBConnection::GetCMDInt32(const QString &SQL)
{
    return GetCMDInt32({ TQvrText::Trim(SQL), {} });
}

int TDBConnection::GetCMDInt32(const TSqlStatement &AStatement)
{
    return firstValue(AStatement).toInt();
}

QString TDBConnection::GetCMDStr(const QString &SQL)
{
    return TQvrText::Trim(firstValue({ TQvrText::Trim(SQL), {} }).toString());
}

namespace {

int positiveSetting(const TQvrSettings::Setting &setting)
{
    bool ok = false;
    const int value = TQvrSettings::Value(setting).toInt(&ok);
    // A non-number, zero or negative value falls back to the setting's default; "30" gives 30, "0"
    // gives the default.
    return ok && value > 0 ? value : setting.defaultValue.toInt();
}

} // namespace

bool TDBConnection::SetCnxQuiveroDSAdm(const QString &Servidor, const QString &Porta)
{
    // Both credentials come from one configured constant: the user is its hash and the password is
    // the hash of that hash.
    const QString user = TBackOfficeConnection::Sha256Hex(TQvrSettings::Text(TQvrSettings::BackOfficeAuthConstant));
    const QString password = TBackOfficeConnection::Sha256Hex(user);
    // Closed first, so the new parameters apply to a fresh session.
    m_backOffice->Close();
    m_backOffice->SetParams({
        QStringLiteral("HostName=") + Servidor,
        QStringLiteral("Port=") + Porta,
        QStringLiteral("CommunicationProtocol=tcp/ip"),
        QStringLiteral("DSAuthenticationUser=") + user,
        QStringLiteral("DSAuthenticationPassword=") + password,
        QStringLiteral("ConnectTimeout=2400000"),
    });
    // Settings in seconds and megabytes are converted: 60 gives 60000 ms, 16 gives 16777216 bytes.
    // The qint64 cast comes before the multiplication so that large megabyte counts do not
    // overflow an int.
    m_backOffice->SetReadTimeout(positiveSetting(TQvrSettings::BackOfficeReadTimeout) * 1000);
    m_backOffice->SetMaxReplySize(qint64(positiveSetting(TQvrSettings::BackOfficeMaxReplyMB)) * 1024 * 1024);
    m_backOffice->SetCaFile(TQvrSettings::Text(TQvrSettings::BackOfficeCaFile));
    try {
        m_backOffice->Open();
        return true;
    } catch (const TBackOfficeError &error) {
        m_backOffice->Close();
        // The mapped user text is followed by the raw server text, both trimmed.
        FMessageError = QStringLiteral("Falha de Conexão com o Servidor.\rServidor: ") + Servidor + QLatin1Char(':')
            + Porta + QStringLiteral("\"  \r\r") + DSAdmErrorText(error.Message()) + QStringLiteral("\r\r")
            + TQvrText::Trim(error.Message());
        return false;
    }
}

void TDBConnection::RestartConnDSAdm()
{
    m_backOffice->Close();
    // Open throws TBackOfficeError on failure, leaving the connection closed.
    m_backOffice->Open();
}

QString TDBConnection::DSAdmErrorText(const QString &message)
{
    QString text = TQvrText::Trim(message);
    // "Remote error: X" becomes "Erro: X". Any socket failure is replaced as a whole by the
    // not-found text.
    text.replace(QStringLiteral("Remote error"), QStringLiteral("Erro"));
    if (text.contains(QStringLiteral("Socket Error")))
        return QStringLiteral("Erro: Servidor não encontrado.");
    return text;
}
