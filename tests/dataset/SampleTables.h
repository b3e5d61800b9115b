/*
 * Builds a small in-memory product table for the engine tests and reads record codes back through
 * its cursor. MakeProducts declares five fields, calls CreateDataSet, appends six rows that
 * include null and empty values, and leaves the cursor on the first record. Codes rewinds the
 * table, walks it to Eof and collects one integer field per record. Because Codes moves the shared
 * cursor, a caller that reads the table afterwards finds it at Eof.
 */
#pragma once

#include "MemTable.h"

#include <QList>
#include <QVariant>

#include <memory>

// Small product list used by the engine tests:
//   CODIGO (integer), DESCRICAO (text 60), VALOR (float), ATIVO (Boolean), GRUPO (text 5)
inline std::unique_ptr<TMemTable> MakeProducts()
{
    auto table = std::make_unique<TMemTable>();
    table->AddField(QStringLiteral("CODIGO"), TFieldType::Integer);
    table->AddField(QStringLiteral("DESCRICAO"), TFieldType::String, 60);
    table->AddField(QStringLiteral("VALOR"), TFieldType::Float);
    table->AddField(QStringLiteral("ATIVO"), TFieldType::Boolean);
    table->AddField(QStringLiteral("GRUPO"), TFieldType::String, 5);
    // All five fields are declared before CreateDataSet, and records are appended only after it.
    table->CreateDataSet();
    // A default QVariant is null. It marks the missing VALOR of code 7 and the missing GRUPO of
    // code 120. The last row's QString() instead gives a value of string type.
    const QVariant none;
    const QList<QVariantList> rows = {
        {1, QStringLiteral("Camisa Azul"), 10.5, true, QStringLiteral("A")},
        {12, QStringLiteral("Calça Jeans"), 99.9, true, QStringLiteral("B")},
        {120, QStringLiteral("Meia"), 5.0, false, none},
        {7, QStringLiteral("Boné O'Neill"), none, true, QStringLiteral("A")},
        {33, QStringLiteral("camisa verde 12"), 12.0, false, QStringLiteral("B")},
        {44, QStringLiteral("Shorts ÁGUA"), 0.0, true, QString()},
    };
    for (const QVariantList &row : rows)
        table->AppendRecord(row);
    // Appending leaves the cursor on the last row, so the table is rewound and callers start from
    // the first record.
    table->First();
    return table;
}

// Codes of the records in view order, read through the cursor.
inline QList<int> Codes(TMemTable &table, const QString &field = QStringLiteral("CODIGO"))
{
    QList<int> codes;
    // The cursor starts from the first record whatever its position was before, and it is left at
    // Eof on return.
    table.First();
    while (!table.Eof()) {
        codes << table.FieldByName(field)->AsInteger();
        table.Next();
    }
    return codes;
}
