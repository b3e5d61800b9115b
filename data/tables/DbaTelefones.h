/*
 * Binds the base persistence to TObjTelefones, passing TListCdsWay::Filled.
 */
#pragma once

#include "DbaPersistBase.h"
#include "ObjTelefones.h"

class TDbaTelefones : public TDbaPersistBase
{
public:
    TDbaTelefones()
        : TDbaPersistBase(TObjTelefones::Definition(), TListCdsWay::Filled)
    {
    }
};
