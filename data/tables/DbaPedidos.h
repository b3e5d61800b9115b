/*
 * Binds the base persistence to TObjPedidos, passing TListCdsWay::Virtual.
 */
#pragma once

#include "DbaPersistBase.h"
#include "ObjPedidos.h"

class TDbaPedidos : public TDbaPersistBase
{
public:
    TDbaPedidos()
        : TDbaPersistBase(TObjPedidos::Definition(), TListCdsWay::Virtual)
    {
    }
};
