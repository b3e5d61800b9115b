/*
 * Checks filter and aggregate expressions of TMemTable on the sample products from MakeProducts,
 * whose codes are 1, 7, 12, 33, 44 and 120. A filter is set with SetFilter and applied with
 * SetFiltered; the helpers read back the codes of the visible records in sorted order, so each
 * case compares plain lists. Aggregates are named expressions over the visible records, read with
 * AggregateValue once SetAggregatesActive is on. The tests also pin what is refused with
 * TDataSetError, how deep nesting is limited, and how 64-bit integer results that overflow become
 * doubles.
 */
#include "DataSetError.h"
#include "FilterExpression.h"
#include "SampleTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace {

// Sorted copy, so results compare as lists whatever the table's record order.
QList<int> sorted(QList<int> codes)
{
    std::sort(codes.begin(), codes.end());
    return codes;
}

// Applies the filter and returns the visible codes; filtering stays on for the table afterwards.
QList<int> filtered(TMemTable &table, const QString &filter)
{
    table.SetFilter(filter);
    table.SetFiltered(true);
    return sorted(Codes(table));
}

} // namespace

TEST(FilterExpression, Filters_SelectTheExpectedRecords)
{
    struct Case
    {
        const char *filter;
        QList<int> codes;
    };
    // Names ignore case and so does LIKE, since 'camisa%' and 'C_m%' find the same records; ''
    // inside a literal is one quote; '12' and 12.0 both match the integer 12; ATIVO works as a
    // truth value on its own or compared with 1; record 120 matches neither GRUPO = 'a' nor GRUPO
    // <> 'A'; CODIGO / 0 raises nothing, and the other operand of or still keeps record 1.
    const Case cases[] = {
        {"(CODIGO = 12) or (DESCRICAO like '%12%')", {12, 33}},
        {"DESCRICAO like 'camisa%'", {1, 33}},
        {"DESCRICAO like '%O''NEILL%'", {7}},
        {"DESCRICAO like 'C_m%'", {1, 33}},
        {"DESCRICAO like '%a%a%'", {1, 12, 33}},
        {"DESCRICAO like 'meia'", {120}},
        {"DESCRICAO like '%12'", {33}},
        {"DESCRICAO not like '%a%'", {7}},
        {"DESCRICAO like '%água%'", {44}},
        {"VALOR > 10", {1, 12, 33}},
        {"VALOR >= 12 and VALOR <= 99.9", {12, 33}},
        {"VALOR = 10.5", {1}},
        {"not (VALOR > 10)", {44, 120}},
        {"VALOR is null", {7}},
        {"VALOR is not null and VALOR < 6", {44, 120}},
        {"GRUPO = 'a'", {1, 7}},
        {"GRUPO <> 'A'", {12, 33, 44}},
        {"CODIGO = '12'", {12}},
        {"CODIGO = 12.0", {12}},
        {"ATIVO = 1", {1, 7, 12, 44}},
        {"ATIVO and CODIGO > 10", {12, 44}},
        {"CODIGO * 2 = 24", {12}},
        {"VALOR * 2 > 20 - 1", {1, 12, 33}},
        {"-CODIGO < -100", {120}},
        {"GRUPO || '-' || CODIGO = 'A-1'", {1}},
        {"CODIGO <> 1 and CODIGO != 12 and CODIGO < 100", {7, 33, 44}},
        {"codigo = 7 OR Codigo = 44", {7, 44}},
        {"not not (CODIGO = 1)", {1}},
        {"CODIGO / 0 = 1 or CODIGO = 1", {1}},
    };
    auto table = MakeProducts();
    for (const Case &c : cases)
        EXPECT_EQ(filtered(*table, QString::fromUtf8(c.filter)), c.codes) << c.filter;
}

TEST(FilterExpression, MalformedFilters_AreRefusedAndKeepThePreviousOne)
{
    // Missing operands, an unknown field, an unclosed literal, unbalanced parentheses, an
    // aggregate, and unknown operators and functions.
    const char *const malformed[] = {
        "CODIGO = ",
        "PRECO = 1",
        "DESCRICAO like 'abc",
        "(CODIGO = 1",
        "CODIGO = 1)",
        "sum(VALOR) > 1",
        "CODIGO # 1",
        "CODIGO is 1",
        "upper(DESCRICAO) = 'X'",
        "CODIGO = \xd9\xa3", // a digit of another script is no number
    };
    auto table = MakeProducts();
    table->SetFilter(QStringLiteral("CODIGO = 1"));
    table->SetFiltered(true);
    for (const char *text : malformed) {
        // A refused filter throws and leaves both the filter text and the visible records as they
        // were.
        EXPECT_THROW(table->SetFilter(QString::fromUtf8(text)), TDataSetError) << text;
        EXPECT_EQ(table->Filter(), QStringLiteral("CODIGO = 1")) << text;
        EXPECT_EQ(Codes(*table), QList<int>({1})) << text;
    }
}

TEST(FilterExpression, DeepNesting_IsRefusedButLongListsAreNot)
{
    auto table = MakeProducts();
    const auto repeated = [](const char *part, int times) { return QString::fromLatin1(part).repeated(times); };
    // Nesting as deep as a screen could want still works.
    EXPECT_EQ(filtered(*table, repeated("(", 150) + QStringLiteral("CODIGO = 12") + repeated(")", 150)), QList<int>({12}));
    EXPECT_EQ(filtered(*table, repeated("not ", 150) + QStringLiteral("CODIGO = 12")), QList<int>({12}));
    EXPECT_EQ(filtered(*table, repeated("- ", 150) + QStringLiteral("CODIGO = 12")), QList<int>({12}));

    // Far deeper nesting is an error, not a crash.
    const QStringList deep = {
        QString(repeated("(", 100000) + QStringLiteral("CODIGO = 1") + repeated(")", 100000)),
        QString(repeated("not ", 100000) + QStringLiteral("CODIGO = 1")),
        QString(repeated("-", 100000) + QStringLiteral("CODIGO = 1")),
    };
    // Each text must throw; only its first 12 characters go into the failure message.
    for (const QString &text : deep)
        EXPECT_THROW(table->SetFilter(text), TDataSetError) << qPrintable(text.left(12));

    // A long list of alternatives, as the customer search builds, is no nesting.
    QString list = QStringLiteral("CODIGO = -1");
    // Codes 3k + 1 for k from 0 to 4999 run 1, 4, 7 up to 14998; of the products only 1 and 7 have
    // that form, and none has code -1.
    for (int code = 0; code < 5000; ++code)
        list += QStringLiteral(" or (CODIGO = %1)").arg(code * 3 + 1);
    EXPECT_EQ(filtered(*table, list), QList<int>({1, 7}));
}

TEST(FilterExpression, EmptyFilterText_ShowsEverything)
{
    auto table = MakeProducts();
    table->SetFilter(QStringLiteral("CODIGO = 1"));
    table->SetFiltered(true);
    ASSERT_EQ(table->RecordCount(), 1);
    // Blank text while filtered shows all six records, and turning Filtered off ignores a filter
    // text that would hide some of them.
    table->SetFilter(QStringLiteral("  "));
    EXPECT_EQ(table->RecordCount(), 6);
    table->SetFilter(QStringLiteral("CODIGO > 40"));
    table->SetFiltered(false);
    EXPECT_EQ(table->RecordCount(), 6);
}

TEST(FilterExpression, Aggregates_ComputeOverTheVisibleRecords)
{
    auto table = MakeProducts();
    table->AddAggregate(QStringLiteral("TOTAL"), QStringLiteral("sum(VALOR)"));
    table->AddAggregate(QStringLiteral("COM_VALOR"), QStringLiteral("count(VALOR)"));
    table->AddAggregate(QStringLiteral("LINHAS"), QStringLiteral("count(*)"));
    table->AddAggregate(QStringLiteral("MAIOR"), QStringLiteral("max(CODIGO)"));
    table->AddAggregate(QStringLiteral("PRIMEIRA"), QStringLiteral("min(DESCRICAO)"));
    table->AddAggregate(QStringLiteral("MEDIA"), QStringLiteral("avg(CODIGO)"));
    table->AddAggregate(QStringLiteral("PONDERADO"), QStringLiteral("sum(VALOR * CODIGO)"));
    table->AddAggregate(QStringLiteral("CODIGOS"), QStringLiteral("sum(CODIGO)"));
    table->AddAggregate(QStringLiteral("SALDO"), QStringLiteral("sum(VALOR) - sum(CODIGO)"));

    EXPECT_TRUE(table->AggregateValue(QStringLiteral("TOTAL")).isNull()) << "aggregates start inactive";
    table->SetAggregatesActive(true);
    // Sums, counts and averages run over the visible records: the codes add up to 1 + 7 + 12 + 33
    // + 44 + 120 = 217, so avg(CODIGO) is 217 / 6, and count(VALOR) gives 5 of 6 because one VALOR
    // is null.
    EXPECT_DOUBLE_EQ(table->AggregateValue(QStringLiteral("TOTAL")).toDouble(), 127.4);
    EXPECT_EQ(table->AggregateValue(QStringLiteral("COM_VALOR")).toInt(), 5);
    EXPECT_EQ(table->AggregateValue(QStringLiteral("LINHAS")).toInt(), 6);
    EXPECT_EQ(table->AggregateValue(QStringLiteral("MAIOR")).toInt(), 120);
    EXPECT_EQ(table->AggregateValue(QStringLiteral("PRIMEIRA")).toString(), QStringLiteral("Boné O'Neill"));
    EXPECT_DOUBLE_EQ(table->AggregateValue(QStringLiteral("MEDIA")).toDouble(), 217.0 / 6.0);
    EXPECT_DOUBLE_EQ(table->AggregateValue(QStringLiteral("PONDERADO")).toDouble(), 2205.3);
    // A sum of integer fields stays a 64-bit integer instead of becoming a double.
    EXPECT_EQ(table->AggregateValue(QStringLiteral("CODIGOS")).typeId(), QMetaType::LongLong);
    EXPECT_EQ(table->AggregateValue(QStringLiteral("CODIGOS")).toLongLong(), 217);
    // Aggregate names are found ignoring case, and an unknown name gives null instead of throwing.
    EXPECT_DOUBLE_EQ(table->AggregateValue(QStringLiteral("saldo")).toDouble(), 127.4 - 217);
    EXPECT_TRUE(table->AggregateValue(QStringLiteral("NENHUM")).isNull());

    table->SetFilter(QStringLiteral("ATIVO = 1"));
    table->SetFiltered(true);
    // With ATIVO = 1 only records 1, 7, 12 and 44 count.
    EXPECT_DOUBLE_EQ(table->AggregateValue(QStringLiteral("TOTAL")).toDouble(), 110.4);

    // Filtered is still on, so the new text applies at once and leaves no records.
    table->SetFilter(QStringLiteral("CODIGO > 1000"));
    EXPECT_TRUE(table->AggregateValue(QStringLiteral("TOTAL")).isNull()) << "a sum over nothing is null";
    EXPECT_EQ(table->AggregateValue(QStringLiteral("LINHAS")).toInt(), 0);
}

TEST(FilterExpression, IntegerArithmeticBeyond64Bits_GivesTheFloatingPointResult)
{
    // One record with the extreme large integers; min() of one record is the
    // expression's own value, with its type.
    constexpr qint64 Max = std::numeric_limits<qint64>::max();
    constexpr qint64 Min = std::numeric_limits<qint64>::min();
    TMemTable table;
    table.AddField(QStringLiteral("MAIOR"), TFieldType::LargeInt);
    table.AddField(QStringLiteral("MENOR"), TFieldType::LargeInt);
    table.AddField(QStringLiteral("UM"), TFieldType::LargeInt);
    table.AddField(QStringLiteral("ZERO"), TFieldType::LargeInt);
    table.AddField(QStringLiteral("MEIO"), TFieldType::Float);
    table.CreateDataSet();
    // One record, with MAIOR the largest and MENOR the smallest 64-bit value, so every case below
    // is computed on these exact limits.
    table.AppendRecord({Max, Min, 1, 0, 2.5});
    table.SetAggregatesActive(true);

    // Any integer result outside the 64-bit range, from +, -, *, unary minus or MENOR / -1, comes
    // back as a double with the true value; division by zero, integer or float, gives null;
    // results that fit, such as 3000000000 * 3 = 9000000000, stay qint64.
    const struct
    {
        const char *expression;
        QVariant value; // null: no value
    } cases[] = {
        {"111111111111111 * 1873103531", 111111111111111.0 * 1873103531.0},
        {"MAIOR + UM", double(Max) + 1.0},
        {"MAIOR * 2", double(Max) * 2.0},
        {"MENOR - UM", double(Min) - 1.0},
        {"MENOR * -1", -double(Min)},
        {"-MENOR", -double(Min)},
        {"- -MENOR", double(Min)},
        {"UM - MENOR", 1.0 - double(Min)},
        {"MENOR / -1", -double(Min)},
        {"MENOR / ZERO", QVariant()},
        {"ZERO / ZERO", QVariant()},
        {"MENOR / 0.0", QVariant()},
        // Results that fit stay exact integers.
        {"MAIOR - UM", Max - 1},
        {"MENOR + MAIOR", qint64(-1)},
        {"-MAIOR", -Max},
        {"MENOR + ZERO", Min},
        {"-9223372036854775807 - 1", Min},
        {"3000000000 * 3", Q_INT64_C(9000000000)},
        {"MEIO * 2", 5.0},
        {"-MEIO", -2.5},
    };
    int number = 0;
    for (const auto &c : cases) {
        const QString name = QStringLiteral("V%1").arg(++number);
        // Each case adds a new aggregate V1, V2 and so on over the same record, read at once
        // because aggregates are already active.
        table.AddAggregate(name, QStringLiteral("min(%1)").arg(QString::fromLatin1(c.expression)));
        const QVariant value = table.AggregateValue(name);
        if (c.value.isNull()) {
            EXPECT_TRUE(value.isNull()) << c.expression;
            continue;
        }
        // The type is checked first, so a result that fits must not come back as a double, and an
        // overflowed one must not come back as a qint64.
        EXPECT_EQ(value.typeId(), c.value.typeId()) << c.expression;
        if (c.value.typeId() == QMetaType::Double)
            EXPECT_DOUBLE_EQ(value.toDouble(), c.value.toDouble()) << c.expression;
        else
            EXPECT_EQ(value.toLongLong(), c.value.toLongLong()) << c.expression;
    }

    // The same values in filters, where a wrapped negation would be negative.
    table.SetFilter(QStringLiteral("MENOR * -1 > 0 and -MENOR > 0 and MAIOR + UM > 0 and MENOR - UM < 0"));
    table.SetFiltered(true);
    // The record stays visible only if all four overflowing expressions keep their true sign.
    EXPECT_EQ(table.RecordCount(), 1);
}

TEST(FilterExpression, SumBeyond64Bits_GivesTheFloatingPointSum)
{
    constexpr qint64 Max = std::numeric_limits<qint64>::max();
    TMemTable table;
    table.AddField(QStringLiteral("N"), TFieldType::LargeInt);
    table.CreateDataSet();
    // Max + Max already leaves the 64-bit range, so the total is the double 2 * Max - 5 and the
    // average is that total divided by 3.
    for (const qint64 n : {Max, Max, qint64(-5)})
        table.AppendRecord({n});
    table.AddAggregate(QStringLiteral("TOTAL"), QStringLiteral("sum(N)"));
    table.AddAggregate(QStringLiteral("MEDIA"), QStringLiteral("avg(N)"));
    table.SetAggregatesActive(true);
    EXPECT_EQ(table.AggregateValue(QStringLiteral("TOTAL")).typeId(), QMetaType::Double);
    EXPECT_DOUBLE_EQ(table.AggregateValue(QStringLiteral("TOTAL")).toDouble(), 2.0 * double(Max) - 5.0);
    EXPECT_DOUBLE_EQ(table.AggregateValue(QStringLiteral("MEDIA")).toDouble(), (2.0 * double(Max) - 5.0) / 3.0);

    // With only -5 visible the sum fits again and is exact.
    table.SetFilter(QStringLiteral("N < 0"));
    table.SetFiltered(true);
    EXPECT_EQ(table.AggregateValue(QStringLiteral("TOTAL")).typeId(), QMetaType::LongLong) << "a sum that fits stays exact";
    EXPECT_EQ(table.AggregateValue(QStringLiteral("TOTAL")).toLongLong(), -5);
}

TEST(FilterExpression, AggregateText_UsesTheAggregateFormat)
{
    auto table = MakeProducts();
    // sum(VALOR * 100) is 127.4 * 100 = 12740, shown through the aggregate's own mask.
    table->AddAggregate(QStringLiteral("TOTAL"), QStringLiteral("sum(VALOR * 100)"), QStringLiteral("###,###,##0.00"));
    table->SetAggregatesActive(true);
    EXPECT_EQ(table->AggregateText(QStringLiteral("TOTAL")), QStringLiteral("12.740,00"));
}

TEST(FilterExpression, MalformedAggregates_AreRefused)
{
    // A bare field, a nested aggregate, an unknown function, an unknown field and an unclosed
    // parenthesis.
    const char *const malformed[] = {"VALOR", "sum(sum(VALOR))", "median(VALOR)", "sum(PRECO)", "sum(VALOR"};
    auto table = MakeProducts();
    for (const char *text : malformed)
        EXPECT_THROW(table->AddAggregate(QStringLiteral("X"), QString::fromUtf8(text)), TDataSetError) << text;
}
