/*
 * Exercises product master data against a test database: products, per-table prices, size grid
 * rows, collections and price tables. The fixture seeds collection 1 and price tables 1 and 2 so
 * that products and prices built by the helpers satisfy their foreign keys. Tests check validation
 * messages raised before any SQL, engine constraint text and its mapping by ConstraintMessage, the
 * quoting of text keys, list order and display formats.
 */
#include "DBConnection.h"
#include "DatabaseTest.h"
#include "DataSetVirtual.h"
#include "DbaColecoes.h"
#include "DbaProdutos.h"
#include "DbaProdutosGrades.h"
#include "DbaProdutosTabela.h"
#include "DbaTabelas.h"
#include "MemField.h"
#include "QVROrmClient.h"
#include "TempProgramDir.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

class MasterDataProducts : public DatabaseTest
{
protected:
    // The base SetUp runs first; after a fatal failure there the seeding is skipped rather than
    // run without a working database.
    void SetUp() override
    {
        DatabaseTest::SetUp();
        if (HasFatalFailure())
            return;
        // The collection and price table lists at the end count these seeded rows: two collections
        // after one insert, and two price tables.
        ASSERT_TRUE(TDBConnection::ExecCMDMain(QStringLiteral("insert into COLECOES (COLECAO, DESCRICAO) values (1, 'Verão')")));
        ASSERT_TRUE(TDBConnection::ExecCMDMain(QStringLiteral("insert into TABELAS (TABELA, DESCRICAO) values (1, 'Varejo')")));
        ASSERT_TRUE(TDBConnection::ExecCMDMain(QStringLiteral("insert into TABELAS (TABELA, DESCRICAO) values (2, 'Atacado')")));
    }

    // A product that passes every rule.
    static TObjProdutos product(const QString &code)
    {
        TObjProdutos record;
        record.SetProduto(code);
        record.SetDescricao(QStringLiteral("Camiseta ") + code);
        record.SetUnidade(QStringLiteral("UN"));
        record.SetGrade(QStringLiteral("S"));
        record.SetColecao(1);
        return record;
    }

    // The ASSERT only returns from this helper, so a failed insert is reported while the calling
    // test continues.
    static void insertProduct(const QString &code)
    {
        TObjProdutos record = product(code);
        TDbaProdutos table;
        table.SetObject(&record);
        ASSERT_TRUE(table.Insert()) << qPrintable(table.MessageError());
    }

};

int count(const QString &sql)
{
    return TDBConnection::GetCMDInt32(sql);
}

} // namespace

// A fresh record starts active, and Default brings Ativo back to 1 while clearing the product, the
// collection and the stock manager.
TEST(MasterDataProductRules, ProdutosDefault_IsActiveAndOtherwiseEmpty)
{
    TObjProdutos record;
    EXPECT_EQ(record.GetAtivo(), 1);
    record.SetAtivo(0);
    record.SetProduto(QStringLiteral("P1"));
    record.SetColecao(4);
    record.SetGestorEstoque(2);
    record.Default();
    EXPECT_EQ(record.GetAtivo(), 1);
    EXPECT_TRUE(record.GetProduto().isEmpty());
    EXPECT_EQ(record.GetColecao(), 0);
    EXPECT_EQ(record.GetGestorEstoque(), 0);
}

// Collection 0 is rejected by validation before any SQL runs, so the table stays empty.
TEST_F(MasterDataProducts, ProdutosWithoutCollection_FailsOnTheCollectionAndWritesNothing)
{
    TObjProdutos record = product(QStringLiteral("P1"));
    record.SetColecao(0);
    TDbaProdutos table;
    table.SetObject(&record);
    EXPECT_FALSE(table.Insert());
    EXPECT_EQ(table.MessageError(), QStringLiteral("Coleção não informado(a)."));
    EXPECT_EQ(count(QStringLiteral("select count(*) from PRODUTOS")), 0);
}

// Collection 999 passes validation but breaks FK_PRODUTOS_COLECAO, so the update fails with engine
// text and the stored description stays "Camiseta P1". Restoring collection 1 lets the same
// adapter and record update successfully.
TEST_F(MasterDataProducts, ProdutosExecSqlStyle_AnUnknownCollectionFailsWithTheEngineTextAndChangesNothing)
{
    insertProduct(QStringLiteral("P1"));
    TObjProdutos record = product(QStringLiteral("P1"));
    record.SetDescricao(QStringLiteral("nova descrição"));
    record.SetColecao(999);
    TDbaProdutos table;
    table.SetObject(&record);
    EXPECT_FALSE(table.Update());
    EXPECT_TRUE(table.MessageError().contains(QLatin1String("FK_PRODUTOS_COLECAO"))) << qPrintable(table.MessageError());
    table.ConstraintMessage(table.MessageError());
    EXPECT_EQ(table.MessageError(), QStringLiteral("Coleção é inválido(a)."));
    EXPECT_EQ(TDBConnection::GetCMDStr(QStringLiteral("select DESCRICAO from PRODUTOS where PRODUTO = 'P1'")),
              QStringLiteral("Camiseta P1"));

    record.SetColecao(1);
    record.SetAtivo(0);
    ASSERT_TRUE(table.Update()) << qPrintable(table.MessageError());
    EXPECT_EQ(count(QStringLiteral("select count(*) from PRODUTOS where ATIVO = 0 and DESCRICAO = 'nova descrição'")), 1);
}

// The key contains quotes and SQL text; Select and Delete must touch only that row, leaving "A" as
// the only product.
TEST_F(MasterDataProducts, TextKeysWithQuotes_AddressOnlyTheirOwnRow)
{
    const QString hostile = QStringLiteral("X' or PRODUTO <> '");
    insertProduct(QStringLiteral("A"));
    insertProduct(hostile);

    TObjProdutos probe;
    probe.SetProduto(hostile);
    TDbaProdutos table;
    table.SetObject(&probe);
    ASSERT_TRUE(table.Select(true));
    EXPECT_EQ(probe.GetDescricao(), QStringLiteral("Camiseta ") + hostile);
    ASSERT_TRUE(table.Delete());
    EXPECT_EQ(TDBConnection::GetCMDStr(QStringLiteral("select list(PRODUTO) from PRODUTOS")), QStringLiteral("A"));
}

// Each missing key gives a message with no field name, for Insert and for Select alike.
TEST_F(MasterDataProducts, ProdutosTabela_MissingKeysGiveTheBareMessage)
{
    struct Case
    {
        const char *scenario;
        QString produto;
        int tabela;
    };
    const Case cases[] = {
        {"no price table", QStringLiteral("P1"), 0},
        {"no product", QString(), 1},
        {"neither", QString(), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.scenario);
        TObjProdutosTabela price;
        price.SetProduto(c.produto);
        price.SetTabela(c.tabela);
        price.SetValor(10);
        TDbaProdutosTabela table;
        table.SetObject(&price);
        EXPECT_FALSE(table.Insert());
        EXPECT_EQ(table.MessageError(), QStringLiteral("não informado(a)."));
        // Cleared so the second check proves that Select wrote the message itself.
        table.SetMessageError(QString());
        EXPECT_FALSE(table.Select(true)) << "both key columns are checked before a read";
        EXPECT_EQ(table.MessageError(), QStringLiteral("não informado(a)."));
    }
}

// Price table 7 does not exist, so the insert fails while the preset message survives and no price
// row is written.
TEST_F(MasterDataProducts, ProdutosTabelaDirectStyle_UnknownTableFailsAndKeepsTheMessage)
{
    insertProduct(QStringLiteral("P1"));
    TObjProdutosTabela price;
    price.SetProduto(QStringLiteral("P1"));
    price.SetTabela(7);
    price.SetValor(10);
    TDbaProdutosTabela table;
    table.SetObject(&price);
    table.SetMessageError(QStringLiteral("anterior"));
    EXPECT_FALSE(table.Insert());
    EXPECT_EQ(table.MessageError(), QStringLiteral("anterior"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from PRODUTOS_TABELA")), 0);
}

// Prices list by product and then by table. The row at index 1 is A on table 2, whose value is
// 1234.5 × 2 = 2469, shown as "2.469,00".
TEST_F(MasterDataProducts, PricesAndSizes_ListInKeyOrderWithTheirFormats)
{
    insertProduct(QStringLiteral("A"));
    insertProduct(QStringLiteral("B"));
    const std::pair<const char *, int> prices[] = {{"B", 1}, {"A", 2}, {"A", 1}};
    for (const auto &[code, tabela] : prices) {
        TObjProdutosTabela price;
        price.SetProduto(QLatin1String(code));
        price.SetTabela(tabela);
        price.SetValor(1234.5 * tabela);
        TDbaProdutosTabela table;
        table.SetObject(&price);
        ASSERT_TRUE(table.Insert());
    }
    TDbaProdutosTabela priceTable;
    std::shared_ptr<TDataSetVirtual> priceList = priceTable.ListCds();
    ASSERT_EQ(priceList->RecordCount(), 3);
    const std::pair<const char *, int> priceOrder[] = {{"A", 1}, {"A", 2}, {"B", 1}};
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(priceList->ValueAt(row, 0).toString(), QLatin1String(priceOrder[row].first)) << row;
        EXPECT_EQ(priceList->ValueAt(row, 1).toInt(), priceOrder[row].second) << row;
    }
    TMemField *valor = priceList->FieldByName(QStringLiteral("VALOR"));
    EXPECT_EQ(valor->FormatValue(priceList->ValueAt(1, 2)), QStringLiteral("2.469,00"));

    // Size positions sort as numbers within each product.
    const std::pair<const char *, int> sizes[] = {{"A", 10}, {"B", 1}, {"A", 2}};
    for (const auto &[code, grade] : sizes) {
        TObjProdutosGrades size;
        size.SetProduto(QLatin1String(code));
        size.SetGrade(qint16(grade));
        size.SetTamanho(QStringLiteral("T%1").arg(grade));
        TDbaProdutosGrades table;
        table.SetObject(&size);
        ASSERT_TRUE(table.Insert());
    }
    TDbaProdutosGrades sizeTable;
    std::shared_ptr<TDataSetVirtual> sizeList = sizeTable.ListCds();
    ASSERT_EQ(sizeList->RecordCount(), 3);
    // Product A's grades 2 and 10 sort as 2 then 10, not as text, and product B's grade 1 comes
    // last.
    const char *sizeOrder[] = {"T2", "T10", "T1"};
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(sizeList->ValueAt(row, QStringLiteral("TAMANHO")).toString(), QLatin1String(sizeOrder[row])) << row;
    EXPECT_EQ(sizeList->FieldByName(QStringLiteral("GRADE"))->DisplayLabel(), QStringLiteral("Sequencia"));
}

// The collection list holds the seeded collection and the new one in key order, and the unset
// start date reads back as null.
TEST_F(MasterDataProducts, CollectionsAndPriceTables_ListAsCopiesWithTheirRows)
{
    TObjColecoes collection;
    collection.SetColecao(2);
    collection.SetDescricao(QStringLiteral("Inverno"));
    TDbaColecoes collections;
    collections.SetObject(&collection);
    ASSERT_TRUE(collections.Insert());
    std::shared_ptr<TDataSetVirtual> collectionList = collections.ListCds();
    ASSERT_EQ(collectionList->RecordCount(), 2);
    EXPECT_EQ(collectionList->ValueAt(1, QStringLiteral("DESCRICAO")).toString(), QStringLiteral("Inverno"));
    EXPECT_TRUE(collectionList->ValueAt(1, QStringLiteral("DATA_INICIO")).isNull()) << "no date was given";

    TDbaTabelas tables;
    std::shared_ptr<TDataSetVirtual> tableList = tables.ListCds();
    ASSERT_EQ(tableList->RecordCount(), 2);
    EXPECT_EQ(tableList->ValueAt(0, QStringLiteral("DESCRICAO")).toString(), QStringLiteral("Varejo"));
    EXPECT_EQ(tableList->ValueAt(1, QStringLiteral("TABELA")).toInt(), 2);
}
