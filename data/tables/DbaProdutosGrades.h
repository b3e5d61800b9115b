/*
 * Binds the base persistence to TObjProdutosGrades, passing TListCdsWay::Filled as listing way.
 */
#pragma once

#include "DbaPersistBase.h"
#include "ObjProdutosGrades.h"

class TDbaProdutosGrades : public TDbaPersistBase
{
public:
    TDbaProdutosGrades()
        : TDbaPersistBase(TObjProdutosGrades::Definition(), TListCdsWay::Filled)
    {
    }
};
