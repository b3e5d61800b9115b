#pragma once

#include "ObjBase.h"

// Quantity of an order item in one position of its product's size grade.
class TObjPedidosItensGrade : public TObjBase
{
public:
    TObjPedidosItensGrade();
    static const TTableDef &Definition();

    QVR_COLUMN_INT(Pedido, 0)
    QVR_COLUMN_SMALLINT(Sequencia, 1)
    QVR_COLUMN_TEXT(Produto, 2)
    QVR_COLUMN_SMALLINT(Grade, 3)
    QVR_COLUMN_DOUBLE(Quantidade, 4)
    // Surcharge per unit of this grade position.
    QVR_COLUMN_DOUBLE(ValorUnitario, 5)
};
