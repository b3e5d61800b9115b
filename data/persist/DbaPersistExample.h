#pragma once

#include "DbaPersistBase.h"

#include <vector>

// A table whose List is a query by example: every listed column that is set in
// the record (a number above zero, a non-empty text) must match; a record with
// none set lists every row.
class TDbaPersistExample : public TDbaPersistBase
{
public:
    TDbaPersistExample(const TTableDef &table, TListCdsWay listCdsWay, std::vector<int> exampleColumns);

    std::unique_ptr<QSqlQuery> List() override;

private:
    std::vector<int> m_exampleColumns;
};
