#pragma once

#include "DbaPersistExample.h"
#include "ObjPedidosItens.h"

// List finds the items matching the record's filled fields.
class TDbaPedidosItens : public TDbaPersistExample
{
public:
    TDbaPedidosItens()
        : TDbaPersistExample(TObjPedidosItens::Definition(), TListCdsWay::Virtual, {0, 1, 2, 3, 4, 5})
    {
    }
};
