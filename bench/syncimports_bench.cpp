// The imports of a synchronization run against a simulated company of realistic size:
// a first run (everything new) and a second, incremental run with nothing changed, with
// the time of each step and of each catalogue sub-step (from its header line), the server
// calls made and the peak resident memory; once on a fast link and once with every reply
// 50 ms late (the simulator's latency), each into a new database.
// The company is the one bench/company_fixture.py makes (20 000 products of 8 sizes, 5 000
// customers of the salesman, 2 000 receivables, 500 orders), handed to the simulator as a fixture.
// Usage: syncimports_bench [products] [customers] [receivables] [orders] [parallel calls]
// [latencies in ms, e.g. 0,50]   (needs python3 and the build's bin/ folder: QVR_BIN_DIR or ../bin;
// parallel calls default to the BackOffice/ParallelCalls default)
#include "BenchProgram.h"
#include "CatalogueImport.h"
#include "CustomerImport.h"
#include "DBConnection.h"
#include "OrderStatusImport.h"
#include "QVRDir.h"
#include "QVROrmClient.h"
#include "Simulator.h"
#include "SyncRun.h"
#include "SyncRunReport.h"

#include "QvrSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// CPU time of the calling thread, in seconds: the run's own (local) work, apart from
// the waiting and from the threads of the extra connections.
double threadSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Prints each header line with the time since the previous one, and the run thread's
// CPU time in it.
struct TimingReport : TSyncRunReport {
    void AddStatusLine(const QString &text) override
    {
        const double cpu = threadSeconds();
        std::printf("    %7.2f s  (CPU %5.2f s)  %s\n", double(lap.restart()) / 1000, cpu - lapCpu, qPrintable(text));
        lapCpu = cpu;
    }
    void SetStatusText(const QString &) override { }
    void ResetProgress() override { }
    void StepProgress() override { }
    void OrderRefused(const QString &) override { }
    void Start()
    {
        lap.start();
        lapCpu = threadSeconds();
    }
    QElapsedTimer lap;
    double lapCpu = 0;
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
        const double cpu = threadSeconds();
        body(r);
        std::printf("  step %-16s %7.2f s  (run thread's CPU %.2f s)\n", name, double(timer.nsecsElapsed()) / 1e9,
            threadSeconds() - cpu);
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

// Server calls made so far, all methods.
qint64 calls(Simulator &simulator)
{
    const QJsonObject perMethod = simulator.get(QStringLiteral("/sim/state")).value(QLatin1String("calls")).toObject();
    qint64 total = 0;
    for (auto it = perMethod.begin(); it != perMethod.end(); ++it)
        total += it.value().toInteger();
    return total;
}

// The process's peak resident memory since the last ResetPeakMemory, in MB.
double peakMemoryMB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    }
    return -1;
}

void resetPeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

double runOnce(TDBConnection &connection, Simulator &simulator, int parallel, const char *title)
{
    TimingReport report;
    TSyncRun run(connection, report);
    run.ParallelCalls = parallel;
    timed(run, TSyncRun::TStep::Clientes, "customers", ImportClientes);
    timed(run, TSyncRun::TStep::Produtos, "catalogue", ImportProdutos);
    timed(run, TSyncRun::TStep::StatusPedidos, "order status", ImportStatusPedidos);
    timed(run, TSyncRun::TStep::Receber, "receivables", ImportReceber);
    std::printf("%s\n", title);
    QElapsedTimer timer;
    timer.start();
    report.Start();
    const qint64 before = calls(simulator);
    resetPeakMemory();
    run.Run();
    const double total = double(timer.nsecsElapsed()) / 1e9;
    std::printf("  whole run %.2f s, %lld server calls, peak resident memory %.0f MB\n", total,
        calls(simulator) - before, peakMemoryMB());
    return total;
}

// A first and an incremental run into a new database in dir, every reply latencyMs late.
bool runAtLatency(const QTemporaryDir &dir, Simulator &simulator, int latencyMs, int parallel, int orders)
{
    if (!PrepareBenchProgramDir(dir))
        return false;
    simulator.post(QStringLiteral("/sim/latency"), { { QStringLiteral("ms"), latencyMs } });
    std::printf("\n== link %d ms, %d parallel calls ==\n", latencyMs, parallel);
    {
        TDBConnection connection;
        ConnectBenchToSimulator(connection, simulator.port(), QStringLiteral("1,2,3"));
        insertSentOrders(connection, orders);
        runOnce(connection, simulator, parallel, "first run (everything new)");
        const char *tables[] = { "CLIENTES", "TELEFONES", "CLIENTES_RECEBER", "PRODUTOS", "PRODUTO_IMAGENS",
            "PRODUTOS_GRADES", "PRODUTOS_TABELA", "PRODUTOS_TABELA_GRADE", "PRODUTOS_ESTOQUE", "PEDIDOS_EVENTOS" };
        for (const char *table : tables)
            std::printf("  %-22s %8d rows\n", table, count(table));
        runOnce(connection, simulator, parallel, "second run (incremental, nothing changed)");
    }
    TQVROrmClient::ReleaseInstance();
    return true;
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

    const int parallel
        = args.size() > 5 ? args.at(5).toInt() : TQvrSettings::BackOfficeParallelCalls.defaultValue.toInt();
    const QStringList latencies
        = (args.size() > 6 ? args.at(6) : QStringLiteral("0,50")).split(QLatin1Char(','), Qt::SkipEmptyParts);

    QTemporaryDir fixtureDir;
    const QString fixture = fixtureDir.filePath(QStringLiteral("company.json"));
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
        std::printf("company: %s products, %s customers, %s receivables, %s orders\n", qPrintable(products),
            qPrintable(customers), qPrintable(receivables), qPrintable(orders));
        // The embedded engine keeps the lock folder of the first program directory.
        std::vector<std::unique_ptr<QTemporaryDir>> dirs;
        for (const QString &latency : latencies) {
            dirs.push_back(std::make_unique<QTemporaryDir>());
            if (!runAtLatency(*dirs.back(), simulator, latency.toInt(), parallel, orders.toInt()))
                return 1;
        }
    } catch (const std::exception &error) {
        std::fprintf(stderr, "failed: %s\n", error.what());
        TQVROrmClient::ReleaseInstance();
        return 1;
    }
    return 0;
}
