/*
 * Exercises the four order tables (orders, items, item grade rows and events) against a prepared
 * orders database. The OrderTables fixture seeds products and their grade positions in SetUp. Its
 * helpers add an order, an item and a grade row, which must come in that order because each
 * references the one before it and the seeded products. Two helpers check constraint failures: one
 * for tables whose failed Insert keeps the engine's text, one for tables whose failed Insert keeps
 * the message already set; both feed an engine text to ConstraintMessage. keys flattens a query's
 * rows into one string, so a list result fits in one expectation.
 */
#include "DataSetVirtual.h"
#include "DbaPedidos.h"
#include "DbaPedidosEventos.h"
#include "DbaPedidosItens.h"
#include "DbaPedidosItensGrade.h"
#include "MemField.h"
#include "OrdersTestDatabase.h"

#include <functional>

namespace {

// Every order this file writes uses this branch, which FK_PEDIDOS_FILIAL accepts; a different CNPJ
// is refused in the violation test.
const QString kBranch = QStringLiteral("99.999.999/0001-91"); // the template's placeholder branch

class OrderTables : public OrdersDatabase
{
protected:
    // Seeds products P1, P2 and O'Hara (the doubled quote is SQL's escape for one quote), with
    // grade positions 1 and 2 for P1 but only 1 for P2. Item and grade rows below are refused for
    // products or positions outside these.
    void SetUp() override
    {
        OrdersDatabase::SetUp();
        for (const char *product : {"P1", "P2", "O''Hara"})
            exec(QStringLiteral("INSERT INTO PRODUTOS (PRODUTO, DESCRICAO) VALUES ('%1', 'x')")
                     .arg(QLatin1String(product)));
        exec(QStringLiteral("INSERT INTO PRODUTOS_GRADES (PRODUTO, GRADE, TAMANHO) VALUES ('P1', 1, 'P')"));
        exec(QStringLiteral("INSERT INTO PRODUTOS_GRADES (PRODUTO, GRADE, TAMANHO) VALUES ('P1', 2, 'M')"));
        exec(QStringLiteral("INSERT INTO PRODUTOS_GRADES (PRODUTO, GRADE, TAMANHO) VALUES ('P2', 1, 'U')"));
    }

    // Writes the smallest order the validation accepts: number, billing type and branch. A failed
    // ASSERT returns only from this helper, so the calling test carries on.
    void addOrder(int number)
    {
        TObjPedidos order;
        order.SetPedido(number);
        order.SetTipoCobranca(QStringLiteral("BOL"));
        order.SetCnpjFilial(kBranch);
        TDbaPedidos table;
        table.SetObject(&order);
        ASSERT_TRUE(table.Insert()) << qPrintable(table.MessageError());
    }

    // Needs an existing order and a seeded product; the quantity, unit value and total are stored
    // as passed in.
    void addItem(int order, qint16 sequence, const QString &product, double quantity, double unit, double total)
    {
        TObjPedidosItens item;
        item.SetPedido(order);
        item.SetSequencia(sequence);
        item.SetProduto(product);
        item.SetQuantidade(quantity);
        item.SetValorUnitario(unit);
        item.SetValorTotal(total);
        TDbaPedidosItens table;
        table.SetObject(&item);
        ASSERT_TRUE(table.Insert());
    }

    // The order and sequence must name an existing item, and the product and grade a seeded
    // position; the violation test shows each being refused otherwise.
    void addGrade(int order, qint16 sequence, const QString &product, qint16 grade, double quantity)
    {
        TObjPedidosItensGrade row;
        row.SetPedido(order);
        row.SetSequencia(sequence);
        row.SetProduto(product);
        row.SetGrade(grade);
        row.SetQuantidade(quantity);
        TDbaPedidosItensGrade table;
        table.SetObject(&row);
        ASSERT_TRUE(table.Insert());
    }

    // A write of an ExecSQL table refused by a constraint keeps the engine's text,
    // which ConstraintMessage turns into the field's message.
    static void expectEngineViolation(TDbaPersistBase &table, const QString &constraint, const QString &fieldMessage)
    {
        // Insert must fail and leave the engine's text, naming the constraint, in MessageError.
        EXPECT_FALSE(table.Insert());
        EXPECT_TRUE(table.MessageError().contains(constraint)) << qPrintable(table.MessageError());
        // Feeding that text back replaces it with the field message. Trimming absorbs the leading
        // blank a caption-less table leaves, so " é inválido(a)." compares as "é inválido(a).".
        table.ConstraintMessage(table.MessageError());
        EXPECT_EQ(table.MessageError().trimmed(), fieldMessage) << qPrintable(constraint);
    }

    // A direct-style table keeps its own message; the engine's text of the same
    // statement still maps to the field.
    void expectDirectViolation(TDbaPersistBase &table, const QString &sameInsert, const QString &fieldMessage)
    {
        // A preset message shows whether the failed Insert touched MessageError; these tables must
        // leave it as it was.
        table.SetMessageError(QStringLiteral("anterior"));
        EXPECT_FALSE(table.Insert());
        EXPECT_EQ(table.MessageError(), QStringLiteral("anterior"));
        // The engine text comes from running the same statement directly, and the result is
        // compared untrimmed, captions included.
        table.ConstraintMessage(engineError(sameInsert));
        EXPECT_EQ(table.MessageError(), fieldMessage) << qPrintable(sameInsert);
    }
};

// The first `columns` values of every row, as "1/2 1/3 ...".
QString keys(QSqlQuery &reader, int columns)
{
    // Consumes the query, so a reader serves one call only; no rows give an empty string, which
    // the injection cases expect.
    QStringList rows;
    while (reader.next()) {
        QStringList values;
        for (int i = 0; i < columns; ++i)
            values << reader.value(i).toString();
        rows << values.join(QLatin1Char('/'));
    }
    return rows.join(QLatin1Char(' '));
}

} // namespace

TEST(OrderRecords, Validation_ReportsTheLastFailingRuleOfEachTable)
{
    // Same trimming as the table messages: an empty caption, as for events, gives "não
    // informado(a)." with no leading blank.
    const auto missing = [](const char *caption) {
        const QString message = QString::fromUtf8(caption) + QStringLiteral(" não informado(a).");
        return message.trimmed();
    };
    const auto order = [](int number, const QString &billing, const QString &branch) {
        auto record = std::make_unique<TObjPedidos>();
        record->SetPedido(number);
        record->SetTipoCobranca(billing);
        record->SetCnpjFilial(branch);
        return record;
    };
    const auto item = [](int number, qint16 sequence, const QString &product) {
        auto record = std::make_unique<TObjPedidosItens>();
        record->SetPedido(number);
        record->SetSequencia(sequence);
        record->SetProduto(product);
        return record;
    };
    const auto grade = [](int number, qint16 sequence, const QString &product, qint16 position) {
        auto record = std::make_unique<TObjPedidosItensGrade>();
        record->SetPedido(number);
        record->SetSequencia(sequence);
        record->SetProduto(product);
        record->SetGrade(position);
        return record;
    };
    const auto event = [](int number, qint16 status, const QString &remark) {
        auto record = std::make_unique<TObjPedidosEventos>();
        record->SetPedido(number);
        record->SetStatus(status);
        record->SetObservacao(remark);
        return record;
    };
    // Each case pairs a record with two expected messages. The cases show the second one follows
    // key rules only: an item lacking only its product expects none. A branch of blanks and a tab
    // counts as missing. An event fails on status 0 or an empty remark, though its messages carry
    // no caption.
    const ValidationCase cases[] = {
        {"empty order", [] { return std::make_unique<TObjPedidos>(); }, missing("Cnpj empresa"), missing("Pedido")},
        {"order without branch", [&] { return order(1, QStringLiteral("BOL"), {}); }, missing("Cnpj empresa"), {}},
        {"order with a blank branch", [&] { return order(1, QStringLiteral("BOL"), QStringLiteral(" \t ")); },
         missing("Cnpj empresa"), {}},
        {"order without number and billing", [&] { return order(0, {}, kBranch); }, missing("Tipo de cobrança"),
         missing("Pedido")},
        {"complete order", [&] { return order(1, QStringLiteral("BOL"), kBranch); }, {}, {}},
        {"empty item", [&] { return item(0, 0, {}); }, missing("Produto"), missing("Sequencia")},
        {"item without sequence", [&] { return item(1, 0, QStringLiteral("P1")); }, missing("Sequencia"),
         missing("Sequencia")},
        {"item without product", [&] { return item(1, 1, {}); }, missing("Produto"), {}},
        {"empty grade row", [&] { return grade(0, 0, {}, 0); }, missing("Grade"), missing("Grade")},
        {"grade row without product", [&] { return grade(1, 1, {}, 2); }, missing("Produto"), missing("Produto")},
        {"complete grade row", [&] { return grade(1, 1, QStringLiteral("P1"), 2); }, {}, {}},
        {"event with status 0", [&] { return event(1, 0, QStringLiteral("x")); }, missing(""), missing("")},
        {"event without remark", [&] { return event(1, 2, {}); }, missing(""), {}},
        {"complete event", [&] { return event(1, 2, QStringLiteral("x")); }, {}, {}},
    };
    for (const ValidationCase &c : cases)
        expectValidation(c);
}

TEST_F(OrderTables, EveryOrderTable_MatchesTheSchemaAndReachesItsGenerator)
{
    TDbaPedidos orders;
    TDbaPedidosItens items;
    TDbaPedidosItensGrade grades;
    TDbaPedidosEventos events;
    // PEDIDOS has 18 schema columns, and the table definition leaves out the last one,
    // PEDIDO_HASH_CODE. Removing it must leave exactly the 17 defined columns, in the same order.
    QStringList orderColumns = schemaColumns(QStringLiteral("PEDIDOS"));
    ASSERT_EQ(orderColumns.size(), 18);
    EXPECT_EQ(orderColumns.takeLast(), QStringLiteral("PEDIDO_HASH_CODE"));
    EXPECT_EQ(definedColumns(orders.Table()), orderColumns);
    // The other three tables define every schema column.
    for (TDbaPersistBase *table : std::initializer_list<TDbaPersistBase *>{&items, &grades, &events})
        EXPECT_EQ(definedColumns(table->Table()), schemaColumns(table->Table().name));
    for (TDbaPersistBase *table : std::initializer_list<TDbaPersistBase *>{&orders, &items, &grades, &events})
        expectGeneratorAndList(*table);
}

TEST_F(OrderTables, Order_InsertWritesNullsAndSelectFillsEveryColumn)
{
    TObjPedidos order;
    order.SetPedido(15);
    // The delivery time of day is dropped by the date column, which is checked both in SQL and
    // after Select.
    order.SetEntrega(at(2024, 3, 15, 17, 45));
    order.SetCnpjCliente(QStringLiteral("123.456.789-09"));
    order.SetCondPgto(3);
    order.SetTipoCobranca(QStringLiteral("BOL"));
    order.SetTabela(2);
    order.SetVendedor(8);
    order.SetPerDesc(12.5);
    // The quote and semicolon check that text reaches the engine intact.
    order.SetObservacoes(QStringLiteral("entregar após 14h; portão 'B'"));
    order.SetExportacao(at(2024, 3, 1, 8, 30, 15));
    order.SetQvradmPedido(900);
    order.SetQvradmOrcamento(901);
    order.SetQvradmSincronizado(1);
    order.SetCnpjFilial(kBranch);
    order.SetStatus(99);
    order.SetTipoEntrega(4);
    TDbaPedidos table;
    table.SetObject(&order);
    ASSERT_TRUE(table.Insert()) << qPrintable(table.MessageError());
    // Emission was never set and goes in as NULL, as does the hash code the table does not write;
    // ENTREGA holds only the date.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PEDIDOS WHERE PEDIDO = 15 AND EMISSAO IS NULL "
                                   "AND ENTREGA = '2024-03-15' AND PEDIDO_HASH_CODE IS NULL")),
              1);

    TObjPedidos read;
    read.SetPedido(15);
    table.SetObject(&read);
    ASSERT_TRUE(table.Select());
    // The NULL emission reads back as 0.
    EXPECT_EQ(read.GetEmissao(), 0);
    EXPECT_DOUBLE_EQ(read.GetEntrega(), at(2024, 3, 15)) << "a date keeps no time of day";
    EXPECT_EQ(read.GetCnpjCliente(), order.GetCnpjCliente());
    EXPECT_EQ(read.GetCondPgto(), 3);
    EXPECT_EQ(read.GetTipoCobranca(), QStringLiteral("BOL"));
    EXPECT_EQ(read.GetTabela(), 2);
    EXPECT_EQ(read.GetVendedor(), 8);
    EXPECT_DOUBLE_EQ(read.GetPerDesc(), 12.5);
    EXPECT_EQ(read.GetObservacoes(), order.GetObservacoes());
    EXPECT_NEAR(read.GetExportacao(), order.GetExportacao(), 1e-6);
    EXPECT_EQ(read.GetQvradmPedido(), 900);
    EXPECT_EQ(read.GetQvradmOrcamento(), 901);
    EXPECT_EQ(read.GetQvradmSincronizado(), 1);
    EXPECT_EQ(read.GetCnpjFilial(), kBranch);
    EXPECT_EQ(read.GetStatus(), 99);
    EXPECT_EQ(read.GetTipoEntrega(), 4);

    // The hash code belongs to others: an update leaves it alone.
    exec(QStringLiteral("UPDATE PEDIDOS SET PEDIDO_HASH_CODE = 'abc' WHERE PEDIDO = 15"));
    // Update must write the changed status and the emission on the leap day 2024-02-29. The
    // externally set hash code survives because the table has no such column.
    read.SetStatus(0);
    read.SetEmissao(at(2024, 2, 29));
    ASSERT_TRUE(table.Update()) << qPrintable(table.MessageError());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PEDIDOS WHERE PEDIDO = 15 AND STATUS = 0 "
                                   "AND EMISSAO = '2024-02-29' AND PEDIDO_HASH_CODE = 'abc'")),
              1);
}

TEST_F(OrderTables, OrderAndEventViolations_KeepTheEngineTextAndMapToTheField)
{
    addOrder(1);
    TObjPedidos order;
    order.SetPedido(1);
    order.SetTipoCobranca(QStringLiteral("BOL"));
    order.SetCnpjFilial(kBranch);
    TDbaPedidos orders;
    orders.SetObject(&order);
    // Repeating order 1 hits the primary key, which maps to the key's "não informado(a)." message.
    expectEngineViolation(orders, QStringLiteral("PK_PEDIDOS"), QStringLiteral("Pedido não informado(a)."));
    order.SetPedido(2);
    // A branch with no matching row breaks the foreign key, which maps to "é inválido(a).".
    order.SetCnpjFilial(QStringLiteral("00.000.000/0000-00"));
    expectEngineViolation(orders, QStringLiteral("FK_PEDIDOS_FILIAL"), QStringLiteral("Cnpj empresa é inválido(a)."));
    // Only the order written by addOrder exists: neither refused insert left a row.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PEDIDOS")), 1);

    TObjPedidosEventos event;
    event.SetPedido(1);
    event.SetStatus(2);
    event.SetObservacao(QStringLiteral("Em produção"));
    TDbaPedidosEventos events;
    events.SetObject(&event);
    ASSERT_TRUE(events.Insert());
    // A second identical event repeats the key; events carry no captions, so the bare endings are
    // expected after trimming.
    expectEngineViolation(events, QStringLiteral("PK_PEDIDOS_EVENTOS"), QStringLiteral("não informado(a)."));
    event.SetPedido(77);
    // Order 77 was never written.
    expectEngineViolation(events, QStringLiteral("FK_PEDIDOS_EVENTOS_PEDIDO"), QStringLiteral("é inválido(a)."));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PEDIDOS_EVENTOS")), 1);
}

TEST_F(OrderTables, ItemAndGradeViolations_KeepTheirMessageAndMapToTheField)
{
    addOrder(1);
    addItem(1, 1, QStringLiteral("P1"), 1, 1, 1);
    addGrade(1, 1, QStringLiteral("P1"), 1, 1);

    const QString itemInsert = QStringLiteral("INSERT INTO PEDIDOS_ITENS (PEDIDO, SEQUENCIA, PRODUTO) VALUES (%1)");
    const QString gradeInsert
        = QStringLiteral("INSERT INTO PEDIDOS_ITENS_GRADE (PEDIDO, SEQUENCIA, PRODUTO, GRADE) VALUES (%1)");
    TObjPedidosItens item;
    TDbaPedidosItens items;
    items.SetObject(&item);
    item.SetPedido(5);
    item.SetSequencia(1);
    item.SetProduto(QStringLiteral("P1"));
    // Order 5 does not exist, so the item's reference to its order fails.
    expectDirectViolation(items, itemInsert.arg(QStringLiteral("5, 1, 'P1'")),
                          QStringLiteral("Pedido é inválido(a)."));
    item.SetPedido(1);
    item.SetSequencia(2);
    item.SetProduto(QStringLiteral("NENHUM"));
    // NENHUM is not a seeded product.
    expectDirectViolation(items, itemInsert.arg(QStringLiteral("1, 2, 'NENHUM'")),
                          QStringLiteral("Produto é inválido(a)."));
    // Sequence 1 of order 1 is taken by P1. A second item there is refused even with another
    // product, and the refusal maps to Sequencia.
    item.SetSequencia(1);
    item.SetProduto(QStringLiteral("P2"));
    expectDirectViolation(items, itemInsert.arg(QStringLiteral("1, 1, 'P2'")),
                          QStringLiteral("Sequencia não informado(a)."));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PEDIDOS_ITENS")), 1);

    TObjPedidosItensGrade row;
    TDbaPedidosItensGrade grades;
    grades.SetObject(&row);
    row.SetPedido(1);
    row.SetSequencia(1);
    row.SetProduto(QStringLiteral("P1"));
    // P1 has no position 7, and that failure is reported against Produto.
    row.SetGrade(7);
    expectDirectViolation(grades, gradeInsert.arg(QStringLiteral("1, 1, 'P1', 7")),
                          QStringLiteral("Produto é inválido(a)."));
    // Item 1/9 does not exist, so the row's reference to an item fails.
    row.SetSequencia(9);
    row.SetGrade(2);
    expectDirectViolation(grades, gradeInsert.arg(QStringLiteral("1, 9, 'P1', 2")),
                          QStringLiteral("Sequencia é inválido(a)."));
    row.SetSequencia(1);
    // Repeats the row that addGrade wrote.
    row.SetGrade(1);
    expectDirectViolation(grades, gradeInsert.arg(QStringLiteral("1, 1, 'P1', 1")),
                          QStringLiteral("Sequencia não informado(a)."));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PEDIDOS_ITENS_GRADE")), 1);
}

TEST_F(OrderTables, ItemList_MatchesOnlyTheFilledFieldsOfTheExample)
{
    addOrder(1);
    addOrder(2);
    // Added out of key order, so the expected strings also check that List sorts by order, then
    // sequence.
    addItem(2, 1, QStringLiteral("P1"), 2.5, 12, 30);
    addItem(1, 2, QStringLiteral("P2"), 1, 10, 10);
    addItem(1, 1, QStringLiteral("P1"), 2.5, 10, 25);
    addItem(2, 3, QStringLiteral("P2"), 0.1, 10, 1);
    addItem(2, 2, QStringLiteral("O'Hara"), 1, 5, 5);

    struct Case
    {
        const char *scenario;
        std::function<void(TObjPedidosItens &)> example;
        const char *keys;
    };
    const char *all = "1/1 1/2 2/1 2/2 2/3";
    // Each filled field becomes an equality condition, and filled fields combine; a negative order
    // counts as unset. Doubles match exactly: quantity 0.1 finds only 2/3, and quantity 2.5 with
    // unit 10 excludes 2/1, whose unit is 12. A quoted product finds O'Hara, and the injection
    // text matches no product.
    const Case cases[] = {
        {"empty record", [](TObjPedidosItens &) {}, all},
        {"order", [](TObjPedidosItens &r) { r.SetPedido(2); }, "2/1 2/2 2/3"},
        {"negative order is no condition", [](TObjPedidosItens &r) { r.SetPedido(-1); }, all},
        {"sequence", [](TObjPedidosItens &r) { r.SetSequencia(1); }, "1/1 2/1"},
        {"product", [](TObjPedidosItens &r) { r.SetProduto(QStringLiteral("P1")); }, "1/1 2/1"},
        {"product with a quote", [](TObjPedidosItens &r) { r.SetProduto(QStringLiteral("O'Hara")); }, "2/2"},
        {"injection text", [](TObjPedidosItens &r) { r.SetProduto(QStringLiteral("' or 1=1 --")); }, ""},
        {"quantity and unit price",
         [](TObjPedidosItens &r) {
             r.SetQuantidade(2.5);
             r.SetValorUnitario(10);
         },
         "1/1"},
        {"fractional quantity", [](TObjPedidosItens &r) { r.SetQuantidade(0.1); }, "2/3"},
        {"total", [](TObjPedidosItens &r) { r.SetValorTotal(10); }, "1/2"},
        {"order, sequence and product",
         [](TObjPedidosItens &r) {
             r.SetPedido(1);
             r.SetSequencia(2);
             r.SetProduto(QStringLiteral("P2"));
         },
         "1/2"},
    };
    TDbaPedidosItens table;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.scenario);
        TObjPedidosItens example;
        c.example(example);
        table.SetObject(&example);
        // List hands the caller a query of its own.
        std::unique_ptr<QSqlQuery> reader = table.List();
        EXPECT_EQ(keys(*reader, 2), QLatin1String(c.keys));
    }

    TObjPedidosItens example;
    example.SetPedido(1);
    table.SetObject(&example);
    // With order 1 as the example, the dataset holds items 1/1 and 1/2; the total read is 1/1's
    // 25, the first in key order.
    std::shared_ptr<TDataSetVirtual> dataSet = table.ListCds();
    ASSERT_EQ(dataSet->RecordCount(), 2) << "the dataset holds what the example lists";
    EXPECT_DOUBLE_EQ(dataSet->FieldByName(QStringLiteral("VALOR_TOTAL"))->Value().toDouble(), 25);
    EXPECT_NE(table.ListCds().get(), dataSet.get()) << "each call hands the caller a dataset of its own";
}

TEST_F(OrderTables, GradeList_MatchesOnlyTheKeyFieldsOfTheExample)
{
    addOrder(1);
    addOrder(2);
    // Grade rows reference these three items. P2 gets only position 1, the only one seeded for it.
    addItem(1, 1, QStringLiteral("P1"), 5, 1, 5);
    addItem(1, 2, QStringLiteral("P2"), 1, 1, 1);
    addItem(2, 1, QStringLiteral("P1"), 4, 1, 4);
    addGrade(2, 1, QStringLiteral("P1"), 2, 4);
    addGrade(1, 1, QStringLiteral("P1"), 2, 3);
    addGrade(1, 2, QStringLiteral("P2"), 1, 1);
    addGrade(1, 1, QStringLiteral("P1"), 1, 2);

    struct Case
    {
        const char *scenario;
        std::function<void(TObjPedidosItensGrade &)> example;
        const char *keys;
    };
    // All four rows sorted by order, sequence, product and grade, though added in another order.
    const char *all = "1/1/P1/1 1/1/P1/2 1/2/P2/1 2/1/P1/2";
    // Only order, sequence, product and grade act as conditions: quantity 3 matches just row
    // 1/1/P1/2 yet still lists all four. The injection text, quotes included, matches nothing.
    const Case cases[] = {
        {"empty record", [](TObjPedidosItensGrade &) {}, all},
        {"quantity is no condition", [](TObjPedidosItensGrade &r) { r.SetQuantidade(3); }, all},
        {"grade position", [](TObjPedidosItensGrade &r) { r.SetGrade(2); }, "1/1/P1/2 2/1/P1/2"},
        {"order and sequence",
         [](TObjPedidosItensGrade &r) {
             r.SetPedido(1);
             r.SetSequencia(1);
         },
         "1/1/P1/1 1/1/P1/2"},
        {"product", [](TObjPedidosItensGrade &r) { r.SetProduto(QStringLiteral("P2")); }, "1/2/P2/1"},
        {"injection text", [](TObjPedidosItensGrade &r) { r.SetProduto(QStringLiteral("P1' or '1'='1")); }, ""},
    };
    TDbaPedidosItensGrade table;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.scenario);
        TObjPedidosItensGrade example;
        c.example(example);
        table.SetObject(&example);
        std::unique_ptr<QSqlQuery> reader = table.List();
        EXPECT_EQ(keys(*reader, 4), QLatin1String(c.keys));
    }
}

TEST_F(OrderTables, GradeRow_UpsertKeepsTheSurchargeOfItsPosition)
{
    addOrder(1);
    addItem(1, 1, QStringLiteral("P1"), 2, 10, 20);
    TObjPedidosItensGrade row;
    row.SetPedido(1);
    row.SetSequencia(1);
    row.SetProduto(QStringLiteral("P1"));
    row.SetGrade(2);
    row.SetQuantidade(2);
    row.SetValorUnitario(1.75);
    TDbaPedidosItensGrade table;
    table.SetObject(&row);
    // Select(false) only tests existence: false before the insert, true after. It leaves the
    // record's fields as set, so the pending 3.5 is what Update writes.
    EXPECT_FALSE(table.Select(false));
    ASSERT_TRUE(table.Insert());
    row.SetQuantidade(3.5);
    EXPECT_TRUE(table.Select(false));
    EXPECT_DOUBLE_EQ(row.GetQuantidade(), 3.5) << "an existence test leaves the record alone";
    ASSERT_TRUE(table.Update());

    // A record holding only the key is filled by Select(true) with the updated quantity and the
    // unit value 1.75 written by Insert.
    TObjPedidosItensGrade read;
    read.SetPedido(1);
    read.SetSequencia(1);
    read.SetProduto(QStringLiteral("P1"));
    read.SetGrade(2);
    table.SetObject(&read);
    ASSERT_TRUE(table.Select(true));
    EXPECT_DOUBLE_EQ(read.GetQuantidade(), 3.5);
    EXPECT_DOUBLE_EQ(read.GetValorUnitario(), 1.75);
}

TEST_F(OrderTables, Events_ListInOrderAndStatusAndSelectFillsTheRecord)
{
    addOrder(1);
    addOrder(2);
    TDbaPedidosEventos table;
    const struct
    {
        int order;
        qint16 status;
        double when;
    } rows[] = {
        {2, 2, at(2024, 5, 2, 9, 0, 1)}, {1, 3, at(2024, 5, 3, 10, 20, 30)}, {1, 1, at(2024, 5, 1, 23, 59, 59)}};
    for (const auto &row : rows) {
        TObjPedidosEventos event;
        event.SetPedido(row.order);
        event.SetStatus(row.status);
        event.SetData(row.when);
        event.SetObservacao(QStringLiteral("status %1").arg(row.status));
        table.SetObject(&event);
        ASSERT_TRUE(table.Insert()) << qPrintable(table.MessageError());
    }
    std::unique_ptr<QSqlQuery> reader = table.List();
    // List sorts by order, then status.
    EXPECT_EQ(keys(*reader, 2), QStringLiteral("1/1 1/3 2/2"));

    TObjPedidosEventos read;
    read.SetPedido(1);
    read.SetStatus(3);
    table.SetObject(&read);
    // Selecting by order and status fills the date, compared within 1e-6, and the remark.
    ASSERT_TRUE(table.Select());
    EXPECT_NEAR(read.GetData(), at(2024, 5, 3, 10, 20, 30), 1e-6);
    EXPECT_EQ(read.GetObservacao(), QStringLiteral("status 3"));
}
