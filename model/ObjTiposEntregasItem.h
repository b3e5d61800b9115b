#pragma once

#include "ObjBase.h"

// Delivery lead time that products point at.
class TObjTiposEntregasItem : public TObjBase
{
public:
    TObjTiposEntregasItem();
    static const TTableDef &Definition();

    QVR_COLUMN_INT(TipoEntregaItem, 0)
    QVR_COLUMN_TEXT(TeitemDescricao, 1)
    // Days from an order's issue to the delivery of such products.
    QVR_COLUMN_INT(TeitemDiasEntrega, 2)
};
