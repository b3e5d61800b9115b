/*
 * Binds the base persistence to TObjEnderecos, passing TListCdsWay::Filled.
 */
#pragma once

#include "DbaPersistBase.h"
#include "ObjEnderecos.h"

class TDbaEnderecos : public TDbaPersistBase
{
public:
    TDbaEnderecos()
        : TDbaPersistBase(TObjEnderecos::Definition(), TListCdsWay::Filled)
    {
    }
};
