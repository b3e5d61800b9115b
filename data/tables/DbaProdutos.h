/*
 * Binds the base persistence to TObjProdutos, passing TListCdsWay::Virtual.
 */
#pragma once

#include "DbaPersistBase.h"
#include "ObjProdutos.h"

class TDbaProdutos : public TDbaPersistBase
{
public:
    TDbaProdutos()
        : TDbaPersistBase(TObjProdutos::Definition(), TListCdsWay::Virtual)
    {
    }
};
