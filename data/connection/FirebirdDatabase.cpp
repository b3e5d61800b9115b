#include "FirebirdDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <ibase.h>

namespace FirebirdDatabase {

static QString statusText(const ISC_STATUS *status)
{
    QString text;
    char buffer[512];
    const ISC_STATUS *cursor = status;
    while (fb_interpret(buffer, sizeof buffer, &cursor) > 0) {
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += QString::fromUtf8(buffer);
    }
    return text;
}

static QByteArray quotedLiteral(const QString &text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\''), QStringLiteral("''"));
    return '\'' + escaped.toUtf8() + '\'';
}

bool Create(const QString &path, const QString &user, const QString &password, QString *error)
{
    const QByteArray statement = "CREATE DATABASE " + quotedLiteral(QFileInfo(path).absoluteFilePath()) + " USER "
        + quotedLiteral(user) + " PASSWORD " + quotedLiteral(password)
        + " PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8";
    ISC_STATUS_ARRAY status = {};
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    if (isc_dsql_execute_immediate(status, &db, &tr, 0, statement.constData(), 3, nullptr)) {
        if (error)
            *error = statusText(status);
        return false;
    }
    isc_detach_database(status, &db);
    return true;
}

QString LockDirectory(const QString &fallback)
{
    if (!qEnvironmentVariableIsEmpty("FIREBIRD_LOCK"))
        return qEnvironmentVariable("FIREBIRD_LOCK");
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir()) {
        const QString folder = QDir(runtime).absoluteFilePath(QStringLiteral("quivero/firebird"));
        if (QDir().mkpath(folder))
            return folder;
    }
    return QFileInfo(fallback).absoluteFilePath();
}

void PrepareLockDirectory(const QString &fallback)
{
    if (!qEnvironmentVariableIsEmpty("FIREBIRD_LOCK"))
        return;
    const QString folder = LockDirectory(fallback);
    QDir().mkpath(folder);
    qputenv("FIREBIRD_LOCK", QDir::toNativeSeparators(folder).toLocal8Bit());
}

bool Commit(QSqlDatabase db, QString *error)
{
    // Committed by a statement: when the engine refuses a commit, the driver's own
    // commit forgets the transaction while the engine keeps it open, with its locks.
    bool committed = false;
    {
        QSqlQuery commit(db);
        committed = commit.exec(QStringLiteral("COMMIT"));
        if (!committed && error)
            *error = commit.lastError().text();
    }
    // The driver still holds the transaction the statement ended: committing it
    // again only makes the driver let go of the handle (and report it stale).
    if (committed)
        db.commit();
    else
        db.rollback();
    return committed;
}

} // namespace FirebirdDatabase
