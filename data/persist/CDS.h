#pragma once

#include "TableDef.h"

#include <QString>

class TMemTable;

// Declares the persistent fields of a table's in-memory dataset.
class TCDS
{
public:
    static void ftString(TMemTable &DataSet, const QString &FieldName, const QString &DisplayLabel, int Size);
    static void ftInteger(TMemTable &DataSet, const QString &FieldName, const QString &DisplayLabel);
    static void ftSmallint(TMemTable &DataSet, const QString &FieldName, const QString &DisplayLabel);
    static void ftFloat(TMemTable &DataSet, const QString &FieldName, const QString &DisplayLabel, const QString &DisplayFormat);
    static void ftDateTime(TMemTable &DataSet, const QString &FieldName, const QString &DisplayLabel,
                           const QString &DisplayFormat);
    // A date-time field too (not date-only).
    static void ftDate(TMemTable &DataSet, const QString &FieldName, const QString &DisplayLabel, const QString &DisplayFormat);
    static void ftMemo(TMemTable &DataSet, const QString &FieldName, const QString &DisplayLabel);

    // One field per column of the table, by kind.
    static void DefineFields(TMemTable &DataSet, const TTableDef &Table);
};
