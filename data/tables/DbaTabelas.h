/*
 * Binds the base persistence to TObjTabelas, passing TListCdsWay::Virtual.
 */
#pragma once

#include "DbaPersistBase.h"
#include "ObjTabelas.h"

class TDbaTabelas : public TDbaPersistBase
{
public:
    TDbaTabelas()
        : TDbaPersistBase(TObjTabelas::Definition(), TListCdsWay::Virtual)
    {
    }
};
