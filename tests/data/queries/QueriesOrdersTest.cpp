/*
 * Tests the order queries of TDbaListPedidos, TDAOPedidos and TDbaDuplicarPedido against the
 * fixture database: filtering, listing with totals, item and size grids, export, repricing,
 * delivery types and duplication. The filter tests use tables of FilterCase entries. Each entry
 * fills a fresh TDbaFilterPedido and lists the order numbers expected, in the exact order they
 * must come. The OrderQueries fixture adds listed(), which runs GetPedidos and collects its order
 * numbers, and orderCount(), used to show that a refused or failed call removed no order. Several
 * tests also check that text containing quotes or SQL is matched as a plain value and finds
 * nothing.
 */
#include "DAOPedidos.h"
#include "DataSetVirtual.h"
#include "DatabaseError.h"
#include "DbaDuplicarPedido.h"
#include "DbaListPedidos.h"
#include "LookupBinding.h"
#include "QueriesTest.h"

#include <QMap>
#include <QObject>

#include <algorithm>
#include <functional>

using namespace queries;

namespace {

class OrderQueries : public QueriesDatabase {
protected:
    // Compares as a QList, so it checks the row order as well as the set of orders; every expected
    // list is in ascending order number.
    QList<int> listed(const TDbaFilterPedido &filter)
    {
        TDbaListPedidos list;
        std::unique_ptr<QSqlQuery> reader = list.GetPedidos(filter);
        return orderNumbers(*reader);
    }

    int orderCount() { return value(QStringLiteral("select count(*) from PEDIDOS")).toInt(); }
};

// One filter scenario: a label for failure output, a function that sets only the criteria under
// test, and the expected order numbers in sequence.
struct FilterCase {
    const char *name;
    std::function<void(TDbaFilterPedido &)> fill;
    QList<int> orders;
};

} // namespace

TEST_F(OrderQueries, Filters_SelectTheMatchingOrders)
{
    // A lone start date filters nothing here, since 3 May would otherwise drop order 1. With both
    // ends set, the issue period keeps the orders between them, inclusive.
    const FilterCase cases[] = {
        { "empty filter", [](TDbaFilterPedido &) {}, { 1, 2, 3, 4 } },
        { "only the start of the period", [](TDbaFilterPedido &f) { f.Periodo().SetDataInicial(day(2024, 5, 3)); },
            { 1, 2, 3, 4 } },
        { "issue period",
            [](TDbaFilterPedido &f) {
                f.Periodo().SetDataInicial(day(2024, 5, 2));
                f.Periodo().SetDataFinal(day(2024, 5, 3));
            },
            { 1, 2 } },
        { "delivery period",
            [](TDbaFilterPedido &f) {
                // The delivery period's end carries a time of day, and the expected result
                // includes orders due on 1 June.
                f.SetTipoPeriodo(TDbaTipoPeriodo::tpEntrega);
                f.Periodo().SetDataInicial(day(2024, 5, 12));
                f.Periodo().SetDataFinal(day(2024, 6, 1, 18, 30));
            },
            { 1, 2, 4 } },
        { "order number", [](TDbaFilterPedido &f) { f.SetCodigoPedido(2); }, { 2 } },
        { "customer code", [](TDbaFilterPedido &f) { f.SetCodigoCliente(1); }, { 1, 4 } },
        { "every branch", [](TDbaFilterPedido &f) { f.SetCnpjFilial(QStringLiteral("ALL")); }, { 1, 2, 3, 4 } },
        { "one branch", [](TDbaFilterPedido &f) { f.SetCnpjFilial(kNorte); }, { 2, 3 } },
        { "branch text with a quote", [](TDbaFilterPedido &f) { f.SetCnpjFilial(QStringLiteral("x' or '1'='1")); },
            {} },
        { "pending and generated", [](TDbaFilterPedido &f) { f.SetListaStatus(QStringLiteral("0,1")); }, { 1, 4 } },
        { "status list with blanks", [](TDbaFilterPedido &f) { f.SetListaStatus(QStringLiteral(" 2 , 99 ")); },
            { 2, 3 } },
        { "collection of the trousers", [](TDbaFilterPedido &f) { f.SetColecao(2); }, { 1, 3 } },
        { "customer name, any case", [](TDbaFilterPedido &f) { f.SetCliente(QStringLiteral("beta")); }, { 2 } },
        { "customer document", [](TDbaFilterPedido &f) { f.SetCliente(QStringLiteral("123.456")); }, { 3 } },
        { "customer text with SQL", [](TDbaFilterPedido &f) { f.SetCliente(QStringLiteral("%' or 1=1 --")); }, {} },
        { "customer wildcard taken literally", [](TDbaFilterPedido &f) { f.SetCliente(QStringLiteral("_")); }, {} },
        { "criteria together",
            [](TDbaFilterPedido &f) {
                // Criteria combine with AND: only order 1 is customer 1's, pending and at the
                // central branch together.
                f.SetCodigoCliente(1);
                f.SetListaStatus(QStringLiteral("0"));
                f.SetCnpjFilial(kCentro);
            },
            { 1 } },
    };
    for (const FilterCase &c : cases) {
        TDbaFilterPedido filter;
        c.fill(filter);
        EXPECT_EQ(listed(filter), c.orders) << c.name;
    }
}

TEST_F(OrderQueries, StatusListThatIsNotNumbers_IsRefusedAndChangesNothing)
{
    // Each bad list holds something other than comma-separated integers, including a code too
    // large for an int. Both GetPedidos and GetPedidosTotais must refuse it with TDatabaseError
    // before running anything, which orderCount() confirms.
    for (const QString &bad : { QStringLiteral("0,1);delete from PEDIDOS"), QStringLiteral("0,,1"),
             QStringLiteral("0;1"), QStringLiteral("1 2"), QStringLiteral("abc"), QStringLiteral("99999999999") }) {
        TDbaFilterPedido filter;
        filter.SetListaStatus(bad);
        TDbaListPedidos list;
        try {
            list.GetPedidos(filter);
            ADD_FAILURE() << "accepted " << qPrintable(bad);
        } catch (const TDatabaseError &error) {
            EXPECT_TRUE(error.Message().startsWith(QStringLiteral("Lista de códigos inválida"))) << qPrintable(bad);
        }
        EXPECT_THROW(list.GetPedidosTotais(filter), TDatabaseError) << qPrintable(bad);
    }
    EXPECT_EQ(orderCount(), 4);
}

TEST_F(OrderQueries, OrdersDataSet_CarriesNamesTotalsAndMoneyFormats)
{
    TDbaListPedidos list;
    // A default filter lists all four orders, so Locate can pick any one by number.
    std::unique_ptr<TDataSetVirtual> orders = list.GetPedidosCds(TDbaFilterPedido());
    ASSERT_EQ(orders->RecordCount(), 4);
    ASSERT_TRUE(orders->Locate(QStringLiteral("PEDIDO"), 1));
    EXPECT_EQ(orders->FieldByName(QStringLiteral("FANTASIA_CLIENTE"))->AsString(), QStringLiteral("Alfa"));
    EXPECT_DOUBLE_EQ(orders->FieldByName(QStringLiteral("TOTAL_PRODUTOS"))->AsFloat(), 200.0);
    EXPECT_DOUBLE_EQ(orders->FieldByName(QStringLiteral("TOTAL_DESCONTOS"))->AsFloat(), 20.0);
    EXPECT_DOUBLE_EQ(orders->FieldByName(QStringLiteral("TOTAL_ACRESCIMO"))->AsFloat(), 5.0);
    // The amount due, as the order form's totals give it.
    EXPECT_DOUBLE_EQ(orders->FieldByName(QStringLiteral("TOTAL_PEDIDO_LIQUIDO"))->AsFloat(), 185.0);
    EXPECT_EQ(orders->FieldByName(QStringLiteral("CNPJ_FILIAL"))->AsString(), kCentro);
    // Each money column carries the same display pattern, which gives "185,00" for the net total.
    for (const char *money :
        { "TOTAL_PRODUTOS", "TOTAL_ACRESCIMO", "TOTAL_DESCONTOS", "TOTAL_PEDIDO", "TOTAL_PEDIDO_LIQUIDO" })
        EXPECT_EQ(orders->FieldByName(QString::fromLatin1(money))->DisplayFormat(), QStringLiteral("###,###,##0.00"))
            << money;
    EXPECT_EQ(orders->FieldByName(QStringLiteral("TOTAL_PEDIDO_LIQUIDO"))->DisplayText(), QStringLiteral("185,00"));
    EXPECT_EQ(orders->FieldByName(QStringLiteral("DESCRICAO_STATUS"))->AsString(), QStringLiteral("Pendente"));

    // Without a trade name the company name shows.
    ASSERT_TRUE(orders->Locate(QStringLiteral("PEDIDO"), 3));
    EXPECT_EQ(orders->FieldByName(QStringLiteral("FANTASIA_CLIENTE"))->AsString(), QStringLiteral("Gabriela Gama"));
    EXPECT_EQ(orders->FieldByName(QStringLiteral("CODIGO_STATUS"))->AsInteger(), 2);
}

// The average discount is the discount total as a percentage of the products total: 20 / 200 gives
// 10. Quantidade sums the pieces and Itens counts the item lines.
TEST_F(OrderQueries, Totals_SumTheFilteredOrdersWithTheAverageDiscount)
{
    TDbaListPedidos list;
    TDbaFilterPedido first;
    first.SetCodigoPedido(1);
    const TVwsPedidosTotais one = list.GetPedidosTotais(first);
    EXPECT_DOUBLE_EQ(one.TotalProdutos, 200.0);
    EXPECT_DOUBLE_EQ(one.TotalDescontos, 20.0);
    EXPECT_DOUBLE_EQ(one.TotalPedido, 180.0);
    EXPECT_DOUBLE_EQ(one.MediaPercentualDescontos, 10.0);
    EXPECT_DOUBLE_EQ(one.Quantidade, 7.0);
    EXPECT_DOUBLE_EQ(one.Itens, 3.0);

    // Status 0 selects orders 1 and 4, but order 4 has no items, so the sums equal order 1's
    // alone.
    TDbaFilterPedido pending;
    pending.SetListaStatus(QStringLiteral("0"));
    const TVwsPedidosTotais both = list.GetPedidosTotais(pending);
    EXPECT_DOUBLE_EQ(both.TotalProdutos, 200.0);
    EXPECT_DOUBLE_EQ(both.Itens, 3.0);

    // An order with a discount but no products has nothing to average.
    TDbaFilterPedido empty;
    empty.SetCodigoPedido(4);
    const TVwsPedidosTotais none = list.GetPedidosTotais(empty);
    EXPECT_DOUBLE_EQ(none.TotalProdutos, 0.0);
    EXPECT_DOUBLE_EQ(none.TotalDescontos, 0.0);
    EXPECT_DOUBLE_EQ(none.MediaPercentualDescontos, 0.0);

    // An unknown order gives a zeroed result, not an error.
    TDbaFilterPedido missing;
    missing.SetCodigoPedido(999);
    const TVwsPedidosTotais nothing = list.GetPedidosTotais(missing);
    EXPECT_DOUBLE_EQ(nothing.TotalPedido, 0.0);
    EXPECT_DOUBLE_EQ(nothing.Quantidade, 0.0);
}

// Adds orders 5 to 7 and then checks two things for every filter. GetPedidosLista must list the
// same rows as GetPedidosCds, column by column. Its totals must equal GetPedidosTotais exactly.
TEST_F(OrderQueries, OrdersList_ShowsTheFullViewsValuesAndTotals)
{
    // Amounts whose rounding depends on where it happens: a discount of 7.25 % and
    // of 12.3456 %, surcharges of 0.3333 on 1.5 pieces (0.49995 each, 0.9999 for
    // two), a cancelled order, a synchronized one with its stored hash code.
    const QString header = QStringLiteral(
        "insert into PEDIDOS (PEDIDO, EMISSAO, ENTREGA, CNPJ_CLIENTE, COND_PGTO, TIPO_COBRANCA, TABELA, VENDEDOR,"
        " PER_DESC, QVRADM_SINCRONIZADO, CNPJ_FILIAL, STATUS, TIPO_ENTREGA, PEDIDO_HASH_CODE)"
        " values (?, ?, ?, ?, 30, 'BOL', 1, 7, ?, ?, ?, ?, 2, ?)");
    run(header, { 5, QDate(2024, 5, 8), QDate(2024, 5, 28), kBeta, 7.25, 0, kCentro, 5, nullText() });
    insertItem(5, 1, QStringLiteral("CAM01-AZ"), 3, 19.99);
    insertSize(5, 1, QStringLiteral("CAM01-AZ"), 2, 1.5, 0.3333);
    insertSize(5, 1, QStringLiteral("CAM01-AZ"), 3, 1.5, 0.3333);
    insertItem(5, 2, QStringLiteral("CAM01-VM"), 7, 0.07);
    run(header, { 6, QDate(2024, 5, 9), QDate(2024, 6, 9), kGama, 12.3456, 0, kNorte, 1, nullText() });
    insertItem(6, 1, QStringLiteral("CAL01"), 1.5, 33.33);
    insertSize(6, 1, QStringLiteral("CAL01"), 1, 1.5, 1.15);
    insertItem(6, 2, QStringLiteral("CAM01-VM"), 2, 22.0);
    // Order 7 is synchronized with a stored hash code, so the list shows that code instead of an
    // empty one.
    run(header, { 7, QDate(2024, 5, 10), QDate(2024, 5, 30), kAlfa, 0.0, 1, kNorte, 4, QStringLiteral("H-7") });
    insertItem(7, 1, QStringLiteral("CAM01-AZ"), 4, 20.0);
    insertSize(7, 1, QStringLiteral("CAM01-AZ"), 3, 4, 1.0);

    const FilterCase cases[] = {
        { "empty filter", [](TDbaFilterPedido &) {}, { 1, 2, 3, 4, 5, 6, 7 } },
        { "issue period",
            [](TDbaFilterPedido &f) {
                f.Periodo().SetDataInicial(day(2024, 5, 3));
                f.Periodo().SetDataFinal(day(2024, 5, 9));
            },
            { 2, 5, 6 } },
        { "delivery period",
            [](TDbaFilterPedido &f) {
                f.SetTipoPeriodo(TDbaTipoPeriodo::tpEntrega);
                f.Periodo().SetDataInicial(day(2024, 5, 28));
                f.Periodo().SetDataFinal(day(2024, 6, 30));
            },
            { 4, 5, 6, 7 } },
        { "cancelled", [](TDbaFilterPedido &f) { f.SetListaStatus(QStringLiteral("5")); }, { 5 } },
        { "pending and cancelled", [](TDbaFilterPedido &f) { f.SetListaStatus(QStringLiteral("0,5")); }, { 1, 4, 5 } },
        { "awaiting approval", [](TDbaFilterPedido &f) { f.SetListaStatus(QStringLiteral("99")); }, { 2 } },
        { "collection of the shirts", [](TDbaFilterPedido &f) { f.SetColecao(1); }, { 1, 2, 3, 5, 6, 7 } },
        { "collection of the trousers", [](TDbaFilterPedido &f) { f.SetColecao(2); }, { 1, 3, 6 } },
        { "collection without orders", [](TDbaFilterPedido &f) { f.SetColecao(3); }, {} },
        { "customer code", [](TDbaFilterPedido &f) { f.SetCodigoCliente(3); }, { 3, 6 } },
        { "one branch", [](TDbaFilterPedido &f) { f.SetCnpjFilial(kNorte); }, { 2, 3, 6, 7 } },
        { "customer name", [](TDbaFilterPedido &f) { f.SetCliente(QStringLiteral("gama")); }, { 3, 6 } },
        { "criteria together",
            [](TDbaFilterPedido &f) {
                // Orders 6 and 7 are the only May orders at the north branch with status 1, 4 or 5
                // and an item of collection 1.
                f.Periodo().SetDataInicial(day(2024, 5, 1));
                f.Periodo().SetDataFinal(day(2024, 5, 31));
                f.SetListaStatus(QStringLiteral("1,4,5"));
                f.SetColecao(1);
                f.SetCnpjFilial(kNorte);
            },
            { 6, 7 } },
        { "no order", [](TDbaFilterPedido &f) { f.SetCodigoPedido(999); }, {} },
    };
    // The columns compared between the two readers. PEDIDO_HASH_CODE is checked apart against the
    // stored value.
    const QStringList shown = { QStringLiteral("PEDIDO"), QStringLiteral("EMISSAO"), QStringLiteral("ENTREGA"),
        QStringLiteral("TABELA"), QStringLiteral("EXPORTACAO"), QStringLiteral("CODIGO_CLIENTE"),
        QStringLiteral("FANTASIA_CLIENTE"), QStringLiteral("TOTAL_PRODUTOS"), QStringLiteral("TOTAL_DESCONTOS"),
        QStringLiteral("TOTAL_PEDIDO"), QStringLiteral("DESCRICAO_COND_PGTO"),
        QStringLiteral("DESCRICAO_TIPO_COBRANCA"), QStringLiteral("QUANTIDADE_TOTAL"),
        QStringLiteral("QUANTIDADE_ITENS"), QStringLiteral("QVRADM_PEDIDO"), QStringLiteral("QVRADM_ORCAMENTO"),
        QStringLiteral("QVRADM_SINCRONIZADO"), QStringLiteral("CNPJ_FILIAL"), QStringLiteral("FANTASIA_FILIAL"),
        QStringLiteral("CODIGO_STATUS"), QStringLiteral("DESCRICAO_STATUS"), QStringLiteral("TOTAL_ACRESCIMO"),
        QStringLiteral("TIPENT_DESCRICAO"), QStringLiteral("TOTAL_PEDIDO_LIQUIDO") };
    for (const FilterCase &c : cases) {
        TDbaFilterPedido filter;
        c.fill(filter);
        TDbaListPedidos list;
        const TPedidosLista lista = list.GetPedidosLista(filter);
        const std::unique_ptr<TDataSetVirtual> full = list.GetPedidosCds(filter);
        const TVwsPedidosTotais totais = list.GetPedidosTotais(filter);

        QList<int> listed;
        for (int row = 0; row < lista.Pedidos->RecordCount(); ++row)
            listed << lista.Pedidos->ValueAt(row, QStringLiteral("PEDIDO")).toInt();
        EXPECT_EQ(listed, c.orders) << c.name;
        // Equal row counts let the loop compare row by row, which also assumes that both readers
        // return rows in the same order.
        ASSERT_EQ(lista.Pedidos->RecordCount(), full->RecordCount()) << c.name;
        for (int row = 0; row < full->RecordCount(); ++row) {
            // Values are compared as strings, so dates and money must format the same way from
            // both readers.
            const int pedido = full->ValueAt(row, QStringLiteral("PEDIDO")).toInt();
            for (const QString &column : shown)
                EXPECT_EQ(lista.Pedidos->ValueAt(row, column).toString(), full->ValueAt(row, column).toString())
                    << c.name << ", order " << pedido << ", " << qPrintable(column);
            // Only the code an order was sent with; a pending order's is not computed.
            EXPECT_EQ(lista.Pedidos->ValueAt(row, QStringLiteral("PEDIDO_HASH_CODE")).toString(),
                value(QStringLiteral("select PEDIDO_HASH_CODE from PEDIDOS where PEDIDO = ?"), { pedido }).toString())
                << c.name << ", order " << pedido;
        }
        for (const char *money :
            { "TOTAL_PRODUTOS", "TOTAL_ACRESCIMO", "TOTAL_DESCONTOS", "TOTAL_PEDIDO", "TOTAL_PEDIDO_LIQUIDO" })
            EXPECT_EQ(lista.Pedidos->FieldByName(QString::fromLatin1(money))->DisplayFormat(),
                QStringLiteral("###,###,##0.00"))
                << c.name << ", " << money;
        // The same figures to the last bit, not merely close.
        EXPECT_EQ(lista.Totais.TotalProdutos, totais.TotalProdutos) << c.name;
        EXPECT_EQ(lista.Totais.TotalDescontos, totais.TotalDescontos) << c.name;
        EXPECT_EQ(lista.Totais.TotalPedido, totais.TotalPedido) << c.name;
        EXPECT_EQ(lista.Totais.MediaPercentualDescontos, totais.MediaPercentualDescontos) << c.name;
        EXPECT_EQ(lista.Totais.Quantidade, totais.Quantidade) << c.name;
        EXPECT_EQ(lista.Totais.Itens, totais.Itens) << c.name;
    }
}

// Items come in SEQUENCIA order. TAMANHOS joins the size names, GD01 onward hold each size's
// quantity, and delivery days come from the item's variation.
TEST_F(OrderQueries, Items_ComeInSequenceWithSizesAndDeliveryDays)
{
    TDbaListPedidos list;
    std::unique_ptr<TDataSetVirtual> items = list.GetPedidosItensCds(1);
    ASSERT_EQ(items->RecordCount(), 3);
    items->First();
    EXPECT_EQ(items->FieldByName(QStringLiteral("SEQUENCIA"))->AsInteger(), 1);
    EXPECT_EQ(items->FieldByName(QStringLiteral("PRODUTO"))->AsString(), QStringLiteral("CAM01-AZ"));
    EXPECT_EQ(items->FieldByName(QStringLiteral("TAMANHOS"))->AsString(), QStringLiteral("P, M, G"));
    EXPECT_DOUBLE_EQ(items->FieldByName(QStringLiteral("GD01"))->AsFloat(), 1.0);
    EXPECT_DOUBLE_EQ(items->FieldByName(QStringLiteral("GD03"))->AsFloat(), 2.0);
    EXPECT_DOUBLE_EQ(items->FieldByName(QStringLiteral("TOTAL_ACRESCIMO"))->AsFloat(), 2.0);
    EXPECT_EQ(items->FieldByName(QStringLiteral("FOTO_PRODUTO"))->AsBytes(), kFotoAzul);
    EXPECT_EQ(items->FieldByName(QStringLiteral("TEITEM_DIAS_ENTREGA"))->AsInteger(), 5);
    EXPECT_EQ(items->FieldByName(QStringLiteral("DESCRICAO_VARIACAO"))->AsString(), QStringLiteral("Azul"));
    items->Last();
    EXPECT_EQ(items->FieldByName(QStringLiteral("SEQUENCIA"))->AsInteger(), 3);
    // Trousers have no delivery term: 0 days rather than nothing.
    EXPECT_FALSE(items->FieldByName(QStringLiteral("TEITEM_DIAS_ENTREGA"))->IsNull());
    // An item with no delivery term reads as 0, not null, so callers can add it without a null
    // check.
    EXPECT_EQ(items->FieldByName(QStringLiteral("TEITEM_DIAS_ENTREGA"))->AsInteger(), 0);

    EXPECT_EQ(list.GetPedidosItensCds(999)->RecordCount(), 0);

    // Every size of every item, with 0 where the item orders none.
    std::unique_ptr<QSqlQuery> sizes = list.GetPedidosItensGrades(1);
    int count = 0;
    double quantity = 0;
    while (sizes->next()) {
        ++count;
        quantity += sizes->value(QStringLiteral("QUANTIDADE")).toDouble();
    }
    EXPECT_EQ(count, 9);
    EXPECT_DOUBLE_EQ(quantity, 7.0);
}

TEST_F(OrderQueries, GradeGridOfOneItem_HasEverySizeWithQuantityStockAndSurcharge)
{
    struct Case {
        int filial;
        int tabela;
        QList<double> quantities;
        QList<double> stock;
        QList<double> surcharges;
    };
    // Quantities are the same for every branch and table. Stock follows the branch argument and
    // the surcharge follows the table argument. An unknown branch or table still lists every size,
    // with zeros instead of missing rows.
    const Case cases[] = {
        { 1, 1, { 1, 0, 2 }, { 10, 12, 8 }, { 0, 0, 1.0 } },
        { 2, 2, { 1, 0, 2 }, { 0, 5, 0 }, { 0, 0, 1.5 } },
        { 9, 9, { 1, 0, 2 }, { 0, 0, 0 }, { 0, 0, 0 } },
    };
    TDbaListPedidos list;
    for (const Case &c : cases) {
        std::unique_ptr<QSqlQuery> grid
            = list.GetPedidosItensGrades(1, 1, QStringLiteral("CAM01-AZ"), c.filial, c.tabela);
        QStringList sizes;
        QList<double> quantities, stock, surcharges;
        while (grid->next()) {
            sizes << grid->value(QStringLiteral("TAMANHO")).toString();
            quantities << grid->value(QStringLiteral("QUANTIDADE")).toDouble();
            stock << grid->value(QStringLiteral("ESTOQUE")).toDouble();
            surcharges << grid->value(QStringLiteral("VALOR_ACRESCIMO")).toDouble();
            EXPECT_EQ(grid->value(QStringLiteral("IMAGEM48X48")).toByteArray(), kFotoAzul);
        }
        EXPECT_EQ(sizes, QStringList({ QStringLiteral("P"), QStringLiteral("M"), QStringLiteral("G") }));
        EXPECT_EQ(quantities, c.quantities) << "branch " << c.filial;
        EXPECT_EQ(stock, c.stock) << "branch " << c.filial;
        EXPECT_EQ(surcharges, c.surcharges) << "table " << c.tabela;
    }

    // A product code with a quote matches no product, so the grid is empty.
    std::unique_ptr<QSqlQuery> injected = list.GetPedidosItensGrades(1, 1, QStringLiteral("CAM01-AZ' or '1'='1"), 1, 1);
    EXPECT_FALSE(injected->next());
}

TEST_F(OrderQueries, GradeGridIntoDataSet_TakesOrderAndSequenceFromTheArguments)
{
    // DefineItensGradesFields must lay out the columns before SetPedidosItensGrades can fill the
    // data set.
    TDataSetVirtual grid;
    TDbaListPedidos::DefineItensGradesFields(grid);

    TDbaListPedidos list;
    // Columns 0 and 1 take the order and sequence from the arguments and not from stored rows. The
    // cursor ends on row 0, and column 4 uses a three-decimal pattern.
    list.SetPedidosItensGrades(1, 2, QStringLiteral("CAM01-AZ"), 1, 1, grid);
    ASSERT_EQ(grid.RecordCount(), 3);
    EXPECT_EQ(grid.CurrentRow(), 0);
    EXPECT_EQ(grid.Field(4)->DisplayFormat(), QStringLiteral("#.###"));
    const QList<double> quantities = { 0, 1, 1 };
    for (int row = 0; row < 3; ++row) {
        // Size P has no row in item 2, yet carries the order and the item.
        EXPECT_EQ(grid.ValueAt(row, 0).toInt(), 1);
        EXPECT_EQ(grid.ValueAt(row, 1).toInt(), 2);
        EXPECT_EQ(grid.ValueAt(row, QStringLiteral("GRADE")).toInt(), row + 1);
        // Size P has quantity 0 in item 2, and sizes M and G have 1 each.
        EXPECT_DOUBLE_EQ(grid.ValueAt(row, QStringLiteral("QUANTIDADE")).toDouble(), quantities[row]);
        EXPECT_EQ(grid.ValueAt(row, QStringLiteral("FOTO")).toByteArray(), kFotoAzul);
    }
    EXPECT_DOUBLE_EQ(grid.ValueAt(1, QStringLiteral("ESTOQUE")).toDouble(), 12.0);
    EXPECT_DOUBLE_EQ(grid.ValueAt(2, QStringLiteral("VALOR_ACRESCIMO")).toDouble(), 1.0);

    // A product without a picture leaves FOTO empty; refilling drops the old rows.
    list.SetPedidosItensGrades(3, 1, QStringLiteral("CAL01"), 1, 1, grid);
    ASSERT_EQ(grid.RecordCount(), 3);
    EXPECT_TRUE(grid.ValueAt(0, QStringLiteral("FOTO")).isNull());
    EXPECT_EQ(grid.ValueAt(0, QStringLiteral("TAMANHO")).toString(), QStringLiteral("38"));
}

// The export reader has 74 columns. It offers only orders that are neither awaiting approval nor
// already synchronized, so here only orders 1 and 4.
TEST_F(OrderQueries, Export_LeavesOutAwaitingApprovalAndSynchronizedOrders)
{
    TDbaListPedidos list;
    std::unique_ptr<QSqlQuery> pending = list.GetExportarPedido();
    EXPECT_EQ(pending->record().count(), 74);
    EXPECT_EQ(orderNumbers(*pending), QList<int>({ 1, 4 }));

    std::unique_ptr<TDataSetVirtual> orders = list.GetExportarPedidoCds();
    ASSERT_EQ(orders->RecordCount(), 2);
    orders->First();
    EXPECT_EQ(orders->FieldByName(QStringLiteral("CODIGO_FILIAL"))->AsInteger(), 1);
    EXPECT_EQ(orders->FieldByName(QStringLiteral("ENDER_ENT_LOGRAD"))->AsString(), QStringLiteral("Rua do Porto"));
    EXPECT_DOUBLE_EQ(orders->FieldByName(QStringLiteral("TOTAL_PEDIDO"))->AsFloat(), 180.0);
    // The export computes a hash code for a pending order, which the order list does not.
    EXPECT_FALSE(orders->FieldByName(QStringLiteral("PEDIDO_HASH_CODE"))->AsString().isEmpty());

    // Once synchronized, an order is no longer offered.
    run(QStringLiteral("update PEDIDOS set QVRADM_SINCRONIZADO = 1 where PEDIDO = 1"));
    std::unique_ptr<QSqlQuery> after = list.GetExportarPedido();
    EXPECT_EQ(orderNumbers(*after), QList<int>({ 4 }));
}

// Export lines are collected and then sorted by product and unit price, so the checks do not
// depend on the order the query returns.
TEST_F(OrderQueries, ExportItems_MergeOneProductAtOnePrice)
{
    struct Line {
        QString produto;
        double unitario;
        int sequencia;
        double quantidade;
        double total;
    };
    const auto linesOf = [](QSqlQuery &reader) {
        QList<Line> lines;
        while (reader.next()) {
            lines.append({ reader.value(QStringLiteral("PRODUTO")).toString(),
                reader.value(QStringLiteral("VALOR_UNITARIO")).toDouble(),
                reader.value(QStringLiteral("SEQUENCIA")).toInt(),
                reader.value(QStringLiteral("QUANTIDADE")).toDouble(),
                reader.value(QStringLiteral("VALOR_TOTAL")).toDouble() });
            // Every export line carries GRADE_PRODUTO as 0.
            EXPECT_EQ(reader.value(QStringLiteral("GRADE_PRODUTO")).toInt(), 0);
        }
        std::sort(lines.begin(), lines.end(), [](const Line &a, const Line &b) {
            return a.produto != b.produto ? a.produto < b.produto : a.unitario < b.unitario;
        });
        return lines;
    };

    TDbaListPedidos list;
    // In order 1, two CAM01-AZ items at the same price merge into one line of 5 pieces totalling
    // 100. The merged line reports sequence 2.
    std::unique_ptr<QSqlQuery> first = list.GetExportarPedidoItens(1);
    const QList<Line> merged = linesOf(*first);
    ASSERT_EQ(merged.size(), 2);
    EXPECT_EQ(merged[0].produto, QStringLiteral("CAL01"));
    EXPECT_EQ(merged[1].produto, QStringLiteral("CAM01-AZ"));
    EXPECT_EQ(merged[1].sequencia, 2);
    EXPECT_DOUBLE_EQ(merged[1].quantidade, 5.0);
    EXPECT_DOUBLE_EQ(merged[1].total, 100.0);

    // In order 2, lines whose unit prices differ stay separate, each with its own sequence: 22
    // with 2, 25 with 1.
    std::unique_ptr<QSqlQuery> second = list.GetExportarPedidoItens(2);
    const QList<Line> apart = linesOf(*second);
    ASSERT_EQ(apart.size(), 3);
    EXPECT_EQ(apart[1].produto, QStringLiteral("CAM01-VM"));
    EXPECT_DOUBLE_EQ(apart[1].unitario, 22.0);
    EXPECT_EQ(apart[1].sequencia, 2);
    EXPECT_DOUBLE_EQ(apart[2].unitario, 25.0);
    EXPECT_EQ(apart[2].sequencia, 1);

    // Sizes of the product over its items, only those ordered.
    std::unique_ptr<QSqlQuery> grade = list.GetExportarPedidoItensGrade(1, QStringLiteral("CAM01-AZ"));
    QMap<QString, double> sizes;
    while (grade->next())
        sizes[grade->value(QStringLiteral("GRADE")).toString()] = grade->value(QStringLiteral("QUANTIDADE")).toDouble();
    EXPECT_EQ(sizes,
        (QMap<QString, double> {
            { QStringLiteral("gd01"), 1 }, { QStringLiteral("gd02"), 1 }, { QStringLiteral("gd03"), 3 } }));
    // Zeroing the only gd01 quantity makes that size vanish: sizes with no pieces are left out.
    run(QStringLiteral(
        "update PEDIDOS_ITENS_GRADE set QUANTIDADE = 0 where PEDIDO = 1 and SEQUENCIA = 1 and GRADE = 1"));
    std::unique_ptr<QSqlQuery> without = list.GetExportarPedidoItensGrade(1, QStringLiteral("CAM01-AZ"));
    QStringList codes;
    while (without->next())
        codes << without->value(QStringLiteral("GRADE")).toString();
    EXPECT_EQ(codes.size(), 2);
    EXPECT_FALSE(codes.contains(QStringLiteral("gd01")));
}

// Lists the colour variations of a reference with their price, stock and picture flag, excluding
// the base product itself. A reference with quotes in it finds nothing.
TEST_F(OrderQueries, ColourVariations_OfAReferenceWithPriceStockAndPicture)
{
    std::unique_ptr<QSqlQuery> colours
        = TDbaStatement::Open(TDAOPedidos::GetSQLProdutoVariacao(1, QStringLiteral("CAM01"), 1));
    QStringList products;
    QList<double> prices, stock;
    QList<bool> pictures;
    while (colours->next()) {
        products << colours->value(QStringLiteral("PRODUTO")).toString();
        prices << colours->value(QStringLiteral("VALOR")).toDouble();
        stock << colours->value(QStringLiteral("ESTOQUE")).toDouble();
        pictures << !colours->isNull(QStringLiteral("IMAGEM48X48"));
    }
    // The base product itself is no variation.
    EXPECT_EQ(products, QStringList({ QStringLiteral("CAM01-AZ"), QStringLiteral("CAM01-VM") }));
    EXPECT_EQ(prices, QList<double>({ 20.0, 22.0 }));
    EXPECT_EQ(stock, QList<double>({ 30.0, 7.0 }));
    EXPECT_EQ(pictures, QList<bool>({ true, false }));

    std::unique_ptr<QSqlQuery> injected
        = TDbaStatement::Open(TDAOPedidos::GetSQLProdutoVariacao(1, QStringLiteral("CAM01' or ''='"), 1));
    EXPECT_FALSE(injected->next());
}

// Rows come variation by variation, with the sizes in P, M, G order. Quantities, stock and
// surcharge read 0 where there is none; CAM01-VM has none at all.
TEST_F(OrderQueries, ColourVariationsBySize_CarryTheQuantitiesOfTheOrder)
{
    std::unique_ptr<QSqlQuery> sizes
        = TDbaStatement::Open(TDAOPedidos::GetSQLProdutoVariacao(1, 3, 2, QStringLiteral("CAM01")));
    QStringList rows;
    while (sizes->next())
        rows << sizes->value(QStringLiteral("PRODUTO")).toString() + QLatin1Char('/')
                + sizes->value(QStringLiteral("TAMANHO")).toString() + QLatin1Char('=')
                + QString::number(sizes->value(QStringLiteral("QUANTIDADE")).toDouble()) + QLatin1Char('/')
                + QString::number(sizes->value(QStringLiteral("ESTOQUE")).toDouble()) + QLatin1Char('/')
                + QString::number(sizes->value(QStringLiteral("VALOR_ACRESCIMO")).toDouble());
    EXPECT_EQ(rows,
        QStringList({ QStringLiteral("CAM01-AZ/P=0/10/0"), QStringLiteral("CAM01-AZ/M=2/12/0"),
            QStringLiteral("CAM01-AZ/G=0/8/1.5"), QStringLiteral("CAM01-VM/P=0/0/0"),
            QStringLiteral("CAM01-VM/M=0/0/0"), QStringLiteral("CAM01-VM/G=0/0/0") }));
}

// When nothing matches, GetPedidoItem sets the sequence to -1 and the quantity to 0. The sentinel
// 99 shows that both out values are always written.
TEST_F(OrderQueries, ItemOfAProduct_IsFoundOrReportedMissing)
{
    struct Case {
        int pedido;
        QString produto;
        int sequencia;
        double quantidade;
    };
    const Case cases[] = {
        { 3, QStringLiteral("CAM01-AZ"), 2, 2.0 },
        { 3, QStringLiteral("CAL01"), 1, 1.0 },
        { 3, QStringLiteral("MEIA"), -1, 0.0 },
        { 999, QStringLiteral("CAL01"), -1, 0.0 },
        { 3, QStringLiteral("CAL01' or '1'='1"), -1, 0.0 },
    };
    for (const Case &c : cases) {
        int sequencia = 99;
        double quantidade = 99;
        TDAOPedidos::GetPedidoItem(c.pedido, c.produto, sequencia, quantidade);
        EXPECT_EQ(sequencia, c.sequencia) << qPrintable(c.produto);
        EXPECT_DOUBLE_EQ(quantidade, c.quantidade) << qPrintable(c.produto);
    }
}

// The discount applies to the products only: 200 - 20 gives 180, and adding the 5 surcharge gives
// 185.
TEST_F(OrderQueries, OrderTotals_DiscountTheProductsButNotTheSurcharges)
{
    int items = -1;
    double quantity = -1, products = -1, discount = -1, net = -1, surcharge = -1;
    TDAOPedidos::Totais(1, items, quantity, products, discount, net, surcharge);
    EXPECT_EQ(items, 3);
    EXPECT_DOUBLE_EQ(quantity, 7.0);
    EXPECT_DOUBLE_EQ(products, 200.0);
    EXPECT_DOUBLE_EQ(surcharge, 5.0);
    EXPECT_DOUBLE_EQ(discount, 20.0);
    EXPECT_DOUBLE_EQ(net, 185.0);

    // Zero, a negative number, an order with no items and an unknown order all reset every out
    // value to 0. The values left from order 1 prove that each one is overwritten.
    for (int pedido : { 0, -5, 4, 999 }) {
        TDAOPedidos::Totais(pedido, items, quantity, products, discount, net, surcharge);
        EXPECT_EQ(items, 0) << pedido;
        EXPECT_DOUBLE_EQ(products + discount + net + surcharge + quantity, 0.0) << pedido;
    }
}

TEST_F(OrderQueries, PriceTableChange_RepricesItemsAndSizeSurcharges)
{
    // Table 2 prices: products 5 × 25 + 2 × 60 = 245, and surcharge 3 × 1.5 + 2 × 3 = 10.5. The 10
    // % discount on 245 is 24.5, so the net is 245 - 24.5 + 10.5 = 231.
    ASSERT_TRUE(TDAOPedidos::RecalularTabelaPreco(1, 2));
    EXPECT_EQ(value(QStringLiteral("select TABELA from PEDIDOS where PEDIDO = 1")).toInt(), 2);
    int items = 0;
    double quantity = 0, products = 0, discount = 0, net = 0, surcharge = 0;
    TDAOPedidos::Totais(1, items, quantity, products, discount, net, surcharge);
    // Shirts 5 x 25.00, trousers 2 x 60.00; size G 3 x 1.50, size 42 2 x 3.00.
    EXPECT_DOUBLE_EQ(products, 245.0);
    EXPECT_DOUBLE_EQ(surcharge, 10.5);
    EXPECT_DOUBLE_EQ(discount, 24.5);
    EXPECT_DOUBLE_EQ(net, 231.0);
    // The other orders keep their prices.
    EXPECT_DOUBLE_EQ(
        value(QStringLiteral("select VALOR_UNITARIO from PEDIDOS_ITENS where PEDIDO = 2 and SEQUENCIA = 3")).toDouble(),
        20.0);

    // Order 0 does not exist, so the change reports false.
    EXPECT_FALSE(TDAOPedidos::RecalularTabelaPreco(0, 1));
}

TEST_F(OrderQueries, PriceTableChangeWhoseRepricingFails_LeavesTheOrderAsItWas)
{
    // The trigger makes repricing of the items fail after the header could already have been
    // changed.
    run(QStringLiteral("create exception E_BLOQUEIO 'itens bloqueados'"));
    run(QStringLiteral(
        "create trigger TR_ITENS_BLOQUEIO for PEDIDOS_ITENS before update as begin exception E_BLOQUEIO; end"));
    EXPECT_FALSE(TDAOPedidos::RecalularTabelaPreco(1, 2));
    EXPECT_EQ(value(QStringLiteral("select TABELA from PEDIDOS where PEDIDO = 1")).toInt(), 1)
        << "the header does not name a table its prices do not come from";
    // No transaction may be left open after the failure, or later writes would join it.
    EXPECT_FALSE(connection.InTransaction());
}

// TiposEntregas fills the binding with a data set parented to the owner, sets the key and display
// fields, and selects the first row's key, 1.
TEST_F(OrderQueries, DeliveryTypes_AreBoundWithTheFirstChosen)
{
    QObject owner;
    TLookupBinding combo;
    TDAOPedidos::TiposEntregas(&owner, combo);
    ASSERT_NE(combo.ListSource, nullptr);
    EXPECT_EQ(combo.ListSource->parent(), &owner);
    EXPECT_EQ(combo.ListSource->RecordCount(), 2);
    EXPECT_EQ(combo.KeyField, QStringLiteral("TIPO_ENTREGA_ID"));
    EXPECT_EQ(combo.ListField, QStringLiteral("TIPENT_DESCRICAO"));
    EXPECT_EQ(combo.KeyValue.toInt(), 1);
    EXPECT_EQ(
        combo.ListSource->ValueAt(0, QStringLiteral("TIPENT_DESCRICAO")).toString(), QStringLiteral("Transportadora"));

    run(QStringLiteral("delete from TIPOS_ENTREGAS"));
    TLookupBinding empty;
    // With no delivery types, the binding's key stays null instead of pointing at a row that does
    // not exist.
    TDAOPedidos::TiposEntregas(&owner, empty);
    EXPECT_TRUE(empty.KeyValue.isNull());
}

// GetSequenciaMax returns the highest item sequence, or 0 for an order with no items or an unknown
// order.
TEST_F(OrderQueries, HighestSequence_IsZeroForAnOrderWithoutItemsOrAFailedRead)
{
    EXPECT_EQ(TDAOPedidos::GetSequenciaMax(1), 3);
    EXPECT_EQ(TDAOPedidos::GetSequenciaMax(4), 0);
    EXPECT_EQ(TDAOPedidos::GetSequenciaMax(999), 0);

    // After the connection is closed, the read fails, and the method must return 0 instead of
    // throwing.
    connection.GetDbxQuiveroRepres().close();
    int sequence = -1;
    EXPECT_NO_THROW(sequence = TDAOPedidos::GetSequenciaMax(1));
    EXPECT_EQ(sequence, 0);
}

// The copy takes the next order number, 5, and the new customer. It copies all 3 items and 5 size
// rows, so the copy's net total matches the source's 185.
TEST_F(OrderQueries, Duplicate_CopiesItemsAndSizesForAnotherCustomer)
{
    TDbaDuplicarPedido duplicar;
    const int novo = duplicar.DuplicarPedido(1, kBeta);
    ASSERT_EQ(novo, 5);
    EXPECT_EQ(value(QStringLiteral("select CNPJ_CLIENTE from PEDIDOS where PEDIDO = ?"), { novo }).toString(), kBeta);
    EXPECT_EQ(value(QStringLiteral("select count(*) from PEDIDOS_ITENS where PEDIDO = ?"), { novo }).toInt(), 3);
    EXPECT_EQ(value(QStringLiteral("select count(*) from PEDIDOS_ITENS_GRADE where PEDIDO = ?"), { novo }).toInt(), 5);

    int items = 0;
    double quantity = 0, products = 0, discount = 0, net = 0, surcharge = 0;
    TDAOPedidos::Totais(novo, items, quantity, products, discount, net, surcharge);
    EXPECT_DOUBLE_EQ(net, 185.0);

    // The copy is a new pending order, so it is offered for export.
    TDbaListPedidos list;
    std::unique_ptr<QSqlQuery> pending = list.GetExportarPedido();
    EXPECT_EQ(orderNumbers(*pending), QList<int>({ 1, 4, novo }));
}

// An unknown order, an unknown customer CNPJ and a CNPJ with quotes each give 0. orderCount()
// shows that no partial order was left behind.
TEST_F(OrderQueries, DuplicateOfWhatDoesNotExist_ReturnsZeroAndWritesNothing)
{
    TDbaDuplicarPedido duplicar;
    EXPECT_EQ(duplicar.DuplicarPedido(999, kBeta), 0);
    EXPECT_EQ(duplicar.DuplicarPedido(1, QStringLiteral("00.000.000/0000-00")), 0);
    EXPECT_EQ(duplicar.DuplicarPedido(1, QStringLiteral("x'); delete from PEDIDOS; --")), 0);
    EXPECT_EQ(orderCount(), 4);
}
