#pragma once

#include "ObjBase.h"

// Phone number of an owner (ORIGEM says which kind, CODIGO which one).
class TObjTelefones : public TObjBase
{
public:
    TObjTelefones();
    static const TTableDef &Definition();

    QVR_COLUMN_SMALLINT(Tipo, 0)
    QVR_COLUMN_SMALLINT(Origem, 1)
    QVR_COLUMN_INT(Codigo, 2)
    QVR_COLUMN_INT(Ddd, 3)
    QVR_COLUMN_TEXT(Telefone, 4)
};
