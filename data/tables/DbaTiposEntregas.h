/*
 * Binds the base persistence to TObjTiposEntregas, passing TListCdsWay::Virtual.
 */
#pragma once

#include "DbaPersistBase.h"
#include "ObjTiposEntregas.h"

class TDbaTiposEntregas : public TDbaPersistBase
{
public:
    TDbaTiposEntregas()
        : TDbaPersistBase(TObjTiposEntregas::Definition(), TListCdsWay::Virtual)
    {
    }
};
