#pragma once

#include "DbaPersistExample.h"
#include "ObjPedidosItensGrade.h"

// List finds the grade quantities matching the record's filled key fields.
class TDbaPedidosItensGrade : public TDbaPersistExample
{
public:
    TDbaPedidosItensGrade()
        : TDbaPersistExample(TObjPedidosItensGrade::Definition(), TListCdsWay::Virtual, {0, 1, 2, 3})
    {
    }
};
