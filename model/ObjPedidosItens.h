/*
 * Order item record; positions 0 to 5 follow the PEDIDOS_ITENS column order.
 */
#pragma once

#include "ObjBase.h"

// Order item: one product of an order.
class TObjPedidosItens : public TObjBase
{
public:
    TObjPedidosItens();
    static const TTableDef &Definition();

    QVR_COLUMN_INT(Pedido, 0)
    QVR_COLUMN_SMALLINT(Sequencia, 1)
    QVR_COLUMN_TEXT(Produto, 2)
    QVR_COLUMN_DOUBLE(Quantidade, 3)
    QVR_COLUMN_DOUBLE(ValorUnitario, 4)
    QVR_COLUMN_DOUBLE(ValorTotal, 5)
};
