/*
 * Payment condition record: code at position 0, description at position 1.
 */
#pragma once

#include "ObjBase.h"

// Payment condition.
class TObjCondicoesPagamento : public TObjBase
{
public:
    TObjCondicoesPagamento();
    static const TTableDef &Definition();

    QVR_COLUMN_INT(CondPgto, 0)
    QVR_COLUMN_TEXT(Descricao, 1)
};
