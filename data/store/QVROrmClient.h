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

    int Count();
    // Fills `record`; its ID reads 0 when no row has that ID.
    void Retrieve(TQVRObjectID id, TSQLSSysEnvironment &record);
    // All rows in ID order; with a pattern only those whose DisplayName is like it.
    QList<TSQLSSysEnvironment> RetrieveList(const QString &displayNameLike = QString());
    // New ID, 0 or less on failure.
    TQVRObjectID Add(TSQLSSysEnvironment &record);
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
    void migrateLegacySettings();
    void ensureDefaultEnvironment();
    QString credentialKey(TQVRObjectID id) const;
    bool exec(const QString &sql);

    QString m_storeFile;
    QString m_connectionName;
    QString m_lastError;
};
