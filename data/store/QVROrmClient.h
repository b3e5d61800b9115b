#pragma once

#include "SQLSSysEnvironment.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

// The work-environment store: a SQLite file beside the program with the
// table SSysEnvironment. One process-wide client, opened at start and kept
// (exclusively locked) until the program ends.
class TQVROrmClient
{
public:
    // Opens or creates the store beside the program, migrates the legacy
    // settings file and guarantees one environment. False with `error` when
    // the file cannot be used; start-up must not go on then.
    static bool Init(QString *error = nullptr);
    static bool Init(const QString &storeFile, QString *error);
    static void ReleaseInstance();
    static TQVROrmClient *Client();

    static QString StoreFilePath();
    static QString DefaultDatabasePath();
    // The empty database every new environment starts from (Dados/QVRREP_NEW.FDB).
    static QString TemplateDatabasePath();
    // Puts a copy of the template at `path` (missing folders made): written under a
    // temporary name and renamed, so `path` never names a half-copied file. Never
    // overwrites; false with `error` when it cannot.
    static bool CopyTemplate(const QString &path, QString *error = nullptr);
    // The numbered database file of an environment (Dados/QVRREP005.FDB for 5).
    static QString NumberedDatabasePath(TQVRObjectID id);
    // The database file for the new environment `id`: its numbered file, or when a
    // file of that name is already on disk or named by another environment, the
    // first free Dados/QVRREP005-2.FDB, -3, ... A file left behind by a deleted
    // environment (or used by another one) is never taken over, nor moved.
    QString NewDatabasePath(TQVRObjectID id);

    int Count();
    // Fills `record`; its ID reads 0 when no row has that ID.
    void Retrieve(TQVRObjectID id, TSQLSSysEnvironment &record);
    // All rows in ID order; with a pattern only those whose DisplayName is like it.
    QList<TSQLSSysEnvironment> RetrieveList(const QString &displayNameLike = QString());
    // New ID, 0 or less on failure.
    TQVRObjectID Add(TSQLSSysEnvironment &record);
    // Adds a new environment with its database file as one step nobody can see
    // half-done: a copy of the template is put at its new numbered file (or at
    // `record.DB_Database` when one is given and missing; a file already there is
    // kept) before the row that names it is committed, in one store transaction.
    // New ID, 0 or less on failure (nothing added, LastError says why).
    TQVRObjectID AddWithDatabase(TSQLSSysEnvironment &record);
    bool Update(const TSQLSSysEnvironment &record);
    // One column of one row, the value given as text (dates as ISO 8601).
    bool UpdateField(TQVRObjectID id, const QString &column, const QString &value);
    bool Delete(TQVRObjectID id);

    QString LastError() const { return m_lastError; }

private:
    explicit TQVROrmClient(const QString &storeFile);
    ~TQVROrmClient();
    bool open(QString *error);
    bool createMissingTables();
    bool upgradeToAutoIncrement();
    void migrateLegacySettings();
    void ensureDefaultEnvironment();
    QString credentialKey(TQVRObjectID id) const;
    bool exec(const QString &sql);
    TQVRObjectID insertRow(TSQLSSysEnvironment &record);

    QString m_storeFile;
    QString m_connectionName;
    QString m_lastError;
};
