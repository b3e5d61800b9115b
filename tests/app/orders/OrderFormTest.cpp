/*
 * Drives the order form as a representative would, through keys, clicks and lookups, against the
 * rows in kFixture, and checks both what the screen shows and what lands in PEDIDOS, PEDIDOS_ITENS
 * and the tables around them. Each test gets a fresh database through SetUp, opens the form with
 * open(), usually starts or loads an order, and records every message box with a DialogRecorder so
 * texts and kinds can be compared. NextModal answers the lookups, item dialogs and customer form
 * the order form opens modally. The helpers in OrderForm build stored orders and typed lines; a
 * configuration row inserted mid-test is followed by ReleaseInstance before the form reads it.
 */
#include "OrderFormFixture.h"
#include "DialogRecorder.h"
#include "DbaListConfiguracoes.h"
#include "DmoImages.h"
#include "DmoPedido.h"
#include "FrmPedido.h"
#include "FrmPedidoRelatorios.h"
#include "FrmQuiveroRepresentantes.h"
#include "MemField.h"
#include "MemTable.h"
#include "NextModal.h"
#include "QvrDateTime.h"
#include "QvrNumericEdit.h"
#include "ui_FrmPedido.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QWindow>

#include <algorithm>

namespace {

// Rows every test starts from. Prices exist in table 1 for CAMISETA (50), BONE (20) and AVISADO
// (10), and CAMISETA also costs 40 in table 2; SEMPRECO, VELHO, TENIS and JAQUETA have no price.
// Customers 1 and 6 have situation 1, 3 is restricted with one open title, 4 is without activity
// and 5 is blocked, as the tests expect. LIMITADO has 50 left of a 1000 limit, ALFA a zero limit.
// Branch 3 is inactive. AVISADO carries a notice, BLOQUEADO a blocking one; TENIS has GRADE N and
// JAQUETA has REFERENCIA_BASE 1.
const char *const kFixture[] = {
    "DELETE FROM FILIAIS", // the placeholder branch a first synchronization replaces
    "ALTER SEQUENCE SEQ_CLIENTES RESTART WITH 100", // past the customers below
    "INSERT INTO TABELAS (TABELA, DESCRICAO) VALUES (1, 'VAREJO')",
    "INSERT INTO TABELAS (TABELA, DESCRICAO) VALUES (2, 'ATACADO')",
    "INSERT INTO CONDICOES_PAGAMENTO (COND_PGTO, DESCRICAO) VALUES (30, '30 DIAS')",
    "INSERT INTO TIPO_COBRANCA (TIPO_COBRANCA, DESCRICAO) VALUES ('BOL', 'BOLETO')",
    "INSERT INTO FILIAIS (CNPJ_FILIAL, FILIAL, FANTASIA, ATIVO) VALUES ('11.111.111/0001-11', 1, 'MATRIZ', 1)",
    "INSERT INTO FILIAIS (CNPJ_FILIAL, FILIAL, FANTASIA, ATIVO) VALUES ('22.222.222/0001-22', 2, 'FILIAL SUL', 1)",
    "INSERT INTO FILIAIS (CNPJ_FILIAL, FILIAL, FANTASIA, ATIVO) VALUES ('33.333.333/0001-33', 3, 'FECHADA', 0)",
    "INSERT INTO TIPOS_ENTREGAS (TIPO_ENTREGA_ID, TIPENT_DESCRICAO) VALUES (1, 'NORMAL')",
    "INSERT INTO TIPOS_ENTREGAS (TIPO_ENTREGA_ID, TIPENT_DESCRICAO) VALUES (2, 'URGENTE')",
    "INSERT INTO TIPOS_ENTREGAS_ITEM (TIPO_ENTREGA_ITEM, TEITEM_DESCRICAO, TEITEM_DIAS_ENTREGA) "
    "VALUES (1, 'PRONTA ENTREGA', 0)",
    "INSERT INTO TIPOS_ENTREGAS_ITEM (TIPO_ENTREGA_ITEM, TEITEM_DESCRICAO, TEITEM_DIAS_ENTREGA) "
    "VALUES (2, 'PROGRAMADO', 30)",
    "INSERT INTO CLIENTES (CLIENTE, PESSOA, FANTASIA, RAZAO_SOCIAL, CNPJ, CLIENTE_SITUACAO, LIMITE_TOTAL) "
    "VALUES (1, 'J', 'ALFA', 'ALFA MODAS LTDA', '11.222.333/0001-81', 1, 0)",
    "INSERT INTO CLIENTES (CLIENTE, PESSOA, FANTASIA, RAZAO_SOCIAL, CNPJ, CLIENTE_SITUACAO) "
    "VALUES (3, 'J', 'RESTRITO', 'RESTRITO COMERCIO', '44.555.666/0001-00', 3)",
    "INSERT INTO CLIENTES (CLIENTE, PESSOA, FANTASIA, RAZAO_SOCIAL, CNPJ, CLIENTE_SITUACAO) "
    "VALUES (4, 'F', 'PARADO', 'PARADO DA SILVA', '529.982.247-25', 4)",
    "INSERT INTO CLIENTES (CLIENTE, PESSOA, FANTASIA, RAZAO_SOCIAL, CNPJ, CLIENTE_SITUACAO) "
    "VALUES (5, 'F', 'TRAVADO', 'TRAVADO SOUZA', '123.456.789-09', 5)",
    "INSERT INTO CLIENTES (CLIENTE, PESSOA, FANTASIA, RAZAO_SOCIAL, CNPJ, CLIENTE_SITUACAO, LIMITE_TOTAL, "
    "LIMITE_UTILIZADO, LIMITE_DISPONIVEL) VALUES (6, 'J', 'LIMITADO', 'LIMITADO LTDA', '55.666.777/0001-99', 1, "
    "1000, 950, 50)",
    "INSERT INTO CLIENTES_RECEBER (CLIENTE, NUMERO_DOCUMENTO, DATA_VENCIMENTO, VALOR) "
    "VALUES (3, 'DUP-77', '2026-01-10', 150.5)",
    "INSERT INTO PRODUTOS (PRODUTO, DESCRICAO, UNIDADE, GRADE, REFERENCIA_BASE, ATIVO, TIPO_ENTREGA) "
    "VALUES ('CAMISETA', 'CAMISETA BASICA', 'PC', 'S', 0, 1, 2)",
    "INSERT INTO PRODUTOS (PRODUTO, DESCRICAO, UNIDADE, GRADE, REFERENCIA_BASE, ATIVO, TIPO_ENTREGA) "
    "VALUES ('BONE', 'BONE ABA RETA', 'UN', 'S', 0, 1, 1)",
    "INSERT INTO PRODUTOS (PRODUTO, DESCRICAO, UNIDADE, GRADE, REFERENCIA_BASE, ATIVO) "
    "VALUES ('SEMPRECO', 'AMOSTRA', 'UN', 'S', 0, 1)",
    "INSERT INTO PRODUTOS (PRODUTO, DESCRICAO, UNIDADE, GRADE, REFERENCIA_BASE, ATIVO) "
    "VALUES ('VELHO', 'FORA DE LINHA', 'UN', 'S', 0, 0)",
    "INSERT INTO PRODUTOS (PRODUTO, DESCRICAO, UNIDADE, GRADE, REFERENCIA_BASE, ATIVO) "
    "VALUES ('AVISADO', 'COM AVISO', 'UN', 'S', 0, 1)",
    "INSERT INTO PRODUTOS (PRODUTO, DESCRICAO, UNIDADE, GRADE, REFERENCIA_BASE, ATIVO) "
    "VALUES ('BLOQUEADO', 'COM BLOQUEIO', 'UN', 'S', 0, 1)",
    "INSERT INTO PRODUTOS (PRODUTO, DESCRICAO, UNIDADE, GRADE, REFERENCIA_BASE, ATIVO) "
    "VALUES ('TENIS', 'TENIS CORRIDA', 'PR', 'N', 0, 1)",
    "INSERT INTO PRODUTOS (PRODUTO, DESCRICAO, UNIDADE, GRADE, REFERENCIA_BASE, ATIVO) "
    "VALUES ('JAQUETA', 'JAQUETA CORES', 'PC', 'N', 1, 1)",
    "INSERT INTO PRODUTOS_TABELA (PRODUTO, TABELA, VALOR) VALUES ('CAMISETA', 1, 50)",
    "INSERT INTO PRODUTOS_TABELA (PRODUTO, TABELA, VALOR) VALUES ('CAMISETA', 2, 40)",
    "INSERT INTO PRODUTOS_TABELA (PRODUTO, TABELA, VALOR) VALUES ('BONE', 1, 20)",
    "INSERT INTO PRODUTOS_TABELA (PRODUTO, TABELA, VALOR) VALUES ('AVISADO', 1, 10)",
    "INSERT INTO PRODUTOS_AVISOS (PRODUTO_AVISO, MOVIMENTO, PRODUTO, VALIDADE_INICIAL, VALIDADE_FINAL, OBSERVACOES, "
    "BLOQUEAR) VALUES (1, 'AVISO', 'AVISADO', '2000-01-01', '2999-12-31', 'Cor pode variar', 0)",
    "INSERT INTO PRODUTOS_AVISOS (PRODUTO_AVISO, MOVIMENTO, PRODUTO, VALIDADE_INICIAL, VALIDADE_FINAL, OBSERVACOES, "
    "BLOQUEAR) VALUES (2, 'BLOQUEIO', 'BLOQUEADO', '2000-01-01', '2999-12-31', 'Recolhido', 1)",
};

class OrderForm : public OrderFormFixture
{
protected:
    // Each test starts from the template copy plus kFixture, with table 1 as default price table
    // and a 10 % discount ceiling; tests that need another ceiling call SetDescMax again on the
    // open form.
    void SetUp() override { SetUpWith(kFixture); }

    // A plain left click at the widget's centre, with no focus check before it.
    void click(QWidget *widget) { QTest::mouseClick(widget, Qt::LeftButton); }

    // Leaves the empty key field, which starts a new order.
    void startNewOrder()
    {
        // The form opens with the focus in the empty key field; the helper stops here if something
        // else holds it, since Tab would then leave the wrong widget.
        ASSERT_EQ(focus(), form->EdtPrimaryKey());
        press(Qt::Key_Tab);
        // Leaving an empty key is what switches the form to inserting; later helpers and
        // assertions rely on stInsert.
        ASSERT_EQ(form->State(), TStatePersistent::stInsert);
    }

    // Customer, condition and billing type by their lookups, delivery date typed.
    void fillHeader(const QString &cliente = QStringLiteral("ALFA"))
    {
        // The three lookups run in this order, each handing the activation back to the form before
        // the next F1; the delivery date is set directly rather than typed.
        chooseInLookup(ui()->EdtCliente, cliente);
        chooseInLookup(ui()->EdtCondPgto, QStringLiteral("30"));
        chooseInLookup(ui()->EdtTipoCobranca, QStringLiteral("BOLETO"));
        ui()->EdtEntrega->setDate(QDate::currentDate().addDays(10));
    }

    // Order 80 open with the unit price open to change, BONE typed with quantity 2, the line
    // not yet confirmed.
    void typeLineOnOrder80WithTheUnitPriceOpen()
    {
        // Config 10 with CODIGO 1 is the row these tests insert to open the unit price; the
        // configuration instance is released so the form built next reads it.
        exec(QStringLiteral("INSERT INTO CONFIGURACOES (CONFIG, CODIGO) VALUES (10, 1)"));
        TDbaListConfiguracoes::ReleaseInstance();
        // Order 80 gets one stored line, CAMISETA at sequence 1, so the typed BONE becomes
        // sequence 2.
        storeOrder(80);
        open(80);
        ui()->EdtCodigoProduto->setFocus();
        type(QStringLiteral("BONE"));
        // Enter on a known code fills the line and moves to the quantity; the assert stops the
        // helper if a dialog or a refusal kept the focus elsewhere.
        press(Qt::Key_Return);
        ASSERT_EQ(focus(), ui()->EdtQtde);
        // Ctrl+A selects the default quantity so the typed 2 replaces it; no Enter follows, which
        // leaves the line unconfirmed for the caller.
        press(Qt::Key_A, Qt::ControlModifier);
        type(QStringLiteral("2"));
    }

    // Types a code, Enter, a quantity, Enter: one line as a representative enters it.
    void enterLine(const QString &code, const QString &quantity)
    {
        // The code field may still hold an earlier code, so it is focused and selected before
        // typing.
        ui()->EdtCodigoProduto->setFocus();
        ASSERT_EQ(focus(), ui()->EdtCodigoProduto);
        press(Qt::Key_A, Qt::ControlModifier);
        type(code);
        press(Qt::Key_Return);
        // If the code did not lead to the quantity (unknown, inactive or blocked product, or a
        // refused header), the helper stops quietly and leaves the caller to check dialogs and
        // focus.
        if (focus() != ui()->EdtQtde)
            return;
        press(Qt::Key_A, Qt::ControlModifier);
        type(quantity);
        // Enter in the quantity confirms the line, which stores it and, on a new order, the header
        // with it.
        press(Qt::Key_Return);
    }

    // A stored order with its lines (CAMISETA, BONE, CAMISETA ..., line n of quantity n at 50).
    static void storeOrder(int pedido, int status = 0, int sincronizado = 0, int lines = 1)
    {
        // Header with customer ALFA, condition 30, billing BOL, table 1, branch 2 and delivery
        // type 2; the three arg calls fill %1 with the number, %2 with the status and %3 with the
        // synchronized flag, in that order.
        exec(QStringLiteral("INSERT INTO PEDIDOS (PEDIDO, EMISSAO, ENTREGA, CNPJ_CLIENTE, COND_PGTO, TIPO_COBRANCA, "
                            "TABELA, VENDEDOR, PER_DESC, OBSERVACOES, QVRADM_PEDIDO, QVRADM_ORCAMENTO, "
                            "QVRADM_SINCRONIZADO, CNPJ_FILIAL, STATUS, TIPO_ENTREGA) VALUES (%1, CURRENT_DATE, "
                            "CURRENT_DATE + 5, '11.222.333/0001-81', 30, 'BOL', 1, 7, 0, 'OBS', 0, 0, %3, "
                            "'22.222.222/0001-22', %2, 2)")
                 .arg(pedido)
                 .arg(status)
                 .arg(sincronizado));
        // Line n gets sequence n, quantity n, unit price 50 and total n*50; odd lines are
        // CAMISETA, even ones BONE. With lines = 3 that is CAMISETA 1 (50), BONE 2 (100), CAMISETA
        // 3 (150); BONE is stored at 50, not its table price of 20.
        for (int line = 1; line <= lines; ++line)
            exec(QStringLiteral("INSERT INTO PEDIDOS_ITENS (PEDIDO, SEQUENCIA, PRODUTO, QUANTIDADE, VALOR_UNITARIO, "
                                "VALOR_TOTAL) VALUES (%1, %2, '%3', %2, 50, %2 * 50)")
                     .arg(pedido)
                     .arg(line)
                     .arg(line % 2 ? QStringLiteral("CAMISETA") : QStringLiteral("BONE")));
    }

};

// Walks a whole new order by keyboard: header lookups, typed date, branch popup, discount, two
// lines and F2, then checks the stored header field by field.
TEST_F(OrderForm, WholeOrderByKeyboard_StoresHeaderLinesAndNumber)
{
    DialogRecorder dialogs;
    open();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Pedido"));
    EXPECT_EQ(form->StatusPanel(6), QStringLiteral("<Del> Excluir Itens"));
    // Before any order is started the price table shows the connection's default, table 1 as set
    // in SetUp.
    EXPECT_EQ(ui()->EdtTabelaPreco->text(), QStringLiteral("VAREJO")) << "the connection's default table";
    startNewOrder();
    const QString preview = form->EdtPrimaryKey()->text();
    // A fresh template copy shows 1 as the number the next order would take.
    EXPECT_EQ(preview, QStringLiteral("1"));
    // Another order takes the previewed number meanwhile.
    TDBConnection::GetCMDInt32(QStringLiteral("select gen_id(SEQ_PEDIDOS, 1) from RDB$DATABASE"));

    // The header is filled after the generator has moved on, so the order is later stored under 2,
    // not the previewed 1.
    fillHeader();
    // The date field is cleared and retyped as bare digits, showing that ddMMyyyy without
    // separators is read as day, month and year.
    ui()->EdtEntrega->Clear();
    ui()->EdtEntrega->setFocus();
    type(QDate::currentDate().addDays(10).toString(QStringLiteral("ddMMyyyy")));
    EXPECT_EQ(ui()->EdtEntrega->date(), QDate::currentDate().addDays(10));
    EXPECT_EQ(ui()->EdtCliente->text(), QStringLiteral("ALFA MODAS LTDA"));
    EXPECT_EQ(ui()->EdtCondPgto->text(), QStringLiteral("30 DIAS"));
    EXPECT_EQ(ui()->EdtTipoCobranca->text(), QStringLiteral("BOLETO"));
    ui()->DblFilial->setFocus();
    ASSERT_EQ(focus(), ui()->DblFilial);
    // Alt+Down opens the combo popup; one Down and Return in it are expected to pick FILIAL SUL.
    press(Qt::Key_Down, Qt::AltModifier); // the branch list opens
    QAbstractItemView *branches = ui()->DblFilial->view();
    // Keys are sent only once the popup is visible, otherwise they would reach the combo itself.
    ASSERT_TRUE(QTest::qWaitFor([&] { return branches->isVisible(); }));
    QTest::keyClick(branches, Qt::Key_Down);
    QTest::keyClick(branches, Qt::Key_Return);
    EXPECT_EQ(ui()->DblFilial->currentText(), QStringLiteral("FILIAL SUL"));
    form->activateWindow(); // no window manager gives it back after the popup
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    // Focus moves after the popup closes, so the check polls instead of reading the focus once.
    EXPECT_TRUE(QTest::qWaitFor([] { return focus() != nullptr && focus()->objectName() == QLatin1String("EdtEmissao"); }))
        << "closing the branch list goes on to the emission date";
    ui()->EdtPercDesconto->setFocus();
    // 5 % under the default 10 % ceiling, so it is accepted.
    type(QStringLiteral("5"));
    press(Qt::Key_Return);
    EXPECT_EQ(focus(), ui()->EdtCodigoProduto) << "Enter in the discount goes to the product code";

    // A lower case code resolves to CAMISETA, whose table 1 price is 50,00.
    type(QStringLiteral("camiseta"));
    press(Qt::Key_Return);
    EXPECT_EQ(ui()->EdtDescricaoProduto->text(), QStringLiteral("CAMISETA BASICA"));
    EXPECT_EQ(ui()->EdtValorUnitario->text(), QStringLiteral("50,00"));
    ASSERT_EQ(focus(), ui()->EdtQtde);
    // 3 × 50 gives the stored VALOR_TOTAL of 150 checked below.
    type(QStringLiteral("3"));
    press(Qt::Key_Return);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << qPrintable(dialogs.texts().join(QLatin1Char('|')));

    // The first line saved the header, under the number the generator gave, not the preview.
    EXPECT_EQ(form->EdtPrimaryKey()->text(), QStringLiteral("2"));
    // Storing the first line moved the form from insert to update.
    EXPECT_EQ(form->State(), TStatePersistent::stUpdate);
    EXPECT_EQ(number(QStringLiteral("select count(*) from PEDIDOS_ITENS where PEDIDO = 2 and SEQUENCIA = 1 "
                                    "and PRODUTO = 'CAMISETA' and QUANTIDADE = 3 and VALOR_TOTAL = 150")),
              1);
    EXPECT_EQ(focus(), ui()->EdtCodigoProduto) << "ready for the next code";
    // After a line is stored the quantity goes back to 1.
    EXPECT_EQ(ui()->EdtQtde->text(), QStringLiteral("1"));
    // BONE at 20 with 2,5 adds 50: products 150 + 50 = 200, 5 % discount 10, order 190; two lines
    // with 3 + 2,5 = 5,5 units.
    enterLine(QStringLiteral("BONE"), QStringLiteral("2,5"));
    EXPECT_EQ(ui()->EdtTotalItens->text(), QStringLiteral("2"));
    EXPECT_EQ(ui()->EdtQuantidadeItens->text(), QStringLiteral("5,5"));
    EXPECT_EQ(ui()->EdtTotalProdutos->text(), QStringLiteral("200,00"));
    EXPECT_EQ(ui()->EdtTotalDescontos->text(), QStringLiteral("10,00"));
    EXPECT_EQ(ui()->EdtTotalPedido->text(), QStringLiteral("190,00"));
    // CAMISETA's delivery type is PROGRAMADO, so it appears in the deliveries text.
    EXPECT_TRUE(ui()->EdtEntregas->toPlainText().contains(QStringLiteral("PROGRAMADO")));
    EXPECT_EQ(itens()->FieldByName(QStringLiteral("PRODUTO"))->AsString(), QStringLiteral("BONE"))
        << "the newest line shows first";
    // BONE's delivery type 1 is PRONTA ENTREGA; ValueAt(1) reads the second row, the older
    // CAMISETA line, with its 30 days.
    EXPECT_EQ(itens()->FieldByName(QStringLiteral("TEITEM_DESCRICAO"))->AsString(), QStringLiteral("PRONTA ENTREGA"));
    EXPECT_EQ(itens()->ValueAt(1, QStringLiteral("TEITEM_DIAS_ENTREGA")).toInt(), 30);

    // F2 saves and clears the form for another order.
    press(Qt::Key_F2);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << qPrintable(dialogs.texts().join(QLatin1Char('|')));
    EXPECT_EQ(form->State(), TStatePersistent::stEmpty) << "ready for the next order";
    // Read through the connection's own query, so the stored values are checked rather than the
    // form's.
    QSqlQuery header(connection.GetDbxQuiveroRepres());
    ASSERT_TRUE(header.exec(QStringLiteral("select CNPJ_CLIENTE, COND_PGTO, TIPO_COBRANCA, TABELA, PER_DESC, "
                                           "CNPJ_FILIAL, STATUS, QVRADM_SINCRONIZADO, TIPO_ENTREGA, ENTREGA "
                                           "from PEDIDOS where PEDIDO = 2")));
    ASSERT_TRUE(header.next());
    EXPECT_EQ(header.value(0).toString(), QStringLiteral("11.222.333/0001-81"));
    EXPECT_EQ(header.value(1).toInt(), 30);
    EXPECT_EQ(header.value(2).toString(), QStringLiteral("BOL"));
    EXPECT_EQ(header.value(3).toInt(), 1);
    // PER_DESC holds the typed 5, and TIPO_ENTREGA is expected as 1 although the test never
    // touched the delivery type combo.
    EXPECT_DOUBLE_EQ(header.value(4).toDouble(), 5);
    EXPECT_EQ(header.value(5).toString(), QStringLiteral("22.222.222/0001-22"));
    EXPECT_EQ(header.value(6).toInt(), 0);
    EXPECT_EQ(header.value(7).toInt(), 0);
    EXPECT_EQ(header.value(8).toInt(), 1);
    EXPECT_EQ(header.value(9).toDate(), QDate::currentDate().addDays(10));
    // Only order 2 exists: the number taken by gen_id never produced a row.
    EXPECT_EQ(number(QStringLiteral("select count(*) from PEDIDOS")), 1);
    EXPECT_EQ(number(QStringLiteral("select count(*) from PEDIDOS_ITENS_GRADE")), 0) << "plain products have no sizes";
}

// Loads order 40 by typing its number, changes a line by entering its product again, deletes a
// line with Delete and then the order with F3.
TEST_F(OrderForm, ReopenedByNumber_ChangedAndDeletedByKeys)
{
    // Order 40 with CAMISETA 1 × 50 and BONE 2 × 50: 150 in products.
    storeOrder(40, 0, 0, 2);
    DialogRecorder dialogs;
    open();
    type(QStringLiteral("40"));
    press(Qt::Key_Tab);
    ASSERT_EQ(form->State(), TStatePersistent::stUpdate);
    EXPECT_EQ(ui()->EdtCliente->text(), QStringLiteral("ALFA MODAS LTDA"));
    EXPECT_EQ(ui()->DblFilial->currentText(), QStringLiteral("FILIAL SUL"));
    EXPECT_EQ(ui()->CmbTipoEntrega->currentText(), QStringLiteral("URGENTE"));
    EXPECT_EQ(ui()->EdtObservacoes->toPlainText(), QStringLiteral("OBS"));
    EXPECT_EQ(form->findChild<QLabel *>(QStringLiteral("LabStatus"))->text(), QStringLiteral("Pendente"));
    ASSERT_EQ(itens()->RecordCount(), 2);
    EXPECT_EQ(ui()->EdtTotalProdutos->text(), QStringLiteral("150,00"));

    enterLine(QStringLiteral("CAMISETA"), QStringLiteral("7"));
    EXPECT_EQ(itens()->RecordCount(), 2) << "the same product changes its line";
    EXPECT_EQ(number(QStringLiteral("select count(*) from PEDIDOS_ITENS where PEDIDO = 40")), 2);
    EXPECT_EQ(number(QStringLiteral("select QUANTIDADE from PEDIDOS_ITENS where PEDIDO = 40 and SEQUENCIA = 1")), 7);

    // Delete the newest line (first in the grid) with the Delete key.
    ui()->DbgProdutos->setFocus();
    // Row 0 is the newest line, sequence 2 (BONE), since the grid lists lines newest first.
    ui()->DbgProdutos->selectRow(0);
    ASSERT_EQ(itens()->FieldByName(QStringLiteral("SEQUENCIA"))->AsInteger(), 2);
    press(Qt::Key_Delete);
    // The first recorded box is the delete question; the line is removed after it, so the
    // recorder's answer lets the deletion go on.
    EXPECT_EQ(dialogs.texts().value(0), QStringLiteral("Deseja Excluir a Referencia?"));
    EXPECT_EQ(number(QStringLiteral("select count(*) from PEDIDOS_ITENS where PEDIDO = 40")), 1);
    EXPECT_EQ(itens()->RecordCount(), 1);
    // Only CAMISETA 7 × 50 = 350 remains.
    EXPECT_EQ(ui()->EdtTotalProdutos->text(), QStringLiteral("350,00"));

    // Cleared so the order deletion's question is the only text compared next.
    dialogs.requests.clear();
    press(Qt::Key_F3);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Excluir o(a) \"Pedido\"")});
    EXPECT_EQ(number(QStringLiteral("select count(*) from PEDIDOS where PEDIDO = 40")), 0);
    // Deleting the order takes its lines with it.
    EXPECT_EQ(number(QStringLiteral("select count(*) from PEDIDOS_ITENS where PEDIDO = 40")), 0);
    EXPECT_EQ(form->State(), TStatePersistent::stEmpty);
}

// A number with no order behind it is reported once, and the form stays empty with the key field
// still usable.
TEST_F(OrderForm, OrderNumberThatDoesNotExist_IsToldAndTheFormEmpties)
{
    DialogRecorder dialogs;
    open();
    // The key field takes digits only: 12a3 becomes 123.
    type(QStringLiteral("12a3"));
    EXPECT_EQ(form->EdtPrimaryKey()->text(), QStringLiteral("123")) << "letters do not get in";
    press(Qt::Key_Tab);
    EXPECT_EQ(dialogs.texts().size(), 1);
    EXPECT_EQ(form->State(), TStatePersistent::stEmpty);
    EXPECT_TRUE(form->EdtPrimaryKey()->isEnabled());
}

// Runs ValidateHeader without the line check for each ceiling and typed discount.
TEST_F(OrderForm, HeaderDiscount_RoundedToCentsAndLimitedByDescMax)
{
    struct Case
    {
        double descMax;
        const char *typed;
        const char *message; // empty: accepted
    };
    // 10,004 rounds to 10,00 and passes a 10 % ceiling while 10,01 does not; 8 is above 7,5. With
    // a ceiling of 0 the case expects 60 to pass, so zero sets no personal limit at this check,
    // and 0 passes any ceiling.
    const Case cases[] = {
        {10, "10,004", ""},
        {10, "10,01", "O Desconto Máximo Permitido é de 10%"},
        {7.5, "8", "O Desconto Máximo Permitido é de 7,5%"},
        {0, "60", ""},
        {10, "0", ""},
    };
    DialogRecorder dialogs;
    open();
    startNewOrder();
    fillHeader();
    for (const Case &c : cases) {
        // The ceiling is changed on the open form, so ValidateHeader is expected to read it at
        // each call.
        connection.SetDescMax(c.descMax);
        dialogs.requests.clear();
        ui()->EdtPercDesconto->setFocus();
        press(Qt::Key_A, Qt::ControlModifier);
        type(QString::fromUtf8(c.typed));
        // false leaves out the check for lines, which this order does not have.
        const bool valid = form->ValidateHeader(false);
        EXPECT_EQ(valid, QByteArray(c.message).isEmpty()) << c.typed;
        EXPECT_EQ(dialogs.texts().join(QLatin1Char('|')), QString::fromUtf8(c.message)) << c.typed;
        // A refusal comes as a warning and puts the focus back on the discount.
        if (!valid) {
            EXPECT_EQ(dialogs.requests.first().kind, TQvrDialogs::Kind::Warning);
            EXPECT_EQ(focus(), ui()->EdtPercDesconto) << "the discount is where to fix it";
        }
    }
}

// ValidateHeader(true) reports only the first failing check; each choice uncovers the next one.
TEST_F(OrderForm, HeaderChecks_InOrderWithTheirDialogKinds)
{
    DialogRecorder dialogs;
    open();
    startNewOrder();
    const auto validate = [&] {
        dialogs.requests.clear();
        return form->ValidateHeader(true);
    };
    // The first message is about the condition although no customer has been chosen yet.
    EXPECT_FALSE(validate());
    EXPECT_EQ(dialogs.texts().value(0), QStringLiteral("Condições de pagamento Não Informado(a) e/ou Não Cadastrado"));
    chooseInLookup(ui()->EdtCondPgto, QStringLiteral("30"));
    EXPECT_FALSE(validate());
    EXPECT_EQ(dialogs.texts().value(0), QStringLiteral("Tipo de cobrança Não Informado(a) e/ou Não Cadastrado"));
    chooseInLookup(ui()->EdtTipoCobranca, QStringLiteral("BOLETO"));
    EXPECT_FALSE(validate());
    EXPECT_EQ(dialogs.texts().value(0), QStringLiteral("Nenhum Item Informado no Pedido de Venda!"));
    // The missing lines are told with an error box.
    EXPECT_EQ(dialogs.requests.value(0).kind, TQvrDialogs::Kind::Error);

    // Leaving the header without lines is no error about lines.
    chooseInLookup(ui()->EdtCliente, QStringLiteral("ALFA"));
    // Moving the focus from a header field to the product code runs the header check without
    // lines; with everything filled it says nothing.
    ui()->EdtEntrega->setDate(QDate::currentDate());
    ui()->EdtEmissao->setFocus();
    dialogs.requests.clear();
    ui()->EdtCodigoProduto->setFocus();
    EXPECT_TRUE(dialogs.texts().isEmpty()) << qPrintable(dialogs.texts().join(QLatin1Char('|')));
    EXPECT_EQ(focus(), ui()->EdtCodigoProduto);
    EXPECT_TRUE(form->StatusPanel(7).isEmpty());

    // Without a delivery date the same move says so in status panel 7 instead of a box and sends
    // the focus back to the date.
    ui()->EdtEntrega->Clear();
    ui()->EdtEmissao->setFocus();
    ui()->EdtCodigoProduto->setFocus();
    EXPECT_TRUE(dialogs.texts().isEmpty()) << "leaving the header tells without a box";
    EXPECT_EQ(form->StatusPanel(7), QStringLiteral("Data da Entrega Não Informada"));
    EXPECT_EQ(focus(), ui()->EdtEntrega) << "a header that fails takes the focus back to the field to fix";

    struct Dates
    {
        int deliveryAfterEmission;
        bool valid;
    };
    // Delivery on the emission day or later is accepted; one day before is refused.
    for (const Dates &d : {Dates{0, true}, Dates{-1, false}, Dates{1, true}}) {
        ui()->EdtEntrega->setDate(ui()->EdtEmissao->date().addDays(d.deliveryAfterEmission));
        dialogs.requests.clear();
        form->ValidateHeader(false);
        EXPECT_EQ(dialogs.texts().isEmpty(), d.valid) << d.deliveryAfterEmission;
        if (!d.valid) {
            EXPECT_EQ(dialogs.texts().value(0), QStringLiteral("Data da Entrega é Menor que Data de Emissão do Pedido"));
        }
    }

    // Salvar (F2) on an order without lines is refused.
    dialogs.requests.clear();
    // F2 runs the line check too, so an order with only a header is never stored.
    press(Qt::Key_F2);
    EXPECT_EQ(dialogs.texts().value(0), QStringLiteral("Nenhum Item Informado no Pedido de Venda!"));
    EXPECT_EQ(number(QStringLiteral("select count(*) from PEDIDOS")), 0);
}

// Each situation is told in an information box; inactive and blocked customers are taken out of
// the field, a restricted one stays.
TEST_F(OrderForm, CustomerSituations_RestrictedInformsInactiveAndBlockedAreRemoved)
{
    struct Case
    {
        const char *search;
        const char *message;
        bool kept;
    };
    // RESTRITO's message lists its one open title from CLIENTES_RECEBER: number, due date as
    // dd/MM/yyyy and value 150,50.
    const Case cases[] = {
        {"RESTRITO", "Cliente com Restrição!\n\nTitulo(s) Vencidos:\nDUP-77 - 10/01/2026 - 150,50", true},
        {"PARADO", "Cliente Sem Atividade!", false},
        {"TRAVADO", "Cliente Sem Bloqueado!", false},
        {"ALFA", "", true},
    };
    DialogRecorder dialogs;
    open();
    startNewOrder();
    for (const Case &c : cases) {
        dialogs.requests.clear();
        chooseInLookup(ui()->EdtCliente, QString::fromLatin1(c.search));
        EXPECT_EQ(dialogs.texts().join(QLatin1Char('|')), QString::fromUtf8(c.message)) << c.search;
        if (!dialogs.requests.isEmpty()) {
            EXPECT_EQ(dialogs.requests.first().kind, TQvrDialogs::Kind::Information);
        }
        // The field is empty exactly when the customer was removed.
        EXPECT_EQ(ui()->EdtCliente->text().isEmpty(), !c.kept) << c.search;
    }
}

// A removed or missing customer stops everything at the header: no order row, no line.
TEST_F(OrderForm, BlockedCustomerOrNone_TheOrderIsNotSaved)
{
    struct Case
    {
        const char *cliente; // empty: none chosen
        const char *message;
    };
    const Case cases[] = {
        {"TRAVADO", "Cliente Sem Bloqueado!"},
        {"PARADO", "Cliente Sem Atividade!"},
        {"", ""},
    };
    DialogRecorder dialogs;
    for (const Case &c : cases) {
        open();
        startNewOrder();
        dialogs.requests.clear();
        // An empty name in the table means no lookup is done at all.
        if (*c.cliente)
            chooseInLookup(ui()->EdtCliente, QString::fromLatin1(c.cliente));
        EXPECT_EQ(dialogs.texts().join(QLatin1Char('|')), QString::fromUtf8(c.message)) << c.cliente;
        EXPECT_TRUE(ui()->EdtCliente->text().isEmpty()) << c.cliente;
        chooseInLookup(ui()->EdtCondPgto, QStringLiteral("30"));
        chooseInLookup(ui()->EdtTipoCobranca, QStringLiteral("BOLETO"));
        ui()->EdtEntrega->setDate(QDate::currentDate().addDays(10));
        dialogs.requests.clear();
        // No line is entered without a customer: the header says so on the way to the product.
        ui()->EdtCodigoProduto->setFocus();
        EXPECT_TRUE(dialogs.texts().isEmpty()) << qPrintable(dialogs.texts().join(QLatin1Char('|')));
        EXPECT_EQ(form->StatusPanel(7), QStringLiteral("Cliente Não Informado(a)")) << c.cliente;
        EXPECT_EQ(focus(), ui()->EdtCliente) << c.cliente;
        EXPECT_EQ(number(QStringLiteral("select count(*) from PEDIDOS")), 0);
        EXPECT_EQ(number(QStringLiteral("select count(*) from PEDIDOS_ITENS")), 0);
        EXPECT_TRUE(itens()->IsEmpty());
        // Closed and destroyed so the next case opens a fresh form.
        form->close();
        form.reset();
    }
}

// LIMITADO has 50 available of 1000; the information box follows each stored line, and the line is
// kept.
TEST_F(OrderForm, CreditLimit_InformedAfterEveryStoredLineWhichStays)
{
    DialogRecorder dialogs;
    open();
    startNewOrder();
    fillHeader(QStringLiteral("LIMITADO"));
    dialogs.requests.clear();
    // 2 × 50 = 100 is more than the 50 available; one box follows and the line is still in the
    // table.
    enterLine(QStringLiteral("CAMISETA"), QStringLiteral("2"));
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_EQ(dialogs.requests.first().kind, TQvrDialogs::Kind::Information);
    EXPECT_EQ(dialogs.texts().first(), QStringLiteral("Cliente com Limite de Crédito Indisponível!\n\n"
                                                      "Limite de Crédito: 1.000,00\nLimite Utilizado: 950,00\n"
                                                      "Limite Disponível: 50,00"));
    EXPECT_EQ(number(QStringLiteral("select count(*) from PEDIDOS_ITENS")), 1);
    enterLine(QStringLiteral("BONE"), QStringLiteral("1"));
    // A second line raises the box again, so it is not told only once per order.
    EXPECT_EQ(dialogs.texts().size(), 2);

    // A customer without a limit never hears of it.
    form->close();
    form.reset();
    dialogs.requests.clear();
    open();
    startNewOrder();
    fillHeader(QStringLiteral("ALFA"));
    // ALFA has LIMITE_TOTAL 0; 200 × 50 = 10 000 brings no box, so a zero limit counts as none.
    enterLine(QStringLiteral("CAMISETA"), QStringLiteral("200"));
    EXPECT_TRUE(dialogs.texts().isEmpty()) << qPrintable(dialogs.texts().join(QLatin1Char('|')));
}

// With the price open, a typed price under the table price is allowed only while the implied
// discount stays within DescMax.
TEST_F(OrderForm, UnitPrice_BelowTheTablePriceOnlyWithinDescMax)
{
    exec(QStringLiteral("INSERT INTO CONFIGURACOES (CONFIG, CODIGO) VALUES (10, 1)"));
    struct Case
    {
        double descMax;
        const char *price;
        const char *message;
    };
    // Table price 50: 46 is 8 % below and passes 10 %; 44 is 12 % below, and the message names the
    // 5,00 that 10 % allows. With 0, 49,99 is 0,02 % below and refused, while 55 is above the
    // table price and passes.
    const Case cases[] = {
        {10, "46", ""},
        {10, "44", "O Desconto Máximo Permitido é de 10%\n\n * Desconto Concedido: 12%\n   Valor Permitido de R$ 5,00"},
        {0, "49,99", "O Desconto Máximo Permitido é de 0%\n\n * Desconto Concedido: 0,02%\n   Valor Permitido de R$ 0,00"},
        {0, "55", ""},
    };
    DialogRecorder dialogs;
    open();
    startNewOrder();
    fillHeader();
    ASSERT_TRUE(ui()->EdtValorUnitario->isEnabled());
    int stored = 0;
    for (const Case &c : cases) {
        connection.SetDescMax(c.descMax);
        dialogs.requests.clear();
        ui()->EdtCodigoProduto->setFocus();
        type(QStringLiteral("CAMISETA"));
        press(Qt::Key_Return);
        ui()->EdtValorUnitario->setFocus();
        press(Qt::Key_A, Qt::ControlModifier);
        type(QString::fromLatin1(c.price));
        // The focus goes back to the quantity so Enter there confirms the line with the price just
        // typed.
        ui()->EdtQtde->setFocus();
        press(Qt::Key_Return);
        EXPECT_EQ(dialogs.texts().join(QLatin1Char('|')), QString::fromUtf8(c.message)) << c.price;
        // After a refusal the test clears the code so the next case types into an empty field.
        if (QByteArray(c.message).isEmpty())
            ++stored;
        else
            ui()->EdtCodigoProduto->clear();
        // The first accepted case stores one CAMISETA line; the later accepted one changes that
        // same line, so the count never passes 1.
        EXPECT_EQ(number(QStringLiteral("select count(*) from PEDIDOS_ITENS")), stored ? 1 : 0) << c.price;
    }
    // The last accepted price, 55, replaced 46; the column is read with its four decimals.
    EXPECT_EQ(text(QStringLiteral("select cast(VALOR_UNITARIO as varchar(20)) from PEDIDOS_ITENS")),
              QStringLiteral("55.0000"));
}

// Quantity and price ceilings, a 100 % discount ceiling with DescMax 0, and totals large enough to
// need every digit, checked again in the order list.
TEST_F(OrderForm, Limits_RefusedSayingTheLimitAndTheLargestOrderIsListed)
{
    exec(QStringLiteral("INSERT INTO CONFIGURACOES (CONFIG, CODIGO) VALUES (10, 1)"));
    connection.SetDescMax(0);
    struct Case
    {
        const char *quantity;
        const char *price;
        const char *message; // empty: stored
    };
    // 1 000 000 units is one above 999 999, and a price of 1 000 000 is above 999 999,99. The
    // accepted case gives 999 999 × 999 999,99 = 999 998 990 000,01.
    const Case cases[] = {
        {"1000000", "50", "Quantidade Acima do Limite! A Quantidade Máxima por Item é 999.999."},
        {"999999", "1000000", "Preço Unitário Acima do Limite! O Preço Máximo é R$ 999.999,99."},
        {"999999", "999999,99", ""},
    };
    DialogRecorder dialogs;
    open();
    startNewOrder();
    fillHeader();
    for (const Case &c : cases) {
        dialogs.requests.clear();
        ui()->EdtCodigoProduto->setFocus();
        press(Qt::Key_A, Qt::ControlModifier);
        type(QStringLiteral("CAMISETA"));
        press(Qt::Key_Return);
        ui()->EdtValorUnitario->setFocus();
        press(Qt::Key_A, Qt::ControlModifier);
        type(QString::fromLatin1(c.price));
        ui()->EdtQtde->setFocus();
        press(Qt::Key_A, Qt::ControlModifier);
        type(QString::fromLatin1(c.quantity));
        press(Qt::Key_Return);
        EXPECT_EQ(dialogs.texts().join(QLatin1Char('|')), QString::fromUtf8(c.message)) << c.quantity << c.price;
        if (!dialogs.requests.isEmpty()) {
            // Limit refusals are error boxes.
            EXPECT_EQ(dialogs.requests.first().kind, TQvrDialogs::Kind::Error);
        }
        EXPECT_EQ(number(QStringLiteral("select count(*) from PEDIDOS_ITENS")), QByteArray(c.message).isEmpty() ? 1 : 0);
    }

    // The discount: up to 100 % even without a personal limit, with the decimals it is stored with.
    dialogs.requests.clear();
    ui()->EdtPercDesconto->setFocus();
    press(Qt::Key_A, Qt::ControlModifier);
    // 100,01 is above 100 %; leaving by Enter reports it in the status bar, as other header checks
    // do, and keeps the focus.
    type(QStringLiteral("100,01"));
    press(Qt::Key_Return);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << qPrintable(dialogs.texts().join(QLatin1Char('|')));
    EXPECT_EQ(form->StatusPanel(7), QStringLiteral("O Desconto Máximo Permitido é de 100%"));
    EXPECT_EQ(focus(), ui()->EdtPercDesconto);
    press(Qt::Key_A, Qt::ControlModifier);
    // The field keeps four decimals, so 12,50001 is cut to 12,5000 while typing.
    type(QStringLiteral("12,50001"));
    EXPECT_EQ(ui()->EdtPercDesconto->text(), QStringLiteral("12,5000"));
    dialogs.requests.clear();
    press(Qt::Key_Return);
    // 12,5 % of 999 998 990 000,01 is 124 999 873 750,00125, shown as 124 999 873 750,00; the
    // order total is the difference, 874 999 116 250,01.
    EXPECT_EQ(ui()->EdtTotalProdutos->text(), QStringLiteral("999.998.990.000,01"));
    EXPECT_EQ(ui()->EdtTotalDescontos->text(), QStringLiteral("124.999.873.750,00"));
    EXPECT_EQ(ui()->EdtTotalPedido->text(), QStringLiteral("874.999.116.250,01"));
    // The save itself raises no box.
    press(Qt::Key_F2);
    EXPECT_TRUE(dialogs.requests.isEmpty()) << qPrintable(dialogs.texts().join(QLatin1Char('|')));
    // PER_DESC and VALOR_TOTAL are stored with four decimals, so the cents survive.
    EXPECT_EQ(text(QStringLiteral("select cast(PER_DESC as varchar(20)) || '/' || cast(VALOR_TOTAL as varchar(30)) "
                                  "from PEDIDOS join PEDIDOS_ITENS using (PEDIDO)")),
              QStringLiteral("12.5000/999998990000.0100"));
    // The form is closed before the list opens, so the list reads only what is stored.
    form->close();
    form.reset();

    // The list reads it as the form showed it.
    TFrmPedidoRelatorios list;
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&list));
    // F7 in the list is expected to fill its grid with the one order.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F7);
    EXPECT_TRUE(dialogs.requests.isEmpty()) << qPrintable(dialogs.texts().join(QLatin1Char('|')));
    QAbstractItemModel *model = list.DbgLancamentos()->model();
    ASSERT_EQ(model->rowCount(), 1);
    // Column 9 holds the product total, 11 the order total and 12 the discount, each formatted as
    // the form showed it.
    EXPECT_EQ(model->index(0, 9).data().toString(), QStringLiteral("999.998.990.000,01"));
    EXPECT_EQ(model->index(0, 11).data().toString(), QStringLiteral("874.999.116.250,01"));
    EXPECT_EQ(model->index(0, 12).data().toString(), QStringLiteral("124.999.873.750,00"));
    EXPECT_EQ(list.findChild<QLineEdit *>(QStringLiteral("EdtTotalPedidos"))->text(),
              QStringLiteral("874.999.116.250,01"));
}

// Each code is typed and confirmed; any modal window it opens is noted by object name and escaped.
TEST_F(OrderForm, ProductEntry_NoticesInactiveUnknownAndSizedProducts)
{
    struct Case
    {
        const char *code;
        const char *message;
        bool entered;
        const char *dialog; // the item dialog the code opens
    };
    // A notice shows its text and still moves to the quantity, while a blocking one adds its
    // status and clears the code. A code holding both quote characters gets the same
    // not-registered answer as an unknown one.
    const Case cases[] = {
        {"AVISADO", "[ Código: AVISADO ]\nCor pode variar", true, ""},
        {"BLOQUEADO", "[ Código: BLOQUEADO ]\nRecolhido\nStatus: BLOQUEADO", false, ""},
        {"VELHO", "Produto Inativo!", false, ""},
        {"NAOEXISTE", "Registro não cadastrado(a).", false, ""},
        {"A'B\"C", "Registro não cadastrado(a).", false, ""},
        // Sizes and colours are typed in their dialogs; ESC there leaves nothing.
        {"TENIS", "", false, "FrmPedidoItemGrade"},
        {"JAQUETA", "", false, "frmPedidoItemVariacao"},
    };
    DialogRecorder dialogs;
    open();
    startNewOrder();
    fillHeader();
    for (const Case &c : cases) {
        dialogs.requests.clear();
        ui()->EdtCodigoProduto->setFocus();
        ui()->EdtCodigoProduto->clear();
        type(QString::fromUtf8(c.code));
        QString opened;
        // Every case arms one answer; only the sized and the coloured product are expected to open
        // a window, whose name is recorded.
        NextModal dialog([&opened](QWidget *window) {
            opened = window->objectName();
            QTest::keyClick(window, Qt::Key_Escape);
        }, 2000);
        press(Qt::Key_Return);
        // After a modal window the form is activated again by hand, as nothing else returns the
        // activation here.
        if (!QByteArray(c.dialog).isEmpty()) {
            form->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        }
        EXPECT_EQ(opened, QString::fromUtf8(c.dialog)) << c.code;
        EXPECT_EQ(dialogs.texts().join(QLatin1Char('|')), QString::fromUtf8(c.message)) << c.code;
        EXPECT_EQ(focus() == ui()->EdtQtde, c.entered) << c.code;
        if (!c.entered) {
            EXPECT_TRUE(ui()->EdtCodigoProduto->text().isEmpty()) << c.code;
            EXPECT_EQ(focus(), ui()->EdtCodigoProduto) << c.code;
        }
    }
    // No case left a stored line.
    EXPECT_EQ(number(QStringLiteral("select count(*) from PEDIDOS_ITENS")), 0);

    ui()->EdtCodigoProduto->setFocus();
    // 60 characters typed, 50 kept.
    type(QString(60, QLatin1Char('X')));
    EXPECT_EQ(ui()->EdtCodigoProduto->text().size(), 50) << "no longer than a product code";
}

// The numeric field on its own, with 6 decimals: what typing leaves in it and what Value() reads.
TEST_F(OrderForm, QuantityField_TakesOnlyNumbersTheBrazilianWay)
{
    struct Case
    {
        const char *typed;
        const char *shown;
        double value;
    };
    // Letters are dropped, a lone comma reads as 0, dots group thousands, a minus is dropped,
    // digits stop at 12 before the comma and 6 after, and a second comma is dropped, so 1,2,3
    // reads 1,23.
    const Case cases[] = {
        {"abc", "", 0},
        {",", ",", 0},
        {"1.234,5", "1.234,5", 1234.5},
        {"-5", "5", 5},
        {"12345678901234567890", "123456789012", 123456789012.0},
        {"2,1234567", "2,123456", 2.123456},
        {"1,2,3", "1,23", 1.23},
    };
    TQvrNumericEdit edit;
    edit.SetDecimals(6);
    edit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
    for (const Case &c : cases) {
        edit.clear();
        QTest::keyClicks(&edit, QString::fromLatin1(c.typed));
        EXPECT_EQ(edit.text(), QString::fromLatin1(c.shown)) << c.typed;
        EXPECT_DOUBLE_EQ(edit.Value(), c.value) << c.typed;
    }
    edit.clear();
    // A pasted text holding a line break is refused whole.
    QApplication::clipboard()->setText(QStringLiteral("12\n34"));
    edit.paste();
    EXPECT_EQ(edit.text(), QString()) << "pasted lines are no number";

    TQvrNumericEdit percent;
    percent.SetDecimals(6);
    // The suffix is shown after the number but is not part of Value(); 100,001 shows in the field
    // itself, with no ceiling there.
    percent.SetSuffix(QStringLiteral("%"));
    percent.SetValue(10.5);
    EXPECT_EQ(percent.text(), QStringLiteral("10,5%"));
    EXPECT_DOUBLE_EQ(percent.Value(), 10.5);
    percent.SetValue(100.001);
    EXPECT_EQ(percent.text(), QStringLiteral("100,001%"));
}

// 100,001 % is over the 10 % ceiling; Enter toward the product code leaves the header, which
// reports it in status panel 7 and keeps the focus in the discount.
TEST_F(OrderForm, HugeDiscount_KeepsTheFocusInTheDiscountAndStoresNothing)
{
    DialogRecorder dialogs;
    open();
    startNewOrder();
    fillHeader();
    ui()->EdtPercDesconto->setFocus();
    type(QStringLiteral("100,001"));
    press(Qt::Key_Return); // on to the product code: the header is left
    EXPECT_TRUE(dialogs.texts().isEmpty()) << qPrintable(dialogs.texts().join(QLatin1Char('|')));
    EXPECT_EQ(form->StatusPanel(7), QStringLiteral("O Desconto Máximo Permitido é de 10%"));
    EXPECT_EQ(focus(), ui()->EdtPercDesconto);
    // No order row is written for the refused header.
    EXPECT_EQ(number(QStringLiteral("select count(*) from PEDIDOS")), 0);
}

// The approval box turns status 0 into 99 and 99 back into 0; with any other status it is disabled
// and the status survives the save.
TEST_F(OrderForm, ApprovalBox_MovesOnlyBetweenZeroAndNinetyNine)
{
    struct Case
    {
        int status;
        bool enabled;
        bool tickedAtLoad;
        bool tick; // the state the user leaves the box in
        int saved;
    };
    // Per case: stored status, whether the box can be used, whether it is ticked on load, the
    // state it is left in, and the status F2 saves.
    const Case cases[] = {
        {0, true, false, true, 99},
        {99, true, true, false, 0},
        {99, true, true, true, 99},
        {2, false, false, false, 2},
    };
    DialogRecorder dialogs;
    for (const Case &c : cases) {
        // Each case stores order 50 anew, so the earlier row is deleted first.
        exec(QStringLiteral("DELETE FROM PEDIDOS"));
        storeOrder(50, c.status);
        open(50);
        ASSERT_EQ(form->State(), TStatePersistent::stUpdate);
        EXPECT_EQ(ui()->CbkAguardaAprovacao->isEnabled(), c.enabled) << c.status;
        EXPECT_EQ(ui()->CbkAguardaAprovacao->isChecked(), c.tickedAtLoad) << c.status;
        // Space toggles the box only when the wanted state differs from the loaded one.
        if (c.enabled && c.tick != ui()->CbkAguardaAprovacao->isChecked()) {
            ui()->CbkAguardaAprovacao->setFocus();
            press(Qt::Key_Space);
        }
        press(Qt::Key_F2);
        EXPECT_EQ(number(QStringLiteral("select STATUS from PEDIDOS where PEDIDO = 50")), c.saved) << c.status;
        form->close();
        form.reset();
    }
    // StatusText gives the label for 2 and an empty text for 99.
    EXPECT_EQ(TFrmPedido::StatusText(2), QStringLiteral("Em Produção"));
    EXPECT_EQ(TFrmPedido::StatusText(99), QString());
}

// An order synchronized with the back office is read-only: header disabled, product panel hidden,
// save and delete actions off, and the keys change nothing.
TEST_F(OrderForm, SynchronizedOrder_IsReadOnlyAndLinesAreNotDeleted)
{
    storeOrder(60, 1, 1, 2);
    // EXPORTACAO gives the time shown in the synchronized label as dd/MM/yyyy hh:mm:ss.
    exec(QStringLiteral("UPDATE PEDIDOS SET EXPORTACAO = '2026-12-01 10:20:30' WHERE PEDIDO = 60"));
    DialogRecorder dialogs;
    open(60);
    EXPECT_TRUE(form->IsPedidoSincronizado());
    EXPECT_FALSE(ui()->PanCabecalho->isEnabled());
    EXPECT_FALSE(ui()->PanProdutos->isVisible());
    EXPECT_FALSE(form->Action(QStringLiteral("ActSalvar"))->isEnabled());
    EXPECT_FALSE(form->Action(QStringLiteral("ActExcluir"))->isEnabled());
    EXPECT_FALSE(ui()->CbkAguardaAprovacao->isEnabled());
    EXPECT_EQ(form->findChild<QLabel *>(QStringLiteral("LabSincronizado"))->text(),
              QStringLiteral("Sincronizado em 01/12/2026 10:20:30"));
    EXPECT_EQ(form->findChild<QLabel *>(QStringLiteral("LabStatus"))->text(), QStringLiteral("Pedido Gerado"));
    EXPECT_EQ(ui()->EdtQvrAdmAdmStatusSincroniza->text(), QStringLiteral("Sincronizado"));

    ui()->DbgProdutos->setFocus();
    ui()->DbgProdutos->selectRow(0);
    // Delete, F3 and F2 are pressed anyway; none raises a box or removes a line.
    press(Qt::Key_Delete);
    press(Qt::Key_F3);
    press(Qt::Key_F2);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << qPrintable(dialogs.texts().join(QLatin1Char('|')));
    EXPECT_EQ(number(QStringLiteral("select count(*) from PEDIDOS_ITENS where PEDIDO = 60")), 2);

    // An order sent but not yet confirmed is kept as sent, too.
    storeOrder(61);
    // A hash code without the synchronized flag marks an order sent and waiting for its answer:
    // not synchronized, yet just as locked.
    exec(QStringLiteral("UPDATE PEDIDOS SET PEDIDO_HASH_CODE = 'abc' WHERE PEDIDO = 61"));
    form->close();
    form.reset();
    open(61);
    EXPECT_FALSE(form->IsPedidoSincronizado());
    EXPECT_FALSE(ui()->PanCabecalho->isEnabled());
    EXPECT_FALSE(form->Action(QStringLiteral("ActSalvar"))->isEnabled());
    EXPECT_EQ(form->findChild<QLabel *>(QStringLiteral("LabSincronizado"))->text(),
              QStringLiteral("Envio aguardando confirmação"));
    // Neither its lines, nor its deletion, nor the approval box.
    EXPECT_FALSE(ui()->PanProdutos->isVisible());
    EXPECT_FALSE(form->Action(QStringLiteral("ActExcluir"))->isEnabled());
    EXPECT_FALSE(ui()->CbkAguardaAprovacao->isEnabled());
    // The line context actions are disabled too.
    for (const char *name : {"PmnItensAlterar", "PmnItensExcluir"})
        EXPECT_FALSE(form->findChild<QAction *>(QLatin1String(name))->isEnabled()) << name;
    ui()->DbgProdutos->setFocus();
    ui()->DbgProdutos->selectRow(0);
    press(Qt::Key_Delete);
    press(Qt::Key_F3);
    press(Qt::Key_F2);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << qPrintable(dialogs.texts().join(QLatin1Char('|')));
    EXPECT_EQ(number(QStringLiteral("select count(*) from PEDIDOS_ITENS where PEDIDO = 61")), 1);
    // Status stays 0 after F2, since nothing was saved.
    EXPECT_EQ(number(QStringLiteral("select STATUS from PEDIDOS where PEDIDO = 61")), 0);
}

// Order 100 has deliveries 120 and 121 through PEDIDOS_DIVISAO; deleting 100 is refused naming
// both, and deleting 121 gives its lines back to 100.
TEST_F(OrderForm, Deletion_RefusedWithDeliveriesAndADeliveryGivesItsLinesBack)
{
    storeOrder(100, 0, 0, 7);
    storeOrder(120);
    storeOrder(121, 0, 0, 2);
    exec(QStringLiteral("INSERT INTO PRODUTOS_GRADES (PRODUTO, GRADE, TAMANHO) VALUES ('BONE', 1, 'U')"));
    exec(QStringLiteral("INSERT INTO PEDIDOS_ITENS_GRADE (PEDIDO, SEQUENCIA, PRODUTO, GRADE, QUANTIDADE, "
                        "VALOR_UNITARIO) VALUES (121, 2, 'BONE', 1, 2, 1.5)"));
    exec(QStringLiteral("INSERT INTO PEDIDOS_DIVISAO (PEDIDO_ORIGEM, PEDIDO_DESTINO) VALUES (100, 120)"));
    exec(QStringLiteral("INSERT INTO PEDIDOS_DIVISAO (PEDIDO_ORIGEM, PEDIDO_DESTINO) VALUES (100, 121)"));
    DialogRecorder dialogs;
    open(100);
    press(Qt::Key_F3);
    // Two boxes: the delete question, then the refusal listing the linked deliveries as 120,121.
    ASSERT_EQ(dialogs.texts().size(), 2);
    EXPECT_EQ(dialogs.texts().at(1),
              QStringLiteral("Operação Inválida! O Pedido Contém Entregas Vinculadas\nPedido(s): 120,121"));
    EXPECT_EQ(number(QStringLiteral("select count(*) from PEDIDOS where PEDIDO = 100")), 1);
    form->close();
    form.reset();

    open(121);
    press(Qt::Key_F3);
    // 121 is gone together with its link, while the link to 120 stays.
    EXPECT_EQ(number(QStringLiteral("select count(*) from PEDIDOS where PEDIDO = 121")), 0);
    EXPECT_EQ(number(QStringLiteral("select count(*) from PEDIDOS_DIVISAO where PEDIDO_DESTINO = 121")), 0);
    EXPECT_EQ(number(QStringLiteral("select count(*) from PEDIDOS_DIVISAO")), 1);
    QSqlQuery back(connection.GetDbxQuiveroRepres());
    ASSERT_TRUE(back.exec(QStringLiteral("select SEQUENCIA, QUANTIDADE from PEDIDOS_ITENS where PEDIDO = 100 "
                                         "and SEQUENCIA > 7 order by SEQUENCIA")));
    QStringList lines;
    while (back.next())
        lines << back.value(0).toString() + QLatin1Char('x') + QString::number(back.value(1).toDouble());
    EXPECT_EQ(lines, (QStringList{QStringLiteral("8x1"), QStringLiteral("9x2")}));
    EXPECT_EQ(text(QStringLiteral("select cast(QUANTIDADE as varchar(20)) || '/' || cast(VALOR_UNITARIO as "
                                  "varchar(20)) from PEDIDOS_ITENS_GRADE where PEDIDO = 100 and SEQUENCIA = 9")),
              QStringLiteral("2.0000/1.5000"))
        << "the sizes and their surcharge go back with the line";
}

// When the origin order of a delivery has been sent, deleting the delivery is refused, and the
// refusal names the origin order and its state.
TEST_F(OrderForm, Deletion_OfADeliveryWhoseOrderWasSentIsRefusedSayingWhy)
{
    struct Case {
        const char *name;
        const char *state;
        QString reason;
    };
    const Case cases[] = {
        { "sent, awaiting the answer", "PEDIDO_HASH_CODE = 'abc'",
            QStringLiteral("Pedido Enviado, Aguardando Confirmação do Quivero Administrativo!") },
        { "synchronized", "QVRADM_SINCRONIZADO = 1", QStringLiteral("Pedido Sincronizado!") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        storeOrder(100, 0, 0, 1);
        storeOrder(121, 0, 0, 2);
        exec(QStringLiteral("INSERT INTO PEDIDOS_DIVISAO (PEDIDO_ORIGEM, PEDIDO_DESTINO) VALUES (100, 121)"));
        // The origin order is put into the state under test: sent and awaiting confirmation, or
        // synchronized.
        exec(QStringLiteral("UPDATE PEDIDOS SET %1 WHERE PEDIDO = 100").arg(QLatin1String(c.state)));
        DialogRecorder dialogs;
        open(121);
        press(Qt::Key_F3);
        // The question comes first, then the error.
        ASSERT_EQ(dialogs.requests.size(), 2) << "the question and the refusal";
        EXPECT_EQ(dialogs.requests.at(1).kind, TQvrDialogs::Kind::Error);
        EXPECT_EQ(dialogs.requests.at(1).text,
            QStringLiteral("Operação Inválida! As linhas desta entrega voltariam ao Pedido Nº 100: ") + c.reason);
        // Nothing moved: 121 keeps its two lines, 100 its one, and the link stays.
        EXPECT_EQ(number(QStringLiteral("select count(*) from PEDIDOS where PEDIDO = 121")), 1);
        EXPECT_EQ(number(QStringLiteral("select count(*) from PEDIDOS_ITENS where PEDIDO = 121")), 2);
        EXPECT_EQ(number(QStringLiteral("select count(*) from PEDIDOS_ITENS where PEDIDO = 100")), 1);
        EXPECT_EQ(number(QStringLiteral("select count(*) from PEDIDOS_DIVISAO")), 1);
        EXPECT_EQ(form->State(), TStatePersistent::stUpdate);
        form->close();
        form.reset();
        // Rows cleared so the next case can store 100 and 121 again.
        exec(QStringLiteral("DELETE FROM PEDIDOS_DIVISAO"));
        exec(QStringLiteral("DELETE FROM PEDIDOS"));
    }
}

// A delivery deletion that fails at its last step undoes the lines already returned.
TEST_F(OrderForm, Deletion_OfADeliveryThatFailsHalfwayChangesNothing)
{
    storeOrder(100, 0, 0, 1);
    storeOrder(121, 0, 0, 1);
    exec(QStringLiteral("INSERT INTO PEDIDOS_DIVISAO (PEDIDO_ORIGEM, PEDIDO_DESTINO) VALUES (100, 121)"));
    // The order row cannot go (something else still points at it), after the lines went back.
    exec(QStringLiteral("CREATE TABLE TRAVA (PEDIDO INTEGER REFERENCES PEDIDOS (PEDIDO))"));
    // The pointing row names 121, the delivery about to be deleted.
    exec(QStringLiteral("INSERT INTO TRAVA (PEDIDO) VALUES (121)"));
    DialogRecorder dialogs;
    open(121);
    press(Qt::Key_F3);
    ASSERT_EQ(dialogs.texts().size(), 2) << "the question and the failure";
    EXPECT_EQ(number(QStringLiteral("select count(*) from PEDIDOS where PEDIDO = 121")), 1);
    // 100 still has only its own line, so the returned one was undone with the failure.
    EXPECT_EQ(number(QStringLiteral("select count(*) from PEDIDOS_ITENS where PEDIDO = 100")), 1)
        << "no line given back";
    EXPECT_EQ(number(QStringLiteral("select count(*) from PEDIDOS_DIVISAO")), 1);
    // The form stays in update on the delivery.
    EXPECT_EQ(form->State(), TStatePersistent::stUpdate) << "the form keeps the order";
}

// With config 9 at CODIGO 1 and no delivery days, the delivery date is tomorrow and cannot be
// edited.
TEST_F(OrderForm, LockedDeliveryDate_WithoutDaysIsTheNextDay)
{
    exec(QStringLiteral("INSERT INTO CONFIGURACOES (CONFIG, CODIGO) VALUES (9, 1)"));
    open();
    EXPECT_EQ(ui()->EdtEntrega->date(), QDate::currentDate().addDays(1));
    EXPECT_FALSE(ui()->EdtEntrega->isEnabled());
    // No config 10 row here, so the unit price stays closed.
    EXPECT_FALSE(ui()->EdtValorUnitario->isEnabled()) << "prices are the table's unless configured";
}

// The first line triggers the header insert; when it fails the number stays taken and a later line
// inserts the header under it.
TEST_F(OrderForm, FailedFirstInsert_LaterSaveInsertsTheOrder)
{
    DialogRecorder dialogs;
    open();
    startNewOrder();
    fillHeader();
    // No branch selected, so the header has no branch CNPJ.
    ui()->DblFilial->setCurrentIndex(-1);
    enterLine(QStringLiteral("CAMISETA"), QStringLiteral("1"));
    EXPECT_EQ(dialogs.texts().value(0), QStringLiteral("Cnpj empresa não informado(a)."));
    EXPECT_EQ(number(QStringLiteral("select count(*) from PEDIDOS")), 0);
    // The form is in update though no row exists, which is why the later save must insert rather
    // than update.
    EXPECT_EQ(form->State(), TStatePersistent::stUpdate) << "the number is taken";
    const QString taken = form->EdtPrimaryKey()->text();

    dialogs.requests.clear();
    // Index 0 selects a branch again; the next line stores header and line under the kept number.
    ui()->DblFilial->setCurrentIndex(0);
    enterLine(QStringLiteral("CAMISETA"), QStringLiteral("2"));
    EXPECT_TRUE(dialogs.texts().isEmpty()) << qPrintable(dialogs.texts().join(QLatin1Char('|')));
    EXPECT_EQ(number(QStringLiteral("select count(*) from PEDIDOS where PEDIDO = ") + taken), 1);
    // The second CAMISETA entry stored quantity 2 as that order's line.
    EXPECT_EQ(number(QStringLiteral("select QUANTIDADE from PEDIDOS_ITENS where PEDIDO = ") + taken), 2);
}

// A line whose size row cannot be stored is not stored either, and the grid matches the table
// afterwards.
TEST_F(OrderForm, LineWithASizeThatCannotBeStored_LeavesNeitherLineNorSizes)
{
    DialogRecorder dialogs;
    open();
    startNewOrder();
    fillHeader();
    enterLine(QStringLiteral("BONE"), QStringLiteral("1")); // the order exists now
    ASSERT_EQ(number(QStringLiteral("select count(*) from PEDIDOS_ITENS")), 1);
    ui()->EdtCodigoProduto->setFocus();
    type(QStringLiteral("CAMISETA"));
    press(Qt::Key_Return);
    ASSERT_EQ(focus(), ui()->EdtQtde);
    // A size position the product does not have, as a size window could leave it.
    TMemTable *grades = form->Dmo()->CdsPedidoItemGrades();
    // The size table is detached from the lines so a row can be appended with chosen keys, then
    // reattached with the form's own index.
    grades->SetMasterSource(nullptr, QString());
    grades->Append();
    grades->FieldByName(QStringLiteral("PEDIDO"))->SetAsInteger(form->PedidoNumber());
    grades->FieldByName(QStringLiteral("SEQUENCIA"))->SetAsInteger(2);
    grades->FieldByName(QStringLiteral("PRODUTO"))->SetAsString(QStringLiteral("CAMISETA"));
    // The fixture has no PRODUTOS_GRADES rows, and the test expects size 9 to fail when stored.
    grades->FieldByName(QStringLiteral("GRADE"))->SetAsInteger(9);
    grades->FieldByName(QStringLiteral("QUANTIDADE"))->SetAsFloat(1);
    grades->Post();
    grades->SetMasterSource(itens(), TDmoPedido::GetIdxCdsPedidoItemGrades());
    dialogs.requests.clear();
    // Enter in the quantity confirms the line and its sizes together.
    press(Qt::Key_Return);
    EXPECT_EQ(dialogs.texts().size(), 1) << "the failure is told";
    EXPECT_EQ(number(QStringLiteral("select count(*) from PEDIDOS_ITENS")), 1) << "the line was not stored without sizes";
    EXPECT_EQ(number(QStringLiteral("select count(*) from PEDIDOS_ITENS_GRADE")), 0);
    // The grid still shows one line, BONE.
    EXPECT_EQ(itens()->RecordCount(), 1) << "the screen shows what is stored";
}

// Choosing another price table reprices the stored lines at once and stores the new table.
TEST_F(OrderForm, PriceTableChange_RepricesTheStoredLinesAtOnce)
{
    storeOrder(70, 0, 0, 3);
    exec(QStringLiteral("DELETE FROM PEDIDOS_ITENS WHERE PEDIDO = 70 AND SEQUENCIA = 2"));
    DialogRecorder dialogs;
    open(70);
    EXPECT_EQ(ui()->EdtTotalProdutos->text(), QStringLiteral("200,00"));
    // ATACADO is table 2, where CAMISETA costs 40: 40 + 120 = 160.
    chooseInLookup(ui()->EdtTabelaPreco, QStringLiteral("ATACADO"));
    EXPECT_EQ(ui()->EdtTabelaPreco->text(), QStringLiteral("ATACADO"));
    EXPECT_EQ(number(QStringLiteral("select TABELA from PEDIDOS where PEDIDO = 70")), 2);
    EXPECT_EQ(number(QStringLiteral("select sum(VALOR_TOTAL) from PEDIDOS_ITENS where PEDIDO = 70")), 160);
    // The current row of the lines shows the new unit price.
    EXPECT_EQ(itens()->FieldByName(QStringLiteral("VALOR_UNITARIO"))->AsFloat(), 40);
    EXPECT_EQ(ui()->EdtTotalProdutos->text(), QStringLiteral("160,00"));
}

// BtnInserirCliente opens the customer form modally; a shop registered there becomes the customer
// of an order without one, and with one chosen the form only shows it.
TEST_F(OrderForm, InserirNovoCliente_ANewShopBecomesTheCustomerOfAnOrderWithoutOne)
{
    DialogRecorder dialogs;
    open();
    startNewOrder();
    // Registers a shop in the customer form, saves it (F2) and closes it (F4).
    const auto registerShop = [](QWidget *customerForm) {
        // The customer form is closed even if a step fails, so its modal loop ends and the test
        // goes on.
        const auto closeLeftOpen = qScopeGuard([customerForm] {
            if (customerForm->isVisible())
                customerForm->close();
        });
        // Typing starts only once the customer form is the active window.
        ASSERT_TRUE(QTest::qWaitFor([customerForm] { return QApplication::activeWindow() == customerForm; }));
        auto *key = customerForm->findChild<QLineEdit *>(QStringLiteral("EdtPrimaryKey"));
        ASSERT_NE(key, nullptr);
        // Tab out of its empty key starts a new customer, as in the order form.
        QTest::keyClick(key, Qt::Key_Tab);
        // Values are typed lower case and without punctuation; the stored CNPJ below shows the
        // mask the form adds.
        const std::pair<const char *, const char *> fields[] = {
            {"EdtCnpj", "06048025000141"}, {"EdtIE", "isento"}, {"EdtFantasia", "loja da estrada"},
            {"EdtRazaoSocial", "estrada comercio ltda"}, {"EdtEmail", "compras@estrada.com.br"},
            {"EdtTelefoneDDD", "44"}, {"EdtTelefoneNumero", "32251234"}, {"EdtEnderCep", "87020000"},
            {"EdtEnderLogradouro", "rodovia 376"}, {"EdtEnderNumero", "1000"}, {"EdtEnderBairro", "centro"},
            {"EdtEnderCidade", "maringa"}, {"EdtEnderUF", "pr"},
        };
        // Each field is found by name on the customer form; a missing one fails the answer.
        for (const auto &[name, value] : fields) {
            auto *field = customerForm->findChild<QLineEdit *>(QString::fromLatin1(name));
            ASSERT_NE(field, nullptr) << name;
            // Each field is clicked, cleared with Ctrl+A and Delete, then typed into.
            QTest::mouseClick(field, Qt::LeftButton);
            ASSERT_EQ(QApplication::focusWidget(), field) << name;
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(field, Qt::Key_Delete);
            QTest::keyClicks(field, QString::fromLatin1(value));
        }
        // F2 saves the customer, F4 closes its form.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
    };
    {
        NextModal customerForm(registerShop);
        click(ui()->BtnInserirCliente);
        ASSERT_TRUE(customerForm.seen);
    }
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    EXPECT_TRUE(dialogs.texts().isEmpty()) << qPrintable(dialogs.texts().join(QLatin1Char('|')));
    EXPECT_EQ(ui()->EdtCliente->text(), QStringLiteral("ESTRADA COMERCIO LTDA"));
    chooseInLookup(ui()->EdtCondPgto, QStringLiteral("30"));
    chooseInLookup(ui()->EdtTipoCobranca, QStringLiteral("BOLETO"));
    ui()->EdtEntrega->setDate(QDate::currentDate().addDays(3));
    enterLine(QStringLiteral("BONE"), QStringLiteral("1"));
    // The digits typed are stored with the CNPJ mask.
    EXPECT_EQ(text(QStringLiteral("select CNPJ_CLIENTE from PEDIDOS")), QStringLiteral("06.048.025/0001-41"));

    // With a customer chosen, the form only shows it; the order keeps its customer.
    {
        // Second opening: the customer form shows the order's customer and is closed without
        // change.
        NextModal customerForm([](QWidget *customer) {
            EXPECT_TRUE(QTest::qWaitFor([customer] { return QApplication::activeWindow() == customer; }));
            auto *razao = customer->findChild<QLineEdit *>(QStringLiteral("EdtRazaoSocial"));
            EXPECT_TRUE(razao && razao->text() == QStringLiteral("ESTRADA COMERCIO LTDA"));
            customer->close();
        });
        click(ui()->BtnInserirCliente);
        ASSERT_TRUE(customerForm.seen);
    }
    EXPECT_EQ(ui()->EdtCliente->text(), QStringLiteral("ESTRADA COMERCIO LTDA"));
}

// F6 opens the observations page and F5 the products page; Escape after a change asks before
// closing.
TEST_F(OrderForm, Keys_F5AndF6ShowTheirPagesAndRetornarAsksAfterChanges)
{
    storeOrder(80);
    // The tests that pass false expect the closing question answered No.
    DialogRecorder dialogs(false);
    open(80);
    press(Qt::Key_F6);
    EXPECT_EQ(ui()->PcPrincipal->currentWidget(), ui()->TbsOBS);
    EXPECT_EQ(focus(), ui()->EdtObservacoes);
    type(QStringLiteral("ENTREGAR PELA MANHA"));
    // Enter in the memo adds a line rather than moving on.
    press(Qt::Key_Return);
    EXPECT_EQ(focus(), ui()->EdtObservacoes) << "Enter stays in the memo";
    press(Qt::Key_F5);
    EXPECT_EQ(ui()->PcPrincipal->currentWidget(), ui()->TabProdutos);
    EXPECT_EQ(focus(), ui()->EdtCodigoProduto);
    press(Qt::Key_Escape);
    // Escape acts as closing, and the changed observation brings the question.
    EXPECT_EQ(dialogs.texts().value(0),
              QStringLiteral("A(s) alteração(ões) do(a) \"Pedido\" não foram salvos. Deseja Finalizar ?"));
    EXPECT_EQ(form->State(), TStatePersistent::stUpdate) << "No keeps the order open";
}

// A changed discount and observation are not lost by F4 or the window's close button.
TEST_F(OrderForm, ChangedDiscountAndObservation_ClosingAsksAndNoKeepsThem)
{
    storeOrder(80);
    const QString question = QStringLiteral("A(s) alteração(ões) do(a) \"Pedido\" não foram salvos. Deseja Finalizar ?");
    DialogRecorder dialogs(false);
    open(80);
    ui()->EdtPercDesconto->setFocus();
    press(Qt::Key_A, Qt::ControlModifier);
    type(QStringLiteral("5"));
    // F6 from the discount moves into the memo with the cursor at its start, so the typed text
    // lands before the stored OBS.
    press(Qt::Key_F6);
    type(QStringLiteral("SEM TROCA"));
    // F4 asks; answered No, the form stays.
    press(Qt::Key_F4);
    EXPECT_EQ(dialogs.texts(), QStringList{question});
    ASSERT_TRUE(form->isVisible()) << "No keeps the order open";
    // The window's own close goes through the same question.
    form->windowHandle()->close();
    EXPECT_EQ(dialogs.texts(), (QStringList{question, question}));
    ASSERT_TRUE(form->isVisible());
    EXPECT_EQ(ui()->EdtObservacoes->toPlainText(), QStringLiteral("SEM TROCAOBS"));
    EXPECT_DOUBLE_EQ(ui()->EdtPercDesconto->Value(), 5);

    // After F2 the order holds 5 %, and the next F4 closes without asking.
    press(Qt::Key_F2);
    EXPECT_DOUBLE_EQ(text(QStringLiteral("select PER_DESC from PEDIDOS where PEDIDO = 80")).toDouble(), 5);
    press(Qt::Key_F4);
    EXPECT_EQ(dialogs.texts().size(), 2) << "nothing left to ask after the save";
    EXPECT_FALSE(form->isVisible());
}

// Changing the quantity of a line keeps the price it was negotiated at; the checks still apply.
TEST_F(OrderForm, QuantityChangedOnALineAtANegotiatedPrice_KeepsThePrice)
{
    // Runs once with the price closed and once with config 10 opening it; both keep the negotiated
    // 45.
    for (const bool priceEditable : {false, true}) {
        exec(QStringLiteral("DELETE FROM PEDIDOS"));
        exec(QStringLiteral("DELETE FROM CONFIGURACOES"));
        if (priceEditable)
            exec(QStringLiteral("INSERT INTO CONFIGURACOES (CONFIG, CODIGO) VALUES (10, 1)"));
        TDbaListConfiguracoes::ReleaseInstance();
        storeOrder(90);
        // The stored line is set to 45, below CAMISETA's table price of 50.
        exec(QStringLiteral("UPDATE PEDIDOS_ITENS SET VALOR_UNITARIO = 45, VALOR_TOTAL = 45 WHERE PEDIDO = 90"));
        DialogRecorder dialogs;
        open(90);
        ui()->EdtCodigoProduto->setFocus();
        type(QStringLiteral("CAMISETA"));
        press(Qt::Key_Return);
        // Loading a product already on the order shows that line's price, not the table's.
        EXPECT_EQ(ui()->EdtValorUnitario->text(), QStringLiteral("45,00")) << priceEditable;
        ASSERT_EQ(focus(), ui()->EdtQtde);
        press(Qt::Key_A, Qt::ControlModifier);
        type(QStringLiteral("3"));
        press(Qt::Key_Return);
        EXPECT_TRUE(dialogs.texts().isEmpty()) << qPrintable(dialogs.texts().join(QLatin1Char('|')));
        // 3 × 45 = 135.
        EXPECT_EQ(text(QStringLiteral("select cast(QUANTIDADE as integer) || '/' || cast(VALOR_UNITARIO as "
                                      "numeric(9,2)) || '/' || cast(VALOR_TOTAL as numeric(9,2)) from PEDIDOS_ITENS "
                                      "where PEDIDO = 90 and SEQUENCIA = 1")),
                  QStringLiteral("3/45.00/135.00"))
            << priceEditable;
        EXPECT_EQ(itens()->RecordCount(), 1);
        EXPECT_DOUBLE_EQ(itens()->FieldByName(QStringLiteral("VALOR_UNITARIO"))->AsFloat(), 45);

        if (priceEditable) {
            // Below what the discount limit allows, as for any price typed.
            enterLine(QStringLiteral("CAMISETA"), QStringLiteral("4"));
            ui()->EdtCodigoProduto->setFocus();
            type(QStringLiteral("CAMISETA"));
            press(Qt::Key_Return);
            ui()->EdtValorUnitario->setFocus();
            press(Qt::Key_A, Qt::ControlModifier);
            // 40 is 20 % under the table price of 50, over the 10 % ceiling.
            type(QStringLiteral("40"));
            ui()->EdtQtde->setFocus();
            press(Qt::Key_Return);
            ASSERT_EQ(dialogs.texts().size(), 1);
            EXPECT_TRUE(dialogs.texts().first().startsWith(QStringLiteral("O Desconto Máximo Permitido é de 10%")))
                << qPrintable(dialogs.texts().first());
            // The refused price never reaches the line, which stays at 45.
            EXPECT_EQ(number(QStringLiteral("select cast(VALOR_UNITARIO * 100 as integer) from PEDIDOS_ITENS where "
                                            "PEDIDO = 90")),
                      4500);
        }
        form->close();
        form.reset();
    }
}

// A colour reference typed on an order without a customer says why nothing happens.
TEST_F(OrderForm, ColourReferenceWithoutCustomer_SaysWhyTheOrderCannotBeStored)
{
    DialogRecorder dialogs;
    open();
    startNewOrder();
    chooseInLookup(ui()->EdtCondPgto, QStringLiteral("30"));
    chooseInLookup(ui()->EdtTipoCobranca, QStringLiteral("BOLETO"));
    ui()->EdtEntrega->setDate(QDate::currentDate().addDays(10));
    // Any dialog that opens is closed at once; the test expects none.
    NextModal colours([](QWidget *dialog) { dialog->close(); }, 1000);
    ui()->EdtCodigoProduto->setFocus();
    // Focus into the product code is refused until a customer is chosen.
    EXPECT_EQ(form->StatusPanel(7), QStringLiteral("Cliente Não Informado(a)"));
    EXPECT_EQ(focus(), ui()->EdtCliente) << "no product, colour reference or other, before the customer";
    // The packing list, which stores the order first, says it with a box.
    press(Qt::Key_F8);
    // F8 tells the missing customer in a box, not in the status bar.
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Cliente Não Informado(a)")});
    // No colour window opened within 1,2 seconds.
    EXPECT_FALSE(QTest::qWaitFor([&] { return colours.seen; }, 1200)) << "no colour can be written without the order";
    EXPECT_EQ(number(QStringLiteral("select count(*) from PEDIDOS")), 0);
}


// A header value chosen with the mouse counts as a change, as one chosen with F1 does.
TEST_F(OrderForm, ConditionChosenWithTheMouse_ClosingAsks)
{
    // A second condition, 60 DIAS, to choose with the button.
    exec(QStringLiteral("INSERT INTO CONDICOES_PAGAMENTO (COND_PGTO, DESCRICAO) VALUES (60, '60 DIAS')"));
    storeOrder(80);
    DialogRecorder dialogs(false);
    open(80);
    // BtnConsultaCongPgto opens the same lookup F1 does.
    chooseByButton(ui()->BtnConsultaCongPgto, QStringLiteral("60"));
    ASSERT_EQ(ui()->EdtCondPgto->text(), QStringLiteral("60 DIAS"));
    EXPECT_TRUE(dialogs.texts().isEmpty()) << qPrintable(dialogs.texts().join(QLatin1Char('|')));
    // The condition chosen by mouse makes the order changed, so F4 asks.
    press(Qt::Key_F4);
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("A(s) alteração(ões) do(a) \"Pedido\" não foram salvos. Deseja Finalizar ?")});
    EXPECT_TRUE(form->isVisible());
}

// Nothing that could be saved (an empty form, an order sent to the back office) closes without the question.
TEST_F(OrderForm, ClosingWithNothingToSave_DoesNotAsk)
{
    // Order 60 is synchronized; typing into its memo does not count as a change.
    storeOrder(60, 1, 1, 1);
    DialogRecorder dialogs(false);
    // 0 opens an empty form, 60 the synchronized order.
    for (const int pedido : {0, 60}) {
        dialogs.requests.clear();
        open(pedido);
        if (pedido > 0) {
            press(Qt::Key_F6);
            type(QStringLiteral("X"));
        }
        press(Qt::Key_F4);
        EXPECT_TRUE(dialogs.texts().isEmpty()) << pedido << qPrintable(dialogs.texts().join(QLatin1Char('|')));
        EXPECT_FALSE(form->isVisible()) << pedido;
        form.reset();
    }
}


// F2 with a line typed but not confirmed stores the line with the order; a refused line stops the save.
TEST_F(OrderForm, LineTypedButNotConfirmed_F2StoresItFirstOrKeepsIt)
{
    DialogRecorder dialogs;
    typeLineOnOrder80WithTheUnitPriceOpen();
    if (HasFatalFailure())
        return;
    ui()->EdtValorUnitario->setFocus();
    press(Qt::Key_A, Qt::ControlModifier);
    // 10 is half of BONE's 20, a 50 % discount over the 10 % ceiling.
    type(QStringLiteral("10")); // half the table's 20,00
    // F2 first tries to store the pending line; its refusal stops the save.
    press(Qt::Key_F2);
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts().first().startsWith(QStringLiteral("O Desconto Máximo Permitido é de 10%")));
    EXPECT_EQ(form->State(), TStatePersistent::stUpdate) << "the order is not saved past the refused line";
    EXPECT_EQ(ui()->EdtCodigoProduto->text(), QStringLiteral("BONE")) << "the line stays to be fixed";
    EXPECT_EQ(number(QStringLiteral("select count(*) from PEDIDOS_ITENS where PEDIDO = 80")), 1);

    dialogs.requests.clear();
    ui()->EdtValorUnitario->setFocus();
    press(Qt::Key_A, Qt::ControlModifier);
    // 19 is 5 % below 20 and passes.
    type(QStringLiteral("19"));
    press(Qt::Key_F2);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << qPrintable(dialogs.texts().join(QLatin1Char('|')));
    EXPECT_EQ(form->State(), TStatePersistent::stEmpty);
    // Status panel 7 names the order just saved.
    EXPECT_EQ(form->StatusPanel(7), QStringLiteral("Pedido 80 salvo."));
    EXPECT_EQ(text(QStringLiteral("select PRODUTO || '/' || cast(QUANTIDADE as integer) || '/' || "
                                  "cast(VALOR_UNITARIO as integer) from PEDIDOS_ITENS where PEDIDO = 80 and "
                                  "SEQUENCIA = 2")),
              QStringLiteral("BONE/2/19"));
}


// A representative goes through the header with Tab in the order the screen shows it,
// and back with Shift+Tab; the header leads on to the product code.
TEST_F(OrderForm, HeaderTabOrder_FollowsTheScreenAndLeadsToTheProducts)
{
    DialogRecorder dialogs;
    open();
    startNewOrder();
    // A new order puts the focus on the customer.
    EXPECT_EQ(focus(), ui()->EdtCliente) << "a new order starts at the customer";
    fillHeader();
    // Expected Tab order through the header, ending at the product code.
    const QStringList order = {QStringLiteral("EdtCliente"),     QStringLiteral("DblFilial"),
                               QStringLiteral("EdtCondPgto"),    QStringLiteral("EdtTipoCobranca"),
                               QStringLiteral("EdtTabelaPreco"), QStringLiteral("CmbTipoEntrega"),
                               QStringLiteral("EdtEmissao"),     QStringLiteral("EdtEntrega"),
                               QStringLiteral("EdtPercDesconto"), QStringLiteral("EdtCodigoProduto")};
    ui()->EdtCliente->setFocus();
    // Forward walk: the starting name plus nine Tabs.
    QStringList forward = {focus()->objectName()};
    for (int step = 1; step < order.size(); ++step) {
        press(Qt::Key_Tab);
        forward << focus()->objectName();
    }
    EXPECT_EQ(forward, order);
    QStringList backward = {focus()->objectName()};
    // Backward walk from the product code, reversed to compare with the same list.
    for (int step = 1; step < order.size(); ++step) {
        press(Qt::Key_Tab, Qt::ShiftModifier);
        backward << focus()->objectName();
    }
    std::reverse(backward.begin(), backward.end());
    EXPECT_EQ(backward, order);
    // One more Shift+Tab before the customer reaches the approval box.
    press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(focus(), ui()->CbkAguardaAprovacao) << "the approval box is reached before the customer";
    EXPECT_TRUE(dialogs.texts().isEmpty()) << qPrintable(dialogs.texts().join(QLatin1Char('|')));
}

// With the price open to change, Enter in it stores the line as Enter in the quantity does.
TEST_F(OrderForm, UnitPrice_EnterConfirmsTheLineAndShiftTabGoesBackToTheQuantity)
{
    DialogRecorder dialogs;
    typeLineOnOrder80WithTheUnitPriceOpen();
    if (HasFatalFailure())
        return;
    // Tab from the quantity goes to the open unit price.
    press(Qt::Key_Tab);
    ASSERT_EQ(focus(), ui()->EdtValorUnitario);
    press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(focus(), ui()->EdtQtde) << "Shift+Tab goes back to the quantity";
    press(Qt::Key_A, Qt::ControlModifier);
    type(QStringLiteral("3"));
    press(Qt::Key_Tab);
    ASSERT_EQ(focus(), ui()->EdtValorUnitario);
    press(Qt::Key_A, Qt::ControlModifier);
    type(QStringLiteral("19"));
    // Enter in the price confirms the line with quantity 3 at 19.
    press(Qt::Key_Return);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << qPrintable(dialogs.texts().join(QLatin1Char('|')));
    EXPECT_EQ(text(QStringLiteral("select PRODUTO || '/' || cast(QUANTIDADE as integer) || '/' || "
                                  "cast(VALOR_UNITARIO as integer) from PEDIDOS_ITENS where PEDIDO = 80 and "
                                  "SEQUENCIA = 2")),
              QStringLiteral("BONE/3/19"));
    EXPECT_EQ(focus(), ui()->EdtCodigoProduto) << "ready for the next code";
    EXPECT_TRUE(ui()->EdtCodigoProduto->text().isEmpty());

    // A price below the limit is refused there, and the line waits to be fixed.
    type(QStringLiteral("BONE"));
    // BONE again, then Tab straight to the price; 10 is 50 % below 20.
    press(Qt::Key_Return);
    press(Qt::Key_Tab);
    ASSERT_EQ(focus(), ui()->EdtValorUnitario);
    press(Qt::Key_A, Qt::ControlModifier);
    type(QStringLiteral("10"));
    press(Qt::Key_Return);
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts().first().startsWith(QStringLiteral("O Desconto Máximo Permitido é de 10%")));
    // The line stays in the fields, and the stored line keeps 19.
    EXPECT_EQ(ui()->EdtCodigoProduto->text(), QStringLiteral("BONE"));
    EXPECT_EQ(number(QStringLiteral("select cast(VALOR_UNITARIO as integer) from PEDIDOS_ITENS where PEDIDO = 80 "
                                    "and SEQUENCIA = 2")),
              19);
}

// Clicking into the product code before the header is complete shows no box: the status bar
// names the first field missing, which takes the focus and with it the keys typed next.
TEST_F(OrderForm, ProductClickedBeforeTheHeaderIsComplete_TheMissingFieldTakesFocusAndTheKeys)
{
    DialogRecorder dialogs;
    open();
    startNewOrder();
    // Each step: the status text expected, the field that should take the focus, and how the test
    // completes it.
    struct Step
    {
        const char *message;
        QWidget *field;
        std::function<void()> fix;
    };
    const Step steps[] = {
        {"Cliente Não Informado(a)", ui()->EdtCliente,
         [&] { chooseInLookup(ui()->EdtCliente, QStringLiteral("ALFA")); }},
        {"Condições de pagamento Não Informado(a) e/ou Não Cadastrado", ui()->EdtCondPgto,
         [&] { chooseInLookup(ui()->EdtCondPgto, QStringLiteral("30")); }},
        {"Tipo de cobrança Não Informado(a) e/ou Não Cadastrado", ui()->EdtTipoCobranca,
         [&] { chooseInLookup(ui()->EdtTipoCobranca, QStringLiteral("BOLETO")); }},
        // The digits typed right after the click land in the date.
        {"Data da Entrega Não Informada", ui()->EdtEntrega,
         [&] {
             // The date field takes ddMMyyyy, so this is 15/03/2027.
             type(QStringLiteral("15032027"));
             ui()->EdtPercDesconto->setFocus();
             // 12 % is over the 10 % ceiling, the next step's message.
             type(QStringLiteral("12"));
         }},
        {"O Desconto Máximo Permitido é de 10%", ui()->EdtPercDesconto,
         [&] {
             // On return the discount is selected whole, so the typed 5 replaces 12.
             EXPECT_EQ(ui()->EdtPercDesconto->selectedText(), ui()->EdtPercDesconto->text());
             type(QStringLiteral("5"));
         }},
    };
    // Panel 7 of the status bar as a widget, to check it is visible.
    QLabel *panel = form->findChild<QLabel *>(QStringLiteral("StbRodapePanel7"));
    ASSERT_NE(panel, nullptr);
    for (const Step &step : steps) {
        // A click, not setFocus, into the product code each time.
        QTest::mouseClick(ui()->EdtCodigoProduto, Qt::LeftButton);
        EXPECT_EQ(form->StatusPanel(7), QString::fromUtf8(step.message));
        EXPECT_TRUE(panel->isVisible());
        EXPECT_EQ(focus(), step.field) << step.message;
        EXPECT_TRUE(dialogs.texts().isEmpty()) << qPrintable(dialogs.texts().join(QLatin1Char('|')));
        step.fix();
    }
    EXPECT_EQ(ui()->EdtEntrega->date(), QDate(2027, 3, 15));
    QTest::mouseClick(ui()->EdtCodigoProduto, Qt::LeftButton);
    // With a complete header the click enters the product code.
    EXPECT_EQ(focus(), ui()->EdtCodigoProduto) << "a complete header lets the focus in";
    EXPECT_TRUE(form->StatusPanel(7).isEmpty());
    type(QStringLiteral("CAMISETA"));
    press(Qt::Key_Return);
    ASSERT_EQ(focus(), ui()->EdtQtde);
    // Enter with the default quantity 1 stores the line.
    press(Qt::Key_Return);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << qPrintable(dialogs.texts().join(QLatin1Char('|')));
    EXPECT_EQ(number(QStringLiteral("select count(*) from PEDIDOS_ITENS where PRODUTO = 'CAMISETA'")), 1);
}

// Typing a code or part of a name in a header lookup field opens its lookup already searched
// for it, after a pause or at once with Enter; the first Enter there chooses the row shown.
TEST_F(OrderForm, TypingInALookupField_OpensTheLookupSearchedForWhatWasTyped)
{
    struct Case
    {
        QLineEdit *field;
        const char *typed;
        bool enter; // Enter instead of the pause
        const char *searched;
        const char *shown;
    };
    DialogRecorder dialogs;
    open();
    startNewOrder();
    // Lower case typing shows upper case in the search; bolx with Backspace searches BOL. Two
    // cases wait for the pause, two press Enter.
    const Case cases[] = {
        {ui()->EdtCliente, "alf", false, "ALF", "ALFA MODAS LTDA"},
        {ui()->EdtCondPgto, "30", true, "30", "30 DIAS"},
        {ui()->EdtTipoCobranca, "bolx", false, "BOL", "BOLETO"}, // a key taken back with Backspace
        {ui()->EdtTabelaPreco, "atac", true, "ATAC", "ATACADO"},
    };
    for (const Case &c : cases) {
        c.field->setFocus();
        ASSERT_EQ(focus(), c.field);
        QString searched;
        int rows = -1;
        // The answer records the search text and row count, checks the cursor sits at the end with
        // nothing selected, and chooses with a single Enter.
        NextModal lookup([&](QWidget *dialog) {
            ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
            auto *busca = dialog->findChild<QLineEdit *>(QStringLiteral("EdtBusca"));
            ASSERT_NE(busca, nullptr);
            searched = busca->text();
            rows = dialog->findChild<QTableView *>(QStringLiteral("DbgConsultas"))->model()->rowCount();
            EXPECT_EQ(QApplication::focusWidget(), busca);
            EXPECT_TRUE(busca->selectedText().isEmpty()) << "typing on adds to the text";
            EXPECT_EQ(busca->cursorPosition(), busca->text().size());
            QTest::keyClick(busca, Qt::Key_Return);
            if (dialog->isVisible()) {
                ADD_FAILURE() << "the first Enter did not choose";
                dialog->close();
            }
        });
        type(QString::fromLatin1(c.typed));
        // The x is taken back before the pause runs out.
        if (QByteArray(c.typed).endsWith('x'))
            press(Qt::Key_Backspace);
        // If the lookup has not opened yet, the field shows the typed text upper cased.
        if (!lookup.seen) {
            EXPECT_EQ(c.field->text(), QString::fromLatin1(c.searched)) << "what is typed shows in the field";
        }
        if (c.enter)
            press(Qt::Key_Return);
        // Waits up to 3 seconds for the lookup to have opened and closed.
        ASSERT_TRUE(QTest::qWaitFor([&] { return lookup.seen && !QApplication::activeModalWidget(); }, 3000))
            << c.typed;
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        EXPECT_EQ(searched, QString::fromLatin1(c.searched));
        // Each search matches exactly one row.
        EXPECT_EQ(rows, 1) << c.typed;
        EXPECT_EQ(c.field->text(), QString::fromUtf8(c.shown));
    }
    EXPECT_TRUE(dialogs.texts().isEmpty()) << qPrintable(dialogs.texts().join(QLatin1Char('|')));

    // ESC takes back what was typed and asks nothing; F1 opens the lookup with it.
    ui()->EdtCliente->setFocus();
    type(QStringLiteral("zz"));
    // Escape drops the typed text and restores the chosen customer, with no closing question and
    // no lookup.
    press(Qt::Key_Escape);
    EXPECT_EQ(ui()->EdtCliente->text(), QStringLiteral("ALFA MODAS LTDA"));
    EXPECT_TRUE(dialogs.texts().isEmpty()) << qPrintable(dialogs.texts().join(QLatin1Char('|')));
    EXPECT_EQ(form->State(), TStatePersistent::stInsert);
    // No lookup opens within 700 ms after Escape.
    EXPECT_FALSE(QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 700));
    QString searched;
    NextModal lookup([&](QWidget *dialog) {
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
        searched = dialog->findChild<QLineEdit *>(QStringLiteral("EdtBusca"))->text();
        // F4 closes the lookup without choosing.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
    });
    type(QStringLiteral("res"));
    // F1 opens the lookup searched for the typed res, upper cased.
    press(Qt::Key_F1);
    EXPECT_TRUE(lookup.seen);
    EXPECT_EQ(searched, QStringLiteral("RES"));
    EXPECT_EQ(ui()->EdtCliente->text(), QStringLiteral("ALFA MODAS LTDA")) << "closed without choosing";
}

// "Pedidos a enviar" in the main window follows each save and deletion of the order window
// open over it, without waiting for the main window to be active again.
TEST_F(OrderForm, PedidosAEnviar_FollowsEverySaveAndDeletionWhileTheOrderIsOpen)
{
    // Order 40 is pending; 41, with status 1 and synchronized, is not counted.
    storeOrder(40);
    storeOrder(41, 1, 1); // sent already: not counted
    DialogRecorder dialogs;
    TdmoImages images;
    // The main window stays open behind the order form, and its pending label is read directly.
    TFrmQuiveroRepresentantes window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto *pending = window.findChild<QLabel *>(QStringLiteral("LabPedidosPendentes"));
    ASSERT_NE(pending, nullptr);
    EXPECT_EQ(pending->text(), QStringLiteral("Pedidos a enviar: 1"));

    open();
    startNewOrder();
    fillHeader();
    enterLine(QStringLiteral("CAMISETA"), QStringLiteral("1"));
    ASSERT_EQ(form->State(), TStatePersistent::stUpdate) << "the first line stored the order";
    // Storing the first line adds the new order to the count while the order form stays active.
    EXPECT_EQ(pending->text(), QStringLiteral("Pedidos a enviar: 2"));
    EXPECT_TRUE(form->isActiveWindow());

    // Waiting for approval, it is not sent: the count goes back down when it is saved.
    QTest::mouseClick(ui()->CbkAguardaAprovacao, Qt::LeftButton);
    // Ticked for approval, the order leaves the count once F2 saves it.
    ASSERT_TRUE(ui()->CbkAguardaAprovacao->isChecked());
    press(Qt::Key_F2);
    ASSERT_EQ(form->State(), TStatePersistent::stEmpty);
    EXPECT_EQ(pending->text(), QStringLiteral("Pedidos a enviar: 1"));

    // Order 40 is loaded by its number and deleted with F3, and the count drops to 0.
    type(QStringLiteral("40"));
    press(Qt::Key_Tab);
    ASSERT_EQ(form->State(), TStatePersistent::stUpdate);
    press(Qt::Key_F3);
    EXPECT_EQ(number(QStringLiteral("select count(*) from PEDIDOS where PEDIDO = 40")), 0);
    EXPECT_EQ(pending->text(), QStringLiteral("Pedidos a enviar: 0"));
    EXPECT_TRUE(form->isActiveWindow());
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Excluir o(a) \"Pedido\"")});
    // Closed before the main window goes out of scope.
    form->close();
}

} // namespace
