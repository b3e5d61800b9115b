/*
 * Drives the order form's item dialogs from start to finish with simulated keys and mouse clicks
 * against a seeded database. It covers the size dialog for a single product and the colour dialog
 * for a reference with colour variants. The ItemDialogs fixture loads kFixture; most tests call
 * startOrder to put a new order in insert state with its header chosen, then call enterProduct
 * once per line, handing the open modal dialog to a lambda that types into it. Results are checked
 * three ways: messages captured by DialogRecorder, rows read back by SQL through storedSizes,
 * number and text, and the form's memory tables through itens and allSizes. Some tests build a
 * TFrmPedidoItemGrade on its own, with its own TDmoPedido, to check its rules without the order
 * form.
 */
#include "OrderFormFixture.h"
#include "DialogRecorder.h"
#include "DmoPedido.h"
#include "FrmPedido.h"
#include "FrmPedidoItemGrade.h"
#include "FrmPedidoItemVariacao.h"
#include "MemField.h"
#include "MemTable.h"
#include "NextModal.h"
#include "QvrNumericEdit.h"
#include "ui_FrmPedido.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTest>
#include <QWindow>

namespace {

// Seed rows every test starts from, run in order by SetUpWith. The branch rows are deleted first
// so branch 1 is the only one. PRODUTOS_ESTOQUE rows are keyed by product, size number (GRADE) and
// branch; the tests treat GRADE 0 as the colour's own stock, separate from its sizes.
// PRODUTOS_TABELA gives the price in table 1, and PRODUTOS_TABELA_GRADE adds a per-size surcharge
// on top of it.
const char *const kFixture[] = {
    "DELETE FROM FILIAIS",
    "INSERT INTO TABELAS (TABELA, DESCRICAO) VALUES (1, 'VAREJO')",
    "INSERT INTO CONDICOES_PAGAMENTO (COND_PGTO, DESCRICAO) VALUES (30, '30 DIAS')",
    "INSERT INTO TIPO_COBRANCA (TIPO_COBRANCA, DESCRICAO) VALUES ('BOL', 'BOLETO')",
    "INSERT INTO FILIAIS (CNPJ_FILIAL, FILIAL, FANTASIA, ATIVO) VALUES ('11.111.111/0001-11', 1, 'MATRIZ', 1)",
    "INSERT INTO TIPOS_ENTREGAS (TIPO_ENTREGA_ID, TIPENT_DESCRICAO) VALUES (1, 'NORMAL')",
    "INSERT INTO CLIENTES (CLIENTE, PESSOA, FANTASIA, RAZAO_SOCIAL, CNPJ, CLIENTE_SITUACAO, LIMITE_TOTAL) "
    "VALUES (1, 'J', 'ALFA', 'ALFA MODAS LTDA', '11.222.333/0001-81', 1, 0)",
    // Sized: stock in branch 1 for 38 and 39 only, a surcharge on 39.
    "INSERT INTO PRODUTOS (PRODUTO, DESCRICAO, UNIDADE, GRADE, REFERENCIA_BASE, ATIVO, GESTOR_ESTOQUE) "
    "VALUES ('TENIS', 'TENIS CORRIDA', 'PR', 'N', 0, 1, 0)",
    "INSERT INTO PRODUTOS_GRADES (PRODUTO, GRADE, TAMANHO) VALUES ('TENIS', 1, '38')",
    "INSERT INTO PRODUTOS_GRADES (PRODUTO, GRADE, TAMANHO) VALUES ('TENIS', 2, '39')",
    "INSERT INTO PRODUTOS_GRADES (PRODUTO, GRADE, TAMANHO) VALUES ('TENIS', 3, '40')",
    "INSERT INTO PRODUTOS_ESTOQUE (PRODUTO, GRADE, FILIAL, ESTOQUE) VALUES ('TENIS', 1, 1, 5)",
    "INSERT INTO PRODUTOS_ESTOQUE (PRODUTO, GRADE, FILIAL, ESTOQUE) VALUES ('TENIS', 2, 1, 4)",
    "INSERT INTO PRODUTOS_TABELA_GRADE (PRODUTO, GRADE, TABELA, VALOR_ACRESCIMO) VALUES ('TENIS', 2, 1, 2.5)",
    "INSERT INTO PRODUTOS_TABELA (PRODUTO, TABELA, VALOR) VALUES ('TENIS', 1, 100)",
    "INSERT INTO PRODUTOS (PRODUTO, DESCRICAO, UNIDADE, GRADE, REFERENCIA_BASE, ATIVO, GESTOR_ESTOQUE) "
    "VALUES ('SEMGRADE', 'SEM TAMANHOS', 'UN', 'N', 0, 1, 1)",
    // A reference with three active colours (one blocked) and an inactive one, sold on order.
    "INSERT INTO PRODUTOS (PRODUTO, DESCRICAO, UNIDADE, GRADE, REFERENCIA, REFERENCIA_BASE, ATIVO, GESTOR_ESTOQUE) "
    "VALUES ('JAQUETA', 'JAQUETA NYLON', 'PC', 'N', 'JAQUETA', 1, 1, 1)",
    "INSERT INTO PRODUTOS (PRODUTO, DESCRICAO, UNIDADE, GRADE, REFERENCIA, DESCRICAO_VARIACAO, REFERENCIA_BASE, ATIVO, "
    "GESTOR_ESTOQUE) VALUES ('JAQUETA-AZ', 'JAQUETA NYLON AZUL', 'PC', 'N', 'JAQUETA', 'Azul', 0, 1, 1)",
    "INSERT INTO PRODUTOS (PRODUTO, DESCRICAO, UNIDADE, GRADE, REFERENCIA, DESCRICAO_VARIACAO, REFERENCIA_BASE, ATIVO, "
    "GESTOR_ESTOQUE) VALUES ('JAQUETA-PT', 'JAQUETA NYLON PRETA', 'PC', 'N', 'JAQUETA', 'Preta', 0, 1, 1)",
    "INSERT INTO PRODUTOS (PRODUTO, DESCRICAO, UNIDADE, GRADE, REFERENCIA, DESCRICAO_VARIACAO, REFERENCIA_BASE, ATIVO, "
    "GESTOR_ESTOQUE) VALUES ('JAQUETA-VM', 'JAQUETA NYLON VERMELHA', 'PC', 'N', 'JAQUETA', 'Vermelha', 0, 1, 1)",
    "INSERT INTO PRODUTOS (PRODUTO, DESCRICAO, UNIDADE, GRADE, REFERENCIA, DESCRICAO_VARIACAO, REFERENCIA_BASE, ATIVO, "
    "GESTOR_ESTOQUE) VALUES ('JAQUETA-VD', 'JAQUETA NYLON VERDE', 'PC', 'N', 'JAQUETA', 'Verde', 0, 0, 1)",
    "INSERT INTO PRODUTOS_GRADES (PRODUTO, GRADE, TAMANHO) VALUES ('JAQUETA-AZ', 1, 'P')",
    "INSERT INTO PRODUTOS_GRADES (PRODUTO, GRADE, TAMANHO) VALUES ('JAQUETA-AZ', 2, 'M')",
    "INSERT INTO PRODUTOS_GRADES (PRODUTO, GRADE, TAMANHO) VALUES ('JAQUETA-PT', 1, 'P')",
    "INSERT INTO PRODUTOS_GRADES (PRODUTO, GRADE, TAMANHO) VALUES ('JAQUETA-PT', 2, 'M')",
    "INSERT INTO PRODUTOS_GRADES (PRODUTO, GRADE, TAMANHO) VALUES ('JAQUETA-VM', 1, 'P')",
    "INSERT INTO PRODUTOS_GRADES (PRODUTO, GRADE, TAMANHO) VALUES ('JAQUETA-VM', 2, 'M')",
    "INSERT INTO PRODUTOS_TABELA (PRODUTO, TABELA, VALOR) VALUES ('JAQUETA-AZ', 1, 80)",
    "INSERT INTO PRODUTOS_TABELA (PRODUTO, TABELA, VALOR) VALUES ('JAQUETA-PT', 1, 90)",
    "INSERT INTO PRODUTOS_TABELA_GRADE (PRODUTO, GRADE, TABELA, VALOR_ACRESCIMO) VALUES ('JAQUETA-PT', 2, 1, 5)",
    "INSERT INTO PRODUTOS_AVISOS (PRODUTO_AVISO, MOVIMENTO, PRODUTO, VALIDADE_INICIAL, VALIDADE_FINAL, OBSERVACOES, "
    "BLOQUEAR) VALUES (1, 'BLOQUEIO', 'JAQUETA-VM', '2000-01-01', '2999-12-31', 'Recolhida', 1)",
    // A reference sold from stock: colour stock 3, size P 2 and M 1.
    "INSERT INTO PRODUTOS (PRODUTO, DESCRICAO, UNIDADE, GRADE, REFERENCIA, REFERENCIA_BASE, ATIVO, GESTOR_ESTOQUE) "
    "VALUES ('BLUSA', 'BLUSA LINHO', 'PC', 'N', 'BLUSA', 1, 1, 0)",
    "INSERT INTO PRODUTOS (PRODUTO, DESCRICAO, UNIDADE, GRADE, REFERENCIA, DESCRICAO_VARIACAO, REFERENCIA_BASE, ATIVO, "
    "GESTOR_ESTOQUE) VALUES ('BLUSA-BR', 'BLUSA LINHO BRANCA', 'PC', 'N', 'BLUSA', 'Branca', 0, 1, 0)",
    "INSERT INTO PRODUTOS_GRADES (PRODUTO, GRADE, TAMANHO) VALUES ('BLUSA-BR', 1, 'P')",
    "INSERT INTO PRODUTOS_GRADES (PRODUTO, GRADE, TAMANHO) VALUES ('BLUSA-BR', 2, 'M')",
    "INSERT INTO PRODUTOS_ESTOQUE (PRODUTO, GRADE, FILIAL, ESTOQUE) VALUES ('BLUSA-BR', 0, 1, 3)",
    "INSERT INTO PRODUTOS_ESTOQUE (PRODUTO, GRADE, FILIAL, ESTOQUE) VALUES ('BLUSA-BR', 1, 1, 2)",
    "INSERT INTO PRODUTOS_ESTOQUE (PRODUTO, GRADE, FILIAL, ESTOQUE) VALUES ('BLUSA-BR', 2, 1, 1)",
    "INSERT INTO PRODUTOS_TABELA (PRODUTO, TABELA, VALOR) VALUES ('BLUSA-BR', 1, 60)",
};

// Builds the expected text of a grid column from UTF-8 literals, so accented expectations compare
// equal to the QString cells that column returns.
QStringList words(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *one : texts)
        list << QString::fromUtf8(one);
    return list;
}

// Opening line of every out-of-stock message; the cases below append a blank line and then the
// colour, size, quantity and stock that failed.
const QString kSemEstoque = QStringLiteral("Estoque Indisponível! Verifique a Quantidade Informada!");

// Fixture for the item dialog tests. Its helpers assume OrderFormFixture's form, focus, press,
// type and query helpers, and that the order form is open before enterProduct is called.
class ItemDialogs : public OrderFormFixture {
protected:
    // Each test gets a database holding exactly the kFixture rows before any of its own exec
    // calls.
    void SetUp() override { SetUpWith(kFixture); }

    // A new order with its header filled, the code field focused.
    void startOrder()
    {
        // Focus must land on the order number editor first; Tab from it with no number entered is
        // what moves the form into stInsert. The assertions stop the helper early if either step
        // fails, and callers wrap it in ASSERT_NO_FATAL_FAILURE so the test stops too.
        open();
        ASSERT_EQ(focus(), form->EdtPrimaryKey());
        press(Qt::Key_Tab);
        ASSERT_EQ(form->State(), TStatePersistent::stInsert);
        // Header fields the order needs before a line can be stored; the delivery date is ten days
        // ahead so it never falls in the past.
        chooseInLookup(ui()->EdtCliente, QStringLiteral("ALFA"));
        chooseInLookup(ui()->EdtCondPgto, QStringLiteral("30"));
        chooseInLookup(ui()->EdtTipoCobranca, QStringLiteral("BOLETO"));
        ui()->EdtEntrega->setDate(QDate::currentDate().addDays(10));
    }

    // Types a product code and Enter; the dialog it opens is handed to answer.
    void enterProduct(const QString &code, const std::function<void(QWidget *)> &answer)
    {
        // Ctrl+A selects whatever the code strip held, so typing replaces a previous code instead
        // of appending to it.
        ui()->EdtCodigoProduto->setFocus();
        ASSERT_EQ(focus(), ui()->EdtCodigoProduto);
        press(Qt::Key_A, Qt::ControlModifier);
        type(code);
        bool answered = false;
        // NextModal runs this lambda on the next modal window, while the Return below is still
        // being handled. The code after press therefore runs only once the dialog is gone, and
        // answered shows whether the lambda ran at all.
        NextModal dialog([&](QWidget *window) {
            // Reports and closes a dialog the answer left open, so a failing case does not leave
            // it over the order form for the steps that follow.
            const auto closeLeftOpen = qScopeGuard([window] {
                if (window->isVisible()) {
                    ADD_FAILURE() << "the dialog did not close";
                    window->close();
                }
            });
            ASSERT_TRUE(QTest::qWaitForWindowActive(window));
            // The dialog hands the focus to its quantity editor once it is laid out.
            EXPECT_TRUE(QTest::qWaitFor([window] { return focus() && window->isAncestorOf(focus()); }));
            answer(window);
            answered = true;
        });
        press(Qt::Key_Return);
        EXPECT_TRUE(answered) << qPrintable(code);
        // Gives the order form back the active window so the test's next key presses reach it and
        // not the closed dialog.
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    // Display text of one cell, as the grid's model returns it for the default role; an empty cell
    // reads as an empty string.
    static QString cell(QTableView *grid, int row, int column)
    {
        return grid->model()->index(row, column).data().toString();
    }

    // Every row of one column, top to bottom, for comparing a whole column with words().
    static QStringList column(QTableView *grid, int column)
    {
        QStringList values;
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            values << cell(grid, row, column);
        return values;
    }

    // Sizes of a stored line, "GRADE=QUANTIDADE/VALOR_UNITARIO" by position.
    static QString storedSizes(int pedido, int sequencia)
    {
        return text(QStringLiteral("select list(GRADE || '=' || cast(QUANTIDADE as integer) || '/' || "
                                   "cast(VALOR_UNITARIO * 10 as integer), ' ') from (select GRADE, QUANTIDADE, "
                                   "VALOR_UNITARIO from PEDIDOS_ITENS_GRADE where PEDIDO = %1 and SEQUENCIA = %2 "
                                   "order by GRADE)")
                        .arg(pedido)
                        .arg(sequencia));
    }

    // The order's memory size rows of every line.
    static int allSizes(const TDmoPedido &dmo)
    {
        // The size table is a detail of the item table and normally shows only the current line's
        // rows. Clearing the master source exposes the rows of all lines, so RecordCount counts
        // them all.
        TMemTable *grades = dmo.CdsPedidoItemGrades();
        grades->SetMasterSource(nullptr, QString());
        const int count = grades->RecordCount();
        // Restores the link to the item table with its index; without it the size table would stay
        // unfiltered for the rest of the test.
        grades->SetMasterSource(dmo.CdsPedidoItens(), TDmoPedido::GetIdxCdsPedidoItemGrades());
        return count;
    }

};

// TENIS is priced at 100 with a 2.50 surcharge on size 39. Typing 2 on 38 and 3 on 39 gives a line
// of 5 pairs worth 500, plus 3 × 2.50 = 7.50 in surcharges, so the order total is 507.50.
TEST_F(ItemDialogs, SizeDialog_ByKeysOnly_StoresEverySizeTheTotalAndTheSurcharge)
{
    DialogRecorder dialogs;
    ASSERT_NO_FATAL_FAILURE(startOrder());
    enterProduct(QStringLiteral("TENIS"), [](QWidget *window) {
        auto *grid = window->findChild<QTableView *>(QStringLiteral("DbgProdutosGrade"));
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Produto: TENIS"));
        EXPECT_EQ(window->findChild<QLabel *>(QStringLiteral("LabStatus"))->text(), QStringLiteral("Pronta Entrega"));
        EXPECT_EQ(window->findChild<QLabel *>(QStringLiteral("LabelValorUnitario"))->text(), QStringLiteral("100,00"));
        EXPECT_EQ(column(grid, 0), words({ "38", "39", "40" }));
        // TENIS has stock rows for 38 (5) and 39 (4) only, so size 40 shows an empty cell rather
        // than 0.
        EXPECT_EQ(column(grid, 2), words({ "5", "4", "" })) << "stock of the branch; none shows empty";
        EXPECT_EQ(column(grid, 3), words({ "0,00", "2,50", "0,00" }));
        ASSERT_EQ(focus()->objectName(), QStringLiteral("EdtQtde")) << "the quantity of the first size is ready";
        auto *total = window->findChild<QLabel *>(QStringLiteral("LabQuantidadeTotal"));
        type(QStringLiteral("2"));
        EXPECT_EQ(total->text(), QStringLiteral("2")) << "the total follows the key";
        press(Qt::Key_Down);
        type(QStringLiteral("3"));
        EXPECT_EQ(total->text(), QStringLiteral("5"));
        press(Qt::Key_Up);
        // Moving back up selects the value already in the field, so typing there would replace it
        // rather than append to it.
        EXPECT_EQ(qobject_cast<QLineEdit *>(focus())->selectedText(), QStringLiteral("2")) << "back on 38";
        // Return moves down one size, as Down does. From 38 two presses reach 40, and a third
        // press beyond the last size confirms the dialog.
        press(Qt::Key_Return);
        press(Qt::Key_Return);
        EXPECT_EQ(column(grid, 1), words({ "2", "3", "" }));
        EXPECT_TRUE(window->isVisible());
        press(Qt::Key_Return); // past the last size: confirms
        EXPECT_FALSE(window->isVisible());
    });
    EXPECT_TRUE(dialogs.texts().isEmpty()) << qPrintable(dialogs.texts().join(QLatin1Char('|')));
    // The first stored line writes the order header as well, so the form has an order number only
    // from this point on.
    const int pedido = form->PedidoNumber();
    ASSERT_GT(pedido, 0) << "the first line stored the order";
    EXPECT_EQ(number(QStringLiteral("select count(*) from PEDIDOS_ITENS where PEDIDO = %1 and SEQUENCIA = 1 and "
                                    "PRODUTO = 'TENIS' and QUANTIDADE = 5 and VALOR_TOTAL = 500")
                         .arg(pedido)),
        1);
    // All three sizes are stored, including 40 at zero; size rows carry the surcharge, so 39 shows
    // 25 (2.50 × 10).
    EXPECT_EQ(storedSizes(pedido, 1), QStringLiteral("1=2/0 2=3/25 3=0/0")) << "every size, also those at 0";
    EXPECT_DOUBLE_EQ(itens()->FieldByName(QStringLiteral("TOTAL_ACRESCIMO"))->AsFloat(), 7.5);
    EXPECT_EQ(ui()->EdtTotalAcrescimos->text(), QStringLiteral("7,50"));
    EXPECT_EQ(ui()->EdtTotalPedido->text(), QStringLiteral("507,50"));
    EXPECT_EQ(focus(), ui()->EdtCodigoProduto) << "ready for the next code";
    EXPECT_FALSE(ui()->EdtQtde->isReadOnly());

    // F2 confirms too, and changing the line replaces its sizes.
    enterProduct(QStringLiteral("TENIS"), [](QWidget *window) {
        auto *grid = window->findChild<QTableView *>(QStringLiteral("DbgProdutosGrade"));
        EXPECT_EQ(column(grid, 1), words({ "2", "3", "" })) << "the line's quantities";
        type(QStringLiteral("1"));
        press(Qt::Key_Down);
        type(QStringLiteral("0"));
        press(Qt::Key_F2);
        EXPECT_FALSE(window->isVisible());
    });
    EXPECT_EQ(number(QStringLiteral("select count(*) from PEDIDOS_ITENS where PEDIDO = %1").arg(pedido)), 1);
    EXPECT_EQ(number(QStringLiteral("select QUANTIDADE from PEDIDOS_ITENS where PEDIDO = %1").arg(pedido)), 1);
    EXPECT_EQ(storedSizes(pedido, 1), QStringLiteral("1=1/0 2=0/25 3=0/0"));
    // Three rows in total across the order proves the second confirmation replaced the three
    // earlier rows instead of adding three more.
    EXPECT_EQ(allSizes(*form->Dmo()), 3) << "the line's sizes were replaced, not added";
    EXPECT_DOUBLE_EQ(itens()->FieldByName(QStringLiteral("TOTAL_ACRESCIMO"))->AsFloat(), 0);
    EXPECT_EQ(ui()->EdtTotalAcrescimos->text(), QStringLiteral("0,00"));
}

TEST_F(ItemDialogs, Limits_ALineAboveTheLargestQuantityIsRefusedInItsDialog)
{
    // With TENIS no longer limited by stock, only the per-line quantity limit can refuse the
    // amounts typed.
    exec(QStringLiteral("UPDATE PRODUTOS SET GESTOR_ESTOQUE = 1 WHERE PRODUTO = 'TENIS'"));
    const QString limite = QStringLiteral("Quantidade Acima do Limite! A Quantidade Máxima por Item é 999.999.");
    DialogRecorder dialogs;
    ASSERT_NO_FATAL_FAILURE(startOrder());
    // Sizes within the limit each, but not together: the line is their sum.
    enterProduct(QStringLiteral("TENIS"), [&](QWidget *window) {
        type(QStringLiteral("600000"));
        press(Qt::Key_Down);
        type(QStringLiteral("400000"));
        press(Qt::Key_F2);
        EXPECT_EQ(dialogs.texts(), QStringList { limite });
        EXPECT_TRUE(window->isVisible()) << "the quantities are there to be mended";
        press(Qt::Key_A, Qt::ControlModifier);
        type(QStringLiteral("399999"));
        press(Qt::Key_F2);
        EXPECT_FALSE(window->isVisible());
    });
    const int pedido = form->PedidoNumber();
    EXPECT_EQ(number(QStringLiteral("select QUANTIDADE from PEDIDOS_ITENS where PEDIDO = %1").arg(pedido)), 999999);

    // A colour is a line too.
    dialogs.requests.clear();
    // A single colour over the limit is refused too, and the message is prefixed with that
    // colour's product code. Esc then leaves without writing, so the order keeps its one TENIS
    // line.
    enterProduct(QStringLiteral("JAQUETA"), [&](QWidget *window) {
        type(QStringLiteral("1000000")); // AZ / P
        press(Qt::Key_F2);
        EXPECT_EQ(dialogs.texts(), QStringList { QStringLiteral("JAQUETA-AZ: ") + limite });
        EXPECT_TRUE(window->isVisible());
        press(Qt::Key_Escape);
    });
    EXPECT_EQ(number(QStringLiteral("select count(*) from PEDIDOS_ITENS where PEDIDO = %1").arg(pedido)), 1);
}

TEST_F(ItemDialogs, SizeDialog_StockLimitsOnlyProductsSoldFromStock)
{
    // One row per stock mode of TENIS: gestor is written to GESTOR_ESTOQUE, status is the label
    // the dialog must show for it, and message is the exact text expected after F2, or empty when
    // F2 must accept.
    struct Case {
        int gestor;
        const char *status;
        const char *typed; // into 38 (stock 5) and 40 (no stock row)
        const char *typed40;
        QString message; // empty: confirmed
    };
    // Only mode 0 ("Pronta Entrega") checks stock: 5 on 38 fits its stock of 5, 6 does not, and
    // size 40 with no stock row counts as stock 0. Modes 1 and 2 accept amounts above stock. Any
    // mode refuses a dialog with all quantities at zero.
    const Case cases[] = {
        { 0, "Pronta Entrega", "5", "", QString() },
        { 0, "Pronta Entrega", "6", "", kSemEstoque + QStringLiteral("\n\nTamanho: 38\nQuantidade: 6 - Estoque: 5") },
        { 0, "Pronta Entrega", "1", "1", kSemEstoque + QStringLiteral("\n\nTamanho: 40\nQuantidade: 1 - Estoque: 0") },
        { 1, "Pedido", "6", "1", QString() },
        { 2, "Indisponível", "60", "", QString() },
        { 1, "Pedido", "0", "", QStringLiteral("Quantidade não informada!") },
    };
    // A separate data module reached by the stand-alone dialog; allSizes reads its size table to
    // see what each case wrote.
    TDmoPedido dmo;
    for (const Case &c : cases) {
        exec(QStringLiteral("update PRODUTOS set GESTOR_ESTOQUE = %1 where PRODUTO = 'TENIS'").arg(c.gestor));
        DialogRecorder dialogs;
        // Stands in for the order form's quantity editor, which the dialog fills with the line
        // total on success and leaves empty on refusal.
        TQvrNumericEdit quantidade;
        TFrmPedidoItemGrade dialog;
        dialog.SetPedido(1);
        dialog.SetSequencia(1);
        // The code is padded with spaces; the case still expects TENIS's status and sizes, so the
        // dialog must trim what it is given.
        dialog.SetProduto(QStringLiteral(" TENIS "));
        dialog.SetCodigoFilial(1);
        dialog.SetCodigoTabela(1);
        dialog.SetEdtQtde(&quantidade);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        ASSERT_TRUE(QTest::qWaitFor([&] { return focus() == dialog.QtdeEditor(); }));
        EXPECT_EQ(dialog.findChild<QLabel *>(QStringLiteral("LabStatus"))->text(), QString::fromUtf8(c.status));
        type(QString::fromUtf8(c.typed));
        // Two Downs move from 38 past 39 to 40, where typed40 is entered; an empty string types
        // nothing.
        press(Qt::Key_Down);
        press(Qt::Key_Down);
        type(QString::fromUtf8(c.typed40));
        press(Qt::Key_F2);
        EXPECT_EQ(dialogs.texts().join(QLatin1Char('|')), c.message) << c.gestor << " " << c.typed;
        EXPECT_EQ(dialog.isVisible(), !c.message.isEmpty()) << c.typed;
        // Confirming writes all three sizes of TENIS, even those left at zero, while a refusal
        // writes none.
        EXPECT_EQ(allSizes(dmo), c.message.isEmpty() ? 3 : 0) << c.typed;
        if (c.message.isEmpty()) {
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            EXPECT_GT(quantidade.Value(), 0);
        } else {
            EXPECT_EQ(quantidade.text(), QString()) << "the order form's quantity is untouched";
            EXPECT_EQ(focus(), dialog.QtdeEditor()) << "the quantity is where to fix it";
            press(Qt::Key_Escape);
            EXPECT_FALSE(dialog.isVisible());
            EXPECT_EQ(dialog.result(), QDialog::Rejected);
        }
        // Resets the item tables so the next case starts with no size rows, which its expected
        // count of 3 or 0 relies on.
        dmo.RecreateItemTables();
    }
}

TEST_F(ItemDialogs, QuantityEditor_RefusesWhatIsNoQuantityAndSaysWhy)
{
    // typed is what the keys enter, shown is what the editor must then display, stored is the
    // QUANTIDADE the current size row must hold, and told is whether the hint label must have
    // text.
    struct Case {
        const char *typed;
        const char *shown;
        double stored;
        bool told;
    };
    // Characters that cannot form a quantity are dropped and reported in the hint: letters and
    // signs vanish ("1e9" becomes "19"), a second comma is ignored, and long input is cut to 12
    // digits. A lone comma, a dot used as thousands separator ("1.500" stores 1500) and a decimal
    // comma are accepted silently.
    const Case cases[] = {
        { "abc", "", 0, true },
        { "1,2,3", "1,23", 1.23, true },
        { "-5", "5", 5, true },
        { "1e9", "19", 19, true },
        { ",", ",", 0, false },
        { "123456789012345678901234567890", "123456789012", 123456789012.0, true },
        { "1.500", "1.500", 1500, false },
        { "2,5", "2,5", 2.5, false },
    };
    // With the product not limited by stock, the large and negative cases are judged only by the
    // editor and not by a stock message.
    exec(QStringLiteral("update PRODUTOS set GESTOR_ESTOQUE = 1 where PRODUTO = 'TENIS'"));
    TDmoPedido dmo;
    DialogRecorder dialogs;
    TFrmPedidoItemGrade dialog;
    dialog.SetProduto(QStringLiteral("TENIS"));
    dialog.SetCodigoFilial(1);
    dialog.SetCodigoTabela(1);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    ASSERT_TRUE(QTest::qWaitFor([&] { return focus() == dialog.QtdeEditor(); }));
    auto *hint = dialog.findChild<QLabel *>(QStringLiteral("LabAviso"));
    for (const Case &c : cases) {
        ASSERT_EQ(focus(), dialog.QtdeEditor());
        press(Qt::Key_A, Qt::ControlModifier);
        press(Qt::Key_Delete);
        // The hint is cleared before each case so it reflects only the keys of that case.
        hint->clear();
        type(QString::fromUtf8(c.typed));
        EXPECT_EQ(dialog.QtdeEditor()->text(), QString::fromUtf8(c.shown)) << c.typed;
        EXPECT_DOUBLE_EQ(dialog.Items()->FieldByName(QStringLiteral("QUANTIDADE"))->AsFloat(), c.stored) << c.typed;
        EXPECT_EQ(!hint->text().isEmpty(), c.told) << c.typed;
    }
    // The editor's refusals are shown in the hint only, never as a message box.
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

TEST_F(ItemDialogs, SizeDialog_ProductWithoutSizesCannotBeConfirmedAndEscStoresNothing)
{
    DialogRecorder dialogs;
    ASSERT_NO_FATAL_FAILURE(startOrder());
    // SEMGRADE has no size rows, so the grid is empty and the hint label explains why. F2 then has
    // no quantity to confirm and refuses with the usual message; keys go to the window itself.
    enterProduct(QStringLiteral("SEMGRADE"), [&](QWidget *window) {
        auto *grid = window->findChild<QTableView *>(QStringLiteral("DbgProdutosGrade"));
        EXPECT_EQ(grid->model()->rowCount(), 0);
        EXPECT_FALSE(window->findChild<QLabel *>(QStringLiteral("LabAviso"))->text().isEmpty());
        QTest::keyClick(window, Qt::Key_F2);
        EXPECT_EQ(dialogs.texts(), QStringList { QStringLiteral("Quantidade não informada!") });
        EXPECT_TRUE(window->isVisible());
        QTest::keyClick(window, Qt::Key_Escape);
    });
    // Leaving with Esc clears the code strip and returns focus there, ready for another code.
    EXPECT_TRUE(ui()->EdtCodigoProduto->text().isEmpty()) << "the strip is cleared";
    EXPECT_EQ(focus(), ui()->EdtCodigoProduto);
    EXPECT_EQ(number(QStringLiteral("select count(*) from PEDIDOS_ITENS")), 0);

    // Cancelar after typing leaves nothing either.
    enterProduct(QStringLiteral("TENIS"), [](QWidget *window) {
        type(QStringLiteral("1"));
        QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("BtnCancel")), Qt::LeftButton);
    });
    EXPECT_EQ(number(QStringLiteral("select count(*) from PEDIDOS_ITENS")), 0);
    EXPECT_EQ(allSizes(*form->Dmo()), 0);
}

// The JAQUETA reference lists only its active colours (VD is inactive) with their table-1 prices;
// VM has no price row and shows 0,00. Each colour has sizes P and M and becomes its own order
// line.
TEST_F(ItemDialogs, ColourDialog_WritesOneLinePerColourAndKeepsTheSizeTotals)
{
    DialogRecorder dialogs;
    ASSERT_NO_FATAL_FAILURE(startOrder());
    // A first colour on the order, then the reference: the colour at 0 there stays as it is.
    enterProduct(QStringLiteral("JAQUETA"), [](QWidget *window) {
        EXPECT_EQ(window->findChild<QLabel *>(QStringLiteral("LabReferencia"))->text(),
            QStringLiteral("JAQUETA - JAQUETA NYLON"));
        EXPECT_EQ(window->findChild<QLabel *>(QStringLiteral("LabStatus"))->text(), QStringLiteral("Pedido"));
        auto *colours = window->findChild<QTableView *>(QStringLiteral("DBGridItems"));
        EXPECT_EQ(column(colours, 0), words({ "JAQUETA-AZ", "JAQUETA-PT", "JAQUETA-VM" })) << "active colours only";
        EXPECT_EQ(column(colours, 6), words({ "80,00", "90,00", "0,00" }));
        ASSERT_EQ(focus()->objectName(), QStringLiteral("EdtQtde"));
        type(QStringLiteral("4")); // AZ / P
        press(Qt::Key_F2);
        EXPECT_FALSE(window->isVisible());
    });
    const int pedido = form->PedidoNumber();
    // The header is stored before the colour lines, which gives them an order number to attach to.
    ASSERT_GT(pedido, 0) << "the order was stored before its colours";
    EXPECT_EQ(storedSizes(pedido, 1), QStringLiteral("1=4/0 2=0/0"));
    EXPECT_TRUE(dialogs.texts().isEmpty()) << qPrintable(dialogs.texts().join(QLatin1Char('|')));

    enterProduct(QStringLiteral("JAQUETA"), [](QWidget *window) {
        auto *colours = window->findChild<QTableView *>(QStringLiteral("DBGridItems"));
        auto *sizes = window->findChild<QTableView *>(QStringLiteral("DBGridItemsVar"));
        auto *totals = window->findChild<QTableView *>(QStringLiteral("DBGSomaGrade"));
        EXPECT_EQ(column(colours, 1), words({ "4", "", "" })) << "the colour already ordered";
        // The totals grid sums each size over all colours, listing only sizes with a quantity:
        // just P with 4 from AZ.
        EXPECT_EQ(column(totals, 0), words({ "P" }));
        EXPECT_EQ(column(totals, 1), words({ "4" }));
        // AZ goes to 0; Enter past its last size goes to PT.
        type(QStringLiteral("0"));
        EXPECT_EQ(column(totals, 1), words({ "" })) << "the total follows the key down";
        // Two Returns step past AZ's P and M, and the cursor moves to the next colour's first
        // size.
        press(Qt::Key_Return);
        press(Qt::Key_Return);
        EXPECT_EQ(cell(colours, colours->currentIndex().row(), 0), QStringLiteral("JAQUETA-PT"));
        // PT gets P = 2 and M = 3, a colour total of 5. Going back up and typing 1 makes P = 1, so
        // the totals read P 1 and M 3.
        type(QStringLiteral("2"));
        press(Qt::Key_Down);
        type(QStringLiteral("3"));
        EXPECT_EQ(column(sizes, 1), words({ "2", "3" }));
        EXPECT_EQ(column(colours, 1), words({ "", "5", "" }));
        EXPECT_EQ(column(totals, 0), words({ "P", "M" }));
        EXPECT_EQ(column(totals, 1), words({ "2", "3" }));
        press(Qt::Key_Up);
        type(QStringLiteral("1"));
        EXPECT_EQ(column(totals, 1), words({ "1", "3" })) << "and up again";
        press(Qt::Key_F2);
        EXPECT_FALSE(window->isVisible());
    });
    EXPECT_TRUE(dialogs.texts().isEmpty()) << qPrintable(dialogs.texts().join(QLatin1Char('|')));
    EXPECT_EQ(number(QStringLiteral("select count(*) from PEDIDOS_ITENS where PEDIDO = %1").arg(pedido)), 2);
    // Typing 0 over a colour already on the order does not remove or zero its line: AZ stays at 4.
    EXPECT_EQ(number(QStringLiteral("select QUANTIDADE from PEDIDOS_ITENS where PEDIDO = %1 and SEQUENCIA = 1 and "
                                    "PRODUTO = 'JAQUETA-AZ'")
                         .arg(pedido)),
        4)
        << "a colour set to 0 keeps its line";
    EXPECT_EQ(storedSizes(pedido, 1), QStringLiteral("1=4/0 2=0/0"));
    // PT's line is 1 + 3 = 4 pieces at 90, worth 360. The surcharge of 5 on M applies to 3 pieces,
    // giving 15,00. Products total 320 (AZ, 4 × 80) plus 360, which is 680,00.
    EXPECT_EQ(number(QStringLiteral("select count(*) from PEDIDOS_ITENS where PEDIDO = %1 and SEQUENCIA = 2 and "
                                    "PRODUTO = 'JAQUETA-PT' and QUANTIDADE = 4 and VALOR_TOTAL = 360")
                         .arg(pedido)),
        1);
    EXPECT_EQ(storedSizes(pedido, 2), QStringLiteral("1=1/0 2=3/50"));
    EXPECT_EQ(itens()->RecordCount(), 2) << "the order form shows both lines";
    // Two size rows per colour line, so four in total.
    EXPECT_EQ(allSizes(*form->Dmo()), 4);
    EXPECT_EQ(ui()->EdtTotalAcrescimos->text(), QStringLiteral("15,00"));
    EXPECT_EQ(ui()->EdtTotalProdutos->text(), QStringLiteral("680,00"));

    // The same colour again changes its own line.
    enterProduct(QStringLiteral("JAQUETA"), [](QWidget *window) {
        auto *colours = window->findChild<QTableView *>(QStringLiteral("DBGridItems"));
        EXPECT_EQ(column(colours, 1), words({ "4", "4", "" }));
        type(QStringLiteral("6"));
        press(Qt::Key_F2);
    });
    EXPECT_EQ(number(QStringLiteral("select count(*) from PEDIDOS_ITENS where PEDIDO = %1").arg(pedido)), 2);
    EXPECT_EQ(storedSizes(pedido, 1), QStringLiteral("1=6/0 2=0/0"));
    EXPECT_EQ(allSizes(*form->Dmo()), 4);
}

TEST_F(ItemDialogs, ColourDialog_StopsAtABlockingNoticeAtStockAndWithoutQuantities)
{
    // downs is how many Returns move the cursor before typing. Each JAQUETA colour has two sizes,
    // so four Returns pass AZ and PT and reach VM / P. message is what F2 must report; an empty
    // one means F2 stays silent.
    struct Case {
        const char *reference;
        int downs; // Enter presses before typing: to the colour and size to fill
        const char *typed;
        QString message;
    };
    // The cases: F2 with nothing typed keeps the dialog open without a message; VM carries an
    // active blocking notice, so any quantity on it is refused; on BLUSA-BR, which is sold from
    // stock, 3 on P exceeds its 2 and 2 on M exceeds its 1.
    const Case cases[] = {
        { "JAQUETA", 0, "", QString() }, // nothing typed: stays open
        { "JAQUETA", 4, "1", QStringLiteral("[ Código: JAQUETA-VM ]\nRecolhida\nStatus: BLOQUEADO") },
        // P has 2, M has 1: the message names the colour and the size short.
        { "BLUSA", 0, "3", kSemEstoque + QStringLiteral("\n\nCor: Branca (BLUSA-BR)\nTamanho: P\nQuantidade: 3 - Estoque: 2") },
        { "BLUSA", 1, "2", kSemEstoque + QStringLiteral("\n\nCor: Branca (BLUSA-BR)\nTamanho: M\nQuantidade: 2 - Estoque: 1") },
    };
    DialogRecorder dialogs;
    ASSERT_NO_FATAL_FAILURE(startOrder());
    for (const Case &c : cases) {
        dialogs.requests.clear();
        enterProduct(QString::fromUtf8(c.reference), [&c](QWidget *window) {
            for (int down = 0; down < c.downs; ++down)
                press(Qt::Key_Return);
            type(QString::fromUtf8(c.typed));
            press(Qt::Key_F2);
            EXPECT_TRUE(window->isVisible()) << c.reference << " " << c.typed;
            EXPECT_EQ(focus()->objectName(), QStringLiteral("EdtQtde"));
            press(Qt::Key_Escape);
        });
        // ESC after typing asks before the quantities go.
        QStringList told = c.message.isEmpty() ? QStringList() : QStringList { c.message };
        // Only cases that typed something get the leave question when Esc is pressed, after any
        // message F2 produced.
        if (*c.typed)
            told << QStringLiteral("As quantidades informadas não foram confirmadas. Deseja Finalizar ?");
        EXPECT_EQ(dialogs.texts(), told) << c.reference << " " << c.typed;
        EXPECT_EQ(number(QStringLiteral("select count(*) from PEDIDOS_ITENS")), 0);
    }
    EXPECT_EQ(itens()->RecordCount(), 0);

    // Each size within its stock, the colour as a whole above its own.
    exec(QStringLiteral("update PRODUTOS_ESTOQUE set ESTOQUE = 2 where PRODUTO = 'BLUSA-BR' and GRADE = 0"));
    dialogs.requests.clear();
    enterProduct(QStringLiteral("BLUSA"), [](QWidget *window) {
        type(QStringLiteral("2"));
        press(Qt::Key_Return);
        type(QStringLiteral("1"));
        press(Qt::Key_F2);
        EXPECT_TRUE(window->isVisible());
        press(Qt::Key_Escape);
    });
    EXPECT_EQ(dialogs.texts().value(0),
        kSemEstoque + QStringLiteral("\n\nCor: Branca (BLUSA-BR)\nQuantidade: 3 - Estoque: 2"));
    // Puts the colour stock back to 3, so the same 2 + 1 fits every limit and is stored as a line
    // of 3.
    exec(QStringLiteral("update PRODUTOS_ESTOQUE set ESTOQUE = 3 where PRODUTO = 'BLUSA-BR' and GRADE = 0"));

    // Within the stock both sizes go through.
    enterProduct(QStringLiteral("BLUSA"), [](QWidget *window) {
        type(QStringLiteral("2"));
        press(Qt::Key_Return);
        type(QStringLiteral("1"));
        press(Qt::Key_F2);
        EXPECT_FALSE(window->isVisible());
    });
    EXPECT_EQ(number(QStringLiteral("select QUANTIDADE from PEDIDOS_ITENS where PRODUTO = 'BLUSA-BR'")), 3);
}

TEST_F(ItemDialogs, ColourDialog_AColourThatFailsLeavesNeitherLineNorSizesAndTheOthersAreWritten)
{
    // The database refuses one size row of the second colour.
    exec(QStringLiteral("CREATE EXCEPTION E_TAMANHO_RECUSADO 'tamanho recusado'"));
    exec(QStringLiteral("CREATE TRIGGER T_RECUSA_TAMANHO FOR PEDIDOS_ITENS_GRADE BEFORE INSERT AS BEGIN "
                        "IF (NEW.PRODUTO = 'JAQUETA-PT' AND NEW.GRADE = 2) THEN EXCEPTION E_TAMANHO_RECUSADO; END"));
    DialogRecorder dialogs;
    ASSERT_NO_FATAL_FAILURE(startOrder());
    enterProduct(QStringLiteral("JAQUETA"), [](QWidget *window) {
        type(QStringLiteral("2")); // AZ / P
        press(Qt::Key_Return);
        press(Qt::Key_Return);
        type(QStringLiteral("3")); // PT / P
        press(Qt::Key_F2);
        // The dialog closes once a colour has been written, even though another failed.
        EXPECT_FALSE(window->isVisible()) << "one colour was written";
    });
    // Exactly one message, naming the colour that could not be stored, followed by the database's
    // reason.
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts().first().startsWith(QStringLiteral("Não foi possível gravar:\nJAQUETA-PT")))
        << qPrintable(dialogs.texts().first());
    // AZ is written with both its size rows, while PT leaves no line and no size rows behind.
    EXPECT_EQ(text(QStringLiteral("select list(PRODUTO) from PEDIDOS_ITENS")), QStringLiteral("JAQUETA-AZ"));
    EXPECT_EQ(number(QStringLiteral("select count(*) from PEDIDOS_ITENS_GRADE where PRODUTO = 'JAQUETA-PT'")), 0);
    EXPECT_EQ(number(QStringLiteral("select count(*) from PEDIDOS_ITENS_GRADE where PRODUTO = 'JAQUETA-AZ'")), 2);
    // The memory tables match the database: one line, and the two size rows of AZ.
    EXPECT_EQ(itens()->RecordCount(), 1) << "the screen shows what is stored";
    EXPECT_EQ(allSizes(*form->Dmo()), 2);
}

// ESC, Cancelar and the title bar ask before dropping typed quantities; No keeps them.
TEST_F(ItemDialogs, TypedQuantities_LeavingAsksAndNoKeepsThem)
{
    // Three ways of leaving that must behave the same: the Esc key, the Cancelar button, and
    // closing the native window as its title bar would.
    enum class Way { Esc, Cancelar, TitleBar };
    const QString question = QStringLiteral("As quantidades informadas não foram confirmadas. Deseja Finalizar ?");
    DialogRecorder dialogs;
    ASSERT_NO_FATAL_FAILURE(startOrder());
    // Each way is tried on the size dialog (TENIS) and on the colour dialog (JAQUETA).
    for (const char *code : { "TENIS", "JAQUETA" }) {
        for (const Way way : { Way::Esc, Way::Cancelar, Way::TitleBar }) {
            const QString label = QStringLiteral("%1 way %2").arg(QLatin1String(code)).arg(int(way));
            dialogs.requests.clear();
            enterProduct(QString::fromLatin1(code), [&](QWidget *window) {
                const auto leave = [&] {
                    switch (way) {
                    case Way::Esc:
                        press(Qt::Key_Escape);
                        break;
                    case Way::Cancelar:
                        QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("BtnCancel")), Qt::LeftButton);
                        break;
                    case Way::TitleBar:
                        window->windowHandle()->close();
                        break;
                    }
                };
                auto *editor = window->findChild<QLineEdit *>(QStringLiteral("EdtQtde"));
                ASSERT_NE(editor, nullptr);
                type(QStringLiteral("2"));
                // Answering No to the question must keep the dialog open with the typed 2 still in
                // the editor. Answering Yes on the second try then closes it without writing
                // anything.
                dialogs.answer = false;
                leave();
                EXPECT_EQ(dialogs.texts(), QStringList { question }) << qPrintable(label);
                EXPECT_TRUE(window->isVisible()) << qPrintable(label);
                EXPECT_EQ(editor->text(), QStringLiteral("2")) << qPrintable(label);
                dialogs.answer = true;
                // Focus goes back to the quantity editor so Esc, on the second try, reaches the
                // dialog as it did the first time.
                editor->setFocus();
                leave();
                EXPECT_FALSE(window->isVisible()) << qPrintable(label);
            });
            EXPECT_EQ(dialogs.texts(), (QStringList { question, question })) << qPrintable(label);
            EXPECT_EQ(number(QStringLiteral("select count(*) from PEDIDOS_ITENS")), 0) << qPrintable(label);
            EXPECT_EQ(itens()->RecordCount(), 0) << qPrintable(label);
        }
        // Nothing typed: nothing to ask.
        dialogs.requests.clear();
        // Leaving with no quantity typed closes at once, with no question.
        enterProduct(QString::fromLatin1(code), [](QWidget *window) {
            press(Qt::Key_Escape);
            EXPECT_FALSE(window->isVisible());
        });
        EXPECT_TRUE(dialogs.texts().isEmpty()) << code;
    }
}

// F2 confirms the sizes, the next F2 saves the order, and the status bar keeps its number.
TEST_F(ItemDialogs, SizesConfirmedThenOrderSavedWithF2_TheStatusBarTellsTheOrderNumber)
{
    DialogRecorder dialogs;
    ASSERT_NO_FATAL_FAILURE(startOrder());
    enterProduct(QStringLiteral("TENIS"), [](QWidget *window) {
        type(QStringLiteral("2"));
        // F2 inside the dialog only confirms the sizes and stores the line; saving the order is
        // left to the F2 on the form below.
        press(Qt::Key_F2);
        EXPECT_FALSE(window->isVisible());
    });
    const int pedido = form->PedidoNumber();
    ASSERT_GT(pedido, 0);
    // This F2 reaches the order form, which saves the order and empties itself for the next one.
    press(Qt::Key_F2);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << qPrintable(dialogs.texts().join(QLatin1Char('|')));
    EXPECT_EQ(form->State(), TStatePersistent::stEmpty) << "ready for the next order";
    EXPECT_EQ(form->EdtPrimaryKey()->text(), QString());
    // The status panel must keep the saved order's number after the form has been emptied.
    EXPECT_TRUE(form->StatusPanel(7) == QStringLiteral("Pedido %1 salvo.").arg(pedido))
        << qPrintable(form->StatusPanel(7));
    EXPECT_EQ(number(QStringLiteral("select count(*) from PEDIDOS_ITENS where PEDIDO = %1 and QUANTIDADE = 2").arg(pedido)),
        1);
}

TEST_F(ItemDialogs, ColourLine_ShowsItsDeliveryTermAtOnce)
{
    // Delivery term 3 is set only on JAQUETA-PT, so the line written for that colour must show it.
    exec(QStringLiteral("INSERT INTO TIPOS_ENTREGAS_ITEM (TIPO_ENTREGA_ITEM, TEITEM_DESCRICAO, TEITEM_DIAS_ENTREGA) "
                        "VALUES (3, 'PROGRAMADO', 30)"));
    exec(QStringLiteral("UPDATE PRODUTOS SET TIPO_ENTREGA = 3 WHERE PRODUTO = 'JAQUETA-PT'"));
    DialogRecorder dialogs;
    ASSERT_NO_FATAL_FAILURE(startOrder());
    enterProduct(QStringLiteral("JAQUETA"), [](QWidget *window) {
        // Two Returns pass AZ's P and M; 2 goes on PT / P, so the only line is JAQUETA-PT.
        press(Qt::Key_Return);
        press(Qt::Key_Return); // on to PT / P
        type(QStringLiteral("2"));
        press(Qt::Key_F2);
        EXPECT_FALSE(window->isVisible());
    });
    ASSERT_EQ(itens()->RecordCount(), 1);
    QTableView *grid = ui()->DbgProdutos;
    QStringList titles;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        titles << grid->model()->headerData(c, Qt::Horizontal).toString();
    // Columns are found by header title, so the checks hold if the grid's columns are reordered. A
    // missing title gives -1, which the asserts reject.
    const int entrega = int(titles.indexOf(QStringLiteral("Entrega")));
    const int dias = int(titles.indexOf(QStringLiteral("Dias")));
    ASSERT_GE(entrega, 0);
    ASSERT_GE(dias, 0);
    EXPECT_EQ(cell(grid, 0, 1), QStringLiteral("JAQUETA-PT"));
    EXPECT_EQ(cell(grid, 0, entrega), QStringLiteral("PROGRAMADO"));
    EXPECT_EQ(cell(grid, 0, dias), QStringLiteral("30"));
    // The term's description appears in the order's deliveries text as soon as the line is stored.
    EXPECT_TRUE(ui()->EdtEntregas->toPlainText().contains(QStringLiteral("PROGRAMADO")));
}


// Colours of a reference that share one description are told apart by their colour in the
// grid, as stored and after the order is opened again; other lines show as they are.
TEST_F(ItemDialogs, ColourLinesOfOneDescription_TheGridNamesTheirColour)
{
    // CALCA's two colours have the same DESCRICAO as the reference, so only their
    // DESCRICAO_VARIACAO tells them apart.
    for (const char *sql : {
             "INSERT INTO PRODUTOS (PRODUTO, DESCRICAO, UNIDADE, GRADE, REFERENCIA, REFERENCIA_BASE, ATIVO, "
             "GESTOR_ESTOQUE) VALUES ('CALCA', 'CALCA SARJA', 'PC', 'N', 'CALCA', 1, 1, 1)",
             "INSERT INTO PRODUTOS (PRODUTO, DESCRICAO, UNIDADE, GRADE, REFERENCIA, DESCRICAO_VARIACAO, "
             "REFERENCIA_BASE, ATIVO, GESTOR_ESTOQUE) VALUES ('CALCA-AZ', 'CALCA SARJA', 'PC', 'N', 'CALCA', 'Azul', "
             "0, 1, 1)",
             "INSERT INTO PRODUTOS (PRODUTO, DESCRICAO, UNIDADE, GRADE, REFERENCIA, DESCRICAO_VARIACAO, "
             "REFERENCIA_BASE, ATIVO, GESTOR_ESTOQUE) VALUES ('CALCA-PT', 'CALCA SARJA', 'PC', 'N', 'CALCA', 'Preta', "
             "0, 1, 1)",
             "INSERT INTO PRODUTOS_GRADES (PRODUTO, GRADE, TAMANHO) VALUES ('CALCA-AZ', 1, '38')",
             "INSERT INTO PRODUTOS_GRADES (PRODUTO, GRADE, TAMANHO) VALUES ('CALCA-PT', 1, '38')",
         })
        exec(QString::fromUtf8(sql));
    DialogRecorder dialogs;
    ASSERT_NO_FATAL_FAILURE(startOrder());
    enterProduct(QStringLiteral("CALCA"), [](QWidget *window) {
        // AZ has only size 38, so one Return goes straight to PT / 38.
        type(QStringLiteral("2")); // AZ / 38
        press(Qt::Key_Return); // on to PT / 38
        type(QStringLiteral("3"));
        press(Qt::Key_F2);
        EXPECT_FALSE(window->isVisible());
    });
    enterProduct(QStringLiteral("TENIS"), [](QWidget *) {
        type(QStringLiteral("1"));
        press(Qt::Key_F2);
    });
    EXPECT_TRUE(dialogs.texts().isEmpty()) << qPrintable(dialogs.texts().join(QLatin1Char('|')));
    // TENIS keeps its plain description, and the colours get " - " and their colour. The lines are
    // listed newest first: TENIS was entered last.
    const QStringList shown = words({ "TENIS CORRIDA", "CALCA SARJA - Preta", "CALCA SARJA - Azul" });
    QTableView *grid = ui()->DbgProdutos;
    const int descricao = 2;
    ASSERT_EQ(grid->model()->headerData(descricao, Qt::Horizontal).toString(), QStringLiteral("Descrição do Produto"));
    EXPECT_EQ(column(grid, descricao), shown);

    const int pedido = form->PedidoNumber();
    // F2 saves and empties the form. Typing the number and Tab then loads the same order in update
    // state, to check the grid rebuilds the colour names from stored data.
    press(Qt::Key_F2);
    ASSERT_EQ(form->State(), TStatePersistent::stEmpty);
    type(QString::number(pedido));
    press(Qt::Key_Tab);
    ASSERT_EQ(form->State(), TStatePersistent::stUpdate);
    EXPECT_EQ(column(grid, descricao), shown) << "the order opened again";
    // Only the grid adds the colour; the current record, the TENIS line, still holds its plain
    // DESCRICAO.
    EXPECT_EQ(itens()->FieldByName(QStringLiteral("DESCRICAO"))->AsString(), QStringLiteral("TENIS CORRIDA"))
        << "the stored description stays as it is";
}

} // namespace
