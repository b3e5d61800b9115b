// The colour dialog on a reference of 8 colours × 12 sizes: opening it (load and show, until
// the quantity editor has the focus) and confirming it with a quantity in every cell (all
// lines and size rows written to the database and to the order's memory tables).
// Each figure is the median of several runs, with the process CPU time beside it.
// Usage: item_dialogs_bench [runs]
#include "BenchProgram.h"
#include "DBConnection.h"
#include "DbaListConfiguracoes.h"
#include "DmoPedido.h"
#include "FrmPedidoItemVariacao.h"
#include "MemTable.h"
#include "QVRDir.h"
#include "QVROrmClient.h"
#include "QvrDialogs.h"
#include "QvrNumericEdit.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

// Shape of the reference under test: 8 colours of 12 sizes give the 96 cells filled and checked
// below. The 5000 other products make the tables the dialog reads catalogue-sized.
const int kColours = 8;
const int kSizes = 12;
const int kOtherProducts = 5000;

// Binds the values by position in list order and runs the prepared statement. A failure prints the
// statement text but does not stop the filling.
void exec(QSqlQuery &query, const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values.at(i));
    if (!query.exec())
        std::fprintf(stderr, "insert failed: %s\n", qPrintable(query.lastQuery()));
}

// Product code of one colour variation. For example, colour 3 gives REF-C3.
QString colourCode(int colour)
{
    return QStringLiteral("REF-C%1").arg(colour);
}

// Fills the order database through the shared connection in one transaction. It writes one branch,
// price table 1, base product REF, and then the colour variations and the other products.
void fill()
{
    QSqlDatabase db = TDBConnection::Instance()->GetDbxQuiveroRepres();
    db.transaction();
    QSqlQuery q(db);
    // Existing branches are deleted so that the branch inserted next is the only one. None of
    // these four statements is checked.
    for (const char *sql : { "DELETE FROM FILIAIS", "INSERT INTO TABELAS (TABELA, DESCRICAO) VALUES (1, 'VAREJO')",
             "INSERT INTO FILIAIS (CNPJ_FILIAL, FILIAL, FANTASIA, ATIVO) VALUES ('11.111.111/0001-11', 1, 'MATRIZ', 1)",
             "INSERT INTO PRODUTOS (PRODUTO, DESCRICAO, UNIDADE, GRADE, REFERENCIA, REFERENCIA_BASE, ATIVO, "
             "GESTOR_ESTOQUE) VALUES ('REF', 'JAQUETA', 'PC', 'N', 'REF', 1, 1, 0)" })
        q.exec(QString::fromLatin1(sql));
    QSqlQuery product(db), price(db), size(db), stock(db), surcharge(db);
    product.prepare(QStringLiteral("INSERT INTO PRODUTOS (PRODUTO, DESCRICAO, UNIDADE, GRADE, REFERENCIA, "
                                   "DESCRICAO_VARIACAO, REFERENCIA_BASE, ATIVO, GESTOR_ESTOQUE) "
                                   "VALUES (?, ?, 'PC', 'N', ?, ?, 0, 1, 0)"));
    price.prepare(QStringLiteral("INSERT INTO PRODUTOS_TABELA (PRODUTO, TABELA, VALOR) VALUES (?, 1, ?)"));
    size.prepare(QStringLiteral("INSERT INTO PRODUTOS_GRADES (PRODUTO, GRADE, TAMANHO) VALUES (?, ?, ?)"));
    stock.prepare(QStringLiteral("INSERT INTO PRODUTOS_ESTOQUE (PRODUTO, GRADE, FILIAL, ESTOQUE) VALUES (?, ?, 1, ?)"));
    surcharge.prepare(QStringLiteral("INSERT INTO PRODUTOS_TABELA_GRADE (PRODUTO, GRADE, TABELA, VALOR_ACRESCIMO) "
                                     "VALUES (?, ?, 1, ?)"));
    // For each colour: price 100 + colour (colour 8 costs 108), a GRADE 0 stock row of 100000, and
    // then per size a size row labelled 32 + 2 × grade (34 to 56) with stock 10000. Sizes 9 to 12
    // also get a surcharge of 5 in table 1.
    for (int colour = 1; colour <= kColours; ++colour) {
        const QString code = colourCode(colour);
        exec(product,
            { code, QStringLiteral("JAQUETA COR %1").arg(colour), QStringLiteral("REF"),
                QStringLiteral("Cor %1").arg(colour) });
        exec(price, { code, 100.0 + colour });
        exec(stock, { code, 0, 100000.0 });
        for (int grade = 1; grade <= kSizes; ++grade) {
            exec(size, { code, grade, QString::number(32 + 2 * grade) });
            exec(stock, { code, grade, 10000.0 });
            if (grade > 8)
                exec(surcharge, { code, grade, 5.0 });
        }
    }
    // Other references around it, as a catalogue has them.
    for (int i = 0; i < kOtherProducts; ++i) {
        // Codes P00000 to P04999. Each group of eight shares a reference (i = 9 gives R1), and
        // each code gets four sizes labelled 1 to 4.
        const QString code = QStringLiteral("P%1").arg(i, 5, 10, QLatin1Char('0'));
        exec(product,
            { code, QStringLiteral("PRODUTO %1").arg(i), QStringLiteral("R%1").arg(i / 8),
                QStringLiteral("Cor %1").arg(i % 8) });
        for (int grade = 1; grade <= 4; ++grade)
            exec(size, { code, grade, QString::number(grade) });
    }
    db.commit();
}

} // namespace

int main(int argc, char **argv)
{
    // Uses the offscreen platform unless one is already set, so the dialog runs without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Defaults to seven runs. A non-numeric argument makes atoi return 0, and the max turns that
    // into one run.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    QTemporaryDir programDir;
    if (!PrepareBenchProgramDir(programDir))
        return 1;
    // Any message the dialog raises is printed as unexpected and answered with true, so a run
    // never waits on a prompt.
    TQvrDialogs::SetResponder([](const TQvrDialogs::Request &request) {
        std::fprintf(stderr, "unexpected message: %s\n", qPrintable(request.text));
        return true;
    });
    {
        // This scope ensures the connection and the configuration instance are released before the
        // store is released at the end.
        TDBConnection connection;
        connection.SetEnvironmentID(1);
        connection.SetMasterUser(true);
        connection.SetPriceTableDefault(1);
        if (!connection.IsOpen())
            return 1;
        fill();
        std::printf("reference of %d colours x %d sizes among %d other products; %d runs each\n", kColours, kSizes,
            kOtherProducts, runs);

        std::vector<TBenchSample> opens, confirms;
        for (int run = 0; run < runs; ++run) {
            // Each run inserts its own order header with a new number, so the counts below see
            // only that run's lines. The header uses branch 1's CNPJ and price table 1, both
            // written by fill.
            const int pedido = run + 1;
            QSqlQuery header(connection.GetDbxQuiveroRepres());
            header.exec(QStringLiteral("INSERT INTO PEDIDOS (PEDIDO, EMISSAO, ENTREGA, TABELA, VENDEDOR, PER_DESC, "
                                       "QVRADM_SINCRONIZADO, CNPJ_FILIAL, STATUS, TIPO_ENTREGA) VALUES (%1, "
                                       "CURRENT_DATE, CURRENT_DATE + 10, 1, 1, 0, 0, '11.111.111/0001-11', 0, 1)")
                            .arg(pedido));
            TDmoPedido dmo;
            TfrmPedidoItemVariacao dialog;
            QElapsedTimer timer;
            // CPU time is read just before the wall timer starts, so both figures cover loading
            // and showing the dialog.
            double cpu = BenchCpuMs();
            timer.start();
            dialog.SetPedidoID(pedido);
            dialog.SetItemID(QStringLiteral("REF"));
            dialog.SetTabelaID(1);
            dialog.SetFilialID(1);
            dialog.show();
            // Opening counts as finished when the quantity editor holds the focus. Going five
            // seconds without it ends the benchmark with 1.
            if (!QTest::qWaitFor([&] { return QApplication::focusWidget() == dialog.QtdeEditor(); }, 5000))
                return 1;
            opens.push_back({ double(timer.nsecsElapsed()) / 1e6, BenchCpuMs() - cpu });
            // The first colour must list all 12 sizes before any quantity is typed.
            if (dialog.ItemsVar()->RecordCount() != kSizes) {
                std::fprintf(stderr, "the first colour shows %d sizes\n", dialog.ItemsVar()->RecordCount());
                return 1;
            }

            // A quantity in every cell, by keys: past the last size Enter goes on to the next colour.
            for (int cell = 0; cell < kColours * kSizes; ++cell) {
                // Types 1, 2 or 3 in turn, then Enter. For example, cell 0 gets 1 and cell 4 gets
                // 2, so each of the 96 cells ends up with a positive quantity.
                QTest::keyClicks(dialog.QtdeEditor(), QString::number(1 + cell % 3));
                QTest::keyClick(dialog.QtdeEditor(), Qt::Key_Return);
            }
            cpu = BenchCpuMs();
            timer.restart();
            // F2 confirms the dialog. The time covers only the handling of that key press.
            QTest::keyClick(dialog.QtdeEditor(), Qt::Key_F2);
            confirms.push_back({ double(timer.nsecsElapsed()) / 1e6, BenchCpuMs() - cpu });
            // One order line per colour and one size row per cell with a positive quantity are
            // expected: 8 and 96.
            const int lines = TDBConnection::GetCMDInt32(
                QStringLiteral("select count(*) from PEDIDOS_ITENS where PEDIDO = %1").arg(pedido));
            const int sizes = TDBConnection::GetCMDInt32(
                QStringLiteral("select count(*) from PEDIDOS_ITENS_GRADE where PEDIDO = %1 and QUANTIDADE > 0")
                    .arg(pedido));
            // A dialog still visible, or any other count, means the confirmation did not finish,
            // and the benchmark exits with 1.
            if (dialog.isVisible() || lines != kColours || sizes != kColours * kSizes) {
                std::fprintf(stderr, "confirmation wrote %d lines and %d sizes\n", lines, sizes);
                return 1;
            }
        }
        ReportBenchMedian("open the colour dialog (8 x 12, load and show)", opens);
        ReportBenchMedian("confirm it (8 lines, 96 size rows written)", confirms);
        // The configuration instance is released while the connection still exists, and the store
        // is released after the scope ends.
        TDbaListConfiguracoes::ReleaseInstance();
    }
    TQVROrmClient::ReleaseInstance();
    return 0;
}
