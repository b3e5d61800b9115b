// In-memory dataset timings: copying a product list from the local database into a
// memory table, then searching, sorting and summing it the way the screens do.
// Usage: dataset_bench [rows] [runs]   (defaults: 50000 rows, 5 runs)
#include "DataSetVirtual.h"
#include "FirebirdDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Name of the single Qt SQL connection this benchmark registers. Every helper looks the connection
// up by this name, so it must be added before exec or fill runs and removed only after the last
// query and dataset are gone.
const QString Connection = QStringLiteral("bench");

// Runs one statement on the benchmark connection. On failure it prints the statement and the
// driver's error text to stderr, so callers only need to stop on false.
bool exec(const QString &sql)
{
    QSqlQuery query(QSqlDatabase::database(Connection));
    if (query.exec(sql))
        return true;
    std::fprintf(stderr, "%s: %s\n", qPrintable(sql), qPrintable(query.lastError().text()));
    return false;
}

// Creates PRODUTOS and inserts rows products inside one transaction, returning false at the first
// failing statement without committing. Every value cycles on i, so the data repeats the way a
// catalogue does. For example, i = 15 gives reference REF000002, key REF000002-1 and colour PRETO.
bool fill(int rows)
{
    QSqlDatabase db = QSqlDatabase::database(Connection);
    if (!exec(QStringLiteral(
            "create table PRODUTOS (PRODUTO varchar(50) not null primary key, DESCRICAO varchar(150), "
            "UNIDADE varchar(6), GRADE integer, COLECAO integer, REFERENCIA varchar(50), CODIGO_VARIACAO varchar(20), "
            "DESCRICAO_VARIACAO varchar(120), REFERENCIA_BASE smallint, ATIVO smallint, GESTOR_ESTOQUE smallint, "
            "PRECO numeric(15,2), DATA_UPDATE timestamp, OBSERVACOES varchar(200))")))
        return false;
    // Colours are indexed by i % 7 and kinds by i % 8. These counts are coprime, so a kind and
    // colour pair repeats only every 56 rows, while each reference still gets all seven colours.
    const char *const colours[] = {"AZUL", "PRETO", "BRANCO", "VERMELHO", "VERDE", "AMARELO", "ROSA"};
    const char *const kinds[] = {"CAMISA", "CALÇA", "BERMUDA", "VESTIDO", "SAIA", "BLUSA", "JAQUETA", "MEIA"};
    db.transaction();
    QSqlQuery insert(db);
    // One prepared statement is reused for every row. Its 14 values are bound by position, so
    // their order below must follow the column order of the create statement.
    insert.prepare(QStringLiteral("insert into PRODUTOS values (?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    // Each row adds i seconds to this fixed base time, which makes DATA_UPDATE different on every
    // row.
    const QDateTime stamp(QDate(2024, 6, 1), QTime(10, 30));
    for (int i = 0; i < rows; ++i) {
        const QString colour = QString::fromUtf8(colours[i % 7]);
        // i / 7 puts seven consecutive rows under one reference, zero-padded to six digits so that
        // text order matches numeric order. For example, i = 20 gives REF000002 and key
        // REF000002-6.
        const QString reference = QStringLiteral("REF%1").arg(i / 7, 6, 10, QLatin1Char('0'));
        insert.bindValue(0, QStringLiteral("%1-%2").arg(reference).arg(i % 7));
        insert.bindValue(1, QStringLiteral("%1 MODELO %2 %3").arg(QString::fromUtf8(kinds[i % 8])).arg(i).arg(colour));
        insert.bindValue(2, QStringLiteral("UN"));
        insert.bindValue(3, i % 15);
        insert.bindValue(4, i % 40);
        insert.bindValue(5, reference);
        insert.bindValue(6, QString::number(i % 7));
        insert.bindValue(7, colour);
        // Only the first colour of each reference (i % 7 == 0) is flagged as the base reference,
        // and every tenth row is written inactive.
        insert.bindValue(8, i % 7 == 0 ? 1 : 0);
        insert.bindValue(9, i % 10 == 0 ? 0 : 1);
        insert.bindValue(10, i % 3);
        // Prices step by 0.25 within each block of 1000 rows, from 10.00 at i % 1000 = 0 up to 10
        // + 999 / 4.0 = 259.75 at i % 1000 = 999.
        insert.bindValue(11, 10.0 + (i % 1000) / 4.0);
        insert.bindValue(12, stamp.addSecs(i));
        insert.bindValue(13, QStringLiteral("Observação do produto %1").arg(i));
        if (!insert.exec()) {
            std::fprintf(stderr, "insert: %s\n", qPrintable(insert.lastError().text()));
            return false;
        }
    }
    // Nothing is committed before this point. A row that fails above returns before the commit is
    // reached.
    return db.commit();
}

// Best and median wall time, in milliseconds, of one measured piece of work.
struct Timing
{
    double best = 1e300;
    double median = 0;
};

// Runs work runs times and times each run in nanoseconds, converted to milliseconds. It then sorts
// the times and returns the first and the middle one. With 5 runs the median is the third fastest;
// with an even count it is the upper of the two middle values. runs must be at least one, because
// the first element is read.
Timing measure(int runs, const std::function<void()> &work)
{
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return {times.front(), times[times.size() / 2]};
}

// The label is padded to 52 columns so that best, median and the target note line up across all
// measurements.
void report(const char *what, const Timing &timing, const char *target)
{
    std::printf("%-52s best %8.1f ms  median %8.1f ms  %s\n", what, timing.best, timing.median, target);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Optional row and run counts from the command line. Text that is not a number converts to 0.
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 50000;
    const int runs = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 5;

    // The database file and the engine's lock directory both live in a temporary directory that is
    // removed at exit, so every invocation starts from an empty database.
    QTemporaryDir dir;
    FirebirdDatabase::PrepareLockDirectory(dir.filePath(QStringLiteral("lock")));
    const QString path = dir.filePath(QStringLiteral("bench.fdb"));
    QString error;
    // Creates a new database file. On failure it prints the driver's message and exits with 1.
    if (!FirebirdDatabase::Create(path, QStringLiteral("SYSDBA"), QStringLiteral("plomvarte"), &error)) {
        std::fprintf(stderr, "create: %s\n", qPrintable(error));
        return 1;
    }
    {
        // The braces limit this handle to the block, so only the named registration outlives it
        // and later code reaches the database through Connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), Connection);
        db.setDatabaseName(path);
        db.setUserName(QStringLiteral("SYSDBA"));
        db.setPassword(QStringLiteral("plomvarte"));
        db.setConnectOptions(QStringLiteral("ISC_DPB_SQL_DIALECT=3"));
        if (!db.open()) {
            std::fprintf(stderr, "open: %s\n", qPrintable(db.lastError().text()));
            return 1;
        }
    }

    // Filling is timed once, outside measure, and reported as setup rather than as a result.
    QElapsedTimer timer;
    timer.start();
    if (!fill(rows))
        return 1;
    std::printf("%d product rows written in %.0f ms (one transaction, setup only)\n\n", rows,
                static_cast<double>(timer.elapsed()));

    // Each copy next to its floor: reading every value of the same query without keeping it.
    std::unique_ptr<TDataSetVirtual> data;
    // Times each query twice. The first pass is a forward-only read of every column of every row,
    // as a floor. The second copies the same query into a TDataSetVirtual, so the gap between them
    // is the dataset's own cost. data keeps only the last copy, so after both calls it holds the
    // rows ordered by DESCRICAO.
    const auto copyTimings = [&](const QString &sql, const char *readLabel, const char *copyLabel) {
        const Timing read = measure(runs, [&] {
            QSqlQuery reader(QSqlDatabase::database(Connection));
            // Forward-only lets the driver skip buffering rows for scrolling back, which keeps the
            // floor as low as the query allows.
            reader.setForwardOnly(true);
            reader.exec(sql);
            const int columns = reader.record().count();
            qint64 touched = 0;
            while (reader.next()) {
                for (int i = 0; i < columns; ++i)
                    touched += reader.value(i).isValid() ? 1 : 0;
            }
            // Counting valid values gives the loop a result to produce. A zero count shows that
            // the query read nothing.
            if (touched == 0)
                std::fprintf(stderr, "nothing read\n");
        });
        report(readLabel, read, "");
        const Timing copy = measure(runs, [&] {
            QSqlQuery reader(QSqlDatabase::database(Connection));
            reader.setForwardOnly(true);
            reader.exec(sql);
            // data takes ownership of the returned dataset. The previous run's copy is deleted
            // only after the new one is built, so two copies exist for a moment in each run after
            // the first.
            data.reset(TDataSetVirtual::ToDataSet(nullptr, reader));
        });
        report(copyLabel, copy, "(target < 1000 ms)");
    };
    copyTimings(QStringLiteral("select * from PRODUTOS order by PRODUTO"), "key order: QSqlQuery alone, every value",
                "key order: ToDataSet, 14 columns");
    copyTimings(QStringLiteral("select * from PRODUTOS order by DESCRICAO"),
                "by description: QSqlQuery alone (engine sorts)", "by description: ToDataSet, 14 columns");
    // Checks that the kept copy holds exactly the inserted rows before any filter, sort or sum is
    // timed.
    if (data->RecordCount() != rows) {
        std::fprintf(stderr, "copied %d rows, expected %d\n", data->RecordCount(), rows);
        return 1;
    }

    // What the lookup search builds for "12": every text field like, every integer field =.
    QStringList conditions;
    // Builds the lookup's search for "12". A text field gets a substring like, an integer or
    // smallint field gets an equality, and a field of any other type gets no condition.
    for (int i = 0; i < data->FieldCount(); ++i) {
        const TMemField *field = data->Field(i);
        if (field->IsText())
            conditions << QStringLiteral("(%1 like '%12%')").arg(field->FieldName());
        else if (field->DataType() == TFieldType::Integer || field->DataType() == TFieldType::Smallint)
            conditions << QStringLiteral("(%1 = 12)").arg(field->FieldName());
    }
    int matched = 0;
    // The conditions are joined with or, so a row matches when any one field matches.
    const QString search = conditions.join(QStringLiteral(" or "));
    // Each run sets the filter, switches filtering on, reads the visible count and switches
    // filtering off again. The time therefore covers applying the filter, and the next run starts
    // from the full set. matched keeps the count from the last run.
    const Timing searchAll = measure(runs, [&] {
        data->SetFilter(search);
        data->SetFiltered(true);
        matched = data->RecordCount();
        data->SetFiltered(false);
    });
    report("search \"12\" over every field (12 conditions)", searchAll, "(target < 50 ms)");
    std::printf("%52s %d matches\n", "", matched);

    const Timing searchOne = measure(runs, [&] {
        // The data holds colours in capitals, so the count printed below is non-zero only if the
        // dataset's like ignores case.
        data->SetFilter(QStringLiteral("(DESCRICAO like '%azul%')"));
        data->SetFiltered(true);
        matched = data->RecordCount();
        data->SetFiltered(false);
    });
    report("DESCRICAO like '%azul%'", searchOne, "(target < 50 ms)");
    std::printf("%52s %d matches\n", "", matched);

    const Timing sortText = measure(runs, [&] {
        // Each run builds an index on two fields, the second marked :D, then clears it with an
        // empty string. The time therefore covers one ordering and the return to the original
        // order.
        data->SetIndexFieldNames(QStringLiteral("DESCRICAO_VARIACAO;PRODUTO:D"));
        data->SetIndexFieldNames(QString());
    });
    report("sort by two text fields (no case, no accents) and back", sortText, "");

    const Timing sortNumber = measure(runs, [&] {
        data->SetIndexFieldNames(QStringLiteral("PRECO"));
        data->SetIndexFieldNames(QString());
    });
    report("sort by a number and back", sortNumber, "");

    // The aggregate is defined and switched on once, outside the timing. Each measured call only
    // asks for TOTAL by name.
    data->AddAggregate(QStringLiteral("TOTAL"), QStringLiteral("sum(PRECO * GRADE)"));
    data->SetAggregatesActive(true);
    double total = 0;
    const Timing sum = measure(runs, [&] { total = data->AggregateValue(QStringLiteral("TOTAL")).toDouble(); });
    report("sum(PRECO * GRADE)", sum, "");

    // Teardown order: the dataset is freed first, then the connection is closed and removed after
    // every handle to it is gone.
    data.reset();
    QSqlDatabase::database(Connection).close();
    QSqlDatabase::removeDatabase(Connection);
    // Exits with 1 when the sum is not positive. For example, with a single row i = 0 has GRADE 0,
    // so the total is 0.
    return total > 0 ? 0 : 1;
}
