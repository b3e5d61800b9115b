/*
 * Binds the base persistence to TObjColecoes, passing TListCdsWay::Virtual.
 */
#pragma once

#include "DbaPersistBase.h"
#include "ObjColecoes.h"

class TDbaColecoes : public TDbaPersistBase
{
public:
    TDbaColecoes()
        : TDbaPersistBase(TObjColecoes::Definition(), TListCdsWay::Virtual)
    {
    }
};
