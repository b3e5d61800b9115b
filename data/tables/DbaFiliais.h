/*
 * Binds the base persistence to TObjFiliais, passing TListCdsWay::Virtual.
 */
#pragma once

#include "DbaPersistBase.h"
#include "ObjFiliais.h"

class TDbaFiliais : public TDbaPersistBase
{
public:
    TDbaFiliais()
        : TDbaPersistBase(TObjFiliais::Definition(), TListCdsWay::Virtual)
    {
    }
};
