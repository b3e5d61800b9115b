/*
 * Runs statements with positional bound values on the local connection. Open prepares a
 * forward-only query, binds the values in list order and executes it, raising TDatabaseError on
 * any failure. Value reads one cell through Open under a read scope. Execute runs one write and
 * begins and ends a transaction itself only when none is already active. Text turns byte-array
 * values into strings.
 */
#include "DbaStatement.h"

#include "DBConnection.h"
#include "DatabaseError.h"
#include "DbaReadScope.h"

#include <QSqlDatabase>
#include <QSqlError>

namespace {

QSqlDatabase localDatabase()
{
    TDBConnection *connection = TDBConnection::Instance();
    // Without a connection instance the query gets a default-constructed database handle instead
    // of the local one.
    return connection ? connection->GetDbxQuiveroRepres() : QSqlDatabase();
}

void bindAll(QSqlQuery &query, const QVariantList &values)
{
    for (const QVariant &value : values)
        query.addBindValue(value);
}

} // namespace

std::unique_ptr<QSqlQuery> TDbaStatement::Open(const TSqlStatement &AStatement)
{
    auto reader = std::make_unique<QSqlQuery>(localDatabase());
    // Forward-only: readers may only step ahead with next(), never seek back.
    reader->setForwardOnly(true);
    if (!reader->prepare(AStatement.SQL))
        throw TDatabaseError(reader->lastError().text());
    bindAll(*reader, AStatement.Values);
    if (!reader->exec())
        throw TDatabaseError(reader->lastError().text());
    return reader;
}

QVariant TDbaStatement::Value(const TSqlStatement &AStatement)
{
    TDbaReadScope read;
    std::unique_ptr<QSqlQuery> reader = Open(AStatement);
    return reader->next() ? reader->value(0) : QVariant();
}

bool TDbaStatement::Execute(const TSqlStatement &AStatement)
{
    TDBConnection *connection = TDBConnection::Instance();
    if (!connection)
        return false;
    QSqlDatabase db = connection->GetDbxQuiveroRepres();
    // Prepared inside its transaction: the driver ties a statement to the
    // transaction current when it is prepared.
    const bool own = !connection->InTransaction() && db.transaction();
    bool done = false;
    {
        // The query lives in its own block, so it is destroyed before the commit or rollback
        // below.
        QSqlQuery command(db);
        if (command.prepare(AStatement.SQL)) {
            bindAll(command, AStatement.Values);
            done = command.exec();
        }
    }
    // Only a transaction this call began is ended here. A failed commit turns the result to false
    // and then rolls back. Inside a caller's transaction a failure is only reported, and the
    // rollback is left to the caller.
    if (own) {
        if (done && !db.commit())
            done = false;
        if (!done)
            db.rollback();
    }
    return done;
}

QString TDbaStatement::Text(const QVariant &AValue)
{
    // Blob values arrive as bytes and are decoded as UTF-8. Every other type goes through
    // QVariant's own string conversion.
    if (AValue.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(AValue.toByteArray());
    return AValue.toString();
}
