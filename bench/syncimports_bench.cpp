// The imports of a synchronization run against a simulated company of realistic size:
// a first run (everything new) and a second, incremental run with nothing changed, with
// the time of each step and of each catalogue sub-step (from its header line).
// The company is the one bench/company_fixture.py makes (20 000 products of 8 sizes, 5 000
// customers of the salesman, 2 000 receivables, 500 orders), handed to the simulator as a fixture.
// Usage: syncimports_bench [products] [customers] [receivables] [orders]   (needs python3 and
// the build's bin/ folder: QVR_BIN_DIR or ../bin)
#include "CatalogueImport.h"
#include "CustomerImport.h"
#include "BenchProgram.h"
#include "DBConnection.h"
#include "OrderStatusImport.h"
#include "QVRDir.h"
#include "QVROrmClient.h"
#include "Simulator.h"
#include "SyncRun.h"
#include "SyncRunReport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <stdexcept>

namespace {

// Prints each header line with the time since the previous one.
struct TimingReport : TSyncRunReport {
    void AddStatusLine(const QString &text) override
    {
        std::printf("    %7.2f s  %s\n", double(lap.restart()) / 1000, qPrintable(text));
    }
    void SetStatusText(const QString &) override { }
    void ResetProgress() override { }
    void StepProgress() override { }
    void OrderRefused(const QString &) override { }
    QElapsedTimer lap;
};

int count(const char *table)
{
    QSqlQuery query(TDBConnection::Instance()->GetDbxQuiveroRepres());
    query.exec(QStringLiteral("select count(*) from ") + QLatin1String(table));
    return query.next() ? query.value(0).toInt() : -1;
}

void timed(TSyncRun &run, TSyncRun::TStep step, const char *name, void (*body)(TSyncRun &))
{
    run.SetStep(step, [name, body](TSyncRun &r) {
        QElapsedTimer timer;
        timer.start();
        body(r);
        std::printf("  step %-16s %7.2f s\n", name, double(timer.nsecsElapsed()) / 1e9);
    });
}

// Orders sent earlier, one per budget the simulator already has, so the status step
// has the company's order progress to bring.
void insertSentOrders(TDBConnection &connection, int orders)
{
    connection.StartTransaction();
    QSqlQuery header(TDBConnection::Instance()->GetDbxQuiveroRepres());
    header.prepare(QStringLiteral(
        "insert into PEDIDOS (PEDIDO, EMISSAO, ENTREGA, CNPJ_CLIENTE, COND_PGTO, TIPO_COBRANCA, TABELA, VENDEDOR,"
        " PER_DESC, EXPORTACAO, QVRADM_PEDIDO, QVRADM_ORCAMENTO, QVRADM_SINCRONIZADO, CNPJ_FILIAL, STATUS,"
        " TIPO_ENTREGA) values (?, current_date, current_date + 20, '49.122.052/0001-20', 1, 'BOL', 1, 12, 0,"
        " current_timestamp, 0, ?, 1, '99.999.999/0001-91', 0, 1)"));
    for (int pedido = 1; pedido <= orders; ++pedido) {
        header.bindValue(0, pedido);
        header.bindValue(1, 1000 + pedido);
        if (!header.exec())
            throw std::runtime_error("order not inserted");
    }
    if (!connection.CommitTransaction())
        throw std::runtime_error(connection.TransactionError().toStdString());
}

double runOnce(TDBConnection &connection, const char *title)
{
    TimingReport report;
    TSyncRun run(connection, report);
    timed(run, TSyncRun::TStep::Clientes, "customers", ImportClientes);
    timed(run, TSyncRun::TStep::Produtos, "catalogue", ImportProdutos);
    timed(run, TSyncRun::TStep::StatusPedidos, "order status", ImportStatusPedidos);
    timed(run, TSyncRun::TStep::Receber, "receivables", ImportReceber);
    std::printf("%s\n", title);
    QElapsedTimer timer;
    timer.start();
    report.lap.start();
    run.Run();
    const double total = double(timer.nsecsElapsed()) / 1e9;
    std::printf("  whole run %.2f s\n", total);
    return total;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString products = args.size() > 1 ? args.at(1) : QStringLiteral("20000");
    const QString customers = args.size() > 2 ? args.at(2) : QStringLiteral("5000");
    const QString receivables = args.size() > 3 ? args.at(3) : QStringLiteral("2000");
    const QString orders = args.size() > 4 ? args.at(4) : QStringLiteral("500");

    QTemporaryDir dir;
    if (!PrepareBenchProgramDir(dir))
        return 1;

    const QString fixture = dir.filePath(QStringLiteral("company.json"));
    const int made = QProcess::execute(QStringLiteral("python3"),
        { QDir(QStringLiteral(QVR_DEFAULT_SOURCE_DIR)).filePath(QStringLiteral("bench/company_fixture.py")), fixture,
            products, customers, receivables, orders });
    if (made != 0) {
        std::fprintf(stderr, "bench/company_fixture.py failed\n");
        return 1;
    }
    Simulator simulator({ QStringLiteral("--fixture"), fixture, QStringLiteral("--progress"), QStringLiteral("full") });
    if (!simulator.isRunning()) {
        std::fprintf(stderr, "%s\n", qPrintable(simulator.failure()));
        return 1;
    }
    try {
        TDBConnection connection;
        ConnectBenchToSimulator(connection, simulator.port(), QStringLiteral("1,2,3"));

        insertSentOrders(connection, orders.toInt());
        std::printf("company: %s products, %s customers, %s receivables, %s orders\n", qPrintable(products),
            qPrintable(customers), qPrintable(receivables), qPrintable(orders));
        runOnce(connection, "first run (everything new)");
        const char *tables[] = { "CLIENTES", "TELEFONES", "CLIENTES_RECEBER", "PRODUTOS", "PRODUTO_IMAGENS",
            "PRODUTOS_GRADES", "PRODUTOS_TABELA", "PRODUTOS_TABELA_GRADE", "PRODUTOS_ESTOQUE", "PEDIDOS_EVENTOS" };
        for (const char *table : tables)
            std::printf("  %-22s %8d rows\n", table, count(table));
        runOnce(connection, "second run (incremental, nothing changed)");
    } catch (const std::exception &error) {
        std::fprintf(stderr, "failed: %s\n", error.what());
        TQVROrmClient::ReleaseInstance();
        return 1;
    }
    TQVROrmClient::ReleaseInstance();
    return 0;
}
