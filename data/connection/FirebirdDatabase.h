#pragma once

#include <QSqlDatabase>
#include <QString>

// What Qt SQL cannot do for Firebird: create a new database file.
namespace FirebirdDatabase {

// Creates an empty dialect-3 UTF8 database at `path`; false and `error` when it fails.
bool Create(const QString &path, const QString &user, const QString &password, QString *error = nullptr);

// Makes embedded Firebird keep its lock files in a folder the user owns, unless
// FIREBIRD_LOCK was set already. Must run before the first connection is opened.
void PrepareLockDirectory(const QString &folder);

// Commits the transaction open on `db`. When the engine refuses the commit (a commit
// trigger raised an error, a metadata change cannot be applied) the transaction is
// rolled back instead and `error` holds the engine's text.
bool Commit(QSqlDatabase db, QString *error = nullptr);

} // namespace FirebirdDatabase
