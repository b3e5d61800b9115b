/*
 * Tests the TDAOProdutos product queries and the TDmoProdutos collection lookup against the seeded
 * fixture database from QueriesDatabase. Each test calls one query or write, then checks the
 * result through the DAO's own return values or through direct SQL in the fixture helpers. Several
 * cases pass a code containing a quote and an always-true clause; they expect no match, which
 * shows the codes are bound as values and never spliced into the SQL text. The write tests depend
 * on the seeded row counts, so their expected totals change if the seed data changes.
 */
#include "DAOProdutos.h"
#include "DataSetVirtual.h"
#include "DmoProdutos.h"
#include "LookupBinding.h"
#include "QueriesTest.h"

#include <QSet>

using namespace queries;

namespace {

// Adds read-only helpers that count or list rows straight from the tables. Writes can then be
// checked independently of the DAO that made them.
class ProductQueries : public QueriesDatabase {
protected:
    // Counts every stock row of one product across all grades and branches. The code is bound
    // through the placeholder.
    int stockRows(const QString &produto)
    {
        return value(QStringLiteral("select count(*) from PRODUTOS_ESTOQUE where PRODUTO = ?"), { produto }).toInt();
    }

    int surchargeRows(const QString &produto)
    {
        return value(QStringLiteral("select count(*) from PRODUTOS_TABELA_GRADE where PRODUTO = ?"), { produto })
            .toInt();
    }

    // Rows are ordered by product code, so index i of the result always belongs to the same
    // product and tests can compare whole lists positionally.
    QList<int> activeFlags()
    {
        QList<int> flags;
        for (const QSqlRecord &row : rows(QStringLiteral("select ATIVO from PRODUTOS order by PRODUTO")))
            flags << row.value(0).toInt();
        return flags;
    }
};

} // namespace

// With both flags off, the inactive MEIA and the variants CAM01-AZ and CAM01-VM are hidden.
// inativos adds MEIA back and variacoes adds the variants; the tests check each flag on its own.
TEST_F(ProductQueries, ProductList_ShowsActiveReferencesUnlessAskedForMore)
{
    struct Case {
        bool inativos;
        bool variacoes;
        QStringList products;
    };
    const Case cases[] = {
        { false, false, { QStringLiteral("CAL01"), QStringLiteral("CAM01") } },
        { true, false, { QStringLiteral("CAL01"), QStringLiteral("CAM01"), QStringLiteral("MEIA") } },
        { false, true,
            { QStringLiteral("CAL01"), QStringLiteral("CAM01"), QStringLiteral("CAM01-AZ"),
                QStringLiteral("CAM01-VM") } },
    };
    for (const Case &c : cases) {
        std::unique_ptr<TDataSetVirtual> list(
            TDataSetVirtual::ToDataSet(nullptr, TDAOProdutos::ListaProdutos(c.inativos, c.variacoes)));
        QStringList products;
        for (list->First(); !list->Eof(); list->Next())
            products << list->FieldByName(QStringLiteral("PRODUTO"))->AsString();
        products.sort(); // in no particular order: the lookup sorts its copy
        EXPECT_EQ(products, c.products) << c.inativos << c.variacoes;
    }

    // Both flags are needed here, because MEIA and the CAM01-AZ variant are only listed when the
    // inactive and variant switches are both on.
    std::unique_ptr<TDataSetVirtual> all(TDataSetVirtual::ToDataSet(nullptr, TDAOProdutos::ListaProdutos(true, true)));
    ASSERT_TRUE(all->Locate(QStringLiteral("PRODUTO"), QStringLiteral("MEIA")));
    EXPECT_EQ(all->FieldByName(QStringLiteral("GESTOR_ESTOQUE_DESCR"))->AsString(), QStringLiteral("Indisponível"));
    EXPECT_EQ(all->FieldByName(QStringLiteral("ATIVO_DESCRICAO"))->AsString(), QStringLiteral("Não"));
    // MEIA has no delivery term, so the days column reads as 0 rather than failing.
    EXPECT_EQ(all->FieldByName(QStringLiteral("TEITEM_DIAS_ENTREGA"))->AsInteger(), 0);
    ASSERT_TRUE(all->Locate(QStringLiteral("PRODUTO"), QStringLiteral("CAM01-AZ")));
    EXPECT_EQ(all->FieldByName(QStringLiteral("TEITEM_DESCRICAO"))->AsString(), QStringLiteral("Pronta entrega"));
    EXPECT_EQ(all->FieldByName(QStringLiteral("TEITEM_DIAS_ENTREGA"))->AsInteger(), 5);
    EXPECT_EQ(all->FieldByName(QStringLiteral("ATIVO_DESCRICAO"))->AsString(), QStringLiteral("Sim"));
    // Pictures are read one product at a time (GetImagem), never for the whole list.
    EXPECT_EQ(all->FindField(QStringLiteral("IMAGEM48X48")), nullptr);
}

TEST_F(ProductQueries, Picture_OfOneProduct)
{
    struct Case {
        QString produto;
        QByteArray imagem;
    };
    // Only CAM01-AZ has a stored picture. A product without one, an unknown code, a blank code and
    // a quoted code all yield an empty byte array.
    const Case cases[] = {
        { QStringLiteral("CAM01-AZ"), kFotoAzul },
        { QStringLiteral("CAM01"), QByteArray() },
        { QStringLiteral("XX"), QByteArray() },
        { QStringLiteral("   "), QByteArray() },
        { QStringLiteral("CAM01-AZ' or '1'='1"), QByteArray() },
    };
    for (const Case &c : cases)
        EXPECT_EQ(TDAOProdutos::GetImagem(c.produto), c.imagem) << qPrintable(c.produto);
}

TEST_F(ProductQueries, StockHandlingAndDescription_OfKnownAndUnknownCodes)
{
    struct Case {
        QString produto;
        int gestor;
        QString status;
        QString descricao;
    };
    // GerenciaEstoque maps each seeded product to its stock-handling value and status text, so 0,
    // 1 and 2 each get their own label. Unknown, blank and quoted codes return -1 with an empty
    // status and description.
    const Case cases[] = {
        { QStringLiteral("CAM01-AZ"), 0, QStringLiteral("Pronta Entrega"), QStringLiteral("Camiseta básica azul") },
        { QStringLiteral("CAL01"), 1, QStringLiteral("Pedido"), QStringLiteral("Calça jeans") },
        { QStringLiteral("MEIA"), 2, QStringLiteral("Indisponível"), QStringLiteral("Meia") },
        { QStringLiteral("XX"), -1, QString(), QString() },
        { QStringLiteral("   "), -1, QString(), QString() },
        { QStringLiteral("MEIA' or '1'='1"), -1, QString(), QString() },
    };
    for (const Case &c : cases) {
        // Starting from a non-empty value proves the status out-parameter is overwritten, and
        // cleared on a miss, instead of being left as it was.
        QString status = QStringLiteral("stale");
        EXPECT_EQ(TDAOProdutos::GerenciaEstoque(c.produto, status), c.gestor) << qPrintable(c.produto);
        EXPECT_EQ(status, c.status) << qPrintable(c.produto);
        EXPECT_EQ(TDAOProdutos::GetDescricao(c.produto), c.descricao) << qPrintable(c.produto);
    }
}

TEST_F(ProductQueries, Deliveries_ListEachTermOfTheOrderWithItsDate)
{
    // Order 1 has one item, so there is no separator. The text is the term description, its day
    // count in parentheses and the delivery date.
    EXPECT_EQ(TDAOProdutos::GetEntregas(1), QStringLiteral("Pronta entrega (5 dias): 07/05/2024"));
    // Entries are joined by a comma and three spaces, in no fixed order, so they are compared as a
    // set.
    const QStringList entries = TDAOProdutos::GetEntregas(2).split(QStringLiteral(",   "));
    EXPECT_EQ(QSet<QString>(entries.begin(), entries.end()),
        QSet<QString>({ QStringLiteral("Pronta entrega (5 dias): 08/05/2024"),
            QStringLiteral("Sob encomenda (30 dias): 02/06/2024") }));
    // An order with no items and the id 0 both give an empty string, not an error.
    EXPECT_EQ(TDAOProdutos::GetEntregas(4), QString());
    EXPECT_EQ(TDAOProdutos::GetEntregas(0), QString());
}

TEST_F(ProductQueries, StockRows_AreWrittenReplacedAndEmptied)
{
    // Removes only branch 1 of CAM01-AZ; two of its seeded rows remain.
    EXPECT_TRUE(TDAOProdutos::ExcluirEstoque(QStringLiteral("CAM01-AZ"), 1));
    EXPECT_EQ(stockRows(QStringLiteral("CAM01-AZ")), 2); // branch 2 stays
    EXPECT_TRUE(TDAOProdutos::SalvarEstoque(QStringLiteral("CAM01-AZ"), 0, 1, 12.5));
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select ESTOQUE from PRODUTOS_ESTOQUE where PRODUTO = 'CAM01-AZ'"
                                          " and GRADE = 0 and FILIAL = 1"))
                         .toDouble(),
        12.5);
    // The same position twice is refused and leaves the first balance.
    EXPECT_FALSE(TDAOProdutos::SalvarEstoque(QStringLiteral("CAM01-AZ"), 0, 1, 99));
    // Two rows left after the delete, plus the one new row, make 3; the refused duplicate adds
    // none.
    EXPECT_EQ(stockRows(QStringLiteral("CAM01-AZ")), 3);
    // A code with a quote is only a value.
    EXPECT_TRUE(TDAOProdutos::SalvarEstoque(QStringLiteral("X'); delete from PRODUTOS_ESTOQUE; --"), 1, 1, 1));
    // The quoted code is stored as an ordinary product row. Nothing is deleted, so the table grows
    // to 5.
    EXPECT_EQ(value(QStringLiteral("select count(*) from PRODUTOS_ESTOQUE")).toInt(), 5);

    // Empties the whole stock table whatever the product.
    EXPECT_TRUE(TDAOProdutos::ExcluirEstoqueTotal());
    EXPECT_EQ(value(QStringLiteral("select count(*) from PRODUTOS_ESTOQUE")).toInt(), 0);
}

TEST_F(ProductQueries, Surcharges_AreWrittenOnlyWhenEveryPartIsGiven)
{
    EXPECT_TRUE(TDAOProdutos::ExcluirAcrescimo(QStringLiteral("CAM01-AZ")));
    EXPECT_EQ(surchargeRows(QStringLiteral("CAM01-AZ")), 0);
    EXPECT_EQ(surchargeRows(QStringLiteral("CAL01")), 2);

    struct Case {
        QString produto;
        int posicao;
        int tabela;
        double valor;
    };
    // A write is refused if the value is zero or negative, the position or table is zero, or the
    // code is blank.
    const Case refused[] = {
        { QStringLiteral("CAM01-AZ"), 1, 1, 0.0 },
        { QStringLiteral("CAM01-AZ"), 1, 1, -2.0 },
        { QStringLiteral("CAM01-AZ"), 0, 1, 2.0 },
        { QStringLiteral("CAM01-AZ"), 1, 0, 2.0 },
        { QStringLiteral("  "), 1, 1, 2.0 },
    };
    for (const Case &c : refused)
        EXPECT_FALSE(TDAOProdutos::SetAcrescimo(c.produto, c.posicao, c.tabela, c.valor)) << c.posicao << c.valor;
    // The 2 rows left are CAL01's, which shows that none of the refused calls inserted anything.
    EXPECT_EQ(value(QStringLiteral("select count(*) from PRODUTOS_TABELA_GRADE")).toInt(), 2);

    EXPECT_TRUE(TDAOProdutos::SetAcrescimo(QStringLiteral("CAM01-AZ"), 2, 1, 0.75));
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select VALOR_ACRESCIMO from PRODUTOS_TABELA_GRADE"
                                          " where PRODUTO = 'CAM01-AZ' and GRADE = 2 and TABELA = 1"))
                         .toDouble(),
        0.75);
}

TEST_F(ProductQueries, Inactivation_KeepsOnlyTheCollectionsListed)
{
    // CAL01, CAM01, CAM01-AZ, CAM01-VM, MEIA
    EXPECT_FALSE(TDAOProdutos::InativarProdutos(QStringLiteral("  ")));
    // A blank list is refused before any update, so the seeded flags stay as they were, with MEIA
    // already inactive.
    EXPECT_EQ(activeFlags(), QList<int>({ 1, 1, 1, 1, 0 }));

    // A list is rejected when an item is not a plain number, including an empty item between
    // commas. The error message must quote the rejected input.
    for (const QString &bad :
        { QStringLiteral("1);delete from PRODUTOS;--"), QStringLiteral("1,,2"), QStringLiteral("1 or 1=1") }) {
        QString message;
        EXPECT_FALSE(TDAOProdutos::InativarProdutos(bad, &message)) << qPrintable(bad);
        EXPECT_TRUE(message.contains(bad)) << qPrintable(message);
    }
    EXPECT_EQ(activeFlags(), QList<int>({ 1, 1, 1, 1, 0 }));

    // A valid list switches CAL01 off and leaves the other flags as they were.
    EXPECT_TRUE(TDAOProdutos::InativarProdutos(QStringLiteral("1,3")));
    EXPECT_EQ(activeFlags(), QList<int>({ 0, 1, 1, 1, 0 }));
}

TEST_F(ProductQueries, Notices_AreStoredByIdAndShownWhileValid)
{
    const double today = TQvrDateTime::Today();
    // The notice ended yesterday, so AvisoProduto finds nothing and must clear both outputs, which
    // were seeded with non-default values.
    ASSERT_TRUE(TDAOProdutos::Aviso(
        1, QStringLiteral("Falta"), QStringLiteral("CAL01"), today - 10, today - 1, QStringLiteral("Vencido"), 1));
    QString message = QStringLiteral("stale");
    bool blocked = true;
    EXPECT_FALSE(TDAOProdutos::AvisoProduto(QStringLiteral("CAL01"), message, blocked));
    EXPECT_EQ(message, QString());
    EXPECT_FALSE(blocked);

    // The same id replaces the notice.
    ASSERT_TRUE(TDAOProdutos::Aviso(1, QStringLiteral("Falta"), QStringLiteral("CAL01"), today - 10, today,
        QStringLiteral("  Sem tecido até maio  "), 1));
    // Saving id 1 again overwrites the row instead of adding one. With an end date of today the
    // notice is valid again.
    EXPECT_EQ(value(QStringLiteral("select count(*) from PRODUTOS_AVISOS")).toInt(), 1);
    EXPECT_TRUE(TDAOProdutos::AvisoProduto(QStringLiteral("CAL01"), message, blocked));
    // The text is trimmed, and lines are joined with a carriage return. The blocking flag 1
    // appends the status line.
    EXPECT_EQ(message, QStringLiteral("[ Código: CAL01 ]\rSem tecido até maio\rStatus: BLOQUEADO"));
    EXPECT_TRUE(blocked);

    // A zero start date with a future end date is shown. The flag 0 leaves out the status line and
    // reports the product as not blocked.
    ASSERT_TRUE(TDAOProdutos::Aviso(2, QString(), QStringLiteral("MEIA"), 0, today + 30, QStringLiteral("Só par"), 0));
    EXPECT_TRUE(TDAOProdutos::AvisoProduto(QStringLiteral("MEIA"), message, blocked));
    EXPECT_EQ(message, QStringLiteral("[ Código: MEIA ]\rSó par"));
    EXPECT_FALSE(blocked);

    // CAM01 has no notice of its own, so the notice on CAL01 does not reach it.
    EXPECT_FALSE(TDAOProdutos::AvisoProduto(QStringLiteral("CAM01"), message, blocked));
    EXPECT_FALSE(TDAOProdutos::AvisoProduto(QStringLiteral("CAL01' or '1'='1"), message, blocked));
}

TEST_F(ProductQueries, Pictures_AreStoredFromBase64AndRefusedOtherwise)
{
    // Arbitrary bytes for a round trip; the test checks that the exact bytes come back, not what
    // they mean.
    const QByteArray picture = QByteArray::fromHex("ffd8ffe000104a46494600") + QByteArray(200, '\x7f');
    const QString encoded = QString::fromLatin1(picture.toBase64());
    // The padded code is trimmed, so the picture is stored under CAL01.
    EXPECT_TRUE(TDAOProdutos::ImagemProduto(QStringLiteral(" CAL01 "), encoded));
    EXPECT_EQ(value(QStringLiteral("select IMAGEM48X48 from PRODUTO_IMAGENS where PRODUTO = 'CAL01'")).toByteArray(),
        picture);

    // Base64 in lines replaces the stored picture.
    const QByteArray other = QByteArray(120, '\x01');
    const QByteArray lines = other.toBase64();
    // The base64 text is broken after 76 characters with CR LF and must still decode to the same
    // bytes.
    EXPECT_TRUE(TDAOProdutos::ImagemProduto(
        QStringLiteral("CAM01-AZ"), QString::fromLatin1(lines.left(76) + "\r\n" + lines.mid(76))));
    EXPECT_EQ(value(QStringLiteral("select IMAGEM48X48 from PRODUTO_IMAGENS where PRODUTO = 'CAM01-AZ'")).toByteArray(),
        other);

    for (const QString &bad :
        { QString(), QStringLiteral("   "), QStringLiteral("não é base64"), QStringLiteral("@@@@@@@@") })
        EXPECT_FALSE(TDAOProdutos::ImagemProduto(QStringLiteral("MEIA"), bad)) << qPrintable(bad);
    // Only CAL01 and CAM01-AZ have rows. This proves CAM01-AZ's picture was replaced and none of
    // the bad inputs stored a picture for MEIA.
    EXPECT_EQ(value(QStringLiteral("select count(*) from PRODUTO_IMAGENS")).toInt(), 2);
}

TEST_F(ProductQueries, Collections_AreLoadedAndBoundWithNoneChosen)
{
    TDmoProdutos module;
    TLookupBinding narrow;
    narrow.Width = 120;
    // SetColecoes loads the collections and then configures the binding in one call. The binding's
    // list source points into the module, so the module must outlive it.
    module.SetColecoes(narrow);
    EXPECT_EQ(narrow.ListSource, &module.VTColecoes());
    EXPECT_EQ(module.VTColecoes().RecordCount(), 3);
    EXPECT_EQ(module.VTColecoes().ValueAt(0, QStringLiteral("DESCRICAO")).toString(), QStringLiteral("Verão"));
    EXPECT_EQ(narrow.KeyField, QStringLiteral("COLECAO"));
    EXPECT_EQ(narrow.ListField, QStringLiteral("COLECAO; DESCRICAO"));
    EXPECT_EQ(narrow.ListFieldIndex, 1);
    // A key of 0 means no collection is preselected.
    EXPECT_EQ(narrow.KeyValue.toInt(), 0);
    EXPECT_EQ(narrow.DropDownRows, 12);
    // The 120-wide control gets a 300-wide drop-down; the 420-wide control below keeps its own
    // width.
    EXPECT_EQ(narrow.DropDownWidth, 300);
    EXPECT_EQ(narrow.DisplayWidths.value(QStringLiteral("COLECAO")), 7);
    EXPECT_TRUE(narrow.HandPointCursor);

    // Loading again replaces the list rather than adding to it.
    run(QStringLiteral("insert into COLECOES (COLECAO, DESCRICAO) values (4, 'Primavera')"));
    TLookupBinding wide;
    wide.Width = 420;
    module.SetColecoes(wide);
    // One inserted row makes 4, not 3 + 4, so the load replaces the previous records.
    EXPECT_EQ(module.VTColecoes().RecordCount(), 4);
    EXPECT_EQ(wide.DropDownWidth, 420);

    // Closing deactivates the module's dataset; the binding created earlier still points at it.
    module.CloseVTColecoes();
    EXPECT_FALSE(module.VTColecoes().Active());
}
