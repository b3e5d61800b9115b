/*
 * Tests the form that splits an order into deliveries. Two tests call the static helpers
 * Distribuir and Round2 directly. The rest run against a database: SetUp loads a branch, a
 * customer and a product with two sizes, insertOrder adds an order with its lines and size rows,
 * and open() shows the form for that order with a model tester on its items grid. The helpers then
 * act as a user would, through keys and clicks on the count edit, the items grid and the date
 * editor laid over the deliveries grid. Each test checks the form's in-memory tables and, after
 * confirm(), the messages shown and the rows left in PEDIDOS, PEDIDOS_ITENS, PEDIDOS_ITENS_GRADE
 * and PEDIDOS_DIVISAO.
 */
#include "DAOPedidos.h"
#include "DBConnection.h"
#include "DatabaseTest.h"
#include "DialogRecorder.h"
#include "FrmPedidoEntregas.h"
#include "MemTable.h"
#include "QvrDateEdit.h"
#include "QvrDateTime.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

// Run in order before each database test: the branches are emptied first so only the branch
// inserted here exists, and the order sequence is moved so generated orders never reuse a number
// given to an order inserted by a test.
const char *const kFixture[] = {
    "DELETE FROM FILIAIS",
    "ALTER SEQUENCE SEQ_PEDIDOS RESTART WITH 300", // past the orders below
    "INSERT INTO FILIAIS (CNPJ_FILIAL, FILIAL, FANTASIA, ATIVO) VALUES ('11.111.111/0001-11', 1, 'MATRIZ', 1)",
    "INSERT INTO CLIENTES (CLIENTE, PESSOA, FANTASIA, RAZAO_SOCIAL, CNPJ, CLIENTE_SITUACAO) "
    "VALUES (1, 'J', 'ALFA', 'ALFA MODAS LTDA', '11.222.333/0001-81', 1)",
    "INSERT INTO PRODUTOS (PRODUTO, DESCRICAO, UNIDADE, GRADE, REFERENCIA_BASE, ATIVO) "
    "VALUES ('CAMISETA', 'CAMISETA BASICA', 'PC', 'S', 0, 1)",
    "INSERT INTO PRODUTOS_GRADES (PRODUTO, GRADE, TAMANHO) VALUES ('CAMISETA', 1, 'P')",
    "INSERT INTO PRODUTOS_GRADES (PRODUTO, GRADE, TAMANHO) VALUES ('CAMISETA', 2, 'M')",
};

// Delivery date of every order made by insertOrder; each delivery starts with it.
const QDate kEntrega(2030, 3, 10);

TEST(DeliveryDistribution, RulesOfTheAverage)
{
    struct Case {
        const char *name;
        QList<double> valores;
        int entregas;
        QList<int> expected;
    };
    const Case cases[] = {
        { "equal lines split in halves", { 100, 100, 100, 100 }, 2, { 1, 1, 2, 2 } },
        { "more than half a line below the average still joins", { 100, 130, 170 }, 2, { 1, 1, 2 } },
        { "the last delivery takes the rest", { 50, 50, 50, 50, 300 }, 2, { 1, 1, 1, 1, 2 } },
        { "a line reaching the average exactly stays", { 200, 100, 100 }, 2, { 1, 2, 2 } },
        { "more deliveries than lines leave the last empty", { 100, 100 }, 3, { 1, 2 } },
        { "one delivery takes every line", { 10, 20, 30 }, 1, { 1, 1, 1 } },
        { "no deliveries place nothing", { 10, 20 }, 0, {} },
    };
    for (const Case &c : cases) {
        double total = 0;
        for (const double valor : c.valores)
            total += valor;
        // The total is summed here and passed in, as the form passes the order total.
        EXPECT_EQ(TFrmPedidoEntregas::Distribuir(c.valores, c.entregas, total), c.expected) << c.name;
    }
}

// Each pair rounds a decimal tie to the even last digit: 0.125 gives 0.12 and 0.135 gives 0.14;
// the sign makes no difference, and a whole number stays as it is.
TEST(DeliveryDistribution, Round2TiesToEven)
{
    const std::pair<double, double> cases[] = { { 0.125, 0.12 }, { 0.135, 0.14 }, { 2.675, 2.68 }, { 2.665, 2.66 },
        { 66.666, 66.67 }, { -0.125, -0.12 }, { 65, 65 } };
    for (const auto &[value, expected] : cases)
        EXPECT_DOUBLE_EQ(TFrmPedidoEntregas::Round2(value), expected) << value;
}

// Database tests that drive the split form the way a user does and check what confirmation writes.
class DeliverySplit : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // If the base setup failed there is no database to load the fixture into.
        if (HasFatalFailure())
            return;
        // Any statement that fails stops the test and shows the SQL.
        for (const char *sql : kFixture)
            ASSERT_TRUE(TDBConnection::ExecCMDMain(QString::fromUtf8(sql))) << sql;
    }

    void TearDown() override
    {
        // The tester watches the items grid's model, so it is dropped before the form that holds
        // that grid.
        tester.reset();
        form.reset();
        DatabaseTest::TearDown();
    }

    // Runs a statement on the main connection and fails the test, with the SQL, if it does not
    // succeed.
    static void exec(const QString &sql) { ASSERT_TRUE(TDBConnection::ExecCMDMain(sql)) << qPrintable(sql); }
    // Reads a single integer, used for counts and sequence values.
    static int number(const QString &sql) { return TDBConnection::GetCMDInt32(sql); }

    // An order still to be sent with one line per value, each with two size rows.
    static void insertOrder(int pedido, const QList<double> &valores)
    {
        // The order is left unsent: no hash code and not synchronized, which is what confirmation
        // requires.
        exec(QStringLiteral(
            "INSERT INTO PEDIDOS (PEDIDO, EMISSAO, ENTREGA, CNPJ_CLIENTE, PER_DESC, QVRADM_SINCRONIZADO, "
            "CNPJ_FILIAL, STATUS, PEDIDO_HASH_CODE) VALUES (%1, '2030-03-01', '%2', "
            "'11.222.333/0001-81', 0, 0, '11.111.111/0001-11', 0, null)")
                 .arg(pedido)
                 .arg(kEntrega.toString(Qt::ISODate)));
        // Line numbers start at 1 in the order given; each line has quantity 2 at half its value,
        // so its total is the value.
        int sequencia = 0;
        for (const double valor : valores) {
            ++sequencia;
            exec(QStringLiteral("INSERT INTO PEDIDOS_ITENS (PEDIDO, SEQUENCIA, PRODUTO, QUANTIDADE, VALOR_UNITARIO, "
                                "VALOR_TOTAL) VALUES (%1, %2, 'CAMISETA', 2, %3, %4)")
                     .arg(pedido)
                     .arg(sequencia)
                     .arg(valor / 2)
                     .arg(valor));
            // Each line gets one piece of each of the two sizes, so every line has two size rows.
            for (int grade = 1; grade <= 2; ++grade)
                exec(QStringLiteral("INSERT INTO PEDIDOS_ITENS_GRADE (PEDIDO, SEQUENCIA, PRODUTO, GRADE, QUANTIDADE) "
                                    "VALUES (%1, %2, 'CAMISETA', %3, 1)")
                         .arg(pedido)
                         .arg(sequencia)
                         .arg(grade));
        }
    }

    // Opens a new form on the order and waits until it is active, so key clicks reach it.
    void open(int pedido)
    {
        form = std::make_unique<TFrmPedidoEntregas>();
        form->SetPedidoID(pedido);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        // A fatal tester stops the test as soon as the grid's model breaks a model rule during any
        // later change.
        tester = std::make_unique<QAbstractItemModelTester>(
            itemsGrid()->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    }

    template <typename T> T *child(const char *name) const
    {
        // Widgets are looked up by object name; a missing one is reported but the test goes on.
        T *widget = form->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    QTableView *itemsGrid() const { return child<QTableView>("GridItems"); }
    QTableView *deliveriesGrid() const { return child<QTableView>("GridEntregas"); }

    static QWidget *focus() { return QApplication::focusWidget(); }

    // Types the count and Enter, as the representative does.
    void typeCount(const QString &text)
    {
        auto *edit = child<QLineEdit>("EdtNumEntregas");
        edit->setFocus();
        // Ctrl+A selects the current count, so the typed text replaces it instead of being added
        // to it.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, text);
        // Enter is what makes the form recalculate the split.
        QTest::keyClick(edit, Qt::Key_Return);
    }

    // The delivery of each line, by line number.
    QMap<int, int> deliveryOfLines() const
    {
        // Keyed by line number, so the result does not depend on the order in which the grid shows
        // the lines.
        QMap<int, int> result;
        TMemTable *itens = form->Itens();
        for (int row = 0; row < itens->RecordCount(); ++row)
            result.insert(itens->ValueAt(row, QStringLiteral("PedidoSequencia")).toInt(),
                itens->ValueAt(row, QStringLiteral("NumEntrega")).toInt());
        return result;
    }

    QList<double> deliveryTotals() const
    {
        QList<double> totals;
        TMemTable *entregas = form->Entregas();
        for (int row = 0; row < entregas->RecordCount(); ++row)
            totals << entregas->ValueAt(row, QStringLiteral("ValorTotal")).toDouble();
        return totals;
    }

    // Lines can be shown in an order other than their number, so the row is searched for each
    // time.
    int rowOfLine(int sequencia) const
    {
        TMemTable *itens = form->Itens();
        for (int row = 0; row < itens->RecordCount(); ++row) {
            if (itens->ValueAt(row, QStringLiteral("PedidoSequencia")).toInt() == sequencia)
                return row;
        }
        // -1 when no line has that number.
        return -1;
    }

    // Clicks the line's "Nº Entrega", types the number and Enter in the cell's editor.
    void typeDelivery(int sequencia, const QString &text)
    {
        QTableView *grid = itemsGrid();
        // Column 0 holds the line's delivery number.
        const QModelIndex cell = grid->model()->index(rowOfLine(sequencia), 0);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
        // The click must have made that cell current before typing.
        ASSERT_EQ(grid->currentIndex(), cell);
        // Typing into the grid opens the cell's editor, which then has the focus.
        QTest::keyClicks(grid, text);
        QPointer<QWidget> editor = focus();
        ASSERT_NE(editor.data(), grid);
        // The focused widget has to be the cell editor inside the grid's viewport, not some other
        // widget.
        ASSERT_TRUE(grid->viewport()->isAncestorOf(editor));
        QTest::keyClick(editor, Qt::Key_Return);
        // Enter commits the edit; the editor is destroyed or hidden once the value is posted.
        ASSERT_TRUE(QTest::qWaitFor([&] { return editor.isNull() || !editor->isVisible(); }));
        // The totals follow once the line is posted.
        QCoreApplication::processEvents();
    }

    // A click lands on whatever lies at that point of the grid, the date editor included.
    static void clickCell(QTableView *grid, const QModelIndex &cell)
    {
        // The point is taken from the grid's viewport, where the cells are drawn.
        const QPoint point = grid->visualRect(cell).center();
        // The date editor is laid over the viewport, so the widget at the point may be the editor
        // rather than the viewport.
        QWidget *over = grid->viewport()->childAt(point);
        // The click goes to the widget found, in that widget's own coordinates, so it reaches the
        // editor as a real click would.
        if (over)
            QTest::mouseClick(over, Qt::LeftButton, {}, over->mapFrom(grid->viewport(), point));
        else
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, point);
    }

    // Clicks a delivery's date, types it as digits from the day on and leaves with the key.
    void typeDate(int row, const QDate &date, Qt::Key leave = Qt::Key_Return)
    {
        QTableView *grid = deliveriesGrid();
        // Column 1 holds the delivery date.
        const QModelIndex cell = grid->model()->index(row, 1);
        // One date editor serves every row; it is moved over the cell being edited.
        auto *editor = child<TQvrDateEdit>("EdtDataEntrega");
        // Enter or Down already laid the editor over this date, ready for its digits.
        if (!editor->isVisible() || editor->geometry() != grid->visualRect(cell))
            clickCell(grid, cell);
        ASSERT_TRUE(editor->isVisible());
        ASSERT_EQ(editor->geometry(), grid->visualRect(cell));
        ASSERT_TRUE(editor->hasFocus() || editor->isAncestorOf(focus()));
        // Digits only, day first, into whatever has the focus: the editor or a child of it.
        QTest::keyClicks(focus(), date.toString(QStringLiteral("ddMMyyyy")));
        // Enter by default; callers pass Down to check that key's move too.
        QTest::keyClick(focus(), leave);
    }

    QDate deliveryDate(int row) const
    {
        // Dates are stored as numbers and turned back into QDate for comparison.
        return TQvrDateTime::ToQDate(form->Entregas()->ValueAt(row, QStringLiteral("DataEntrega")).toDouble());
    }

    // Confirming writes the split to the database, or shows the reason it cannot.
    void confirm() { QTest::mouseClick(child<QPushButton>("BtnConfirmarEntregas"), Qt::LeftButton); }

    std::unique_ptr<TFrmPedidoEntregas> form;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(DeliverySplit, Opening_LoadsTheOrderInTwoDeliveries)
{
    // Three lines worth 400 in all.
    insertOrder(100, { 100, 130, 170 });
    open(100);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Pedido | Entregas"));
    EXPECT_EQ(child<QLineEdit>("EdtNumEntregas")->text(), QStringLiteral("2"));
    EXPECT_EQ(focus(), child<QLineEdit>("EdtNumEntregas"));
    EXPECT_EQ(child<QLabel>("LabCodigoPedido")->text(), QStringLiteral("100"));
    EXPECT_EQ(child<QLabel>("LabNumItems")->text(), QStringLiteral("3"));
    // 3 lines of quantity 2 each give 6 pieces.
    EXPECT_EQ(child<QLabel>("LanQuantidade")->text(), QStringLiteral("6"));
    EXPECT_EQ(child<QLabel>("LabValorTotal")->text(), QStringLiteral("400,00"));
    // The average is the total over the two deliveries the form opens with: 400 / 2.
    EXPECT_EQ(child<QLabel>("LabMediaEntrega")->text(), QStringLiteral("Valor Médio da Entrega: 200,00"));
    // 100 < 200 - 65: line 2 joins delivery 1 although 230 is past the average.
    EXPECT_EQ(deliveryOfLines(), (QMap<int, int> { { 1, 1 }, { 2, 1 }, { 3, 2 } }));
    EXPECT_EQ(deliveryTotals(), (QList<double> { 230, 170 }));
    EXPECT_EQ(deliveryDate(0), kEntrega);
    EXPECT_EQ(deliveryDate(1), kEntrega);
    // Even deliveries stand out in light yellow.
    QAbstractItemModel *model = itemsGrid()->model();
    EXPECT_EQ(model->index(rowOfLine(3), 2).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 236));
    EXPECT_FALSE(model->index(rowOfLine(1), 2).data(Qt::BackgroundRole).isValid());
}

TEST_F(DeliverySplit, Count_EnterRecalculatesAndBadCountsAreRefused)
{
    // Four equal lines split into pairs when the form opens.
    insertOrder(100, { 100, 100, 100, 100 });
    open(100);
    EXPECT_EQ(deliveryOfLines(), (QMap<int, int> { { 1, 1 }, { 2, 1 }, { 3, 2 }, { 4, 2 } }));
    // With 4 deliveries each line gets its own, so each total is 100.
    typeCount(QStringLiteral("4"));
    EXPECT_EQ(focus(), child<QLineEdit>("EdtNumEntregas"));
    EXPECT_EQ(deliveryTotals(), (QList<double> { 100, 100, 100, 100 }));

    struct Case {
        const char *typed;
        const char *shown; // what the edit lets in
        bool refused;
        int deliveries;
    };
    // Each case gives what is typed, what the edit then shows, whether a refusal message comes up,
    // and the deliveries left. 0 and 500 are let in but refused; the minus sign is not let in, so
    // "-1" becomes 1; letters are not let in, so the selected 4 stays.
    const Case cases[] = { { "0", "0", true, 4 }, { "500", "500", true, 4 }, { "-1", "1", false, 1 },
        { "ab", "4", false, 4 }, { "3", "3", false, 3 } };
    for (const Case &c : cases) {
        // Start each case from 4 deliveries so the count left after a refusal is known.
        typeCount(QStringLiteral("4"));
        // The recorder is created per case so it holds only this case's messages.
        DialogRecorder dialogs;
        typeCount(QString::fromLatin1(c.typed));
        EXPECT_EQ(child<QLineEdit>("EdtNumEntregas")->text(), QString::fromLatin1(c.shown)) << c.typed;
        EXPECT_EQ(dialogs.texts(),
            c.refused ? QStringList { QStringLiteral("Nº de Entregas inválido! Informe de 1 a 99.") } : QStringList())
            << c.typed;
        // A refused count leaves the earlier split of 4 deliveries in place.
        EXPECT_EQ(form->Entregas()->RecordCount(), c.deliveries) << c.typed;
    }
}

TEST_F(DeliverySplit, MovingLines_ByTypingTheirDeliveryNumber)
{
    insertOrder(100, { 100, 100, 100 });
    open(100);
    // Three deliveries of three equal lines put one line in each.
    typeCount(QStringLiteral("3"));
    ASSERT_EQ(deliveryOfLines(), (QMap<int, int> { { 1, 1 }, { 2, 2 }, { 3, 3 } }));

    DialogRecorder dialogs;
    // Delivery 5 does not exist among the three, so the message comes up and the line stays in
    // delivery 2.
    typeDelivery(2, QStringLiteral("5"));
    EXPECT_EQ(dialogs.texts(), QStringList { QStringLiteral("Nº da Entrega Inválida!") });
    EXPECT_EQ(deliveryOfLines().value(2), 2);

    dialogs.requests.clear();
    typeDelivery(3, QStringLiteral("1"));
    EXPECT_TRUE(dialogs.texts().isEmpty());
    EXPECT_EQ(deliveryOfLines(), (QMap<int, int> { { 1, 1 }, { 2, 2 }, { 3, 1 } }));
    // Delivery 1 now holds 100 + 100.
    EXPECT_EQ(deliveryTotals(), (QList<double> { 200, 100, 0 }));
    // The moved line stays current, now among delivery 1's lines.
    EXPECT_EQ(itemsGrid()->currentIndex().row(), rowOfLine(3));
    EXPECT_EQ(rowOfLine(3), 1);

    // Delivery 3 is left with nothing: confirmation is refused and nothing is written.
    confirm();
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Valor Total da Entrega Nº 3 é igual a ZERO."));
    // The refused confirmation leaves only the original order.
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM PEDIDOS")), 1);
    EXPECT_TRUE(form->isVisible());
}

TEST_F(DeliverySplit, MoreDeliveriesThanLines_RefusedWithTheEmptyOne)
{
    insertOrder(100, { 100, 100 });
    open(100);
    // Two lines in three deliveries leave delivery 3 empty.
    typeCount(QStringLiteral("3"));
    DialogRecorder dialogs;
    confirm();
    EXPECT_EQ(dialogs.texts(), QStringList { QStringLiteral("Valor Total da Entrega Nº 3 é igual a ZERO.") });
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM PEDIDOS")), 1);
    // The order keeps both of its lines.
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM PEDIDOS_ITENS WHERE PEDIDO = 100")), 2);
}

TEST_F(DeliverySplit, Dates_EditedOverTheGridAndCheckedInOrder)
{
    insertOrder(100, { 100, 100, 100 });
    open(100);
    // Three deliveries give three dates, all starting at 2030-03-10.
    typeCount(QStringLiteral("3"));

    // Enter after a date moves to the next delivery, as the next check shows.
    typeDate(0, QDate(2030, 4, 1));
    EXPECT_EQ(deliveryDate(0), QDate(2030, 4, 1));
    EXPECT_EQ(deliveriesGrid()->currentIndex().row(), 1);
    // Down moves on just as Enter does.
    typeDate(1, QDate(2030, 5, 2), Qt::Key_Down);
    EXPECT_EQ(deliveryDate(1), QDate(2030, 5, 2));
    EXPECT_EQ(deliveriesGrid()->currentIndex().row(), 2);
    // Up moves back from the date editor, which has the focus.
    QTest::keyClick(focus(), Qt::Key_Up);
    EXPECT_EQ(deliveriesGrid()->currentIndex().row(), 1);
    // After the last delivery Enter goes back to the first.
    typeDate(2, QDate(2030, 3, 20));
    EXPECT_EQ(deliveriesGrid()->currentIndex().row(), 0);
    // The editor is laid only over the dates.
    clickCell(deliveriesGrid(), deliveriesGrid()->model()->index(1, 2));
    // Clicking column 2 of a delivery hides the date editor.
    EXPECT_FALSE(child<TQvrDateEdit>("EdtDataEntrega")->isVisible());

    DialogRecorder dialogs;
    confirm();
    // The dates are 2030-04-01, 2030-05-02 and 2030-03-20, so delivery 3 is earlier than delivery
    // 2.
    EXPECT_EQ(dialogs.texts(),
        QStringList { QStringLiteral("A Data de Entrega Nº 3 é menor que a Data de Entrega Anterior.") });
    // 2030-03-09 is one day before the order's own delivery date of 2030-03-10.
    typeDate(0, QDate(2030, 3, 9));
    // Delivery 3 now comes after delivery 2, so the only fault left is delivery 1.
    typeDate(2, QDate(2030, 6, 1));
    dialogs.requests.clear();
    confirm();
    // Confirmation is refused with the first delivery's date fault, and nothing has been written
    // yet.
    EXPECT_EQ(dialogs.texts(),
        QStringList { QStringLiteral("A Data de Entrega Nº 1 é menor que a Data de Entrega do Pedido.") });
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM PEDIDOS")), 1);
}

TEST_F(DeliverySplit, Confirm_ThreeDeliveriesMakeTwoLinkedOrders)
{
    insertOrder(100, { 100, 100, 100, 100, 100, 100 });
    // An increment of 0 reads the sequence's current value without changing it, so this is the
    // number the first generated order gets.
    const int first = number(QStringLiteral("SELECT GEN_ID(SEQ_PEDIDOS, 0) FROM RDB$DATABASE")) + 1;
    open(100);
    typeCount(QStringLiteral("3"));
    ASSERT_EQ(deliveryOfLines(), (QMap<int, int> { { 1, 1 }, { 2, 1 }, { 3, 2 }, { 4, 2 }, { 5, 3 }, { 6, 3 } }));
    // Line 2 goes nowhere: it stays in the origin order.
    typeDelivery(2, QStringLiteral("0"));
    EXPECT_EQ(deliveryTotals(), (QList<double> { 100, 200, 200 }));
    // The dates rise from delivery to delivery and none is before the order's date, so both checks
    // pass.
    typeDate(0, QDate(2030, 3, 15));
    typeDate(1, QDate(2030, 4, 15));
    typeDate(2, QDate(2030, 5, 15));

    DialogRecorder dialogs;
    confirm();
    // After success the form closes itself.
    EXPECT_EQ(dialogs.texts(), QStringList { QStringLiteral("Operação Concluída Com Sucesso!") });
    EXPECT_FALSE(form->isVisible());

    // Order 100 stands for delivery 1 and takes its date.
    EXPECT_EQ(TDBConnection::GetCMDStr(QStringLiteral("SELECT ENTREGA FROM PEDIDOS WHERE PEDIDO = 100")).left(10),
        QStringLiteral("2030-03-15"));
    EXPECT_EQ(
        number(QStringLiteral("SELECT COUNT(*) FROM PEDIDOS_ITENS WHERE PEDIDO = 100 AND SEQUENCIA IN (1, 2)")), 2);
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM PEDIDOS_ITENS WHERE PEDIDO = 100")), 2);
    struct Generated {
        int pedido;
        const char *entrega;
    };
    // Deliveries 2 and 3 become new orders numbered one after the other from the sequence, each
    // dated with its delivery.
    for (const Generated &g : { Generated { first, "2030-04-15" }, Generated { first + 1, "2030-05-15" } }) {
        SCOPED_TRACE(g.pedido);
        EXPECT_EQ(
            TDBConnection::GetCMDStr(QStringLiteral("SELECT ENTREGA FROM PEDIDOS WHERE PEDIDO = %1").arg(g.pedido))
                .left(10),
            QString::fromLatin1(g.entrega));
        EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM PEDIDOS_ITENS WHERE PEDIDO = %1").arg(g.pedido)), 2);
        // The lines moved to a new order are numbered again from 1.
        EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM PEDIDOS_ITENS WHERE PEDIDO = %1 AND SEQUENCIA IN (1, 2)")
                             .arg(g.pedido)),
            2);
        // Two lines with two size rows each.
        EXPECT_EQ(
            number(QStringLiteral("SELECT COUNT(*) FROM PEDIDOS_ITENS_GRADE WHERE PEDIDO = %1").arg(g.pedido)), 4);
        // A delivery is a new order to send, with no code of its own yet.
        EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM PEDIDOS WHERE PEDIDO = %1 AND PEDIDO_HASH_CODE IS NULL "
                                        "AND QVRADM_SINCRONIZADO = 0 AND CNPJ_CLIENTE = '11.222.333/0001-81'")
                             .arg(g.pedido)),
            1);
        EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM PEDIDOS_DIVISAO WHERE PEDIDO_ORIGEM = 100 AND "
                                        "PEDIDO_DESTINO = %1")
                             .arg(g.pedido)),
            1);
    }
    // Order 100 keeps the size rows of its two remaining lines.
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM PEDIDOS_ITENS_GRADE WHERE PEDIDO = 100")), 4);
    // 12 size rows in all, the 6 lines times 2 sizes: moved, never copied or lost.
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM PEDIDOS_ITENS_GRADE")), 12);
    // What the order form asks before deleting an order.
    EXPECT_EQ(TDAOPedidos::GetEntregasVinculadas(100), QStringLiteral("%1,%2").arg(first).arg(first + 1));
}

TEST_F(DeliverySplit, Confirm_FailureInsideADeliveryLeavesBothOrdersAsBefore)
{
    insertOrder(100, { 100, 100, 100, 100 });
    // The link, the last statement of a delivery, fails.
    exec(QStringLiteral("CREATE EXCEPTION E_TESTE_DIVISAO 'divisao recusada'"));
    exec(QStringLiteral("CREATE TRIGGER T_TESTE_DIVISAO FOR PEDIDOS_DIVISAO BEFORE INSERT AS BEGIN "
                        "EXCEPTION E_TESTE_DIVISAO; END"));
    open(100);
    DialogRecorder dialogs;
    confirm();
    // Opened with two deliveries, so only delivery 2 writes anything, and it fails; exactly one
    // error is shown.
    ASSERT_EQ(dialogs.requests.size(), 1);
    EXPECT_EQ(dialogs.requests.at(0).kind, TQvrDialogs::Kind::Error);
    EXPECT_TRUE(dialogs.requests.at(0).text.contains(QStringLiteral("divisao recusada")))
        << qPrintable(dialogs.requests.at(0).text);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM PEDIDOS")), 1);
    // The count below expects all four lines and their size rows still in order 100, and no new
    // order, so the writes done before the failing link are undone too.
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM PEDIDOS_ITENS WHERE PEDIDO = 100")), 4);
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM PEDIDOS_ITENS_GRADE WHERE PEDIDO = 100")), 8);
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM PEDIDOS_DIVISAO")), 0);

    // Once the cause is gone, confirming again writes delivery 2 once.
    exec(QStringLiteral("DROP TRIGGER T_TESTE_DIVISAO"));
    dialogs.requests.clear();
    confirm();
    EXPECT_EQ(dialogs.texts(), QStringList { QStringLiteral("Operação Concluída Com Sucesso!") });
    // One new order for delivery 2; the failed attempt left nothing behind to duplicate.
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM PEDIDOS")), 2);
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM PEDIDOS_ITENS WHERE PEDIDO = 100")), 2);
}

TEST_F(DeliverySplit, Confirm_RefusedForAnOrderSentOrSynchronized)
{
    struct Case {
        const char *name;
        const char *state;
        QString message;
    };
    const Case cases[] = {
        { "sent, awaiting the answer", "PEDIDO_HASH_CODE = 'HASH100'",
            QStringLiteral("Operação Inválida! Pedido Enviado, Aguardando Confirmação do Quivero Administrativo!") },
        { "synchronized", "QVRADM_SINCRONIZADO = 1", QStringLiteral("Operação Inválida! Pedido Sincronizado!") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        insertOrder(100, { 100, 100, 100, 100 });
        // The case's state is put into the SET clause as given, making the order either sent or
        // synchronized.
        exec(QStringLiteral("UPDATE PEDIDOS SET %1 WHERE PEDIDO = 100").arg(QLatin1String(c.state)));
        open(100);
        DialogRecorder dialogs;
        confirm();
        ASSERT_EQ(dialogs.requests.size(), 1);
        EXPECT_EQ(dialogs.requests.at(0).kind, TQvrDialogs::Kind::Error);
        EXPECT_EQ(dialogs.requests.at(0).text, c.message);
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM PEDIDOS")), 1);
        EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM PEDIDOS_ITENS WHERE PEDIDO = 100")), 4);
        EXPECT_EQ(TDBConnection::GetCMDStr(QStringLiteral("SELECT ENTREGA FROM PEDIDOS WHERE PEDIDO = 100")).left(10),
            kEntrega.toString(Qt::ISODate));
        // The form and its tester are dropped before the rows are deleted, as TearDown would do.
        tester.reset();
        form.reset();
        // The next case inserts order 100 again.
        exec(QStringLiteral("DELETE FROM PEDIDOS"));
    }
}

TEST_F(DeliverySplit, OrderWithoutLinesOrGone_NothingWritten)
{
    // An order with no lines at all.
    exec(QStringLiteral("INSERT INTO PEDIDOS (PEDIDO, EMISSAO, ENTREGA, CNPJ_CLIENTE, CNPJ_FILIAL, STATUS) VALUES "
                        "(100, '2030-03-01', '2030-03-10', '11.222.333/0001-81', '11.111.111/0001-11', 0)"));
    open(100);
    DialogRecorder dialogs;
    confirm();
    // The message is shown on confirming, although the form opened without complaint.
    EXPECT_EQ(dialogs.texts(), QStringList { QStringLiteral("Pedido sem itens para dividir em entregas.") });
    form.reset();

    insertOrder(200, { 100, 100 });
    open(200);
    // Deleted by another window while the split was open.
    exec(QStringLiteral("DELETE FROM PEDIDOS WHERE PEDIDO = 200"));
    dialogs.requests.clear();
    confirm();
    ASSERT_EQ(dialogs.requests.size(), 1);
    EXPECT_EQ(dialogs.requests.at(0).kind, TQvrDialogs::Kind::Error);
    // The order is looked up again on confirming, so its deletion is noticed then.
    EXPECT_EQ(dialogs.requests.at(0).text, QStringLiteral("Pedido 200 não encontrado."));
    // Only order 100 from the first part is left.
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM PEDIDOS")), 1);
}

} // namespace
