/*
 * Keeps the environment rows in a SQLite table through one named connection, owned by a single
 * process-wide instance. Init builds that instance, opens the file with exclusive locking and WAL,
 * creates or upgrades the table, then imports the legacy INI settings and makes sure at least one
 * row exists. Every column is bound by name; dates are written as ISO text and timestamps as epoch
 * milliseconds. Passwords never reach the table: they go to the credential store under a key made
 * from the store's absolute path and the row ID. Failures leave the driver's message in
 * m_lastError.
 */
#include "QVROrmClient.h"

#include "LegacyIniFile.h"
#include "QVRDir.h"
#include "QvrCredentialStore.h"
#include "QvrDateTime.h"
#include "QvrText.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <unistd.h>

namespace {

// Owned here: Init replaces it and ReleaseInstance deletes it, so a pointer from Client becomes
// invalid after either call.
TQVROrmClient *g_client = nullptr;

// Only createMissingTables uses this name; the other statements spell out SSysEnvironment, so
// renaming the table means changing both.
const QString kTable = QStringLiteral("SSysEnvironment");

// Column order of the table; the first three are kept by the store itself.
const QStringList kColumns = {
    QStringLiteral("ID"),          QStringLiteral("Created"),    QStringLiteral("Modified"),
    QStringLiteral("Enabled"),     QStringLiteral("DisplayName"), QStringLiteral("HttpServer"),
    QStringLiteral("HttpUri"),     QStringLiteral("HttpPort"),   QStringLiteral("UserID"),
    QStringLiteral("UserName"),    QStringLiteral("UserPWS"),    QStringLiteral("DateLastSync"),
    QStringLiteral("SalesManID"),  QStringLiteral("PriceTable"), QStringLiteral("CompanyID"),
    QStringLiteral("DB_Server"),   QStringLiteral("DB_Port"),    QStringLiteral("DB_Database"),
    QStringLiteral("KeepConnected"), QStringLiteral("DateUpdateDB"), QStringLiteral("DescMax"),
};

// IDs are never handed out twice: an environment's ID names its database file and
// its remembered password, which a new environment must not inherit.
QString createTableSql(const QString &table)
{
    // The table name is a parameter so upgradeToAutoIncrement can build the same shape under a
    // temporary name.
    return QStringLiteral("CREATE TABLE IF NOT EXISTS ") + table
        + QStringLiteral(" ("
                         "ID INTEGER PRIMARY KEY AUTOINCREMENT,"
                         "Created INTEGER,"
                         "Modified INTEGER,"
                         "Enabled INTEGER,"
                         "DisplayName TEXT," // 40
                         "HttpServer TEXT," // 120
                         "HttpUri TEXT," // 60
                         "HttpPort INTEGER,"
                         "UserID INTEGER,"
                         "UserName TEXT," // 120
                         "UserPWS TEXT," // never holds the secret: it lives in the OS credential store
                         "DateLastSync TEXT,"
                         "SalesManID INTEGER,"
                         "PriceTable TEXT,"
                         "CompanyID INTEGER,"
                         "DB_Server TEXT,"
                         "DB_Port INTEGER,"
                         "DB_Database TEXT,"
                         "KeepConnected INTEGER,"
                         "DateUpdateDB TEXT,"
                         "DescMax REAL)");
}

qint64 timeStampNow()
{
    // Created and Modified hold epoch milliseconds, unlike the date columns, which hold ISO text.
    return QDateTime::currentMSecsSinceEpoch();
}

// Dates are stored as ISO 8601 text; day 0 (never) as an empty text.
QString isoOrEmpty(double dayCount)
{
    // Zero means never; dayCountFromIso turns the empty text back into 0, so the value survives a
    // round trip.
    if (dayCount == 0)
        return QStringLiteral("");
    return TQvrDateTime::ToQDateTime(dayCount).toString(Qt::ISODate);
}

double dayCountFromIso(const QString &text)
{
    if (text.isEmpty())
        return 0;
    // Every date-time here is the local wall time it shows, also when written with the
    // zone letter (the synchronization's moment): converting it would shift it.
    QDateTime value = QDateTime::fromString(text.endsWith(QLatin1Char('Z')) ? text.chopped(1) : text, Qt::ISODate);
    // A date-only text fails the date-time parse and is retried as that date at midnight.
    if (!value.isValid())
        value = QDateTime(QDate::fromString(text, Qt::ISODate), QTime(0, 0));
    // Unreadable text reads as 0, that is, never.
    if (!value.isValid())
        return 0;
    return TQvrDateTime::FromQDateTime(value);
}

// Binds every column but ID, Created and Modified, and the secret.
void bindRecord(QSqlQuery &query, const TSQLSSysEnvironment &r)
{
    query.bindValue(QStringLiteral(":Enabled"), r.Enabled ? 1 : 0);
    query.bindValue(QStringLiteral(":DisplayName"), r.DisplayName);
    query.bindValue(QStringLiteral(":HttpServer"), r.HttpServer);
    query.bindValue(QStringLiteral(":HttpUri"), r.HttpUri);
    query.bindValue(QStringLiteral(":HttpPort"), r.HttpPort);
    query.bindValue(QStringLiteral(":UserID"), r.UserID);
    query.bindValue(QStringLiteral(":UserName"), r.UserName);
    // Every statement that calls this names a :UserPWS placeholder, which must be bound; the real
    // secret is written under credentialKey.
    query.bindValue(QStringLiteral(":UserPWS"), QString(QLatin1String("")));
    query.bindValue(QStringLiteral(":DateLastSync"), isoOrEmpty(r.DateLastSync));
    query.bindValue(QStringLiteral(":SalesManID"), r.SalesManID);
    query.bindValue(QStringLiteral(":PriceTable"), r.PriceTable);
    query.bindValue(QStringLiteral(":CompanyID"), r.CompanyID);
    query.bindValue(QStringLiteral(":DB_Server"), r.DB_Server);
    query.bindValue(QStringLiteral(":DB_Port"), r.DB_Port);
    query.bindValue(QStringLiteral(":DB_Database"), r.DB_Database);
    query.bindValue(QStringLiteral(":KeepConnected"), r.KeepConnected ? 1 : 0);
    query.bindValue(QStringLiteral(":DateUpdateDB"), isoOrEmpty(r.DateUpdateDB));
    query.bindValue(QStringLiteral(":DescMax"), r.DescMax);
}

TSQLSSysEnvironment readRecord(const QSqlQuery &q)
{
    // UserPWS is left empty here; only Retrieve fills it from the credential store, so records
    // from RetrieveList carry no password.
    TSQLSSysEnvironment r;
    r.ID = q.value(QStringLiteral("ID")).toLongLong();
    r.Created = q.value(QStringLiteral("Created")).toLongLong();
    r.Modified = q.value(QStringLiteral("Modified")).toLongLong();
    r.Enabled = q.value(QStringLiteral("Enabled")).toInt() != 0;
    r.DisplayName = q.value(QStringLiteral("DisplayName")).toString();
    r.HttpServer = q.value(QStringLiteral("HttpServer")).toString();
    r.HttpUri = q.value(QStringLiteral("HttpUri")).toString();
    r.HttpPort = q.value(QStringLiteral("HttpPort")).toInt();
    r.UserID = q.value(QStringLiteral("UserID")).toInt();
    r.UserName = q.value(QStringLiteral("UserName")).toString();
    r.DateLastSync = dayCountFromIso(q.value(QStringLiteral("DateLastSync")).toString());
    r.SalesManID = q.value(QStringLiteral("SalesManID")).toInt();
    r.PriceTable = q.value(QStringLiteral("PriceTable")).toString();
    r.CompanyID = q.value(QStringLiteral("CompanyID")).toInt();
    r.DB_Server = q.value(QStringLiteral("DB_Server")).toString();
    r.DB_Port = q.value(QStringLiteral("DB_Port")).toInt();
    r.DB_Database = q.value(QStringLiteral("DB_Database")).toString();
    r.KeepConnected = q.value(QStringLiteral("KeepConnected")).toInt() != 0;
    r.DateUpdateDB = dayCountFromIso(q.value(QStringLiteral("DateUpdateDB")).toString());
    r.DescMax = q.value(QStringLiteral("DescMax")).toDouble();
    return r;
}

QString selectColumns()
{
    return kColumns.join(QLatin1Char(','));
}

} // namespace

TQVROrmClient::TQVROrmClient(const QString &storeFile)
    : m_storeFile(storeFile)
    , m_connectionName(QStringLiteral("qvr_environment_store"))
{
}

TQVROrmClient::~TQVROrmClient()
{
    {
        // The handle is scoped so it is destroyed before removeDatabase; a handle still alive
        // makes Qt report the connection as still in use.
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

QString TQVROrmClient::StoreFilePath()
{
    // The store is named after the executable: a program called qvr uses qvr.db in the application
    // folder.
    const QString programName = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    return TQVRDir::Combine(TQVRDir::PathApp(), programName + QStringLiteral(".db"));
}

QString TQVROrmClient::DefaultDatabasePath()
{
    return TQVRDir::Combine(TQVRDir::PathApp(), QStringLiteral("Dados/QVRREP.FDB"));
}

QString TQVROrmClient::TemplateDatabasePath()
{
    return TQVRDir::Combine(TQVRDir::PathApp(), QStringLiteral("Dados/QVRREP_NEW.FDB"));
}

bool TQVROrmClient::CopyTemplate(const QString &path, QString *error)
{
    const auto fail = [error](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    // An existing file is never overwritten, whatever its contents.
    if (QFileInfo::exists(path))
        return fail(QStringLiteral("O arquivo \"%1\" já existe.").arg(path));
    // The result of creating the folder is not checked; a folder that cannot be made shows up as a
    // failed copy below.
    TQVRDir::CreateDir(QFileInfo(path).absolutePath());
    const QString partial = path + QStringLiteral(".tmp");
    // A temporary file left by an interrupted attempt is removed first, because QFile::copy does
    // not overwrite an existing destination.
    QFile::remove(partial);
    QFile source(TemplateDatabasePath());
    if (!source.copy(partial)) {
        QFile::remove(partial);
        return fail(QStringLiteral("Não foi possível copiar o banco de dados modelo \"%1\": %2")
                        .arg(TemplateDatabasePath(), source.errorString()));
    }
    QFile copy(partial);
    // The file is reopened only to get a handle for fsync, so the copied bytes reach the disk
    // before the rename makes them visible under path.
    const bool written = copy.open(QIODevice::ReadWrite) && ::fsync(copy.handle()) == 0;
    copy.close();
    // QFile::rename does not replace an existing file, so a file that appears at path in the
    // meantime makes this fail instead of being overwritten.
    if (!written || !QFile::rename(partial, path)) {
        QFile::remove(partial);
        return fail(QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(path));
    }
    return true;
}

QString TQVROrmClient::NumberedDatabasePath(TQVRObjectID id)
{
    // Zero-padded to at least three digits: 5 gives QVRREP005.FDB and 1234 gives QVRREP1234.FDB.
    return TQVRDir::Combine(TQVRDir::PathApp(), QStringLiteral("Dados/QVRREP%1.FDB").arg(id, 3, 10, QLatin1Char('0')));
}

QString TQVROrmClient::NewDatabasePath(TQVRObjectID id)
{
    QSet<QString> named;
    // The environment's own row is excluded so its current path does not block itself; paths are
    // compared as absolute paths.
    for (const TSQLSSysEnvironment &environment : RetrieveList()) {
        if (environment.ID != id && !environment.DB_Database.trimmed().isEmpty())
            named.insert(QFileInfo(environment.DB_Database.trimmed()).absoluteFilePath());
    }
    const auto taken = [&named](const QString &path) {
        return QFileInfo::exists(path) || named.contains(QFileInfo(path).absoluteFilePath());
    };
    QString path = NumberedDatabasePath(id);
    // Suffixes start at 2: for id 5, when QVRREP005.FDB is taken, QVRREP005-2.FDB is tried, then
    // -3, and so on.
    for (int variant = 2; taken(path); ++variant)
        path = TQVRDir::Combine(
            TQVRDir::PathApp(), QStringLiteral("Dados/QVRREP%1-%2.FDB").arg(id, 3, 10, QLatin1Char('0')).arg(variant));
    return path;
}

bool TQVROrmClient::Init(QString *error)
{
    return Init(StoreFilePath(), error);
}

bool TQVROrmClient::Init(const QString &storeFile, QString *error)
{
    // The old client must go first: the new one adds a connection under the same fixed name.
    ReleaseInstance();
    auto *client = new TQVROrmClient(storeFile);
    // On failure the destructor removes the half-opened connection and g_client stays null.
    if (!client->open(error)) {
        delete client;
        return false;
    }
    g_client = client;
    // Migration runs before the default check, so an imported row counts and no default row is
    // added beside it.
    g_client->migrateLegacySettings();
    g_client->ensureDefaultEnvironment();
    return true;
}

void TQVROrmClient::ReleaseInstance()
{
    delete g_client;
    g_client = nullptr;
}

TQVROrmClient *TQVROrmClient::Client()
{
    return g_client;
}

bool TQVROrmClient::open(QString *error)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    db.setDatabaseName(m_storeFile);
    // Waits up to 15000 ms for a lock held by another connection before a statement fails as busy.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=15000"));
    // Exclusive before the write-ahead log: then the log needs no shared-memory file.
    // WAL with synchronous NORMAL keeps the store whole through a power cut (at most
    // the last commits are lost).
    const bool ok = db.open() && exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE"))
        && exec(QStringLiteral("PRAGMA journal_mode=WAL")) && exec(QStringLiteral("PRAGMA synchronous=NORMAL"))
        && exec(QStringLiteral("PRAGMA cache_size=10000")) && createMissingTables();
    if (!ok && error) {
        const QString reason = m_lastError.isEmpty() ? db.lastError().text() : m_lastError;
        *error = QStringLiteral("Não foi possível abrir o arquivo de ambientes \"%1\".\n\n%2").arg(m_storeFile, reason);
    }
    return ok;
}

bool TQVROrmClient::exec(const QString &sql)
{
    // The false argument looks up the connection opened in open without reopening it.
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    if (query.exec(sql))
        return true;
    m_lastError = query.lastError().text();
    return false;
}

bool TQVROrmClient::createMissingTables()
{
    // The CREATE statement does nothing when the table exists, so the upgrade check runs on every
    // start; the index comes last because the rebuild replaces the table.
    return exec(createTableSql(kTable)) && upgradeToAutoIncrement()
        && exec(QStringLiteral("CREATE INDEX IF NOT EXISTS IndexSSysEnvironmentEnabled ON SSysEnvironment(Enabled)"));
}

bool TQVROrmClient::upgradeToAutoIncrement()
{
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    {
        QSqlQuery query(db);
        if (!query.exec(
                QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = 'SSysEnvironment'"))
            || !query.next()) {
            m_lastError = query.lastError().text();
            return false;
        }
        // The upgrade is detected from the text of the stored CREATE statement; a table already
        // declared with AUTOINCREMENT is left as it is.
        if (query.value(0).toString().contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive))
            return true;
    }
    // Stores made before IDs were kept unique: the table is rebuilt with its rows
    // and their IDs, all or nothing.
    const QString columns = kColumns.join(QLatin1Char(','));
    const QString rebuilt = QStringLiteral("SSysEnvironmentUpgrade");
    // Cleared so that a failure in transaction or commit, which exec does not record, can be told
    // apart and filled from the driver below.
    m_lastError.clear();
    const bool upgraded = db.transaction() && exec(createTableSql(rebuilt))
        && exec(QStringLiteral("INSERT INTO ") + rebuilt + QStringLiteral(" (") + columns + QStringLiteral(") SELECT ")
            + columns + QStringLiteral(" FROM SSysEnvironment"))
        && exec(QStringLiteral("DROP TABLE SSysEnvironment"))
        && exec(QStringLiteral("ALTER TABLE ") + rebuilt + QStringLiteral(" RENAME TO SSysEnvironment")) && db.commit();
    if (!upgraded) {
        if (m_lastError.isEmpty())
            m_lastError = db.lastError().text();
        // The rollback drops the temporary table and leaves the original table and its rows as
        // they were.
        db.rollback();
    }
    return upgraded;
}

QString TQVROrmClient::credentialKey(TQVRObjectID id) const
{
    // The absolute store path keeps secrets apart when two stores hold the same IDs; row 5 gets
    // the key "<absolute store path>#5".
    return QStringLiteral("%1#%2").arg(QFileInfo(m_storeFile).absoluteFilePath()).arg(id);
}

int TQVROrmClient::Count()
{
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    // A failed query counts as 0, so ensureDefaultEnvironment would then try to add a row.
    if (!query.exec(QStringLiteral("SELECT COUNT(*) FROM SSysEnvironment")) || !query.next())
        return 0;
    return query.value(0).toInt();
}

void TQVROrmClient::Retrieve(TQVRObjectID id, TSQLSSysEnvironment &record)
{
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    query.prepare(QStringLiteral("SELECT ") + selectColumns() + QStringLiteral(" FROM SSysEnvironment WHERE ID = :id"));
    query.bindValue(QStringLiteral(":id"), id);
    if (query.exec() && query.next()) {
        record = readRecord(query);
        // The secret is read only here.
        record.UserPWS = TQvrCredentialStore::Read(credentialKey(record.ID));
    } else {
        record = TSQLSSysEnvironment();
    }
}

QList<TSQLSSysEnvironment> TQVROrmClient::RetrieveList(const QString &displayNameLike)
{
    QList<TSQLSSysEnvironment> result;
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    QString sql = QStringLiteral("SELECT ") + selectColumns() + QStringLiteral(" FROM SSysEnvironment");
    // The pattern goes to LIKE verbatim, so the caller supplies any % or _ wildcards; SQLite
    // matches ASCII letters without regard to case.
    if (!displayNameLike.isEmpty())
        sql += QStringLiteral(" WHERE DisplayName LIKE :pattern");
    sql += QStringLiteral(" ORDER BY ID");
    query.prepare(sql);
    if (!displayNameLike.isEmpty())
        query.bindValue(QStringLiteral(":pattern"), displayNameLike);
    // A failed query returns an empty list, like an empty table; only LastError tells the two
    // apart.
    if (!query.exec()) {
        m_lastError = query.lastError().text();
        return result;
    }
    while (query.next())
        result.append(readRecord(query));
    return result;
}

TQVRObjectID TQVROrmClient::Add(TSQLSSysEnvironment &record)
{
    const TQVRObjectID id = insertRow(record);
    // The secret is stored only once the row has an ID; Write's result does not change the
    // returned ID.
    if (id > 0 && !record.UserPWS.isEmpty())
        TQvrCredentialStore::Write(credentialKey(id), record.UserPWS);
    return id;
}

TQVRObjectID TQVROrmClient::AddWithDatabase(TSQLSSysEnvironment &record)
{
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    // The insert and the path update share this transaction, and the file copy happens between
    // them.
    if (!db.transaction()) {
        m_lastError = db.lastError().text();
        return 0;
    }
    const QString given = record.DB_Database.trimmed();
    QString made;
    // Undo deletes only a file this call created, and resets record.ID; Created and Modified keep
    // the values insertRow set.
    const auto undo = [&]() {
        db.rollback();
        if (!made.isEmpty())
            QFile::remove(made);
        record.ID = 0;
        return TQVRObjectID(0);
    };
    const TQVRObjectID id = insertRow(record);
    if (id <= 0)
        return undo();
    // The ID is known only now; the row is not committed, so no one sees it yet.
    const QString path = given.isEmpty() ? NewDatabasePath(id) : given;
    // A file already at the path is kept; made stays empty, so undo never deletes it.
    if (!QFileInfo::exists(path)) {
        if (!CopyTemplate(path, &m_lastError))
            return undo();
        made = path;
    }
    if (!UpdateField(id, QStringLiteral("DB_Database"), path))
        return undo();
    // A failed commit also removes the freshly copied file, so neither half remains.
    if (!db.commit()) {
        m_lastError = db.lastError().text();
        return undo();
    }
    // The record shows the stored path only after the commit has succeeded.
    record.DB_Database = path;
    if (!record.UserPWS.isEmpty())
        TQvrCredentialStore::Write(credentialKey(id), record.UserPWS);
    return id;
}

TQVRObjectID TQVROrmClient::insertRow(TSQLSSysEnvironment &record)
{
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    // ID is left out so AUTOINCREMENT assigns it; Created and Modified are bound below, and
    // bindRecord binds the rest.
    QStringList insertColumns = kColumns.mid(1);
    QStringList placeholders;
    for (const QString &column : insertColumns)
        placeholders << QLatin1Char(':') + column;
    query.prepare(QStringLiteral("INSERT INTO SSysEnvironment (") + insertColumns.join(QLatin1Char(','))
                  + QStringLiteral(") VALUES (") + placeholders.join(QLatin1Char(',')) + QLatin1Char(')'));
    const qint64 now = timeStampNow();
    query.bindValue(QStringLiteral(":Created"), now);
    query.bindValue(QStringLiteral(":Modified"), now);
    bindRecord(query, record);
    if (!query.exec()) {
        m_lastError = query.lastError().text();
        return 0;
    }
    // The new row's ID as the SQLite driver reports it; the record is updated only on success.
    const TQVRObjectID id = query.lastInsertId().toLongLong();
    record.ID = id;
    record.Created = now;
    record.Modified = now;
    return id;
}

bool TQVROrmClient::Update(const TSQLSSysEnvironment &record)
{
    if (record.ID <= 0)
        return false;
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    QStringList assignments;
    // Both ID and Created are skipped, so an update never changes the creation time.
    for (const QString &column : kColumns.mid(2))
        assignments << column + QStringLiteral("=:") + column;
    query.prepare(QStringLiteral("UPDATE SSysEnvironment SET ") + assignments.join(QLatin1Char(','))
                  + QStringLiteral(" WHERE ID=:ID"));
    query.bindValue(QStringLiteral(":Modified"), timeStampNow());
    query.bindValue(QStringLiteral(":ID"), record.ID);
    bindRecord(query, record);
    if (!query.exec()) {
        m_lastError = query.lastError().text();
        return false;
    }
    // Zero rows means no such ID; the credential store is then left untouched.
    if (query.numRowsAffected() != 1)
        return false;
    // An empty password deletes the stored secret, so a record taken from RetrieveList and passed
    // back here loses its password.
    if (record.UserPWS.isEmpty())
        TQvrCredentialStore::Remove(credentialKey(record.ID));
    else
        TQvrCredentialStore::Write(credentialKey(record.ID), record.UserPWS);
    return true;
}

bool TQVROrmClient::UpdateField(TQVRObjectID id, const QString &column, const QString &value)
{
    // The column name cannot be bound: only the table's own columns are accepted.
    if (!kColumns.mid(3).contains(column))
        return false;
    // The password column in the table is never written; the secret goes to the credential store
    // instead, without touching Modified and without checking that the row exists.
    if (column == QLatin1String("UserPWS")) {
        return value.isEmpty() ? TQvrCredentialStore::Remove(credentialKey(id))
                               : TQvrCredentialStore::Write(credentialKey(id), value);
    }
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    query.prepare(QStringLiteral("UPDATE SSysEnvironment SET ") + column
                  + QStringLiteral("=:value, Modified=:modified WHERE ID=:id"));
    // The value is bound as text; SQLite's column affinity turns numeric text into a number for
    // the INTEGER and REAL columns.
    query.bindValue(QStringLiteral(":value"), value);
    query.bindValue(QStringLiteral(":modified"), timeStampNow());
    query.bindValue(QStringLiteral(":id"), id);
    if (!query.exec()) {
        m_lastError = query.lastError().text();
        return false;
    }
    // Zero rows means no such ID.
    return query.numRowsAffected() == 1;
}

bool TQVROrmClient::Delete(TQVRObjectID id)
{
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    query.prepare(QStringLiteral("DELETE FROM SSysEnvironment WHERE ID=:id"));
    query.bindValue(QStringLiteral(":id"), id);
    if (!query.exec()) {
        m_lastError = query.lastError().text();
        return false;
    }
    if (query.numRowsAffected() != 1)
        return false;
    // The secret is removed only after a row was actually deleted; the environment's database file
    // stays on disk, and NewDatabasePath avoids reusing its name.
    TQvrCredentialStore::Remove(credentialKey(id));
    return true;
}

void TQVROrmClient::migrateLegacySettings()
{
    const QString iniPath = TQVRDir::Combine(TQVRDir::PathApp(), QStringLiteral("QuiveroRepresentantes.ini"));
    if (!QFileInfo::exists(iniPath))
        return;
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    // A row with ID 1 means the settings were already imported or an environment already exists;
    // this check runs on every Init.
    if (query.exec(QStringLiteral("SELECT 1 FROM SSysEnvironment WHERE ID = 1")) && query.next())
        return;

    const TLegacyIniFile ini(iniPath);
    const QString server = QStringLiteral("LoginServidor");
    TSQLSSysEnvironment r;
    r.DisplayName = QStringLiteral("AMBIENTE PADRÃO");
    r.DB_Server = QStringLiteral("127.0.0.1");
    r.DB_Port = 3050;
    r.Enabled = true;
    r.KeepConnected = false;
    r.HttpServer = ini.ReadString(server, QStringLiteral("Servidor"), QString());
    // These defaults are used when the INI file lacks a key or holds a value that cannot be read.
    r.HttpPort = ini.ReadInteger(server, QStringLiteral("Porta"), 301);
    r.UserID = ini.ReadInteger(server, QStringLiteral("CodigoUsuario"), -1);
    r.UserName = ini.ReadString(server, QStringLiteral("Usuario"), QString());
    r.DateLastSync = ini.ReadDateTime(server, QStringLiteral("DataUpdate"), 0);
    r.SalesManID = ini.ReadInteger(server, QStringLiteral("Representante"), 0);
    r.PriceTable = ini.ReadString(server, QStringLiteral("Tabelas"), QStringLiteral("1"));
    r.CompanyID = ini.ReadInteger(server, QStringLiteral("Empresa"), 1);

    QString database = ini.ReadString(QStringLiteral("Local"), QStringLiteral("DB"), QString());
    if (!database.isEmpty())
        database.remove(QStringLiteral("127.0.0.1/3050:"));
    database = TQvrText::Trim(database);
    r.DB_Database = database.isEmpty() ? DefaultDatabasePath() : database;
    // In a store where no row was ever added, AUTOINCREMENT gives this row ID 1, which the check
    // above finds on later starts.
    Add(r);
}

void TQVROrmClient::ensureDefaultEnvironment()
{
    // A failed count also reads 0 and leads to an insert.
    if (Count() > 0)
        return;
    TSQLSSysEnvironment r;
    r.DisplayName = QStringLiteral("AMBIENTE PADRÃO");
    r.HttpServer = QStringLiteral("localhost");
    r.HttpPort = 301;
    r.UserID = -1;
    r.UserName = QStringLiteral("USUARIO");
    r.CompanyID = 1;
    r.DB_Server = QStringLiteral("127.0.0.1");
    r.DB_Port = 3050;
    // With a path given, AddWithDatabase copies the template there only when no file exists yet.
    r.DB_Database = DefaultDatabasePath();
    r.Enabled = true;
    // The file is made before the row is committed; without a template (a failed
    // copy) the row is still added, and opening it offers to make the file.
    if (AddWithDatabase(r) <= 0)
        Add(r);
}
