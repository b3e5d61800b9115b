#include "DbaDuplicarPedido.h"

#include "DBConnection.h"
#include "DatabaseError.h"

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
    TDBConnection *connection = Connection();
    QSqlDatabase db = Database();
    const bool own = connection && !connection->InTransaction() && db.transaction();
    QString error;
    int novoPedido = 0;
    {
        QSqlQuery query(db);
        if (query.prepare(QStringLiteral("execute procedure P_DUPLICAR_PEDIDO(?, ?)"))) {
            query.addBindValue(APedido);
            query.addBindValue(BindValue(TColumnKind::Text, ACnpjCliente));
            if (query.exec()) {
                if (query.next())
                    novoPedido = query.value(0).toInt();
            } else {
                error = query.lastError().text();
            }
        } else {
            error = query.lastError().text();
        }
    }
    if (error.isEmpty() && own && !db.commit())
        error = db.lastError().text();
    if (!error.isEmpty()) {
        if (own)
            db.rollback();
        throw TDatabaseError(error);
    }
    return novoPedido;
}
