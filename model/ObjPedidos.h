/*
 * Order header record with one accessor pair per PEDIDOS column.
 */
#pragma once

#include "ObjBase.h"

// Order header.
class TObjPedidos : public TObjBase
{
public:
    TObjPedidos();
    static const TTableDef &Definition();

    // Positions 0 to 16 follow the column order of the PEDIDOS definition. Date, Timestamp and
    // Numeric columns all use the double accessor.
    QVR_COLUMN_INT(Pedido, 0)
    QVR_COLUMN_DOUBLE(Emissao, 1)
    QVR_COLUMN_DOUBLE(Entrega, 2)
    QVR_COLUMN_TEXT(CnpjCliente, 3)
    QVR_COLUMN_INT(CondPgto, 4)
    QVR_COLUMN_TEXT(TipoCobranca, 5)
    QVR_COLUMN_INT(Tabela, 6)
    QVR_COLUMN_INT(Vendedor, 7)
    QVR_COLUMN_DOUBLE(PerDesc, 8)
    QVR_COLUMN_TEXT(Observacoes, 9)
    QVR_COLUMN_DOUBLE(Exportacao, 10)
    QVR_COLUMN_INT(QvradmPedido, 11)
    QVR_COLUMN_INT(QvradmOrcamento, 12)
    QVR_COLUMN_SMALLINT(QvradmSincronizado, 13)
    QVR_COLUMN_TEXT(CnpjFilial, 14)
    QVR_COLUMN_SMALLINT(Status, 15)
    QVR_COLUMN_INT(TipoEntrega, 16)
};
