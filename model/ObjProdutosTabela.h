#pragma once

#include "ObjBase.h"

// Price of a product in a price table.
class TObjProdutosTabela : public TObjBase
{
public:
    TObjProdutosTabela();
    static const TTableDef &Definition();

    QVR_COLUMN_TEXT(Produto, 0)
    QVR_COLUMN_INT(Tabela, 1)
    QVR_COLUMN_DOUBLE(Valor, 2)
};
