// Orders list on a company of realistic size (2 000 orders of 10 lines this month): opening
// the list and filtering the month (F7), splitting an order of 200 lines into 4 deliveries
// (Confirmar Entregas, database writes included) and duplicating an order of 50 lines for
// 10 customers (Gerar). Each figure is the median of several runs, with the process CPU time.
// Usage: orders_list_bench [runs]
#include "BenchProgram.h"
#include "DBConnection.h"
#include "FrmDuplicarPedido.h"
#include "FrmPedidoEntregas.h"
#include "FrmPedidoRelatorios.h"
#include "MemTable.h"
#include "QVRDir.h"
#include "QVROrmClient.h"
#include "QvrDialogs.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

// All 2 000 orders carry today's date, so filtering the month must show at least this many.
const int kOrders = 2000;
const int kLines = 10;
const int kCustomers = 10;
const int kSplitLines = 200;
// This number lies above the 1 to 2000 range of the plain orders and below the 10000 + run numbers
// used for the split orders.
const int kDuplicateOrder = 9000; // the order of 50 lines
const int kDuplicateLines = 50;

void exec(QSqlQuery &query, const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values.at(i));
    if (!query.exec())
        std::fprintf(stderr, "insert failed: %s\n", qPrintable(query.lastQuery()));
}

void insertOrder(QSqlQuery &order, QSqlQuery &item, QSqlQuery &grade, int pedido, int lines)
{
    exec(order, { pedido });
    for (int line = 1; line <= lines; ++line) {
        const QString product = QStringLiteral("P%1").arg((pedido * 7 + line) % 500, 3, 10, QLatin1Char('0'));
        exec(item, { pedido, line, product, line % 7 + 1, line % 7 + 1 });
        exec(grade, { pedido, line, product, line % 7 + 1 });
    }
}

void fill()
{
    QSqlDatabase db = TDBConnection::Instance()->GetDbxQuiveroRepres();
    db.transaction();
    QSqlQuery q(db);
    // Restarting SEQ_PEDIDOS at 20000 keeps it above every order number this file inserts itself:
    // 1 to 2000, 9000 and 10000 + run.
    for (const char *sql : { "DELETE FROM FILIAIS", "INSERT INTO TABELAS (TABELA, DESCRICAO) VALUES (1, 'VAREJO')",
             "INSERT INTO CONDICOES_PAGAMENTO (COND_PGTO, DESCRICAO) VALUES (30, '30 DIAS')",
             "INSERT INTO TIPO_COBRANCA (TIPO_COBRANCA, DESCRICAO) VALUES ('BOL', 'BOLETO')",
             "INSERT INTO FILIAIS (CNPJ_FILIAL, FILIAL, FANTASIA, ATIVO) VALUES ('11.111.111/0001-11', 1, 'MATRIZ', 1)",
             "INSERT INTO COLECOES (COLECAO, DESCRICAO) VALUES (1, 'VERAO')",
             "ALTER SEQUENCE SEQ_PEDIDOS RESTART WITH 20000" })
        q.exec(QString::fromLatin1(sql));
    QSqlQuery customer(db), product(db), size(db), order(db), item(db), grade(db);
    customer.prepare(QStringLiteral("INSERT INTO CLIENTES (CLIENTE, PESSOA, FANTASIA, RAZAO_SOCIAL, CNPJ, "
                                    "CLIENTE_SITUACAO) VALUES (?, 'J', ?, ?, ?, 1)"));
    // CNPJs are zero-padded, so customer 1 gets 01.222.333/0001-81. That is the CNPJ every
    // inserted order uses, so all orders belong to customer 1, while the duplication step targets
    // all ten customers.
    for (int c = 1; c <= kCustomers; ++c)
        exec(customer,
            { c, QStringLiteral("LOJA %1").arg(c), QStringLiteral("LOJA %1 LTDA").arg(c),
                QStringLiteral("%1.222.333/0001-81").arg(c, 2, 10, QLatin1Char('0')) });
    product.prepare(QStringLiteral("INSERT INTO PRODUTOS (PRODUTO, DESCRICAO, UNIDADE, GRADE, REFERENCIA_BASE, ATIVO, "
                                   "COLECAO) VALUES (?, ?, 'UN', 'S', 0, 1, 1)"));
    size.prepare(QStringLiteral("INSERT INTO PRODUTOS_GRADES (PRODUTO, GRADE, TAMANHO) VALUES (?, 1, 'U')"));
    // Creates 500 products, P000 to P499, each with a single size U in grade 1. The order grade
    // rows refer to these.
    for (int p = 0; p < 500; ++p) {
        const QString code = QStringLiteral("P%1").arg(p, 3, 10, QLatin1Char('0'));
        exec(product, { code, QStringLiteral("PRODUTO %1").arg(p) });
        exec(size, { code });
    }
    order.prepare(
        QStringLiteral("INSERT INTO PEDIDOS (PEDIDO, EMISSAO, ENTREGA, CNPJ_CLIENTE, COND_PGTO, TIPO_COBRANCA, "
                       "TABELA, VENDEDOR, PER_DESC, QVRADM_SINCRONIZADO, CNPJ_FILIAL, STATUS) "
                       "VALUES (?, CURRENT_DATE, CURRENT_DATE + 10, '01.222.333/0001-81', 30, 'BOL', 1, 1, 0, "
                       "0, '11.111.111/0001-11', 0)"));
    item.prepare(QStringLiteral("INSERT INTO PEDIDOS_ITENS (PEDIDO, SEQUENCIA, PRODUTO, QUANTIDADE, VALOR_UNITARIO, "
                                "VALOR_TOTAL) VALUES (?, ?, ?, ?, 20, ? * 20)"));
    grade.prepare(QStringLiteral("INSERT INTO PEDIDOS_ITENS_GRADE (PEDIDO, SEQUENCIA, PRODUTO, GRADE, QUANTIDADE) "
                                 "VALUES (?, ?, ?, 1, ?)"));
    for (int o = 1; o <= kOrders; ++o)
        insertOrder(order, item, grade, o, kLines);
    // The 50-line order for the duplication step, inserted after the 2 000 ordinary ones.
    insertOrder(order, item, grade, kDuplicateOrder, kDuplicateLines);
    db.commit();
}

// A fresh order of 200 lines for each split run.
void insertSplitOrder(int pedido)
{
    // Committed in its own transaction before the split form is created, so the order is already
    // in the database when the form opens it.
    QSqlDatabase db = TDBConnection::Instance()->GetDbxQuiveroRepres();
    db.transaction();
    QSqlQuery order(db), item(db), grade(db);
    order.prepare(
        QStringLiteral("INSERT INTO PEDIDOS (PEDIDO, EMISSAO, ENTREGA, CNPJ_CLIENTE, COND_PGTO, TIPO_COBRANCA, "
                       "TABELA, VENDEDOR, PER_DESC, QVRADM_SINCRONIZADO, CNPJ_FILIAL, STATUS) "
                       "VALUES (?, CURRENT_DATE, CURRENT_DATE + 10, '01.222.333/0001-81', 30, 'BOL', 1, 1, 0, "
                       "0, '11.111.111/0001-11', 0)"));
    item.prepare(QStringLiteral("INSERT INTO PEDIDOS_ITENS (PEDIDO, SEQUENCIA, PRODUTO, QUANTIDADE, VALOR_UNITARIO, "
                                "VALOR_TOTAL) VALUES (?, ?, ?, ?, 20, ? * 20)"));
    grade.prepare(QStringLiteral("INSERT INTO PEDIDOS_ITENS_GRADE (PEDIDO, SEQUENCIA, PRODUTO, GRADE, QUANTIDADE) "
                                 "VALUES (?, ?, ?, 1, ?)"));
    insertOrder(order, item, grade, pedido, kSplitLines);
    db.commit();
}

// Starts counting when constructed: cpu is read in the member initializer, just before the body
// starts the wall clock. stop() returns wall and CPU milliseconds since then and can be called
// more than once.
struct Stopwatch {
    QElapsedTimer timer;
    double cpu = BenchCpuMs();
    Stopwatch() { timer.start(); }
    TBenchSample stop() const { return { double(timer.nsecsElapsed()) / 1e6, BenchCpuMs() - cpu }; }
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Defaults to 5 runs; any argument is raised to at least 1.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    QTemporaryDir programDir;
    if (!PrepareBenchProgramDir(programDir))
        return 1;
    // Every message is answered and nothing is shown.
    TQvrDialogs::SetResponder([](const TQvrDialogs::Request &) { return true; });
    {
        TDBConnection connection;
        connection.SetEnvironmentID(1);
        connection.SetMasterUser(true);
        if (!connection.IsOpen())
            return 1;
        fill();
        std::printf("%d orders of %d lines this month; split %d lines in 4; duplicate %d lines for %d customers; "
                    "%d runs each\n",
            kOrders, kLines, kSplitLines, kDuplicateLines, kCustomers, runs);

        std::vector<TBenchSample> opens, filters, splits, duplications;
        for (int run = 0; run < runs; ++run) {
            {
                // Started before the list is constructed, so the open figure covers construction,
                // show and the wait for the window to become active.
                Stopwatch watch;
                TFrmPedidoRelatorios list;
                list.show();
                if (!QTest::qWaitForWindowActive(&list))
                    return 1;
                opens.push_back(watch.stop());
                Stopwatch filter;
                // F7 goes to the focused widget, or to the list itself when nothing has focus.
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &list, Qt::Key_F7);
                QCoreApplication::processEvents();
                filters.push_back(filter.stop());
                // The check asks for at least kOrders, not exactly that many, because order 9000
                // and the split orders of earlier runs also carry today's date.
                if (!list.Lancamentos() || list.Lancamentos()->RecordCount() < kOrders) {
                    std::fprintf(stderr, "the list shows %d orders\n",
                        list.Lancamentos() ? list.Lancamentos()->RecordCount() : 0);
                    return 1;
                }
            }
            {
                // A new order number each run (10000, 10001, ...), so every split starts from a
                // freshly inserted order of 200 lines.
                const int pedido = 10000 + run;
                insertSplitOrder(pedido);
                TFrmPedidoEntregas split;
                split.SetPedidoID(pedido);
                split.show();
                if (!QTest::qWaitForWindowActive(&split))
                    return 1;
                auto *count = split.findChild<QLineEdit *>(QStringLiteral("EdtNumEntregas"));
                // Selecting the current text lets the typed 4 replace it instead of being
                // appended. Return is pressed before the stopwatch starts, so only the confirm
                // click is timed.
                count->selectAll();
                QTest::keyClicks(count, QStringLiteral("4"));
                QTest::keyClick(count, Qt::Key_Return);
                Stopwatch watch;
                QTest::mouseClick(
                    split.findChild<QPushButton *>(QStringLiteral("BtnConfirmarEntregas")), Qt::LeftButton);
                splits.push_back(watch.stop());
                // A split into 4 is accepted when PEDIDOS_DIVISAO holds 3 rows whose origin is
                // this order.
                if (TDBConnection::GetCMDInt32(
                        QStringLiteral("SELECT COUNT(*) FROM PEDIDOS_DIVISAO WHERE PEDIDO_ORIGEM = %1").arg(pedido))
                    != 3) {
                    std::fprintf(stderr, "order %d was not split in 4\n", pedido);
                    return 1;
                }
            }
            {
                TFrmDuplicarPedido duplicate;
                duplicate.SetCodigoPedido(kDuplicateOrder);
                duplicate.show();
                if (!QTest::qWaitForWindowActive(&duplicate))
                    return 1;
                // Appends ten target customers, CNPJ 01 to 10, to the form's customer table, each
                // named LOJA with 0 in the third field.
                for (int c = 1; c <= kCustomers; ++c)
                    duplicate.Clientes()->AppendRecord(
                        { QStringLiteral("%1.222.333/0001-81").arg(c, 2, 10, QLatin1Char('0')), QStringLiteral("LOJA"),
                            0 });
                // Compares the order count before and after F2, expecting exactly one new order
                // per customer.
                const int before = TDBConnection::GetCMDInt32(QStringLiteral("SELECT COUNT(*) FROM PEDIDOS"));
                Stopwatch watch;
                // F2 goes to the focused widget, or to the form when nothing has focus.
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &duplicate, Qt::Key_F2);
                duplications.push_back(watch.stop());
                if (TDBConnection::GetCMDInt32(QStringLiteral("SELECT COUNT(*) FROM PEDIDOS")) != before + kCustomers) {
                    std::fprintf(stderr, "the order was not duplicated %d times\n", kCustomers);
                    return 1;
                }
            }
        }
        ReportBenchMedian("open the list (show, branches, collections)", opens);
        ReportBenchMedian("filter the month (F7: list and totals)", filters);
        ReportBenchMedian("split 200 lines into 4 deliveries (confirm)", splits);
        ReportBenchMedian("duplicate 50 lines for 10 customers (Gerar)", duplications);
    }
    // Released after the block above has closed, so the connection is destroyed first.
    TQVROrmClient::ReleaseInstance();
    return 0;
}
