#pragma once

#include "DbaPersistBase.h"
#include "ObjClientesSituacao.h"

class TDbaClientesSituacao : public TDbaPersistBase
{
public:
    TDbaClientesSituacao()
        : TDbaPersistBase(TObjClientesSituacao::Definition(), TListCdsWay::Virtual)
    {
    }

    // This table always fills the record: the argument is ignored.
    bool Select(bool = true) override { return TDbaPersistBase::Select(true); }
};
