#pragma once

#include "ObjBase.h"

// One size of a product's size grade: its position and label.
class TObjProdutosGrades : public TObjBase
{
public:
    TObjProdutosGrades();
    static const TTableDef &Definition();

    QVR_COLUMN_TEXT(Produto, 0)
    QVR_COLUMN_SMALLINT(Grade, 1)
    QVR_COLUMN_TEXT(Tamanho, 2)
};
