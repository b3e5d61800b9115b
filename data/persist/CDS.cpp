/*
 * Declares the fields of an in-memory dataset from a table definition: each helper adds one field
 * of a fixed type through AddField and sets its display label, plus a display format for numbers
 * and dates. DefineFields walks the table's columns and picks a helper by column kind, so the
 * fields are added in the same order as the columns.
 */
#include "CDS.h"

#include "MemField.h"
#include "MemTable.h"

void TCDS::ftString(TMemTable &DataSet, const QString &FieldName, const QString &DisplayLabel, int Size)
{
    DataSet.AddField(FieldName, TFieldType::String, Size)->SetDisplayLabel(DisplayLabel);
}

void TCDS::ftInteger(TMemTable &DataSet, const QString &FieldName, const QString &DisplayLabel)
{
    DataSet.AddField(FieldName, TFieldType::Integer)->SetDisplayLabel(DisplayLabel);
}

void TCDS::ftSmallint(TMemTable &DataSet, const QString &FieldName, const QString &DisplayLabel)
{
    DataSet.AddField(FieldName, TFieldType::Smallint)->SetDisplayLabel(DisplayLabel);
}

void TCDS::ftFloat(TMemTable &DataSet, const QString &FieldName, const QString &DisplayLabel, const QString &DisplayFormat)
{
    // Numeric columns become BCD fields, although the helper is named for floats.
    TMemField *field = DataSet.AddField(FieldName, TFieldType::BCD);
    field->SetDisplayLabel(DisplayLabel);
    field->SetDisplayFormat(DisplayFormat);
}

void TCDS::ftDateTime(TMemTable &DataSet, const QString &FieldName, const QString &DisplayLabel,
                      const QString &DisplayFormat)
{
    TMemField *field = DataSet.AddField(FieldName, TFieldType::DateTime);
    field->SetDisplayLabel(DisplayLabel);
    field->SetDisplayFormat(DisplayFormat);
}

void TCDS::ftDate(TMemTable &DataSet, const QString &FieldName, const QString &DisplayLabel, const QString &DisplayFormat)
{
    // Dates share the date-time field type, so only the display format can hide the time.
    ftDateTime(DataSet, FieldName, DisplayLabel, DisplayFormat);
}

void TCDS::ftMemo(TMemTable &DataSet, const QString &FieldName, const QString &DisplayLabel)
{
    DataSet.AddField(FieldName, TFieldType::Memo)->SetDisplayLabel(DisplayLabel);
}

// Field i matches column i of the table; ListCds relies on this when it copies reader values by
// index.
void TCDS::DefineFields(TMemTable &DataSet, const TTableDef &Table)
{
    for (const TColumnDef &column : Table.columns) {
        switch (column.kind) {
        case TColumnKind::Integer:
            ftInteger(DataSet, column.name, column.caption);
            break;
        case TColumnKind::SmallInt:
            ftSmallint(DataSet, column.name, column.caption);
            break;
        case TColumnKind::Text:
            ftString(DataSet, column.name, column.caption, column.size);
            break;
        case TColumnKind::Numeric:
            ftFloat(DataSet, column.name, column.caption, column.format);
            break;
        case TColumnKind::Timestamp:
            ftDateTime(DataSet, column.name, column.caption, column.format);
            break;
        case TColumnKind::Date:
            ftDate(DataSet, column.name, column.caption, column.format);
            break;
        case TColumnKind::LongText:
            ftMemo(DataSet, column.name, column.caption);
            break;
        }
    }
}
