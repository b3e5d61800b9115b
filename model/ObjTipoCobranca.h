#pragma once

#include "ObjBase.h"

// Billing type, keyed by a code of up to three characters.
class TObjTipoCobranca : public TObjBase
{
public:
    TObjTipoCobranca();
    static const TTableDef &Definition();

    QVR_COLUMN_TEXT(TipoCobranca, 0)
    QVR_COLUMN_TEXT(Descricao, 1)
};
