/*
 * Situation lookup record: a code at position 0 and a description at position 1.
 */
#pragma once

#include "ObjBase.h"

// Credit situation of customers.
class TObjClientesSituacao : public TObjBase
{
public:
    TObjClientesSituacao();
    static const TTableDef &Definition();

    QVR_COLUMN_INT(ClienteSituacao, 0)
    QVR_COLUMN_TEXT(Descricao, 1)
};
