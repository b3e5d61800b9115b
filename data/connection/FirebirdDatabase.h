#pragma once

#include <QSqlDatabase>
#include <QString>

// What Qt SQL cannot do for Firebird: create a new database file.
namespace FirebirdDatabase {

// Creates an empty dialect-3 UTF8 database at `path`; false and `error` when it fails.
bool Create(const QString &path, const QString &user, const QString &password, QString *error = nullptr);

// Where embedded Firebird keeps its lock files: FIREBIRD_LOCK when set; else a folder
// in the user's runtime folder ($XDG_RUNTIME_DIR, a tmpfs), since the engine
// memory-maps its lock files and one that cannot grow on a full disk kills the
// process; else `fallback`.
QString LockDirectory(const QString &fallback);
// Makes the engine use LockDirectory(fallback), creating it. Must run before the
// first connection is opened.
void PrepareLockDirectory(const QString &fallback);

// Commits the transaction open on `db`. When the engine refuses the commit (a commit
// trigger raised an error, a metadata change cannot be applied) the transaction is
// rolled back instead and `error` holds the engine's text.
bool Commit(QSqlDatabase db, QString *error = nullptr);

} // namespace FirebirdDatabase
