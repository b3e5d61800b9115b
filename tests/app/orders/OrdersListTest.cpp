/*
 * Exercises the orders report window against a test database through GoogleTest. SetUp seeds
 * branches, customers, collections, products and seven orders dated today. Each test then calls
 * open(), drives the window with keys and clicks, and checks the listed order numbers, grid cells,
 * footer fields and the messages caught by DialogRecorder or a TQvrDialogs responder. Windows that
 * a click opens modally are handled inside NextModal callbacks, whose seen flag tells whether one
 * appeared. The helpers share the fixture's form and model tester, so open() must run before
 * child(), grid(), listed() or filter(), and TearDown destroys the form before the base class
 * tears down.
 */
#include "DBConnection.h"
#include "DatabaseTest.h"
#include "DialogRecorder.h"
#include "FrmDuplicarPedido.h"
#include "FrmPedido.h"
#include "FrmPedidoRelatorios.h"
#include "MemTable.h"
#include "NextModal.h"
#include "QvrDateEdit.h"
#include "QvrDialogs.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {

// SetUp runs these in order before any order is inserted. FILIAIS is emptied first so the branch
// box holds only MATRIZ and FILIAL SUL. Condition 30, charge type 'BOL' and table 1 are the codes
// insertOrder writes into every order. CAMISETA belongs to collection 7 and CASACO to 8, which the
// collection filter cases rely on. Customer 3 has no FANTASIA, so the duplication grid names it by
// RAZAO_SOCIAL.
const char *const kFixture[] = {
    "DELETE FROM FILIAIS",
    "ALTER SEQUENCE SEQ_PEDIDOS RESTART WITH 500", // past the orders below
    "INSERT INTO TABELAS (TABELA, DESCRICAO) VALUES (1, 'VAREJO')",
    "INSERT INTO CONDICOES_PAGAMENTO (COND_PGTO, DESCRICAO) VALUES (30, '30 DIAS')",
    "INSERT INTO TIPO_COBRANCA (TIPO_COBRANCA, DESCRICAO) VALUES ('BOL', 'BOLETO')",
    "INSERT INTO FILIAIS (CNPJ_FILIAL, FILIAL, FANTASIA, ATIVO) VALUES ('11.111.111/0001-11', 1, 'MATRIZ', 1)",
    "INSERT INTO FILIAIS (CNPJ_FILIAL, FILIAL, FANTASIA, ATIVO) VALUES ('22.222.222/0001-22', 2, 'FILIAL SUL', 1)",
    "INSERT INTO CLIENTES (CLIENTE, PESSOA, FANTASIA, RAZAO_SOCIAL, CNPJ, CLIENTE_SITUACAO) "
    "VALUES (1, 'J', 'ALFA', 'ALFA MODAS LTDA', '11.222.333/0001-81', 1)",
    "INSERT INTO CLIENTES (CLIENTE, PESSOA, FANTASIA, RAZAO_SOCIAL, CNPJ, CLIENTE_SITUACAO) "
    "VALUES (2, 'J', 'BETA', 'BETA CONFECCOES', '22.333.444/0001-00', 1)",
    "INSERT INTO CLIENTES (CLIENTE, PESSOA, FANTASIA, RAZAO_SOCIAL, CNPJ, CLIENTE_SITUACAO) "
    "VALUES (3, 'F', NULL, 'GAMA DA SILVA', '529.982.247-25', 1)",
    "INSERT INTO COLECOES (COLECAO, DESCRICAO) VALUES (7, 'VERAO')",
    "INSERT INTO COLECOES (COLECAO, DESCRICAO) VALUES (8, 'INVERNO')",
    "INSERT INTO PRODUTOS (PRODUTO, DESCRICAO, UNIDADE, GRADE, REFERENCIA_BASE, ATIVO, COLECAO) "
    "VALUES ('CAMISETA', 'CAMISETA BASICA', 'PC', 'S', 0, 1, 7)",
    "INSERT INTO PRODUTOS (PRODUTO, DESCRICAO, UNIDADE, GRADE, REFERENCIA_BASE, ATIVO, COLECAO) "
    "VALUES ('CASACO', 'CASACO LA', 'PC', 'S', 0, 1, 8)",
    "INSERT INTO PRODUTOS_GRADES (PRODUTO, GRADE, TAMANHO) VALUES ('CAMISETA', 1, 'P')",
    "INSERT INTO PRODUTOS_GRADES (PRODUTO, GRADE, TAMANHO) VALUES ('CASACO', 1, 'M')",
};

// One seeded order and its single item line, written by insertOrder; filial and cliente are CNPJ
// strings that must match rows of kFixture.
struct Order {
    int pedido;
    // STATUS value. Codes 0 to 5 line up with the six entries of the status list, so ticking entry
    // 2 keeps only order 102. In the cases below, order 106 with 99 appears only when no status is
    // ticked.
    int status;
    // Written to QVRADM_SINCRONIZADO. A 1 gives the teal sync mark in the grid and makes Gerar
    // Entregas refuse the order, as order 104 shows.
    int sincronizado;
    const char *filial;
    const char *cliente;
    const char *produto;
    // Written as both unit price and line total, with quantity 1.
    double valor;
};

// This month's orders: one per status, one awaiting approval, one synchronized, one of the other branch.
const Order kOrders[] = {
    { 100, 0, 0, "11.111.111/0001-11", "11.222.333/0001-81", "CAMISETA", 100 },
    { 101, 1, 0, "11.111.111/0001-11", "11.222.333/0001-81", "CAMISETA", 110 },
    { 102, 2, 0, "11.111.111/0001-11", "22.333.444/0001-00", "CASACO", 120 },
    { 103, 3, 0, "11.111.111/0001-11", "22.333.444/0001-00", "CAMISETA", 130 },
    { 104, 4, 1, "22.222.222/0001-22", "11.222.333/0001-81", "CASACO", 140 },
    { 105, 5, 0, "11.111.111/0001-11", "11.222.333/0001-81", "CAMISETA", 150 },
    { 106, 99, 0, "11.111.111/0001-11", "11.222.333/0001-81", "CAMISETA", 160 },
};

// In the duplication window: "Selecionar Cliente", then the customer searched and chosen in the lookup.
void selectCustomer(QWidget *dialog, const char *search)
{
    // Runs on the customer lookup that the button click below opens; the choice is made entirely
    // by keystrokes.
    NextModal lookup([search](QWidget *consulta) {
        // The guard closes the lookup even when an ASSERT below returns early, so the pending
        // click can return.
        const auto closeLookup = qScopeGuard([consulta] {
            if (consulta->isVisible())
                consulta->close();
        });
        ASSERT_TRUE(QTest::qWaitForWindowActive(consulta));
        auto *busca = consulta->findChild<QLineEdit *>(QStringLiteral("EdtBusca"));
        ASSERT_NE(busca, nullptr);
        busca->setFocus();
        // Typing the search and pressing Return runs it. Down then moves into the results, and the
        // final Return goes to whichever widget holds focus at that point to choose the row.
        QTest::keyClicks(busca, QString::fromLatin1(search));
        QTest::keyClick(busca, Qt::Key_Return);
        QTest::keyClick(busca, Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    QTest::mouseClick(dialog->findChild<QToolButton *>(QStringLiteral("BtnSelecionarCliente")), Qt::LeftButton);
    // seen stays false when no modal window appeared; the failure reports the search text.
    ASSERT_TRUE(lookup.seen) << search;
    // Activation is handed back by hand, as activateAgain explains, so the next keystrokes and the
    // next call reach the duplication window.
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
}

// GoogleTest fixture over DatabaseTest. Every test builds its own data on top of the seeds from
// SetUp and gets its own form through open().
class OrdersList : public DatabaseTest {
protected:
    void SetUp() override
    {
        // A fatal failure in the base setup stops here before any SQL runs.
        DatabaseTest::SetUp();
        if (HasFatalFailure())
            return;
        // Each statement is asserted with its own text, so a failing seed names itself. Orders are
        // dated today so the default current-month period lists them all.
        for (const char *sql : kFixture)
            ASSERT_TRUE(TDBConnection::ExecCMDMain(QString::fromUtf8(sql))) << sql;
        for (const Order &order : kOrders)
            insertOrder(order, QDate::currentDate());
    }

    void TearDown() override
    {
        form.reset();
        DatabaseTest::TearDown();
    }

    // An ASSERT inside a helper only leaves the helper, so the test goes on after a failed
    // statement, with the failure and the SQL recorded.
    static void exec(const QString &sql) { ASSERT_TRUE(TDBConnection::ExecCMDMain(sql)) << qPrintable(sql); }
    static int number(const QString &sql) { return TDBConnection::GetCMDInt32(sql); }

    // Writes the order header and one item line. QString::arg fills the lowest marker first, so %1
    // becomes the order number everywhere, the hash code included. Order 101 gets 'HASH101', so
    // every seeded order carries a stored code. The two-argument arg fills %2 and %3 in one pass,
    // and emission and delivery both take emissao.
    static void insertOrder(const Order &order, const QDate &emissao)
    {
        exec(QStringLiteral("INSERT INTO PEDIDOS (PEDIDO, EMISSAO, ENTREGA, CNPJ_CLIENTE, COND_PGTO, TIPO_COBRANCA, "
                            "TABELA, PER_DESC, QVRADM_SINCRONIZADO, CNPJ_FILIAL, STATUS, PEDIDO_HASH_CODE) VALUES "
                            "(%1, '%2', '%2', '%3', 30, 'BOL', 1, 0, %4, '%5', %6, 'HASH%1')")
                 .arg(order.pedido)
                 .arg(emissao.toString(Qt::ISODate), QString::fromLatin1(order.cliente))
                 .arg(order.sincronizado)
                 .arg(QString::fromLatin1(order.filial))
                 .arg(order.status));
        // Quantity 1, with unit and total both order.valor, so a seeded order's product total
        // equals its valor.
        exec(QStringLiteral("INSERT INTO PEDIDOS_ITENS (PEDIDO, SEQUENCIA, PRODUTO, QUANTIDADE, VALOR_UNITARIO, "
                            "VALOR_TOTAL) VALUES (%1, 1, '%2', 1, %3, %3)")
                 .arg(order.pedido)
                 .arg(QString::fromLatin1(order.produto))
                 .arg(order.valor));
    }

    void open()
    {
        // Assigning deletes any earlier form, so a loop can open a fresh window for each case.
        form = std::make_unique<TFrmPedidoRelatorios>();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        // From here on the tester checks the grid model's consistency on every change and fails
        // fatally on a breach. It is replaced with each open.
        tester = std::make_unique<QAbstractItemModelTester>(
            grid()->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    }

    template <typename T> T *child(const char *name) const
    {
        // EXPECT reports a missing widget with its name, the test goes on, and nullptr comes back.
        T *widget = form->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    QTableView *grid() const { return form->DbgLancamentos(); }

    void filter()
    {
        // F7 goes to whatever holds focus, so some widget must have it; the form then filters the
        // list.
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F7);
    }

    QList<int> listed() const
    {
        QList<int> pedidos;
        // Reads the PEDIDO column of the form's memory table in record order. A null table or a
        // table with no records gives an empty list.
        TMemTable *lista = form->Lancamentos();
        for (int row = 0; lista && row < lista->RecordCount(); ++row)
            pedidos << lista->ValueAt(row, QStringLiteral("PEDIDO")).toInt();
        return pedidos;
    }

    // Space on an item of the status list ticks or unticks it.
    void tickStatus(int index)
    {
        // Row 0 is made current first, so the Down presses land on the same entry whatever was
        // current before. tickStatus(5) presses Down five times and reaches Cancelado.
        auto *status = child<QListWidget>("CbkStatus");
        status->setFocus();
        status->setCurrentRow(0);
        for (int row = 0; row < index; ++row)
            QTest::keyClick(status, Qt::Key_Down);
        QTest::keyClick(status, Qt::Key_Space);
    }

    // Gives -1 when the order is not listed. Tests also use this index as the grid row.
    int rowOf(int pedido) const { return int(listed().indexOf(pedido)); }

    void activateAgain()
    {
        // Without a window manager nobody hands the activation back after a modal window.
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    // Reset between cases and in TearDown.
    std::unique_ptr<TFrmPedidoRelatorios> form;
    // Lives alongside the form, so its checks cover every later change to the model.
    std::unique_ptr<QAbstractItemModelTester> tester;
};

// Checks the defaults of a freshly opened window without pressing F7.
TEST_F(OrdersList, Opening_CurrentMonthEveryBranchNoStatusNoReportsPage)
{
    open();
    const QDate today = QDate::currentDate();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Relatório de Pedidos"));
    // The period spans the whole current month; in a 30-day month the final date is day 30.
    EXPECT_EQ(child<TQvrDateEdit>("EdtPeriodoInicial")->date(), QDate(today.year(), today.month(), 1));
    EXPECT_EQ(child<TQvrDateEdit>("EdtPeriodoFinal")->date(), QDate(today.year(), today.month(), today.daysInMonth()));
    EXPECT_EQ(child<QComboBox>("DblFilial")->currentText(), QStringLiteral("<Selecionar>"));
    EXPECT_EQ(child<QComboBox>("CmbPeriodo")->currentText(), QStringLiteral("Emissão"));
    auto *status = child<QListWidget>("CbkStatus");
    ASSERT_EQ(status->count(), 6);
    EXPECT_EQ(status->item(0)->text(), QStringLiteral("Pendentes"));
    EXPECT_EQ(status->item(5)->text(), QStringLiteral("Cancelado"));
    for (int row = 0; row < status->count(); ++row)
        EXPECT_EQ(status->item(row)->checkState(), Qt::Unchecked);
    // Tab 1 of the main page control is hidden on opening.
    EXPECT_FALSE(form->PcPrincipal()->isTabVisible(1));
    // Every seeded order appears before any filter, 104 of the other branch and 106 with status 99
    // included.
    EXPECT_EQ(listed(), QList<int>({ 100, 101, 102, 103, 104, 105, 106 })) << "this month's orders, already listed";
}

TEST_F(OrdersList, Filter_StatusBranchAndCollection)
{
    // One filter setting and the order numbers it must list, in list order.
    struct Case {
        const char *name;
        QList<int> ticked;
        int filialDown; // Down presses in the branch box
        int colecaoDown; // Down presses in the collection box
        QList<int> expected;
    };
    // Traced through the seeds: one Down in the branch box moves from <Selecionar> to MATRIZ and
    // drops 104 of FILIAL SUL. One Down in the collection box picks VERAO and drops the CASACO
    // orders 102 and 104. Two Downs pick INVERNO, whose orders 102 and 104 are cut to 102 by
    // ticking entry 2.
    const Case cases[] = {
        { "nothing ticked lists awaiting approval too", {}, 0, 0, { 100, 101, 102, 103, 104, 105, 106 } },
        { "Pendentes and Cancelado", { 0, 5 }, 0, 0, { 100, 105 } },
        { "Faturado", { 4 }, 0, 0, { 104 } },
        { "branch MATRIZ", {}, 1, 0, { 100, 101, 102, 103, 105, 106 } },
        { "collection VERAO", {}, 0, 1, { 100, 101, 103, 105, 106 } },
        { "collection INVERNO and Em Producao", { 2 }, 0, 2, { 102 } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new window for each case, so ticks and combo choices never carry over; the form is
        // reset at the end of each pass.
        open();
        for (const int index : c.ticked)
            tickStatus(index);
        auto *filial = child<QComboBox>("DblFilial");
        filial->setFocus();
        for (int press = 0; press < c.filialDown; ++press)
            QTest::keyClick(filial, Qt::Key_Down);
        auto *colecao = child<QComboBox>("DBLColecoes");
        colecao->setFocus();
        for (int press = 0; press < c.colecaoDown; ++press)
            QTest::keyClick(colecao, Qt::Key_Down);
        filter();
        EXPECT_EQ(listed(), c.expected);
        form.reset();
    }
}

TEST_F(OrdersList, Filter_PeriodAndEscClears)
{
    // Order 200 is dated two months back, outside the default period.
    insertOrder(
        { 200, 0, 0, "11.111.111/0001-11", "11.222.333/0001-81", "CAMISETA", 10 }, QDate::currentDate().addMonths(-2));
    open();
    filter();
    EXPECT_FALSE(listed().contains(200));
    auto *inicial = child<TQvrDateEdit>("EdtPeriodoInicial");
    // Moving the start three months back brings order 200 in.
    inicial->setDate(QDate::currentDate().addMonths(-3));
    filter();
    EXPECT_TRUE(listed().contains(200));
    // A tick is set so the ESC below has more than the period to clear.
    tickStatus(5);
    // The first ESC restores the defaults and relists the current month.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(inicial->date().day(), 1);
    EXPECT_EQ(inicial->date().month(), QDate::currentDate().month());
    EXPECT_EQ(child<QListWidget>("CbkStatus")->item(5)->checkState(), Qt::Unchecked);
    EXPECT_FALSE(listed().contains(200)) << "cleared: this month again";
    EXPECT_TRUE(form->isVisible()) << "the first ESC clears";

    // Nothing left to clear: ESC closes as F4 does.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(OrdersList, Grid_StatusColoursSyncMarkAndTotals)
{
    // Two pieces of order 103 at 2.50 of surcharge each: its amount due is 135.00.
    exec(QStringLiteral("INSERT INTO PEDIDOS_ITENS_GRADE (PEDIDO, SEQUENCIA, PRODUTO, GRADE, QUANTIDADE, "
                        "VALOR_UNITARIO) VALUES (103, 1, 'CAMISETA', 1, 2, 2.5)"));
    open();
    filter();
    // The lambdas find each order's grid row through rowOf, so they read the right row whatever
    // the list order.
    QAbstractItemModel *model = grid()->model();
    auto foreground
        = [&](int pedido) { return model->index(rowOf(pedido), 1).data(Qt::ForegroundRole).value<QColor>(); };
    auto mark = [&](int pedido) { return model->index(rowOf(pedido), 0).data(Qt::BackgroundRole).value<QColor>(); };
    // Colours follow the status: 5 is red, 1 and 99 are navy, and 0 has none at all. Column 0
    // carries the sync mark, teal for the synchronized 104 and gray for 100.
    EXPECT_EQ(foreground(105), QColor(Qt::red));
    EXPECT_EQ(foreground(101), QColor(0, 0, 128));
    EXPECT_EQ(foreground(106), QColor(0, 0, 128));
    EXPECT_FALSE(model->index(rowOf(100), 1).data(Qt::ForegroundRole).isValid());
    EXPECT_EQ(mark(104), QColor(0, 128, 128));
    EXPECT_EQ(mark(100), QColor(Qt::gray));
    // Column 0 is headed Syc and column 1 shows the order number.
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Syc"));
    EXPECT_EQ(model->index(rowOf(103), 1).data().toString(), QStringLiteral("103"));
    EXPECT_EQ(model->headerData(11, Qt::Horizontal).toString(), QStringLiteral("Total Pedido"));
    // Column 9 holds the products, 10 the surcharge and 11 their sum, with a comma for decimals.
    EXPECT_EQ(model->index(rowOf(103), 9).data().toString(), QStringLiteral("130,00"));
    EXPECT_EQ(model->index(rowOf(103), 10).data().toString(), QStringLiteral("5,00"));
    EXPECT_EQ(model->index(rowOf(103), 11).data().toString(), QStringLiteral("135,00"));
    // Column 18 stays in the model but is hidden in the view.
    EXPECT_TRUE(grid()->isColumnHidden(18));

    // 100 + 110 + ... + 160 over seven orders of one line each, and the surcharge of 103,
    // as the "Total Pedido" column shows them.
    EXPECT_EQ(child<QLineEdit>("EdtTotalPedidos")->text(), QStringLiteral("915,00"));
    // The products footer leaves the surcharge out: 910,00 against 915,00. The quantity of 7
    // matches the seven listed orders of one piece each.
    EXPECT_EQ(child<QLineEdit>("EdtTotalProdutos")->text(), QStringLiteral("910,00"));
    EXPECT_EQ(child<QLineEdit>("EdtQtdeTotal")->text(), QStringLiteral("7"));
    // The first listed row, order 100, is the one selected after filtering.
    EXPECT_EQ(form->PedidoSelecionado(), 100);
}

TEST_F(OrdersList, Footer_AgreesWithTheTotalPedidoColumnAndAHugeStoredQuantityListsFine)
{
    // 107: 890,10 with 5 % off and 5,00 of surcharge. 108: a 12-digit quantity stored before
    // quantities were bounded, with 10 % off and its surcharge.
    struct Extra {
        int pedido;
        const char *quantidade;
        const char *unitario;
        const char *total;
        const char *desconto;
        const char *acrescimo;
    };
    for (const Extra &e : { Extra { 107, "2", "445.05", "890.1", "5", "2.5" },
             Extra { 108, "123456789012", "49.9", "6160493771698.8", "10", "2.5" } }) {
        // Both headers carry the discount in PER_DESC and no hash code, and belong to MATRIZ and
        // customer ALFA with status 0.
        exec(QStringLiteral("INSERT INTO PEDIDOS (PEDIDO, EMISSAO, ENTREGA, CNPJ_CLIENTE, COND_PGTO, TIPO_COBRANCA, "
                            "TABELA, PER_DESC, QVRADM_SINCRONIZADO, CNPJ_FILIAL, STATUS) VALUES (%1, CURRENT_DATE, "
                            "CURRENT_DATE, '11.222.333/0001-81', 30, 'BOL', 1, %2, 0, '11.111.111/0001-11', 0)")
                 .arg(e.pedido)
                 .arg(QLatin1String(e.desconto)));
        exec(QStringLiteral("INSERT INTO PEDIDOS_ITENS (PEDIDO, SEQUENCIA, PRODUTO, QUANTIDADE, VALOR_UNITARIO, "
                            "VALOR_TOTAL) VALUES (%1, 1, 'CAMISETA', %2, %3, %4)")
                 .arg(e.pedido)
                 .arg(QLatin1String(e.quantidade), QLatin1String(e.unitario), QLatin1String(e.total)));
        // The grade row repeats the item quantity with the surcharge as its unit value, so
        // surcharge = quantity × acrescimo.
        exec(QStringLiteral("INSERT INTO PEDIDOS_ITENS_GRADE (PEDIDO, SEQUENCIA, PRODUTO, GRADE, QUANTIDADE, "
                            "VALOR_UNITARIO) VALUES (%1, 1, 'CAMISETA', 1, %2, %3)")
                 .arg(e.pedido)
                 .arg(QLatin1String(e.quantidade), QLatin1String(e.acrescimo)));
    }
    // Records every message from here on; with a huge quantity, none may appear while filtering.
    DialogRecorder dialogs;
    open();
    filter();
    EXPECT_TRUE(dialogs.requests.isEmpty()) << qPrintable(dialogs.texts().join(QLatin1Char('|')));
    // The seven seeded orders plus 107 and 108.
    ASSERT_EQ(listed().size(), 9);
    QAbstractItemModel *model = grid()->model();
    auto cell = [&](int pedido, int column) { return model->index(rowOf(pedido), column).data().toString(); };
    // For 107, 5 % of 890,10 is 44,505, shown as 44,51 in column 12, and 890,10 - 44,51 + 5,00 =
    // 850,59 in column 11.
    EXPECT_EQ(cell(107, 9), QStringLiteral("890,10"));
    EXPECT_EQ(cell(107, 10), QStringLiteral("5,00"));
    EXPECT_EQ(cell(107, 11), QStringLiteral("850,59"));
    EXPECT_EQ(cell(107, 12), QStringLiteral("44,51"));
    EXPECT_EQ(cell(108, 9), QStringLiteral("6.160.493.771.698,80"));
    EXPECT_EQ(cell(108, 10), QStringLiteral("308.641.972.530,00"));
    EXPECT_EQ(cell(108, 11), QStringLiteral("5.853.086.367.058,92"));
    EXPECT_EQ(cell(108, 12), QStringLiteral("616.049.377.169,88"));

    // The footer is the sum of the column as shown, to the cent.
    const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    // Summing whole cents from each shown cell keeps doubles from drifting over amounts this
    // large. The brazil locale reads '.' as grouping and ',' as decimal.
    qint64 cents = 0;
    for (int row = 0; row < model->rowCount(); ++row)
        cents += qRound64(brazil.toDouble(model->index(row, 11).data().toString()) * 100);
    // 910,00 for the seeds (103 has no surcharge here) + 850,59 + 5.853.086.367.058,92 =
    // 5.853.086.368.819,51.
    EXPECT_EQ(cents, 585308636881951);
    EXPECT_EQ(child<QLineEdit>("EdtTotalPedidos")->text(), QStringLiteral("5.853.086.368.819,51"));
}

TEST_F(OrdersList, DoubleClick_OpensTheOrderAndReselectsItAfterwards)
{
    open();
    filter();
    const int row = rowOf(103);
    // Greater than 0 proves that 103 is listed, since rowOf gives -1 otherwise. It also keeps 103
    // off row 0, which is selected after filtering, so selecting 103 again can be seen.
    ASSERT_GT(row, 0);
    grid()->selectRow(row);
    QString opened;
    // Runs on the order window that the double-click opens; its key field tells which order was
    // loaded.
    NextModal orderForm([&](QWidget *dialog) {
        auto *pedido = qobject_cast<TFrmPedido *>(dialog);
        ASSERT_NE(pedido, nullptr);
        opened = pedido->EdtPrimaryKey()->text();
        // Changed elsewhere meanwhile: the list shows it after the refilter.
        exec(QStringLiteral("UPDATE PEDIDOS SET STATUS = 4 WHERE PEDIDO = 103"));
        dialog->close();
    });
    const QRect cell = grid()->visualRect(grid()->model()->index(row, 1));
    // A single click first puts the current row on 103 before the double-click acts on it.
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_TRUE(orderForm.seen);
    EXPECT_EQ(opened, QStringLiteral("103"));
    // Once the window closes, the form filters again and selects 103 again, and the list holds the
    // status written meanwhile.
    EXPECT_EQ(form->PedidoSelecionado(), 103);
    EXPECT_EQ(form->Lancamentos()->ValueAt(rowOf(103), QStringLiteral("CODIGO_STATUS")).toInt(), 4);
}

TEST_F(OrdersList, Actions_RefusedWithoutOrderAndSplitRefusedForSynchronized)
{
    open();
    // A period without orders: nothing is selected.
    child<TQvrDateEdit>("EdtPeriodoInicial")->setDate(QDate(2001, 1, 1));
    child<TQvrDateEdit>("EdtPeriodoFinal")->setDate(QDate(2001, 1, 31));
    filter();
    ASSERT_TRUE(listed().isEmpty());
    DialogRecorder dialogs;
    // Both actions answer with the same message when the list is empty.
    QTest::mouseClick(child<QPushButton>("BtnDuplicarPedido"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>("BtnGerarEntregas"), Qt::LeftButton);
    EXPECT_EQ(dialogs.texts(),
        (QStringList { QStringLiteral("Pedido não selecionado!"), QStringLiteral("Pedido não selecionado!") }));

    // Cleared so that only the requests of the next part are counted.
    dialogs.requests.clear();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); // back to this month
    // 104 is synchronized, so splitting it must be refused.
    grid()->selectRow(rowOf(104));
    // From the list Tab reaches the actions.
    grid()->setFocus();
    QTest::keyClick(grid(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), child<QPushButton>("BtnDuplicarPedido"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), child<QPushButton>("BtnGerarEntregas"));
    // Closes any window that appears and is given 500 as its second argument. The 600 ms wait
    // outlasts that, so seen being false means no split window opened.
    NextModal nothing([](QWidget *dialog) { dialog->close(); }, 500);
    QTest::mouseClick(child<QPushButton>("BtnGerarEntregas"), Qt::LeftButton);
    QTest::qWait(600);
    EXPECT_FALSE(nothing.seen);
    // Exactly one message, the error for a synchronized order.
    ASSERT_EQ(dialogs.requests.size(), 1);
    EXPECT_EQ(dialogs.requests.at(0).kind, TQvrDialogs::Kind::Error);
    EXPECT_EQ(dialogs.requests.at(0).text, QStringLiteral("Operação Inválida! Pedido Sincronizado!"));
}

TEST_F(OrdersList, GerarEntregas_RefusesOrdersSentOrSynchronizedAndOpensOnlyOnesStillToSend)
{
    // 100 was sent and awaits the answer (its code is stored), 104 was accepted, 101 was never sent.
    exec(QStringLiteral("UPDATE PEDIDOS SET PEDIDO_HASH_CODE = NULL WHERE PEDIDO = 101"));
    struct Case {
        int pedido;
        QString refusal; // empty: the split window opens
    };
    const Case cases[] = {
        { 100, QStringLiteral("Operação Inválida! Pedido Enviado, Aguardando Confirmação do Quivero Administrativo!") },
        { 104, QStringLiteral("Operação Inválida! Pedido Sincronizado!") },
        { 101, QString() },
    };
    // One window and one filter serve all three cases; only the selection changes.
    open();
    filter();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pedido);
        grid()->selectRow(rowOf(c.pedido));
        // A new recorder for each case, so requests hold only this click's messages.
        DialogRecorder dialogs;
        // Closes the split window as soon as it opens, with 1000 as its second argument.
        NextModal split([](QWidget *dialog) { dialog->close(); }, 1000);
        // The click returns once a window it opened has closed.
        QTest::mouseClick(child<QPushButton>("BtnGerarEntregas"), Qt::LeftButton);
        if (c.refusal.isEmpty()) {
            EXPECT_TRUE(split.seen);
            EXPECT_TRUE(dialogs.requests.isEmpty()) << qPrintable(dialogs.texts().join(QLatin1Char('|')));
        } else {
            EXPECT_FALSE(split.seen);
            ASSERT_EQ(dialogs.requests.size(), 1);
            EXPECT_EQ(dialogs.requests.at(0).kind, TQvrDialogs::Kind::Error);
            EXPECT_EQ(dialogs.requests.at(0).text, c.refusal);
        }
        // A message or the split window took the activation, and the next selectRow and click need
        // the form active.
        activateAgain();
    }
    // Closing the split window created no orders: there are still only the seven seeds.
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM PEDIDOS")), 7);
}

TEST_F(OrdersList, Duplicate_ForThreeCustomersFillsThreeNumbersAndListsThem)
{
    // A grade row on order 100, so the copies can be checked below for their own grade rows.
    exec(QStringLiteral("INSERT INTO PEDIDOS_ITENS_GRADE (PEDIDO, SEQUENCIA, PRODUTO, GRADE, QUANTIDADE) "
                        "VALUES (100, 1, 'CAMISETA', 1, 1)"));
    open();
    filter();
    grid()->selectRow(rowOf(100));

    // GEN_ID with step 0 reads the sequence without advancing it, so first is the number the next
    // order takes. The fixture restarted the sequence past the seeded numbers.
    const int first = number(QStringLiteral("SELECT GEN_ID(SEQ_PEDIDOS, 0) FROM RDB$DATABASE")) + 1;
    ASSERT_GT(first, 106);
    QList<qint64> generated;
    QStringList texts;
    TMemTable *clientes = nullptr;
    // The responder answers every message with true and logs its text. On the completion message
    // it copies PedidoGerado from each customer row while the duplication window, whose table it
    // reads, still exists.
    const TQvrDialogs::Responder previous = TQvrDialogs::SetResponder([&](const TQvrDialogs::Request &request) {
        texts << request.text;
        if (request.text == QStringLiteral("Operação Concluída!") && clientes) {
            for (int row = 0; row < clientes->RecordCount(); ++row)
                generated << clientes->ValueAt(row, QStringLiteral("PedidoGerado")).toLongLong();
        }
        return true;
    });
    // Puts the earlier responder back however the test leaves.
    const auto restore = qScopeGuard([&] { TQvrDialogs::SetResponder(previous); });

    QString caption;
    QStringList names;
    // Runs on the duplication window that the button opens; every step happens before the window
    // closes itself.
    NextModal duplicar([&](QWidget *dialog) {
        // If the window is still open when the callback ends, the guard records a failure and
        // closes it, so the click can return.
        const auto closeLeftOpen = qScopeGuard([dialog] {
            if (dialog->isVisible()) {
                ADD_FAILURE() << "the duplication window did not close";
                dialog->close();
            }
        });
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
        caption = dialog->windowTitle();
        auto *window = qobject_cast<TFrmDuplicarPedido *>(dialog);
        ASSERT_NE(window, nullptr);
        clientes = window->Clientes();
        auto *tabela = dialog->findChild<QTableView *>(QStringLiteral("DbgClientes"));
        ASSERT_NE(tabela, nullptr);
        // Gerar without customers is refused.
        tabela->setFocus();
        // F2 with an empty customer table gives the first message in texts.
        QTest::keyClick(tabela, Qt::Key_F2);
        // ALFA twice and GAMA (no trade name): the same customer may get two copies.
        for (const char *search : { "ALFA", "GAMA", "ALFA", "BETA" }) {
            selectCustomer(dialog, search);
        }
        // Column 1 names each customer by FANTASIA, or by RAZAO_SOCIAL when that is NULL, as GAMA
        // shows.
        for (int row = 0; row < tabela->model()->rowCount(); ++row)
            names << tabela->model()->index(row, 1).data().toString();
        // BETA was a slip: Delete on its row takes it out.
        tabela->setFocus();
        // Row 3 is BETA, the fourth selection.
        tabela->selectRow(3);
        QTest::keyClick(tabela, Qt::Key_Delete);
        // Generates orders for the three rows left: ALFA, GAMA, ALFA.
        QTest::keyClick(tabela, Qt::Key_F2);
    });
    QTest::mouseClick(child<QPushButton>("BtnDuplicarPedido"), Qt::LeftButton);
    ASSERT_TRUE(duplicar.seen);
    EXPECT_EQ(caption, QStringLiteral("Duplicar Pedido Nº 100"));
    EXPECT_EQ(names,
        (QStringList {
            QStringLiteral("ALFA"), QStringLiteral("GAMA DA SILVA"), QStringLiteral("ALFA"), QStringLiteral("BETA") }));
    EXPECT_EQ(texts,
        (QStringList { QStringLiteral("Nenhum Cliente foi selecionado!"), QStringLiteral("Operação Concluída!") }));
    // Numbers are handed out one per row, in row order, starting at first.
    EXPECT_EQ(generated, (QList<qint64> { first, first + 1, first + 2 }));
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM PEDIDOS WHERE PEDIDO >= %1").arg(first)), 3);
    // The two ALFA copies share its CNPJ.
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM PEDIDOS WHERE PEDIDO >= %1 AND CNPJ_CLIENTE = "
                                    "'11.222.333/0001-81'")
                         .arg(first)),
        2);
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM PEDIDOS WHERE PEDIDO >= %1 AND CNPJ_CLIENTE = "
                                    "'529.982.247-25'")
                         .arg(first)),
        1);
    // Copies are new orders to send: the original's stored code stays with it.
    EXPECT_EQ(
        number(
            QStringLiteral("SELECT COUNT(*) FROM PEDIDOS WHERE PEDIDO >= %1 AND PEDIDO_HASH_CODE IS NULL").arg(first)),
        3);
    // Each copy takes the grade row of order 100.
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM PEDIDOS_ITENS_GRADE WHERE PEDIDO >= %1").arg(first)), 3);
    // The list was filtered again and shows them, the original still selected.
    for (int pedido = first; pedido < first + 3; ++pedido)
        EXPECT_TRUE(listed().contains(pedido)) << pedido;
    EXPECT_EQ(form->PedidoSelecionado(), 100);
}

TEST_F(OrdersList, Duplicate_RefusedCustomersGetNoOrderTheOthersDo)
{
    // Three customers with CLIENTE_SITUACAO 4, 5 and 3; the third has an open receivable that its
    // message lists.
    exec(QStringLiteral("INSERT INTO CLIENTES (CLIENTE, PESSOA, FANTASIA, RAZAO_SOCIAL, CNPJ, CLIENTE_SITUACAO) "
                        "VALUES (4, 'J', 'PARADO', 'PARADO LTDA', '44.444.444/0001-44', 4)"));
    exec(QStringLiteral("INSERT INTO CLIENTES (CLIENTE, PESSOA, FANTASIA, RAZAO_SOCIAL, CNPJ, CLIENTE_SITUACAO) "
                        "VALUES (5, 'J', 'TRAVADO', 'TRAVADO LTDA', '55.555.555/0001-55', 5)"));
    exec(QStringLiteral("INSERT INTO CLIENTES (CLIENTE, PESSOA, FANTASIA, RAZAO_SOCIAL, CNPJ, CLIENTE_SITUACAO) "
                        "VALUES (6, 'J', 'RESTRITO', 'RESTRITO LTDA', '66.666.666/0001-66', 3)"));
    exec(QStringLiteral("INSERT INTO CLIENTES_RECEBER (CLIENTE, NUMERO_DOCUMENTO, DATA_VENCIMENTO, VALOR) "
                        "VALUES (6, 'DUP-9', '2026-01-10', 150.5)"));
    open();
    filter();
    grid()->selectRow(rowOf(100));
    const int first = number(QStringLiteral("SELECT GEN_ID(SEQ_PEDIDOS, 0) FROM RDB$DATABASE")) + 1;

    // This recorder takes the messages; the callback below wraps it only around the F2 press.
    DialogRecorder dialogs;
    QList<qint64> generated;
    NextModal duplicar([&](QWidget *dialog) {
        const auto closeLeftOpen = qScopeGuard([dialog] {
            if (dialog->isVisible()) {
                ADD_FAILURE() << "the duplication window did not close";
                dialog->close();
            }
        });
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
        auto *window = qobject_cast<TFrmDuplicarPedido *>(dialog);
        ASSERT_NE(window, nullptr);
        for (const char *search : { "PARADO", "ALFA", "TRAVADO", "RESTRITO" }) {
            selectCustomer(dialog, search);
        }
        // The window closes after "Operação Concluída!": the numbers are read as it is told.
        TMemTable *clientes = window->Clientes();
        // Setting nullptr hands back the current responder, the recorder's, and the wrapper then
        // forwards every request to it.
        const TQvrDialogs::Responder recorder = TQvrDialogs::SetResponder(nullptr);
        TQvrDialogs::SetResponder([&, recorder](const TQvrDialogs::Request &request) {
            if (request.text == QStringLiteral("Operação Concluída!")) {
                for (int row = 0; row < clientes->RecordCount(); ++row)
                    generated << clientes->ValueAt(row, QStringLiteral("PedidoGerado")).toLongLong();
            }
            return recorder(request);
        });
        auto *tabela = dialog->findChild<QTableView *>(QStringLiteral("DbgClientes"));
        tabela->setFocus();
        QTest::keyClick(tabela, Qt::Key_F2);
        // The recorder is restored once F2 returns, before the callback ends.
        TQvrDialogs::SetResponder(recorder);
    });
    QTest::mouseClick(child<QPushButton>("BtnDuplicarPedido"), Qt::LeftButton);
    ASSERT_TRUE(duplicar.seen);
    // Each refused customer gets one message naming it, and RESTRITO's message also lists its
    // overdue titles. The completion message comes last.
    EXPECT_EQ(dialogs.texts(),
        (QStringList { QStringLiteral("PARADO\nCliente Sem Atividade!"),
            QStringLiteral("TRAVADO\nCliente Sem Bloqueado!"),
            QStringLiteral("RESTRITO\nCliente com Restrição!\n\nTitulo(s) Vencidos:\nDUP-9 - 10/01/2026 - 150,50"),
            QStringLiteral("Operação Concluída!") }));
    // Refused rows keep 0 and the accepted rows take first and first + 1 in row order. RESTRITO
    // gets a warning yet still gets an order.
    EXPECT_EQ(generated, (QList<qint64> { 0, first, 0, first + 1 }));
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM PEDIDOS WHERE PEDIDO >= %1").arg(first)), 2);
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM PEDIDOS WHERE PEDIDO = %1 AND CNPJ_CLIENTE = "
                                    "'11.222.333/0001-81'")
                         .arg(first)),
        1);
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM PEDIDOS WHERE PEDIDO = %1 AND CNPJ_CLIENTE = "
                                    "'66.666.666/0001-66'")
                         .arg(first + 1)),
        1);
    // No order at all for the customers with situations 4 and 5.
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM PEDIDOS WHERE CNPJ_CLIENTE IN ('44.444.444/0001-44', "
                                    "'55.555.555/0001-55')")),
        0);
}

} // namespace
