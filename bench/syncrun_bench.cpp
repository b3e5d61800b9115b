// Synchronization run timings against the simulator over loopback:
//  1. the upload of N pending orders of L lines each (the order export of a run);
//  2. the rows per second of an import step through the table classes (Select, then
//     Insert or Update, rows in the step's transactions of a few thousand)
//     against a raw prepared insert of the same rows in one transaction, measured in
//     the same run on the same database (best of three rounds taken in turn); and, for
//     comparison, the same step with one transaction per row.
// Usage: syncrun_bench [orders] [lines] [rows]   (defaults 200 20 5000; needs python3
// and the build's bin/ folder: QVR_BIN_DIR or ../bin)
#include "BenchProgram.h"
#include "DBConnection.h"
#include "DataSetVirtual.h"
#include "DbaProdutos.h"
#include "ImportStep.h"
#include "MemField.h"
#include "ObjProdutos.h"
#include "OrderExport.h"
#include "PxyQuiveroAdministrativo.h"
#include "QVRDir.h"
#include "QVROrmClient.h"
#include "RowBatch.h"
#include "Simulator.h"
#include "SyncLog.h"
#include "SyncRunReport.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace {

// Report that discards every status and progress call, so the timings carry no output cost; only
// the message of a refused order is kept, in refused.
struct SilentReport : TSyncRunReport {
    void AddStatusLine(const QString &) override { }
    void SetStatusText(const QString &) override { }
    void ResetProgress() override { }
    void StepProgress() override { }
    void OrderRefused(const QString &message) override { refused = message; }
    QString refused;
};

// Elapsed time in seconds from the nanosecond counter: 1,500,000,000 ns gives 1.5.
double seconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

// Binds values to the query's placeholders by position, starting at 0, then runs the query; one
// prepared query is reused for each row with fresh values. Any failure becomes an exception
// carrying the driver's error text.
void exec(QSqlQuery &query, const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values.at(i));
    if (!query.exec())
        throw std::runtime_error(query.lastError().text().toStdString());
}

// Prepares on the database of TDBConnection::Instance(), not on a connection passed in; a
// statement that fails to prepare throws with the driver's error text.
QSqlQuery prepared(const QString &sql)
{
    QSqlQuery query(TDBConnection::Instance()->GetDbxQuiveroRepres());
    if (!query.prepare(sql))
        throw std::runtime_error(query.lastError().text().toStdString());
    return query;
}

// Graded, active products of the simulator's catalogue (sizes at positions 1-4), copied locally.
QStringList copyProducts(TDBConnection &connection, int count)
{
    TQvrSrvDbaQvrAdmProdutosClient client(connection.GetDbxQuiveroDSAdm(), false);
    client.SetUsuarioLogado(connection.UserID());
    std::unique_ptr<TDataSetVirtual> rows(client.GetProdutos(0));
    QStringList codes;
    connection.StartTransaction();
    QSqlQuery product = prepared(
        QStringLiteral("insert into PRODUTOS (PRODUTO, DESCRICAO, UNIDADE, GRADE, ATIVO) values (?, ?, 'PC', 'S', 1)"));
    QSqlQuery size = prepared(QStringLiteral("insert into PRODUTOS_GRADES values (?, ?, ?)"));
    // Stops once count codes are kept. A catalogue with fewer matching products returns fewer
    // codes, and insertOrders then reuses them in turn.
    for (rows->First(); !rows->Eof() && codes.size() < count; rows->Next()) {
        if (rows->FieldByName(QStringLiteral("ATIVO"))->AsString() != QLatin1String("S")
            || rows->FieldByName(QStringLiteral("GRADE"))->AsString().trimmed() != QLatin1String("1"))
            continue;
        const QString code = rows->FieldByName(QStringLiteral("PRODUTO"))->AsString().trimmed();
        exec(product, { code, rows->FieldByName(QStringLiteral("DESCRICAO"))->AsString() });
        const QStringList names { QStringLiteral("P"), QStringLiteral("M"), QStringLiteral("G"), QStringLiteral("GG") };
        // Positions 1 to 4 carry the names P, M, G and GG; insertOrders writes one item size for
        // each of these same four positions.
        for (int position = 1; position <= names.size(); ++position)
            exec(size, { code, position, names.at(position - 1) });
        codes << code;
    }
    connection.CommitTransaction();
    return codes;
}

// Writes orders numbered 1 to orders, each with lines items and four size rows per item, all in
// one transaction that throws if the commit fails. With 200 orders of 20 lines, that is 200
// headers, 4000 items and 16000 size rows.
void insertOrders(TDBConnection &connection, const QStringList &products, int orders, int lines)
{
    connection.StartTransaction();
    QSqlQuery header = prepared(QStringLiteral(
        "insert into PEDIDOS (PEDIDO, EMISSAO, ENTREGA, CNPJ_CLIENTE, COND_PGTO, TIPO_COBRANCA, TABELA, VENDEDOR,"
        " PER_DESC, OBSERVACOES, EXPORTACAO, QVRADM_PEDIDO, QVRADM_ORCAMENTO, QVRADM_SINCRONIZADO, CNPJ_FILIAL,"
        " STATUS, TIPO_ENTREGA) values (?, ?, ?, '49.122.052/0001-20', 1, 'BOL', 1, 12, 0, 'Pedido de teste',"
        " current_timestamp, 0, 0, 0, '99.999.999/0001-91', 0, 1)"));
    QSqlQuery item = prepared(QStringLiteral("insert into PEDIDOS_ITENS values (?, ?, ?, 4, 59.9, 239.6)"));
    QSqlQuery size = prepared(QStringLiteral("insert into PEDIDOS_ITENS_GRADE values (?, ?, ?, ?, 1, 0)"));
    for (int pedido = 1; pedido <= orders; ++pedido) {
        exec(header, { pedido, QDate(2026, 12, 1), QDate(2026, 12, 20) });
        for (int line = 1; line <= lines; ++line) {
            const QString product = products.at((line - 1) % products.size());
            exec(item, { pedido, line, product });
            for (int position = 1; position <= 4; ++position)
                exec(size, { pedido, line, product, position });
        }
    }
    if (!connection.CommitTransaction())
        throw std::runtime_error(connection.TransactionError().toStdString());
}

// Builds in memory the rows the import step fetches. Row i has code prefix followed by i, a
// description numbered i, unit PC and reference REF followed by i; rawRate writes the same values.
std::unique_ptr<TDataSetVirtual> productRows(int rows, const QString &prefix)
{
    auto data = std::make_unique<TDataSetVirtual>();
    data->AddField(QStringLiteral("PRODUTO"), TFieldType::String, 50);
    data->AddField(QStringLiteral("DESCRICAO"), TFieldType::String, 150);
    data->AddField(QStringLiteral("UNIDADE"), TFieldType::String, 20);
    data->AddField(QStringLiteral("REFERENCIA"), TFieldType::String, 50);
    data->CreateDataSet();
    for (int i = 0; i < rows; ++i)
        data->AppendRecord({ QString(prefix + QString::number(i)), QStringLiteral("PRODUTO DE TESTE %1").arg(i),
            QStringLiteral("PC"), QStringLiteral("REF%1").arg(i) });
    return data;
}

// Times one run of the import step over rows generated with prefix and returns rows per second;
// rowsPerTransaction sets how many rows each transaction of the step holds. A second call with the
// same prefix finds every row already stored, so it times updates rather than inserts.
double upsertRate(TDBConnection &connection, int rows, const QString &prefix, int rowsPerTransaction)
{
    SilentReport report;
    TSyncLog log;
    TImportContext context { connection, report, log, rowsPerTransaction };
    TObjProdutos record;
    TDbaProdutos table;
    TImportStep step;
    step.Fetch = [&] { return productRows(rows, prefix); };
    step.Header = QStringLiteral("Importando \"%1\" Produtos...");
    step.Record = &record;
    step.Table = &table;
    step.Columns = { { QStringLiteral("PRODUTO"), 0 }, { QStringLiteral("DESCRICAO"), 1 },
        { QStringLiteral("UNIDADE"), 2 }, { QStringLiteral("REFERENCIA"), 5 } };
    // Sets the fields that no dataset column supplies; collection 1 is the row main inserts into
    // COLECOES before any step runs.
    step.Fill = [](const TMemTable &, TObjBase &r) {
        static_cast<TObjProdutos &>(r).SetColecao(1);
        static_cast<TObjProdutos &>(r).SetGrade(QStringLiteral("N"));
        static_cast<TObjProdutos &>(r).SetAtivo(1);
    };
    QElapsedTimer timer;
    timer.start();
    RunImportStep(step, context);
    const double elapsed = seconds(timer);
    // Any entry in the log aborts the bench with the first entry's text instead of returning a
    // rate.
    if (log.Entries().size() > 0)
        throw std::runtime_error(log.Entries().first().toStdString());
    return rows / elapsed;
}

// Baseline: the same rows as productRows, written by one prepared insert in one transaction. The
// timer also covers starting the transaction, preparing the statement and committing.
double rawRate(TDBConnection &connection, int rows, const QString &prefix)
{
    QElapsedTimer timer;
    timer.start();
    connection.StartTransaction();
    QSqlQuery insert = prepared(
        QStringLiteral("insert into PRODUTOS (PRODUTO, DESCRICAO, UNIDADE, REFERENCIA, ATIVO) values (?, ?, ?, ?, 1)"));
    for (int i = 0; i < rows; ++i)
        exec(insert,
            { QString(prefix + QString::number(i)), QStringLiteral("PRODUTO DE TESTE %1").arg(i), QStringLiteral("PC"),
                QStringLiteral("REF%1").arg(i) });
    if (!connection.CommitTransaction())
        throw std::runtime_error(connection.TransactionError().toStdString());
    return rows / seconds(timer);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Arguments are positional: orders, lines per order, and rows per import step. A missing
    // argument takes its default of 200, 20 or 5000.
    const int orders = args.size() > 1 ? args.at(1).toInt() : 200;
    const int lines = args.size() > 2 ? args.at(2).toInt() : 20;
    const int rows = args.size() > 3 ? args.at(3).toInt() : 5000;

    QTemporaryDir dir;
    // The temporary directory is handed to PrepareBenchProgramDir; a false result ends the bench
    // with exit code 1.
    if (!PrepareBenchProgramDir(dir))
        return 1;

    Simulator simulator;
    if (!simulator.isRunning()) {
        std::fprintf(stderr, "%s\n", qPrintable(simulator.failure()));
        return 1;
    }
    try {
        TDBConnection connection;
        ConnectBenchToSimulator(connection, simulator.port());
        // The collection row serves the products that the import step fills with collection 1. The
        // client row matches the client CNPJ written into every order header.
        TDBConnection::ExecCMDMain(QStringLiteral("insert into COLECOES (COLECAO, DESCRICAO) values (1, 'Bench')"));
        TDBConnection::ExecCMDMain(QStringLiteral("insert into CLIENTES (CLIENTE, PESSOA, RAZAO_SOCIAL, CNPJ, "
                                                  "CLIENTE_SITUACAO) values (1, 'J', 'Carvalho Modas',"
                                                  " '49.122.052/0001-20', 1)"));

        // Order lines need local products with sizes, so one product is copied per line of an
        // order. The orders are then written before the upload is timed.
        const QStringList products = copyProducts(connection, lines);
        insertOrders(connection, products, orders, lines);
        SilentReport report;
        TSyncLog log;
        QStringList errors;
        QElapsedTimer timer;
        timer.start();
        // The timer covers only the export run. Run returns how many orders were sent and puts any
        // error into errors; the first error aborts the bench.
        const int sent = TOrderExport(connection, report, log).Run(errors);
        const double upload = seconds(timer);
        if (!errors.isEmpty())
            throw std::runtime_error(errors.first().toStdString());
        std::printf("upload: %d orders of %d lines in %.2f s (%.1f orders/s, %.1f ms each)\n", sent, lines, upload,
            sent / upload, 1000 * upload / sent);

        // Rounds taken in turn, best of each kept: the machine may be shared.
        double raw = 0;
        double inserts = 0;
        double updates = 0;
        for (int round = 0; round < 3; ++round) {
            // Each round gets its own suffix, "0-", "1-" or "2-", so the raw codes never collide
            // with earlier rounds and the step's first call always inserts new rows.
            const QString suffix = QString::number(round) + QLatin1Char('-');
            raw = std::max(raw, rawRate(connection, rows, QStringLiteral("RAW") + suffix));
            inserts = std::max(
                inserts, upsertRate(connection, rows, QStringLiteral("STEP") + suffix, TRowBatch::kRowsPerTransaction));
            // Uses the same prefix as the call above, so every row is already present and the step
            // updates them.
            updates = std::max(
                updates, upsertRate(connection, rows, QStringLiteral("STEP") + suffix, TRowBatch::kRowsPerTransaction));
        }
        // Runs once, on a fifth of the rows under the prefix ROW: 5000 rows give 1000 single-row
        // transactions.
        const double perRow = upsertRate(connection, rows / 5, QStringLiteral("ROW"), 1);
        std::printf("raw prepared insert, one transaction: %8.0f rows/s\n", raw);
        std::printf("import step, inserts (%d rows/tx):  %8.0f rows/s  %5.1f%% of raw\n",
            TRowBatch::kRowsPerTransaction, inserts, 100 * inserts / raw);
        std::printf("import step, updates (%d rows/tx):  %8.0f rows/s  %5.1f%% of raw\n",
            TRowBatch::kRowsPerTransaction, updates, 100 * updates / raw);
        std::printf("import step, one transaction per row: %8.0f rows/s  %5.1f%% of raw\n", perRow, 100 * perRow / raw);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "failed: %s\n", error.what());
        // Released on both paths after the try block has ended, so the connection's destructor has
        // already run.
        TQVROrmClient::ReleaseInstance();
        return 1;
    }
    TQVROrmClient::ReleaseInstance();
    return 0;
}
