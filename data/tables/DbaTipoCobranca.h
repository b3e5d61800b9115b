/*
 * Binds the base persistence to TObjTipoCobranca, passing TListCdsWay::Filled.
 */
#pragma once

#include "DbaPersistBase.h"
#include "ObjTipoCobranca.h"

class TDbaTipoCobranca : public TDbaPersistBase
{
public:
    TDbaTipoCobranca()
        : TDbaPersistBase(TObjTipoCobranca::Definition(), TListCdsWay::Filled)
    {
    }
};
