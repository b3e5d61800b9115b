/*
 * Binds the base persistence to TObjProdutosTabela, passing TListCdsWay::Filled as listing way.
 */
#pragma once

#include "DbaPersistBase.h"
#include "ObjProdutosTabela.h"

class TDbaProdutosTabela : public TDbaPersistBase
{
public:
    TDbaProdutosTabela()
        : TDbaPersistBase(TObjProdutosTabela::Definition(), TListCdsWay::Filled)
    {
    }
};
