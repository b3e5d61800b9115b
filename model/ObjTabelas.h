/*
 * Price table record: code at position 0, description at position 1.
 */
#pragma once

#include "ObjBase.h"

// Price table.
class TObjTabelas : public TObjBase
{
public:
    TObjTabelas();
    static const TTableDef &Definition();

    QVR_COLUMN_INT(Tabela, 0)
    QVR_COLUMN_TEXT(Descricao, 1)
};
