/*
 * Builds a query-by-example listing over the table's columns. The where clause starts with the
 * first key column above zero, and each example column that holds a value in the current record
 * adds an equality filter. The values are bound in the same order their "?" marks were appended,
 * and the query runs before the reader is returned.
 */
#include "DbaPersistExample.h"

TDbaPersistExample::TDbaPersistExample(const TTableDef &table, TListCdsWay listCdsWay, std::vector<int> exampleColumns)
    : TDbaPersistBase(table, listCdsWay)
    , m_exampleColumns(std::move(exampleColumns))
{
}

std::unique_ptr<QSqlQuery> TDbaPersistExample::List()
{
    // The first key column anchors the where clause, so each filter can simply be appended with
    // "and". It also drops rows whose first key is zero or negative.
    const TColumnDef &firstKey = m_table.columns.at(size_t(m_table.KeyColumns().front()));
    QString sql = QStringLiteral("select ") + ColumnList() + QStringLiteral(" from ") + m_table.name
        + QStringLiteral(" where ") + firstKey.name + QStringLiteral(" > 0");
    QVariantList values;
    // Without a record there is no example, which lists everything.
    if (FObject) {
        for (int index : m_exampleColumns) {
            const TColumnDef &column = m_table.columns.at(size_t(index));
            const QVariant value = FObject->Value(index);
            // A text counts as set when it is not empty. Any other type is read as a number and
            // counts only above zero, so 0, a negative number or a value that does not convert
            // adds no filter.
            const bool isSet
                = value.typeId() == QMetaType::QString ? !value.toString().isEmpty() : value.toDouble() > 0;
            if (isSet) {
                sql += QStringLiteral(" and ") + column.name + QStringLiteral(" = ?");
                values << BindValue(column.kind, value);
            }
        }
    }
    // KeyOrder is appended after every filter. The values are bound after Prepare, in the order
    // their marks were appended.
    auto reader = std::make_unique<QSqlQuery>(Prepare(sql + KeyOrder()));
    for (const QVariant &value : values)
        reader->addBindValue(value);
    RunRead(*reader);
    return reader;
}
