/*
 * Collection record; its two Timestamp columns use double accessors at positions 2 and 3.
 */
#pragma once

#include "ObjBase.h"

// Collection (season) that groups products.
class TObjColecoes : public TObjBase
{
public:
    TObjColecoes();
    static const TTableDef &Definition();

    QVR_COLUMN_INT(Colecao, 0)
    QVR_COLUMN_TEXT(Descricao, 1)
    QVR_COLUMN_DOUBLE(DataInicio, 2)
    QVR_COLUMN_DOUBLE(DataTermino, 3)
};
