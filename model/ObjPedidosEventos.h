#pragma once

#include "ObjBase.h"

// One status an order went through at the back office.
class TObjPedidosEventos : public TObjBase
{
public:
    TObjPedidosEventos();
    static const TTableDef &Definition();

    QVR_COLUMN_INT(Pedido, 0)
    QVR_COLUMN_SMALLINT(Status, 1)
    QVR_COLUMN_DOUBLE(Data, 2)
    QVR_COLUMN_TEXT(Observacao, 3)
};
