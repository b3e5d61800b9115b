/*
 * Writes and reads the order's stored hash code through TDbaStatement, turning a failed write into
 * TDatabaseError with the engine's text.
 */
#include "DbaPedidoHashCode.h"

#include "DatabaseError.h"
#include "DbaStatement.h"

namespace {

void write(const TSqlStatement &statement)
{
    QString error;
    if (TDbaStatement::Write(statement, &error) != TDbaStatement::Failure::None)
        throw TDatabaseError(error);
}

} // namespace

void TDbaPedidoHashCode::SetPedidoHashCode(int APedido, const QString &ACode)
{
    // The "is null" condition leaves an already stored code in place: the update then matches no
    // row.
    write({ QStringLiteral("update PEDIDOS set PEDIDO_HASH_CODE = ? where PEDIDO = ? and PEDIDO_HASH_CODE is null"),
        { ACode, APedido } });
}

void TDbaPedidoHashCode::ClearPedidoHashCode(int APedido)
{
    write({ QStringLiteral("update PEDIDOS set PEDIDO_HASH_CODE = null where PEDIDO = ?"), { APedido } });
}

QString TDbaPedidoHashCode::GetPedidoHashCode(int APedido)
{
    return TDbaStatement::Text(
        TDbaStatement::Value({ QStringLiteral("select PEDIDO_HASH_CODE from PEDIDOS where PEDIDO = ?"), { APedido } }));
}
