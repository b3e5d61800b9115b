/*
 * Binds the base persistence to TObjCondicoesPagamento, passing TListCdsWay::Filled as listing
 * way.
 */
#pragma once

#include "DbaPersistBase.h"
#include "ObjCondicoesPagamento.h"

class TDbaCondicoesPagamento : public TDbaPersistBase
{
public:
    TDbaCondicoesPagamento()
        : TDbaPersistBase(TObjCondicoesPagamento::Definition(), TListCdsWay::Filled)
    {
    }
};
