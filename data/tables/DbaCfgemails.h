/*
 * Binds the base persistence to TObjCfgemails, passing TListCdsWay::Virtual.
 */
#pragma once

#include "DbaPersistBase.h"
#include "ObjCfgemails.h"

class TDbaCfgemails : public TDbaPersistBase
{
public:
    TDbaCfgemails()
        : TDbaPersistBase(TObjCfgemails::Definition(), TListCdsWay::Virtual)
    {
    }
};
