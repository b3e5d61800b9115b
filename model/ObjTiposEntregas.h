#pragma once

#include "ObjBase.h"

// Delivery type of an order.
class TObjTiposEntregas : public TObjBase
{
public:
    TObjTiposEntregas();
    static const TTableDef &Definition();

    QVR_COLUMN_INT(TipoEntregaId, 0)
    QVR_COLUMN_TEXT(TipentDescricao, 1)
};
