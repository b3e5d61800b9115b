/*
 * Binds the base persistence to TObjConfiguracoes, passing TListCdsWay::Filled.
 */
#pragma once

#include "DbaPersistBase.h"
#include "ObjConfiguracoes.h"

class TDbaConfiguracoes : public TDbaPersistBase
{
public:
    TDbaConfiguracoes()
        : TDbaPersistBase(TObjConfiguracoes::Definition(), TListCdsWay::Filled)
    {
    }
};
