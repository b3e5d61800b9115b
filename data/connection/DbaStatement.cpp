/*
 * Runs SQL on the current instance's local database with values bound by position. Failed reads
 * throw TDatabaseError. Each write runs inside a TDbaTransaction level, returns a Failure category
 * with the error text, and reports its outcome through WriteRan so that statement levels know
 * whether anything was written.
 */
#include "DbaStatement.h"

#include "DBConnection.h"
#include "DatabaseError.h"
#include "DbaReadScope.h"
#include "DbaTransaction.h"

#include <QSqlDatabase>
#include <QSqlError>

namespace {

QSqlDatabase localDatabase()
{
    TDBConnection *connection = TDBConnection::Instance();
    // Without an instance this is a default handle, on which prepare fails and yields the error.
    return connection ? connection->GetDbxQuiveroRepres() : QSqlDatabase();
}

void bindAll(QSqlQuery &query, const QVariantList &values)
{
    for (const QVariant &value : values)
        query.addBindValue(value);
}

bool execute(const TSqlStatement &AStatement, QString &error)
{
    // Inside a caller's transaction a statement that repeats is prepared once. The
    // driver ties a statement to the transaction current when it is prepared.
    TDBConnection *connection = TDBConnection::Instance();
    // The shared statement is used only when the depth is above one, that is, inside a level of a
    // caller's transaction.
    QSqlQuery *shared
        = connection && connection->IsNestedTransaction() ? connection->TransactionStatement(AStatement.SQL) : nullptr;
    if (shared) {
        // A reused statement is bound by index so that each call replaces the previous row's
        // values instead of appending to them.
        for (int i = 0; i < AStatement.Values.size(); ++i)
            shared->bindValue(i, AStatement.Values.at(i));
        const bool done = shared->exec();
        connection->WriteRan(done);
        if (!done)
            error = shared->lastError().text();
        return done;
    }
    QSqlQuery command(localDatabase());
    // When prepare fails, WriteRan is not called, because nothing was written or attempted.
    bool done = command.prepare(AStatement.SQL);
    if (done) {
        bindAll(command, AStatement.Values);
        done = command.exec();
        if (connection)
            connection->WriteRan(done);
    }
    if (!done)
        error = command.lastError().text();
    return done;
}

TDbaStatement::Failure write(const TSqlStatement &AStatement, QString &error)
{
    // A statement failure returns without committing. Whatever the transaction object then does
    // happens when it goes out of scope.
    TDbaTransaction transaction;
    if (!transaction.IsActive()) {
        error = transaction.Error();
        return TDbaStatement::Failure::Transaction;
    }
    if (!execute(AStatement, error))
        return TDbaStatement::Failure::Statement;
    if (!transaction.Commit()) {
        error = transaction.Error();
        return TDbaStatement::Failure::Transaction;
    }
    return TDbaStatement::Failure::None;
}

} // namespace

std::unique_ptr<QSqlQuery> TDbaStatement::Open(const TSqlStatement &AStatement)
{
    auto reader = std::make_unique<QSqlQuery>(localDatabase());
    reader->setForwardOnly(true);
    if (!reader->prepare(AStatement.SQL))
        throw TDBConnection::ReadError(*reader);
    bindAll(*reader, AStatement.Values);
    if (!reader->exec())
        throw TDBConnection::ReadError(*reader);
    return reader;
}

QVariant TDbaStatement::Value(const TSqlStatement &AStatement)
{
    // The reader is declared after the scope and so is destroyed before it, as TDbaReadScope
    // requires.
    TDbaReadScope read;
    std::unique_ptr<QSqlQuery> reader = Open(AStatement);
    return reader->next() ? reader->value(0) : QVariant();
}

TDbaStatement::Failure TDbaStatement::Write(const TSqlStatement &AStatement, QString *AError)
{
    QString error;
    const Failure failure = write(AStatement, error);
    if (AError)
        *AError = error;
    return failure;
}

QString TDbaStatement::Text(const QVariant &AValue)
{
    // Byte arrays, such as text read from a BLOB, are decoded as UTF-8; every other type goes
    // through toString.
    if (AValue.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(AValue.toByteArray());
    return AValue.toString();
}
