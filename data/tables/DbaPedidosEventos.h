/*
 * Binds the base persistence to TObjPedidosEventos, passing TListCdsWay::Virtual as listing way.
 */
#pragma once

#include "DbaPersistBase.h"
#include "ObjPedidosEventos.h"

class TDbaPedidosEventos : public TDbaPersistBase
{
public:
    TDbaPedidosEventos()
        : TDbaPersistBase(TObjPedidosEventos::Definition(), TListCdsWay::Virtual)
    {
    }
};
