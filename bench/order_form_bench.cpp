// Order form on a company of realistic size (20 000 products, 2 000 orders): opening an
// order of 200 lines (load and show), confirming one more line (Enter in the quantity to
// ready for the next code, database writes and totals included) and deleting a line.
// Each figure is the median of several runs, with the process CPU time beside it.
// Usage: order_form_bench [runs]
#include "BenchProgram.h"
#include "DBConnection.h"
#include "DbaListConfiguracoes.h"
#include "DmoPedido.h"
#include "FrmPedido.h"
#include "MemTable.h"
#include "QVRDir.h"
#include "QVROrmClient.h"
#include "QvrDialogs.h"
#include "ui_FrmPedido.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

// Product codes run from P00000 to P19999. The line confirmed in each run uses P1 plus the run
// number in four digits (run 2 gives P10002), which stays inside that range for up to 10 000 runs.
const int kProducts = 20000;
const int kOrders = 2000;
// The last of the kOrders orders is stored under this number instead of 2000, so the order the
// form opens has a number of its own.
const int kBigOrder = 5000; // the order of 200 lines
const int kBigOrderLines = 200;

// Binds the values by position, in list order, to a statement already prepared, then runs it. A
// failure only prints the statement text, so filling goes on past a bad row.
void exec(QSqlQuery &query, const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values.at(i));
    if (!query.exec())
        std::fprintf(stderr, "insert failed: %s\n", qPrintable(query.lastQuery()));
}

void fill()
{
    // All the setup inserts run in one transaction that is committed at the end, so the fill pays
    // one commit instead of one per row.
    QSqlDatabase db = TDBConnection::Instance()->GetDbxQuiveroRepres();
    db.transaction();
    QSqlQuery q(db);
    // Branches are deleted first, so the branch inserted below is the only one. The results of
    // these statements are not checked.
    for (const char *sql :
         {"DELETE FROM FILIAIS", "INSERT INTO TABELAS (TABELA, DESCRICAO) VALUES (1, 'VAREJO')",
          "INSERT INTO CONDICOES_PAGAMENTO (COND_PGTO, DESCRICAO) VALUES (30, '30 DIAS')",
          "INSERT INTO TIPO_COBRANCA (TIPO_COBRANCA, DESCRICAO) VALUES ('BOL', 'BOLETO')",
          "INSERT INTO FILIAIS (CNPJ_FILIAL, FILIAL, FANTASIA, ATIVO) VALUES ('11.111.111/0001-11', 1, 'MATRIZ', 1)",
          "INSERT INTO TIPOS_ENTREGAS (TIPO_ENTREGA_ID, TIPENT_DESCRICAO) VALUES (1, 'NORMAL')",
          "INSERT INTO TIPOS_ENTREGAS_ITEM (TIPO_ENTREGA_ITEM, TEITEM_DESCRICAO, TEITEM_DIAS_ENTREGA) "
          "VALUES (1, 'PRONTA ENTREGA', 0)",
          "INSERT INTO CLIENTES (CLIENTE, PESSOA, FANTASIA, RAZAO_SOCIAL, CNPJ, CLIENTE_SITUACAO, LIMITE_TOTAL) "
          "VALUES (1, 'J', 'ALFA', 'ALFA MODAS LTDA', '11.222.333/0001-81', 1, 0)"})
        q.exec(QString::fromLatin1(sql));
    QSqlQuery product(db), price(db), order(db), item(db);
    product.prepare(QStringLiteral("INSERT INTO PRODUTOS (PRODUTO, DESCRICAO, UNIDADE, GRADE, REFERENCIA_BASE, ATIVO, "
                                   "TIPO_ENTREGA) VALUES (?, ?, 'UN', 'S', 0, 1, 1)"));
    price.prepare(QStringLiteral("INSERT INTO PRODUTOS_TABELA (PRODUTO, TABELA, VALOR) VALUES (?, 1, ?)"));
    for (int i = 0; i < kProducts; ++i) {
        // The code is zero-padded to five digits, so i = 42 gives P00042. The price is 10 + i %
        // 90, so product 95 costs 15.
        const QString code = QStringLiteral("P%1").arg(i, 5, 10, QLatin1Char('0'));
        exec(product, {code, QStringLiteral("PRODUTO DE LINHA %1").arg(i)});
        exec(price, {code, 10.0 + i % 90});
    }
    order.prepare(QStringLiteral("INSERT INTO PEDIDOS (PEDIDO, EMISSAO, ENTREGA, CNPJ_CLIENTE, COND_PGTO, TIPO_COBRANCA, "
                                 "TABELA, VENDEDOR, PER_DESC, QVRADM_SINCRONIZADO, CNPJ_FILIAL, STATUS, TIPO_ENTREGA) "
                                 "VALUES (?, CURRENT_DATE, CURRENT_DATE + 10, '11.222.333/0001-81', 30, 'BOL', 1, 1, 0, "
                                 "0, '11.111.111/0001-11', 0, 1)"));
    item.prepare(QStringLiteral("INSERT INTO PEDIDOS_ITENS (PEDIDO, SEQUENCIA, PRODUTO, QUANTIDADE, VALOR_UNITARIO, "
                                "VALOR_TOTAL) VALUES (?, ?, ?, ?, 20, ? * 20)"));
    for (int o = 1; o <= kOrders; ++o) {
        const int pedido = o == kOrders ? kBigOrder : o;
        exec(order, {pedido});
        // Ordinary orders get 5 to 19 lines (order 7 gets 12). Only the big order gets 200.
        const int lines = pedido == kBigOrder ? kBigOrderLines : 5 + o % 15;
        for (int line = 1; line <= lines; ++line)
            exec(item, {pedido, line, QStringLiteral("P%1").arg((o * 37 + line * 11) % kProducts, 5, 10, QLatin1Char('0')),
                        line % 7 + 1, line % 7 + 1});
    }
    db.commit();
}

} // namespace

int main(int argc, char **argv)
{
    // Runs without a display unless the caller has already chosen a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Defaults to 7 runs. A zero or non-numeric argument becomes 1.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    QTemporaryDir programDir;
    if (!PrepareBenchProgramDir(programDir))
        return 1;
    // Questions are answered Yes, nothing is shown.
    TQvrDialogs::SetResponder([](const TQvrDialogs::Request &) { return true; });
    {
        TDBConnection connection;
        connection.SetEnvironmentID(1);
        connection.SetMasterUser(true);
        connection.SetPriceTableDefault(1);
        if (!connection.IsOpen())
            return 1;
        // The fill runs only after the connection is open, since it reaches the database through
        // TDBConnection::Instance().
        fill();
        std::printf("%d products, %d orders; order %d has %d lines; %d runs each\n", kProducts, kOrders, kBigOrder,
                    kBigOrderLines, runs);

        std::vector<TBenchSample> opens, confirms, deletions;
        for (int run = 0; run < runs; ++run) {
            // A new form each run, so nothing from the previous run's screen is reused.
            TFrmPedido form;
            form.show();
            if (!QTest::qWaitForWindowActive(&form))
                return 1;
            QLineEdit *key = form.EdtPrimaryKey();
            // The timer starts only after the number is typed, so only the Tab that loads the
            // order is measured. processEvents lets queued work from the load finish inside the
            // timing.
            key->setText(QString::number(kBigOrder));
            QElapsedTimer timer;
            double cpu = BenchCpuMs();
            timer.start();
            QTest::keyClick(key, Qt::Key_Tab); // loads and shows the order
            QCoreApplication::processEvents();
            opens.push_back({double(timer.nsecsElapsed()) / 1e6, BenchCpuMs() - cpu});
            // Every run requires exactly 200 lines, so the line each run adds and deletes must
            // leave the order at 200 when it is opened again.
            if (form.Dmo()->CdsPedidoItens()->RecordCount() != kBigOrderLines) {
                std::fprintf(stderr, "order %d shows %d lines\n", kBigOrder, form.Dmo()->CdsPedidoItens()->RecordCount());
                return 1;
            }

            // One more line: code, Enter, quantity, Enter (timed from the last Enter).
            Ui::TFrmPedido *ui = form.Controls();
            ui->EdtCodigoProduto->setFocus();
            // Type the code, then press Return to move on to the quantity. Only the Return after
            // the quantity is timed.
            QTest::keyClicks(ui->EdtCodigoProduto, QStringLiteral("P1%1").arg(run, 4, 10, QLatin1Char('0')));
            QTest::keyClick(ui->EdtCodigoProduto, Qt::Key_Return);
            QTest::keyClicks(ui->EdtQtde, QStringLiteral("3"));
            cpu = BenchCpuMs();
            timer.restart();
            QTest::keyClick(ui->EdtQtde, Qt::Key_Return);
            confirms.push_back({double(timer.nsecsElapsed()) / 1e6, BenchCpuMs() - cpu});
            // The line counts as confirmed only when focus is back on the code field and the grid
            // holds 201 lines.
            if (QApplication::focusWidget() != ui->EdtCodigoProduto
                || form.Dmo()->CdsPedidoItens()->RecordCount() != kBigOrderLines + 1) {
                std::fprintf(stderr, "the line was not confirmed\n");
                return 1;
            }

            // Delete the oldest line with the Delete key (the question answers Yes).
            ui->DbgProdutos->setFocus();
            // With 201 lines this selects row 200, the grid's last row.
            ui->DbgProdutos->selectRow(form.Dmo()->CdsPedidoItens()->RecordCount() - 1);
            cpu = BenchCpuMs();
            timer.restart();
            QTest::keyClick(ui->DbgProdutos, Qt::Key_Delete);
            deletions.push_back({double(timer.nsecsElapsed()) / 1e6, BenchCpuMs() - cpu});
            // The deletion time is recorded without checking the line count afterwards.
            form.close();
        }
        ReportBenchMedian("open an order of 200 lines (load and show)", opens);
        ReportBenchMedian("confirm one line (Enter to next code)", confirms);
        ReportBenchMedian("delete a line (Delete key, answered Yes)", deletions);
        // Released inside the connection's scope, while the connection still exists. The ORM
        // client is released only after the connection has been destroyed at the closing brace.
        TDbaListConfiguracoes::ReleaseInstance();
    }
    TQVROrmClient::ReleaseInstance();
    return 0;
}
