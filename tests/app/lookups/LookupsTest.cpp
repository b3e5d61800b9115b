/*
 * GUI tests for the lookup forms: payment conditions, customers, products, and the browse lists
 * opened through TFrmConsultas. The fixture seeds a test database, and each test builds a form and
 * drives it with QTest key and mouse events. It then checks the form's memory tables (Lista and
 * the detail tables), the model's colour roles, and the object the form hands back. The helpers
 * press and search send input to the focused widget, so showActive must run first. Product tests
 * call addProducts first, which also stores a PNG picture. The browse-list test uses NextModal to
 * act inside modal windows opened by static openers that block until the window closes.
 */
#include "DBConnection.h"
#include "DatabaseTest.h"
#include "DataSetModel.h"
#include "DialogRecorder.h"
#include "FrmClientesConsulta.h"
#include "FrmCodeListConsulta.h"
#include "FrmConsultas.h"
#include "FrmProdutosConsulta.h"
#include "MemField.h"
#include "NextModal.h"
#include "ObjClientes.h"
#include "ObjCondicoesPagamento.h"
#include "ObjProdutos.h"
#include "QVROrmClient.h"
#include "TempProgramDir.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCheckBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>

namespace {

// Seeds two payment conditions and three customers with situations 3, 5 and 1. Addresses and
// phones link to a customer through CODIGO: customer 2 gets RUA DAS FLORES, and customer 1 gets AV
// BRASIL plus both phones. A search for FLORES therefore matches BETA by its address and GAMA by
// its name.
class Lookups : public DatabaseTest
{
protected:
    void SetUp() override
    {
        // An ASSERT failure inside the base SetUp only returns from that function, so the check
        // stops the inserts from running against a database that failed to set up.
        DatabaseTest::SetUp();
        if (HasFatalFailure())
            return;
        const char *statements[] = {
            "INSERT INTO CONDICOES_PAGAMENTO (COND_PGTO, DESCRICAO) VALUES (30, '30 DIAS')",
            "INSERT INTO CONDICOES_PAGAMENTO (COND_PGTO, DESCRICAO) VALUES (1, 'A VISTA')",
            "INSERT INTO CLIENTES (CLIENTE, PESSOA, FANTASIA, RAZAO_SOCIAL, CNPJ, IE, CLIENTE_SITUACAO, LIMITE_TOTAL, "
            "OBSERVACOES) VALUES (1, 'J', 'ALFA MODAS', 'ALFA MODAS LTDA', '11.222.333/0001-81', 'ISENTO', 3, 1500, 'paga em dia')",
            "INSERT INTO CLIENTES (CLIENTE, PESSOA, FANTASIA, RAZAO_SOCIAL, CNPJ, IE, CLIENTE_SITUACAO) "
            "VALUES (2, 'F', 'BETA', 'BETA DA SILVA', '123.456.789-09', 'RG', 5)",
            "INSERT INTO CLIENTES (CLIENTE, PESSOA, FANTASIA, RAZAO_SOCIAL, CNPJ, IE, CLIENTE_SITUACAO) "
            "VALUES (3, 'F', 'GAMA RUA DAS FLORES', 'GAMA', '529.982.247-25', 'RG', 1)",
            "INSERT INTO ENDERECOS (TIPO, ORIGEM, CODIGO, ENDER_LOGRAD, ENDER_NUMERO, ENDER_BAIRRO, ENDER_NOME_CIDADE, "
            "ENDER_UF, ENDER_CEP) VALUES (1, 1, 2, 'RUA DAS FLORES', '10', 'CENTRO', 'MARINGA', 'PR', '87013-000')",
            "INSERT INTO ENDERECOS (TIPO, ORIGEM, CODIGO, ENDER_LOGRAD, ENDER_NUMERO, ENDER_BAIRRO, ENDER_NOME_CIDADE, "
            "ENDER_UF, ENDER_CEP) VALUES (1, 1, 1, 'AV BRASIL', '500', 'ZONA 1', 'MARINGA', 'PR', '87013-100')",
            "INSERT INTO TELEFONES (TIPO, ORIGEM, CODIGO, DDD, TELEFONE) VALUES (1, 1, 1, 44, '3030-1010')",
            "INSERT INTO TELEFONES (TIPO, ORIGEM, CODIGO, DDD, TELEFONE) VALUES (3, 1, 1, 44, '99999-0000')",
        };
        // Each statement must succeed, and a failure reports the SQL that broke, which makes a
        // typo in the seed data easy to find.
        for (const char *sql : statements)
            ASSERT_TRUE(TDBConnection::ExecCMDMain(QString::fromUtf8(sql))) << sql;
    }

    DialogRecorder dialogs;
};

// Shows a lookup as the opener does and waits until it takes keys.
void showActive(QWidget &form)
{
    // The wait matters because press reads QApplication::focusWidget, which stays null until the
    // window is active.
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
}

// Keys go where the user's go.
void press(Qt::Key key)
{
    // Fails the test rather than sending a key to a null widget when nothing has focus.
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QTest::keyClick(QApplication::focusWidget(), key);
}

// Types over the search box's text (clicking into it unless the focus is there, as when
// the lookup opens) and applies it with Enter.
void search(QWidget &form, const QString &text)
{
    // The search box is found by its object name, so renaming it in the form breaks every test
    // that calls search.
    auto *edit = form.findChild<QLineEdit *>(QStringLiteral("EdtBusca"));
    ASSERT_NE(edit, nullptr);
    // The lookup opens with focus in the search box, so the click is needed only after focus has
    // moved to the grid.
    if (QApplication::focusWidget() != edit)
        QTest::mouseClick(edit, Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), edit);
    // Ctrl+A selects the old text so the typed text replaces it: searching BETA after MODAS gives
    // BETA, not MODASBETA.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

} // namespace

// The first form is closed with F4 and hands nothing back. The second form chooses the second row
// with Enter.
TEST_F(Lookups, PaymentConditions_EnterHandsBackF4LeavesTheRecord)
{
    // Declared outside the inner scope so it outlives both forms and carries state from the first
    // check to the second.
    TObjCondicoesPagamento chosen;
    {
        // The inner scope destroys this form before the second one is built.
        TFrmCondicaoPagamentoConsulta form;
        form.SetCondPgto(&chosen);
        form.show();
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Condições de Pagamento"));
        EXPECT_EQ(form.Model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Condição de Pagamento"));
        // 30 DIAS is current because '3' sorts before 'A' in description order.
        EXPECT_EQ(form.Lista()->FieldByName(QStringLiteral("DESCRICAO"))->Value().toString(), QStringLiteral("30 DIAS"))
            << "ordered by description";
        QTest::keyClick(form.EdtBusca(), Qt::Key_Escape);
        EXPECT_TRUE(form.isVisible()) << "ESC only empties the search";
        QTest::keyClick(form.EdtBusca(), Qt::Key_F4);
        EXPECT_FALSE(form.isVisible());
        // Closing with F4 leaves the chosen condition at its default code 0.
        EXPECT_EQ(chosen.GetCondPgto(), 0);
    }
    TFrmCondicaoPagamentoConsulta form;
    form.SetCondPgto(&chosen);
    form.show();
    form.DbgConsultas()->setFocus();
    // Row 1 in description order is A VISTA, code 1, which Enter then hands back.
    form.DbgConsultas()->selectRow(1);
    QTest::keyClick(form.DbgConsultas(), Qt::Key_Return);
    EXPECT_EQ(chosen.GetCondPgto(), 1);
    EXPECT_EQ(chosen.GetDescricao(), QStringLiteral("A VISTA"));
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST_F(Lookups, Customers_AddressSearchFindsOwnersToo)
{
    TFrmClientesConsulta form;
    form.show();
    // All three seeded customers are listed before any search.
    ASSERT_EQ(form.Lista()->RecordCount(), 3);
    form.EdtBusca()->setText(QStringLiteral("FLORES"));
    // Search applies the box's text directly, without key events or a shown window becoming
    // active.
    form.Search();
    QStringList found;
    for (int row = 0; row < form.Lista()->RecordCount(); ++row)
        found << form.Lista()->ValueAt(row, QStringLiteral("FANTASIA")).toString();
    // Sorted because the test does not rely on the order of the search results.
    found.sort();
    EXPECT_EQ(found, (QStringList{QStringLiteral("BETA"), QStringLiteral("GAMA RUA DAS FLORES")}));

    form.EdtBusca()->clear();
    // An empty search brings back all three customers.
    form.Search();
    EXPECT_EQ(form.Lista()->RecordCount(), 3);
}

TEST_F(Lookups, Customers_DetailsFollowTheCurrentCustomerAndColoursShowTheSituation)
{
    TFrmClientesConsulta form;
    form.show();
    // Locate makes customer 1 current, and the phone and address tables are expected to follow it.
    ASSERT_TRUE(form.Lista()->Locate(QStringLiteral("CLIENTE"), 1));
    // Customer 1 owns both seeded phones (types 1 and 3) and the single AV BRASIL address.
    EXPECT_EQ(form.Telefones()->RecordCount(), 2);
    EXPECT_EQ(form.Enderecos()->RecordCount(), 1);
    // Situation 3 of ALFA MODAS is shown as "Restrição".
    EXPECT_EQ(form.Situacao(), QStringLiteral("Restrição"));

    ASSERT_TRUE(form.Lista()->Locate(QStringLiteral("CLIENTE"), 2));
    // Customer 2 has no phones but owns the RUA DAS FLORES address.
    EXPECT_EQ(form.Telefones()->RecordCount(), 0);
    EXPECT_EQ(form.Enderecos()->ValueAt(0, QStringLiteral("ENDER_LOGRAD")).toString(), QStringLiteral("RUA DAS FLORES"));

    struct Case { int situation; QColor foreground, background; };
    // Maps each situation to its expected colours; a default QColor means no colour is set. For
    // example, 5 gives only a grey background and 1 gives neither colour.
    const Case cases[] = {{2, Qt::darkGreen, {}}, {3, Qt::red, {}}, {4, Qt::blue, {}}, {5, {}, QColor(224, 224, 224)}, {1, {}, {}}};
    for (const Case &c : cases) {
        QColor foreground, background;
        TFrmClientesConsulta::SituationColours(c.situation, foreground, background);
        EXPECT_EQ(foreground, c.foreground) << c.situation;
        EXPECT_EQ(background, c.background) << c.situation;
    }
    // BETA (situation 5) is still current after the Locate above, so its row's column 3 should
    // carry the grey background.
    const int row = form.Lista()->CurrentRow();
    EXPECT_EQ(form.Model()->data(form.Model()->index(row, 3), Qt::BackgroundRole).value<QColor>(), QColor(224, 224, 224));
}

TEST_F(Lookups, Customers_ObservationsOfTheCurrentCustomerFromTheStart)
{
    TFrmClientesConsulta form;
    showActive(form);
    auto *observacoes = form.findChild<QPlainTextEdit *>(QStringLiteral("MemObservacoes"));
    ASSERT_NE(observacoes, nullptr);
    // ALFA MODAS comes first, so its observations show as soon as the window is active, before any
    // key is pressed.
    EXPECT_EQ(observacoes->toPlainText(), QStringLiteral("paga em dia")) << "ALFA MODAS comes first";
    EXPECT_EQ(form.Situacao(), QStringLiteral("Restrição"));

    // The first Down only moves focus from the search box into the grid on ALFA MODAS; the second
    // moves to BETA.
    press(Qt::Key_Down); // into the grid
    press(Qt::Key_Down);
    EXPECT_EQ(observacoes->toPlainText(), QString()) << "BETA has none";
    EXPECT_EQ(form.Situacao(), QStringLiteral("Bloqueado"));
    press(Qt::Key_Up);
    EXPECT_EQ(observacoes->toPlainText(), QStringLiteral("paga em dia"));

    // The search leaves only BETA, whose empty observations must replace ALFA's.
    search(form, QStringLiteral("BETA"));
    EXPECT_EQ(observacoes->toPlainText(), QString());
    press(Qt::Key_Escape); // the whole list again, on its first customer
    EXPECT_EQ(observacoes->toPlainText(), QStringLiteral("paga em dia"));
}

TEST_F(Lookups, Customers_HighlightedRowIsTheCurrentCustomer)
{
    TFrmClientesConsulta form;
    showActive(form);
    // Returns an empty string unless exactly one row is selected, so both a missing and a doubled
    // highlight fail the comparison.
    const auto highlighted = [&] {
        const QModelIndexList rows = form.DbgConsultas()->selectionModel()->selectedRows();
        return rows.size() == 1 ? form.Lista()->ValueAt(rows.first().row(), QStringLiteral("FANTASIA")).toString()
                                : QString();
    };
    const auto current = [&] { return form.Lista()->FieldByName(QStringLiteral("FANTASIA"))->Value().toString(); };
    EXPECT_EQ(highlighted(), QStringLiteral("ALFA MODAS"));

    press(Qt::Key_Down); // into the grid
    press(Qt::Key_Down);
    EXPECT_EQ(highlighted(), QStringLiteral("BETA"));

    // Whichever customer the filtered list starts on, the highlight must match the current record.
    search(form, QStringLiteral("FLORES")); // BETA by its address, GAMA by its name
    EXPECT_EQ(highlighted(), current());
    // The first Down enters the grid and the second moves from BETA to GAMA RUA DAS FLORES.
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    EXPECT_EQ(highlighted(), QStringLiteral("GAMA RUA DAS FLORES"));

    // Sorting by the "Cliente" title moves to the first customer by code.
    QHeaderView *titles = form.DbgConsultas()->horizontalHeader();
    // Clicks 5 pixels into the first header section, halfway down its height.
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(titles->sectionViewportPosition(0) + 5, titles->height() / 2));
    EXPECT_EQ(form.IndexColumn(), 0);
    // Of the two filtered customers, BETA has the lower code (2 against 3), so sorting by code
    // makes it current and highlighted again.
    EXPECT_EQ(current(), QStringLiteral("BETA"));
    EXPECT_EQ(highlighted(), QStringLiteral("BETA"));
}

TEST_F(Lookups, Customers_EnterHandsBackTheWholeCustomer)
{
    TObjClientes chosen;
    TFrmClientesConsulta form;
    form.SetCliente(&chosen);
    showActive(form);
    // Only ALFA MODAS matches ALFA, so one row is left to choose.
    search(form, QStringLiteral("ALFA"));
    ASSERT_EQ(form.Lista()->RecordCount(), 1);
    // Down moves focus into the grid so that Return chooses the row instead of searching again.
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(chosen.GetCliente(), 1);
    EXPECT_EQ(chosen.GetRazaoSocial(), QStringLiteral("ALFA MODAS LTDA"));
    // Observations are checked as well, showing that the whole record is handed back and not only
    // the listed columns.
    EXPECT_EQ(chosen.GetObservacoes(), QStringLiteral("paga em dia"));
}

TEST_F(Lookups, SearchBox_FirstEnterFiltersAndHighlightsTheFirstRowTheNextOneChoosesIt)
{
    TObjClientes chosen;
    TFrmClientesConsulta form;
    form.SetCliente(&chosen);
    showActive(form);
    // The Enter sent by search only applies the filter; the assertion below stops the test if it
    // chose instead.
    search(form, QStringLiteral("MODAS"));
    ASSERT_TRUE(form.isVisible()) << "the first Enter after typing only filters";
    ASSERT_GE(form.Lista()->RecordCount(), 1);
    // The first row's code is noted so the chosen customer can be compared with it later.
    const int first = form.Lista()->ValueAt(0, QStringLiteral("CLIENTE")).toInt();
    EXPECT_EQ(form.DbgConsultas()->currentIndex().row(), 0) << "the first row is highlighted";
    EXPECT_EQ(QApplication::focusWidget(), form.EdtBusca());

    // A second Enter with the text unchanged chooses the highlighted first row.
    press(Qt::Key_Return);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(chosen.GetCliente(), first);
}

TEST_F(Lookups, SearchBox_ChangedTextFiltersAgainBeforeAnyChoice)
{
    TObjCondicoesPagamento chosen;
    TFrmCondicaoPagamentoConsulta form;
    form.SetCondPgto(&chosen);
    showActive(form);
    search(form, QStringLiteral("DIAS"));
    // The box now reads DIASX, which differs from the last search, so the next Enter filters again
    // instead of choosing.
    QTest::keyClicks(form.EdtBusca(), QStringLiteral("X"));
    press(Qt::Key_Return);
    EXPECT_TRUE(form.isVisible()) << "a changed text is searched, not chosen";
    EXPECT_EQ(chosen.GetCondPgto(), 0);
    // The Enter inside search filters to A VISTA, and the following Return, with the text
    // unchanged, chooses it.
    search(form, QStringLiteral("VISTA"));
    press(Qt::Key_Return);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(chosen.GetDescricao(), QStringLiteral("A VISTA"));
}

namespace {

// A plain 48x48 picture of one colour for the product.
void addPicture(const QString &produto, const QColor &colour)
{
    // A single-colour image, so any pixel read back reveals which picture the form shows.
    QImage image(48, 48, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // The PNG bytes are bound as a parameter on the main database instead of being written into
    // SQL text.
    QSqlQuery insert(TDBConnection::Instance()->GetDbxQuiveroRepres());
    ASSERT_TRUE(insert.prepare(QStringLiteral("INSERT INTO PRODUTO_IMAGENS (PRODUTO, IMAGEM48X48) VALUES (?, ?)")));
    insert.addBindValue(produto);
    insert.addBindValue(png);
    ASSERT_TRUE(insert.exec());
}

void addProducts()
{
    // CAM01 is an active product. CAM01AZ shares its REFERENCIA, and the products test only lists
    // it once variations are ticked. BON01 is inactive (ATIVO 0). CAM01's price for table 2 is
    // inserted before table 1, so a test can check the prices come back ordered by table.
    const char *statements[] = {
        "INSERT INTO COLECOES (COLECAO, DESCRICAO) VALUES (7, 'VERAO 2027')",
        "INSERT INTO TABELAS (TABELA, DESCRICAO) VALUES (1, 'VAREJO')",
        "INSERT INTO TABELAS (TABELA, DESCRICAO) VALUES (2, 'ATACADO')",
        "INSERT INTO PRODUTOS (PRODUTO, DESCRICAO, UNIDADE, GRADE, COLECAO, REFERENCIA, ATIVO, GESTOR_ESTOQUE) "
        "VALUES ('CAM01', 'CAMISA POLO', 'UN', '1', 7, 'CAM01', 1, 0)",
        "INSERT INTO PRODUTOS (PRODUTO, DESCRICAO, UNIDADE, GRADE, COLECAO, REFERENCIA, ATIVO, GESTOR_ESTOQUE) "
        "VALUES ('CAM01AZ', 'CAMISA POLO AZUL', 'UN', '1', 7, 'CAM01', 1, 0)",
        "INSERT INTO PRODUTOS (PRODUTO, DESCRICAO, UNIDADE, GRADE, COLECAO, REFERENCIA, ATIVO, GESTOR_ESTOQUE) "
        "VALUES ('BON01', 'BONE ANTIGO', 'UN', 'S', 7, 'BON01', 0, 1)",
        "INSERT INTO PRODUTOS_TABELA (PRODUTO, TABELA, VALOR) VALUES ('CAM01', 2, 39.9)",
        "INSERT INTO PRODUTOS_TABELA (PRODUTO, TABELA, VALOR) VALUES ('CAM01', 1, 59.9)",
        "INSERT INTO PRODUTOS_GRADES (PRODUTO, GRADE, TAMANHO) VALUES ('CAM01', 1, 'P')",
        "INSERT INTO PRODUTOS_GRADES (PRODUTO, GRADE, TAMANHO) VALUES ('CAM01', 2, 'M')",
    };
    for (const char *sql : statements)
        ASSERT_TRUE(TDBConnection::ExecCMDMain(QString::fromUtf8(sql))) << sql;
    // Only CAM01 has a picture (blue), so its variation CAM01AZ has none.
    addPicture(QStringLiteral("CAM01"), Qt::blue);
}

// The colour of the picture the product lookup shows; invalid when it shows none.
QColor shownPicture(QWidget &form)
{
    auto *picture = form.findChild<QLabel *>(QStringLiteral("ImgProduto"));
    // A missing label or an empty pixmap both count as no picture.
    if (!picture || picture->pixmap().isNull())
        return QColor();
    // The centre pixel of the 48x48 picture gives its single colour.
    return picture->pixmap().toImage().pixelColor(24, 24);
}

QStringList codes(TMemTable *table)
{
    QStringList result;
    for (int row = 0; row < table->RecordCount(); ++row)
        result << table->ValueAt(row, QStringLiteral("PRODUTO")).toString();
    // Sorted so comparisons do not depend on the list order.
    result.sort();
    return result;
}

} // namespace

TEST_F(Lookups, Products_VariationsAndInactivesOnlyWhenTicked)
{
    addProducts();
    TFrmProdutosConsulta form;
    form.show();
    // At first the variation CAM01AZ and the inactive BON01 are both hidden.
    EXPECT_EQ(codes(form.Lista()), QStringList{QStringLiteral("CAM01")});
    form.CbkVariacoes()->click();
    EXPECT_EQ(codes(form.Lista()), (QStringList{QStringLiteral("CAM01"), QStringLiteral("CAM01AZ")}));
    form.CbkInativos()->click();
    EXPECT_EQ(codes(form.Lista()), (QStringList{QStringLiteral("BON01"), QStringLiteral("CAM01"), QStringLiteral("CAM01AZ")}));
    // BONE ANTIGO sorts first by description, so the reloaded list starts on it.
    EXPECT_EQ(form.Lista()->FieldByName(QStringLiteral("PRODUTO"))->Value().toString(), QStringLiteral("BON01"))
        << "ordered by description again";
    const int inactiveRow = form.Lista()->CurrentRow();
    // The inactive product's column 2 is drawn in grey.
    EXPECT_EQ(form.Model()->data(form.Model()->index(inactiveRow, 2), Qt::ForegroundRole).value<QColor>(), QColor(Qt::gray));
}

TEST_F(Lookups, Products_DetailsFollowTheCurrentProductAndChoosingHandsBackFourFields)
{
    addProducts();
    TObjProdutos chosen;
    TFrmProdutosConsulta form;
    form.SetProduto(&chosen);
    form.show();
    ASSERT_TRUE(form.Lista()->Locate(QStringLiteral("PRODUTO"), QStringLiteral("CAM01")));
    ASSERT_EQ(form.Precos()->RecordCount(), 2);
    // Table 1 comes first even though it was inserted after table 2.
    EXPECT_EQ(form.Precos()->ValueAt(0, QStringLiteral("TABELA")).toInt(), 1) << "prices by table";
    EXPECT_EQ(form.Tamanhos()->RecordCount(), 2);
    ASSERT_EQ(form.Colecao()->RecordCount(), 1);
    EXPECT_EQ(form.Colecao()->ValueAt(0, QStringLiteral("DESCRICAO")).toString(), QStringLiteral("VERAO 2027"));
    EXPECT_TRUE(form.HasPicture());

    // Choosing hands back the code, description, unit and grid of the current product.
    form.ChooseCurrent();
    EXPECT_EQ(chosen.GetProduto(), QStringLiteral("CAM01"));
    EXPECT_EQ(chosen.GetDescricao(), QStringLiteral("CAMISA POLO"));
    EXPECT_EQ(chosen.GetUnidade(), QStringLiteral("UN"));
    EXPECT_EQ(chosen.GetGrade(), QStringLiteral("1"));
}

TEST_F(Lookups, Products_PictureOfTheCurrentProductFollowsKeysAndSearch)
{
    addProducts();
    // Adds two active products, and only BERMUDA gets a red picture, so the list reads BERMUDA,
    // CAMISA POLO, SAIA.
    for (const char *sql : {"INSERT INTO PRODUTOS (PRODUTO, DESCRICAO, UNIDADE, GRADE, COLECAO, REFERENCIA, ATIVO) "
                            "VALUES ('BER01', 'BERMUDA', 'UN', '1', 7, 'BER01', 1)",
                            "INSERT INTO PRODUTOS (PRODUTO, DESCRICAO, UNIDADE, GRADE, COLECAO, REFERENCIA, ATIVO) "
                            "VALUES ('SAI01', 'SAIA', 'UN', '1', 7, 'SAI01', 1)"})
        ASSERT_TRUE(TDBConnection::ExecCMDMain(QString::fromUtf8(sql))) << sql;
    addPicture(QStringLiteral("BER01"), Qt::red);

    TFrmProdutosConsulta form;
    showActive(form);
    // BERMUDA, CAMISA POLO, SAIA
    EXPECT_EQ(shownPicture(form), QColor(Qt::red));
    press(Qt::Key_Down); // into the grid, on BERMUDA
    EXPECT_EQ(shownPicture(form), QColor(Qt::red));
    press(Qt::Key_Down);
    // CAMISA POLO shows the blue picture and its two prices.
    EXPECT_EQ(shownPicture(form), QColor(Qt::blue));
    EXPECT_EQ(form.Precos()->RecordCount(), 2);
    press(Qt::Key_Down);
    // SAIA has neither a picture nor prices, so the previous product's details must be cleared.
    EXPECT_FALSE(shownPicture(form).isValid()) << "SAIA has no picture";
    EXPECT_EQ(form.Precos()->RecordCount(), 0);
    press(Qt::Key_Up);
    EXPECT_EQ(shownPicture(form), QColor(Qt::blue));

    // A search that leaves another product current shows that product's details.
    search(form, QStringLiteral("BERMUDA"));
    // Only BERMUDA matches, and its details replace CAMISA POLO's.
    ASSERT_EQ(form.Lista()->RecordCount(), 1);
    EXPECT_EQ(shownPicture(form), QColor(Qt::red));
    EXPECT_EQ(form.Precos()->RecordCount(), 0);
    // Escape brings back all three products, with BERMUDA first and current.
    press(Qt::Key_Escape);
    ASSERT_EQ(form.Lista()->RecordCount(), 3);
    EXPECT_EQ(shownPicture(form), QColor(Qt::red));
    search(form, QStringLiteral("CAMISA"));
    EXPECT_EQ(shownPicture(form), QColor(Qt::blue));
    EXPECT_EQ(form.Precos()->RecordCount(), 2);
    EXPECT_EQ(form.Tamanhos()->RecordCount(), 2);

    // Ticking "Listar Variações" reloads the list, still searched, on its first product.
    QTest::mouseClick(form.CbkVariacoes(), Qt::LeftButton);
    // With variations listed, the CAMISA search matches CAM01 and CAM01AZ, and the search text is
    // kept.
    EXPECT_EQ(codes(form.Lista()), (QStringList{QStringLiteral("CAM01"), QStringLiteral("CAM01AZ")}));
    EXPECT_EQ(form.EdtBusca()->text(), QStringLiteral("CAMISA"));
    EXPECT_EQ(shownPicture(form), QColor(Qt::blue));
    // Clicks the centre of row 1, column 2, which is CAM01AZ, a product with no picture.
    QTest::mouseClick(form.DbgConsultas()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      form.DbgConsultas()->visualRect(form.DbgConsultas()->model()->index(1, 2)).center());
    EXPECT_EQ(form.Lista()->FieldByName(QStringLiteral("PRODUTO"))->Value().toString(), QStringLiteral("CAM01AZ"));
    EXPECT_FALSE(shownPicture(form).isValid());
}

// Lookups opened from the menu only browse: a double-click keeps them open (there is nothing
// to hand back and no maintenance form to open but the customer's), Enter closes them.
TEST_F(Lookups, BrowseLists_DoubleClickStaysEnterCloses)
{
    // Seeds products and a charge type so every list has at least one row; an empty grid makes the
    // handler close the window early and the checks fail.
    addProducts();
    ASSERT_TRUE(TDBConnection::ExecCMDMain(
        QStringLiteral("INSERT INTO TIPO_COBRANCA (TIPO_COBRANCA, DESCRICAO) VALUES ('BOL', 'BOLETO')")));
    struct Case {
        const char *title;
        std::function<void()> open;
    };
    const Case cases[] = {
        {"Clientes", [] { TFrmConsultas::FrmClientesConsulta(nullptr); }},
        {"Produtos", [] { TFrmConsultas::FrmProdutosConsulta(nullptr); }},
        {"Condições de Pagamento", [] { TFrmConsultas::FrmCondicaoPagamentoConsulta(nullptr); }},
        {"Tipos de Cobrança", [] { TFrmConsultas::FrmTiposCobrancaConsulta(nullptr); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        QString title;
        bool openAfterDoubleClick = false;
        bool closedByEnter = false;
        int result = -1;
        // The handler runs inside the modal window that c.open() shows, and it must leave that
        // window closed so that c.open() returns.
        NextModal browse([&](QWidget *window) {
            title = window->windowTitle();
            auto *grid = window->findChild<QTableView *>(QStringLiteral("DbgConsultas"));
            // Any failure closes the window at once so the loop can go on to the next list.
            if (!QTest::qWaitForWindowActive(window) || !grid || grid->model()->rowCount() == 0) {
                window->close();
                return;
            }
            // Browsing customers, a double-click opens the customer form over the list.
            NextModal customerForm([](QWidget *form) { form->close(); });
            // A double-click is a click and then the double-click event, as the system sends them.
            const QPoint row = grid->visualRect(grid->model()->index(0, 1)).center();
            // The click comes before the double-click, as the system sends them.
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, row);
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, row);
            // Only the customer list opens a form on double-click, and that form is closed at once
            // by the nested NextModal.
            EXPECT_EQ(customerForm.seen, title == QStringLiteral("Clientes"));
            // The list must be active again before press can send Enter to it.
            EXPECT_TRUE(QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }));
            openAfterDoubleClick = window->isVisible();
            if (!openAfterDoubleClick)
                return;
            // Enter closes a browse list, and the test expects QDialog::Rejected because nothing
            // is handed back.
            press(Qt::Key_Return);
            closedByEnter = !window->isVisible();
            result = static_cast<QDialog *>(window)->result();
            if (!closedByEnter)
                window->close(); // lets the opener return
        });
        c.open();
        // seen shows that a modal window actually appeared, so the other flags were set by the
        // handler.
        ASSERT_TRUE(browse.seen);
        EXPECT_EQ(title, QString::fromUtf8(c.title));
        EXPECT_TRUE(openAfterDoubleClick);
        EXPECT_TRUE(closedByEnter);
        EXPECT_EQ(result, QDialog::Rejected);
    }
}
