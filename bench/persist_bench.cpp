// Product import timings: the synchronization's upsert loop through TDbaProdutos
// (Select(false), then Update or Insert, one transaction per statement) against a
// raw prepared insert of the same rows in one transaction. Three more loops tell the
// cost of the per-statement commits (each an fsync while forced writes are on) apart
// from the cost of the table class. Each loop starts on a fresh copy of the template
// database; the forced-writes loop switches them off with gfix first.
// Usage: persist_bench [rows]   (needs the build's bin/ folder: QVR_BIN_DIR or ../bin)
#include "DBConnection.h"
#include "DbaProdutos.h"
#include "QVRDir.h"
#include "QVROrmClient.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// QVR_BIN_DIR is used when it is set. Otherwise the path is the bin folder one level above the
// executable's folder, e.g. build/bench gives build/bench/../bin.
QString binDir()
{
    const QString fromEnv = qEnvironmentVariable("QVR_BIN_DIR");
    return fromEnv.isEmpty() ? QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../bin")) : fromEnv;
}

// A program directory with a fresh copy of the template database, open as environment 1.
class FreshDatabase
{
public:
    // The steps run in order: point the program path at the temporary folder, copy the template
    // into its Dados folder, optionally switch forced writes off, open the environment store, then
    // connect as environment 1. Any failure throws, so a half-built database is never timed.
    explicit FreshDatabase(bool asyncWrites = false)
    {
        TQVRDir::SetPathApp(m_dir.path());
        QDir().mkpath(m_dir.filePath(QStringLiteral("Dados")));
        const QString target = m_dir.filePath(QStringLiteral("Dados/QVRREP_NEW.FDB"));
        if (!QFile::copy(binDir() + QStringLiteral("/Dados/QVRREP_NEW.FDB"), target))
            throw std::runtime_error("template database not found; build qvr_template_database or set QVR_BIN_DIR");
        // Gives the owner read and write rights on the copy so the database file can be written.
        QFile(target).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // gfix runs on the copy before the connection below opens it. A nonzero exit code throws.
        if (asyncWrites
            && QProcess::execute(QStringLiteral("gfix"), {QStringLiteral("-write"), QStringLiteral("async"), target}) != 0)
            throw std::runtime_error("gfix -write async failed");
        if (!TQVROrmClient::Init(m_dir.filePath(QStringLiteral("store.db")), nullptr))
            throw std::runtime_error("environment store not opened");
        m_connection = std::make_unique<TDBConnection>();
        m_connection->SetEnvironmentID(1);
        if (!m_connection->IsOpen())
            throw std::runtime_error(m_connection->MessageError().toStdString());
        m_connection->SetMasterUser(true);
        // The products built by makeProducts use collection 1, so it is stored in every fresh
        // database.
        if (!TDBConnection::ExecCMDMain(QStringLiteral("insert into COLECOES (COLECAO, DESCRICAO) values (1, 'Bench')")))
            throw std::runtime_error("collection not stored");
    }

    ~FreshDatabase()
    {
        // Closes the connection before the ORM client instance is released, the reverse of the
        // order in which the constructor set them up.
        m_connection.reset();
        TQVROrmClient::ReleaseInstance();
    }

    TDBConnection &connection() { return *m_connection; }

private:
    // Declared before m_connection, so the folder exists before the constructor body uses it and
    // is removed only after the connection member is destroyed.
    QTemporaryDir m_dir;
    std::unique_ptr<TDBConnection> m_connection;
};

std::vector<TObjProdutos> makeProducts(int rows)
{
    // Codes are PRD plus six digits, so row 7 gives PRD000007. Every four rows share a reference
    // (rows 0 to 3 get REF0) with variations 0 to 3, and the first of each four is the base. The
    // stock manager cycles through 0, 1, 2.
    std::vector<TObjProdutos> products(static_cast<size_t>(rows));
    for (int i = 0; i < rows; ++i) {
        TObjProdutos &p = products[size_t(i)];
        const QString code = QStringLiteral("PRD%1").arg(i, 6, 10, QLatin1Char('0'));
        p.SetProduto(code);
        p.SetDescricao(QStringLiteral("Camiseta manga curta ") + code);
        p.SetUnidade(QStringLiteral("UN"));
        p.SetGrade(QStringLiteral("S"));
        p.SetColecao(1);
        p.SetReferencia(QStringLiteral("REF%1").arg(i / 4));
        p.SetCodigoVariacao(QString::number(i % 4));
        p.SetDescricaoVariacao(QStringLiteral("Cor %1").arg(i % 4));
        p.SetReferenciaBase(qint16(i % 4 == 0 ? 1 : 0));
        p.SetGestorEstoque(qint16(i % 3));
        p.SetTipoEntrega(1);
    }
    return products;
}

// How many rows an upsert loop inserted and updated.
struct Upserts
{
    int inserted = 0;
    int updated = 0;
};

// Select(false) on the current product decides the branch: found rows are updated and the rest
// inserted. Any failure throws with the table's message. The counts let the caller check that a
// first pass inserts every row and a second updates every row.
Upserts upsertLoop(std::vector<TObjProdutos> &products)
{
    Upserts result;
    TDbaProdutos table;
    for (TObjProdutos &product : products) {
        table.SetObject(&product);
        if (table.Select(false)) {
            if (!table.Update())
                throw std::runtime_error(table.MessageError().toStdString());
            ++result.updated;
        } else {
            if (!table.Insert())
                throw std::runtime_error(table.MessageError().toStdString());
            ++result.inserted;
        }
    }
    return result;
}

void rawInsertLoop(const std::vector<TObjProdutos> &products, bool commitEachRow)
{
    // Column names and placeholders follow the product definition's column order, so bind index i
    // matches column i: three columns A, B, C give (A,B,C) values (?,?,?).
    QSqlDatabase db = TDBConnection::Instance()->GetDbxQuiveroRepres();
    const TTableDef &def = TObjProdutos::Definition();
    QStringList marks;
    QStringList names;
    for (const TColumnDef &column : def.columns) {
        names << column.name;
        marks << QStringLiteral("?");
    }
    const QString sql = QStringLiteral("insert into PRODUTOS (") + names.join(QLatin1Char(',')) + QStringLiteral(") values (")
        + marks.join(QLatin1Char(',')) + QLatin1Char(')');

    db.transaction();
    auto query = std::make_unique<QSqlQuery>(db);
    if (!query->prepare(sql))
        throw std::runtime_error(query->lastError().text().toStdString());
    for (const TObjProdutos &product : products) {
        for (int i = 0; i < int(def.columns.size()); ++i)
            query->bindValue(i, TDbaPersistBase::BindValue(def.columns[size_t(i)].kind, product.Value(i)));
        if (!query->exec())
            throw std::runtime_error(query->lastError().text().toStdString());
        if (commitEachRow) {
            // The driver ties a prepared statement to its transaction: prepare again.
            query.reset();
            db.commit();
            db.transaction();
            query = std::make_unique<QSqlQuery>(db);
            query->prepare(sql);
        }
    }
    // Released before the final commit as well.
    query.reset();
    db.commit();
}

// The difference between two reads counts the transactions started in between.
int nextTransaction()
{
    return TDBConnection::GetCMDInt32(QStringLiteral("select MON$NEXT_TRANSACTION from MON$DATABASE"));
}

// Measures wall time only, in seconds, around the given work.
double seconds(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e9;
}

// The rate is rows per second. With a positive baseline the share of the raw rate is printed too,
// e.g. 10 000 rows/s against 40 000 gives 25.0%.
void report(const char *what, int rows, double secs, double baseline)
{
    const double rate = rows / secs;
    std::printf("%-58s %7.2f s %9.0f rows/s", what, secs, rate);
    if (baseline > 0)
        std::printf("   %5.1f%% of raw", 100.0 * rate / baseline);
    std::printf("\n");
}

} // namespace

int main(int argc, char *argv[])
{
    // Embedded Firebird reads its lock folder once per process: give the whole run one.
    QTemporaryDir firebirdLocks;
    qputenv("FIREBIRD_LOCK", firebirdLocks.path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    // Defaults to 20 000 rows. A zero, negative or non-numeric argument fails the check below,
    // which exits with code 2.
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 20000;
    if (rows <= 0) {
        std::fprintf(stderr, "usage: persist_bench [rows]\n");
        return 2;
    }
    // The same product objects feed every loop. Each block opens a fresh database, so its first
    // pass always inserts new rows.
    std::vector<TObjProdutos> products = makeProducts(rows);

    try {
        // Set by the first block and used as the 100% reference by every later report.
        double rawRate = 0;
        {
            FreshDatabase db;
            std::printf("forced writes: %d\n",
                        TDBConnection::GetCMDInt32(QStringLiteral("select MON$FORCED_WRITES from MON$DATABASE")));
            const double secs = seconds([&] { rawInsertLoop(products, false); });
            rawRate = rows / secs;
            report("raw prepared insert, one transaction", rows, secs, 0);
        }
        {
            FreshDatabase db;
            Upserts first;
            const int before = nextTransaction();
            const double insertSecs = seconds([&] { first = upsertLoop(products); });
            const int transactions = nextTransaction() - before;
            report("TDbaProdutos upsert, new rows (transaction per statement)", rows, insertSecs, rawRate);
            // Transactions started during the first pass, divided by the row count.
            std::printf("  %.2f transactions per row\n", double(transactions) / rows);
            Upserts second;
            const double updateSecs = seconds([&] { second = upsertLoop(products); });
            report("TDbaProdutos upsert, same rows again (updates)", rows, updateSecs, rawRate);
            // The second pass runs on the same database, so every row must now be found and
            // updated.
            if (first.inserted != rows || second.updated != rows)
                throw std::runtime_error("the upsert loop did not insert, then update, every row");
        }
        {
            FreshDatabase db;
            const double secs = seconds([&] {
                // One caller transaction wraps the whole loop, which times the upsert without
                // per-statement commits.
                db.connection().StartTransaction();
                upsertLoop(products);
                db.connection().CommitTransaction();
            });
            report("TDbaProdutos upsert, new rows, one caller transaction", rows, secs, rawRate);
        }
        {
            FreshDatabase db;
            // Pays a commit per row without the table class, which separates the commit cost from
            // the class's own cost.
            const double secs = seconds([&] { rawInsertLoop(products, true); });
            report("raw prepared insert, commit per row", rows, secs, rawRate);
        }
        {
            // true switches forced writes off with gfix before connecting.
            FreshDatabase db(true);
            const double secs = seconds([&] { upsertLoop(products); });
            report("TDbaProdutos upsert, new rows, forced writes off", rows, secs, rawRate);
        }
    } catch (const std::exception &error) {
        std::fprintf(stderr, "persist_bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
