/*
 * Copies an order by running the P_DUPLICAR_PEDIDO procedure inside one transaction of its own and
 * returning the number it yields; a failure to start, run or commit throws before any value is
 * returned.
 */
#include "DbaDuplicarPedido.h"

#include "DBConnection.h"
#include "DatabaseError.h"
#include "DbaTransaction.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

const TTableDef &noTable()
{
    static const TTableDef table;
    return table;
}

} // namespace

TDbaDuplicarPedido::TDbaDuplicarPedido()
    : TDbaPersistBase(noTable(), TListCdsWay::Virtual)
{
}

int TDbaDuplicarPedido::DuplicarPedido(int APedido, const QString &ACnpjCliente)
{
    // If anything below throws, the transaction object goes out of scope without Commit having
    // been called.
    TDbaTransaction transaction;
    if (!transaction.IsActive())
        throw TDatabaseError(transaction.Error());
    int novoPedido = 0;
    {
        // The inner block ends the query's life before Commit is called.
        QSqlQuery query(Database());
        if (!query.prepare(QStringLiteral("execute procedure P_DUPLICAR_PEDIDO(?, ?)")))
            throw TDBConnection::ReadError(query);
        query.addBindValue(APedido);
        query.addBindValue(BindValue(TColumnKind::Text, ACnpjCliente));
        if (!query.exec())
            throw TDBConnection::ReadError(query);
        // A procedure call that yields no row leaves the result at 0.
        if (query.next())
            novoPedido = query.value(0).toInt();
    }
    if (!transaction.Commit())
        throw TDatabaseError(transaction.Error());
    return novoPedido;
}
