#pragma once

#include "DbaPersistBase.h"
#include "ObjClientesReceber.h"

class TDbaClientesReceber : public TDbaPersistBase
{
public:
    TDbaClientesReceber()
        : TDbaPersistBase(TObjClientesReceber::Definition(), TListCdsWay::Virtual)
    {
    }

    // This table always fills the record: the argument is ignored.
    bool Select(bool = true) override { return TDbaPersistBase::Select(true); }
};
