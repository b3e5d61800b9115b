/*
 * Binds the base persistence to TObjTiposEntregasItem, passing TListCdsWay::Virtual as listing
 * way.
 */
#pragma once

#include "DbaPersistBase.h"
#include "ObjTiposEntregasItem.h"

class TDbaTiposEntregasItem : public TDbaPersistBase
{
public:
    TDbaTiposEntregasItem()
        : TDbaPersistBase(TObjTiposEntregasItem::Definition(), TListCdsWay::Virtual)
    {
    }
};
