// Order and product query timings on a company of realistic size: 20 000 products
// (five sizes each, half with a picture), 5 000 customers with phones and addresses,
// 2 000 orders of 10 lines with their size rows. Each query runs once to warm the
// page cache, then `rounds` times; the best and the median wall time are printed,
// with the process CPU time of the best round (the engine runs in-process), which
// tells a busy machine apart from a slow query.
// Usage: queries_bench [rounds]   (needs the build's bin/ folder: QVR_BIN_DIR or ../bin)
#include "DAOProdutos.h"
#include "DBConnection.h"
#include "DataSetVirtual.h"
#include "DbaListPedidos.h"
#include "DbaReadScope.h"
#include "QVRDir.h"
#include "QVROrmClient.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// Fixture sizes. fill and the query lambdas both derive product codes, customer documents and
// order numbers from these, so changing one changes what every query returns.
constexpr int Products = 20000;
constexpr int Customers = 5000;
constexpr int Orders = 2000;
constexpr int LinesPerOrder = 10;
constexpr int Sizes = 5;

QString binDir()
{
    // Prefers QVR_BIN_DIR when it is set and non-empty; otherwise uses ../bin resolved against the
    // executable's own folder.
    const QString fromEnv = qEnvironmentVariable("QVR_BIN_DIR");
    return fromEnv.isEmpty() ? QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../bin"))
                             : fromEnv;
}

QString productCode(int i)
{
    // Zero-padded to six digits, e.g. i = 42 gives "PRD000042", so code order matches index order
    // and codes stay distinct below 1 000 000.
    return QStringLiteral("PRD%1").arg(i, 6, 10, QLatin1Char('0'));
}

QString customerDocument(int i)
{
    // Splits i into its thousands and its remainder, padded to two and three digits, e.g. i = 1234
    // gives "01.234/0001-00"; orders call this too, so an order's CNPJ_CLIENTE always matches a
    // customer row.
    return QStringLiteral("%1.%2/0001-00")
        .arg(i / 1000, 2, 10, QLatin1Char('0'))
        .arg(i % 1000, 3, 10, QLatin1Char('0'));
}

// Prepared once, run for every row.
class Insert {
public:
    // Prepares on construction so a bad SQL text throws with the driver's message before any row
    // is bound.
    Insert(const QSqlDatabase &db, const QString &sql)
        : m_query(db)
    {
        if (!m_query.prepare(sql))
            throw std::runtime_error(m_query.lastError().text().toStdString());
    }

    // Binds by position, so the list must match the statement's placeholders in count and order; a
    // failed exec throws and ends the whole fill.
    void operator()(const QVariantList &values)
    {
        for (int i = 0; i < values.size(); ++i)
            m_query.bindValue(i, values.at(i));
        if (!m_query.exec())
            throw std::runtime_error(m_query.lastError().text().toStdString());
    }

private:
    QSqlQuery m_query;
};

// Loads the whole fixture inside one transaction, with reference rows first, then products with
// their sizes, prices, stock and pictures, then customers, then orders; a throw anywhere leaves
// the transaction uncommitted and aborts the benchmark.
void fill(QSqlDatabase db)
{
    if (!db.transaction())
        throw std::runtime_error("no transaction");
    {
        // A one-use temporary Insert; this branch document is the same one the order insert
        // hard-codes for CNPJ_FILIAL.
        Insert(db, QStringLiteral("insert into FILIAIS (CNPJ_FILIAL, FILIAL, FANTASIA, ATIVO) values (?, ?, ?, 1)"))(
            { QStringLiteral("11.111.111/0001-11"), 2, QStringLiteral("Loja Centro") });
        Insert table(db, QStringLiteral("insert into TABELAS values (?, ?)"));
        table({ 1, QStringLiteral("Atacado") });
        table({ 2, QStringLiteral("Varejo") });
        Insert(db, QStringLiteral("insert into TIPOS_ENTREGAS_ITEM values (?, ?, ?)"))(
            { 10, QStringLiteral("Pronta"), 5 });
        Insert collection(db, QStringLiteral("insert into COLECOES (COLECAO, DESCRICAO) values (?, ?)"));
        for (int c = 1; c <= 10; ++c)
            collection({ c, QStringLiteral("Coleção %1").arg(c) });

        Insert product(db,
            QStringLiteral("insert into PRODUTOS (PRODUTO, DESCRICAO, UNIDADE, GRADE, COLECAO, REFERENCIA,"
                           " REFERENCIA_BASE, ATIVO, GESTOR_ESTOQUE, TIPO_ENTREGA)"
                           " values (?, ?, 'PC', 'S', ?, ?, 1, ?, ?, 10)"));
        Insert size(db, QStringLiteral("insert into PRODUTOS_GRADES values (?, ?, ?)"));
        Insert price(db, QStringLiteral("insert into PRODUTOS_TABELA values (?, ?, ?)"));
        Insert surcharge(db, QStringLiteral("insert into PRODUTOS_TABELA_GRADE values (?, ?, ?, ?)"));
        Insert stock(db, QStringLiteral("insert into PRODUTOS_ESTOQUE values (?, ?, ?, ?)"));
        Insert picture(db, QStringLiteral("insert into PRODUTO_IMAGENS values (?, ?)"));
        // Indexed by size number minus one, for sizes 1 to Sizes.
        const char *labels[Sizes] = { "PP", "P", "M", "G", "GG" };
        // One buffer refilled for each picture: 2500 / 4 = 625 random 32-bit words cover it
        // exactly.
        QByteArray bytes(2500, '\0');
        for (int i = 0; i < Products; ++i) {
            const QString code = productCode(i);
            // Descriptions count down (i = 0 gives "Produto 20000"), so sorting by DESCRICAO
            // reverses code order and the in-memory sort has real work; every 20th product gets 0
            // in ATIVO, i.e. 1 000 of 20 000.
            product({ code, QStringLiteral("Produto %1 de algodão").arg(Products - i), 1 + i % 10, code,
                i % 20 == 0 ? 0 : 1, i % 3 });
            price({ code, 1, 10.0 + i % 50 });
            // A size-0 stock row per product, plus one per size in the loop below.
            stock({ code, 0, 2, double(i % 40) });
            for (int g = 1; g <= Sizes; ++g) {
                size({ code, g, QString::fromLatin1(labels[g - 1]) });
                stock({ code, g, 2, double((i + g) % 9) });
            }
            // Only the largest size gets a surcharge row.
            surcharge({ code, Sizes, 1, 1.5 });
            // Even indexes only, so half the products (10 000) carry a picture.
            if (i % 2 == 0) {
                QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
                picture({ code, bytes });
            }
        }

        Insert customer(db,
            QStringLiteral("insert into CLIENTES (CLIENTE, PESSOA, FANTASIA, RAZAO_SOCIAL, CNPJ,"
                           " CLIENTE_SITUACAO) values (?, 'J', ?, ?, ?, 1)"));
        Insert phone(db, QStringLiteral("insert into TELEFONES values (?, 1, ?, 11, ?)"));
        Insert address(db,
            QStringLiteral("insert into ENDERECOS (TIPO, ORIGEM, CODIGO, ENDER_LOGRAD, ENDER_NUMERO,"
                           " ENDER_BAIRRO, ENDER_NOME_CIDADE, ENDER_UF, ENDER_CEP)"
                           " values (?, 1, ?, ?, '100', 'Centro', 'São Paulo', 'SP', '01000-000')"));
        // Customers start at 1; each gets two phones (kinds 1 and 3) and two addresses (types 1
        // and 3), so 10 000 of each.
        for (int i = 1; i <= Customers; ++i) {
            customer({ i, QStringLiteral("Loja %1").arg(i), QStringLiteral("Comércio %1 Ltda").arg(i),
                customerDocument(i) });
            // i % 10000 keeps the suffix at four digits.
            phone({ 1, i, QStringLiteral("3333-%1").arg(i % 10000, 4, 10, QLatin1Char('0')) });
            phone({ 3, i, QStringLiteral("99999-%1").arg(i % 10000, 4, 10, QLatin1Char('0')) });
            address({ 1, i, QStringLiteral("Rua %1").arg(i) });
            address({ 3, i, QStringLiteral("Avenida %1").arg(i) });
        }

        Insert order(db,
            QStringLiteral("insert into PEDIDOS (PEDIDO, EMISSAO, ENTREGA, CNPJ_CLIENTE, TABELA, VENDEDOR,"
                           " PER_DESC, QVRADM_SINCRONIZADO, CNPJ_FILIAL, STATUS)"
                           " values (?, ?, ?, ?, 1, 7, ?, ?, '11.111.111/0001-11', ?)"));
        Insert item(db, QStringLiteral("insert into PEDIDOS_ITENS values (?, ?, ?, ?, ?, ?)"));
        Insert itemSize(db, QStringLiteral("insert into PEDIDOS_ITENS_GRADE values (?, ?, ?, ?, ?, ?)"));
        const QDate first(2024, 1, 2);
        for (int p = 1; p <= Orders; ++p) {
            // Dates cycle over 300 days with delivery 15 days later; customer 1 + p % Customers
            // spreads orders across customers; status is 99 for multiples of 7, else p % 6, so
            // status 0 falls on multiples of 6 that are not multiples of 7.
            order({ p, first.addDays(p % 300), first.addDays(p % 300 + 15), customerDocument(1 + p % Customers),
                double(p % 4) * 2.5, p % 3 == 0 ? 1 : 0, p % 7 == 0 ? 99 : p % 6 });
            for (int s = 1; s <= LinesPerOrder; ++s) {
                // Picks ten products per order, e.g. p = 1000, s = 1 gives 37101 % 20000 = 17101;
                // the grid benchmark repeats this formula for s = 1.
                const QString code = productCode((p * 37 + s * 101) % Products);
                item({ p, s, code, 4.0, 12.5, 50.0 });
                // Two size rows per line: size 2 and the largest size.
                itemSize({ p, s, code, 2, 1.0, 0.0 });
                itemSize({ p, s, code, Sizes, 3.0, 1.5 });
            }
        }
    }
    // Reached only once every prepared Insert has gone out of scope at the block's end.
    if (!db.commit())
        throw std::runtime_error("commit failed");
}

double cpuMs()
{
    timespec now {};
    // Process-wide CPU clock, so work the in-process engine does on any of this process's threads
    // is counted.
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

void measure(const char *name, int rounds, const std::function<int()> &run)
{
    // The untimed warm-up also supplies the row count that is printed.
    const int rows = run(); // warm-up
    std::vector<double> times;
    double bestCpu = 0;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer timer;
        const double cpuStart = cpuMs();
        timer.start();
        run();
        const double wall = double(timer.nsecsElapsed()) / 1e6;
        // A strict < keeps the earlier round's CPU time on a tie, so bestCpu belongs to the first
        // fastest round.
        if (times.empty() || wall < *std::min_element(times.begin(), times.end()))
            bestCpu = cpuMs() - cpuStart;
        times.push_back(wall);
    }
    std::sort(times.begin(), times.end());
    std::printf("%-46s %6d rows  best %8.1f ms  median %8.1f ms  cpu %8.1f ms\n", name, rows, times.front(),
        times[times.size() / 2], bestCpu);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Defaults to 7; a non-numeric argument or any value below 1 becomes 1.
    const int rounds = argc > 1 ? qMax(1, QString::fromLocal8Bit(argv[1]).toInt()) : 7;
    try {
        // Everything below lives in this folder, which is set as the application path so the
        // connection finds Dados there, and is removed on exit, including after a throw.
        QTemporaryDir dir;
        TQVRDir::SetPathApp(dir.path());
        QDir().mkpath(dir.filePath(QStringLiteral("Dados")));
        const QString target = dir.filePath(QStringLiteral("Dados/QVRREP_NEW.FDB"));
        // Works on a copy, so the fixture never alters the build's template.
        if (!QFile::copy(binDir() + QStringLiteral("/Dados/QVRREP_NEW.FDB"), target))
            throw std::runtime_error("template database not found; build qvr_template_database or set QVR_BIN_DIR");
        // Forces owner read/write on the copy whatever the template's permissions were.
        QFile(target).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (!TQVROrmClient::Init(dir.filePath(QStringLiteral("store.db")), nullptr))
            throw std::runtime_error("environment store not opened");
        {
            // Scoped so the connection is gone before ReleaseInstance below.
            TDBConnection connection;
            connection.SetEnvironmentID(1);
            if (!connection.IsOpen())
                throw std::runtime_error(connection.MessageError().toStdString());
            connection.SetMasterUser(true);

            QElapsedTimer filling;
            filling.start();
            // Fill time is reported once and is not part of any measurement.
            fill(connection.GetDbxQuiveroRepres());
            std::printf("fixture: %d products, %d customers, %d orders x %d lines in %.1f s\n", Products, Customers,
                Orders, LinesPerOrder, double(filling.elapsed()) / 1000);

            // As the product lookup loads it: copied, then sorted by description in memory.
            const auto productList = [](bool inativos, bool variacoes) {
                // The read scope covers only copying the query into the dataset; the DESCRICAO
                // sort and First then run on the copy and are timed with it.
                std::unique_ptr<TDataSetVirtual> list;
                {
                    TDbaReadScope read;
                    list.reset(TDataSetVirtual::ToDataSet(nullptr, TDAOProdutos::ListaProdutos(inativos, variacoes)));
                }
                list->SetIndexFieldNames(QStringLiteral("DESCRICAO"));
                list->First();
                return list->RecordCount();
            };
            measure("ListaProdutos(all) by description", rounds, [&] { return productList(true, true); });
            measure(
                "ListaProdutos(active references) by description", rounds, [&] { return productList(false, false); });
            measure("GetPedidosCds of every order", rounds, [] {
                TDbaListPedidos list;
                return list.GetPedidosCds(TDbaFilterPedido())->RecordCount();
            });
            measure("GetPedidosCds of pending orders", rounds, [] {
                TDbaListPedidos list;
                TDbaFilterPedido filter;
                filter.SetListaStatus(QStringLiteral("0"));
                return list.GetPedidosCds(filter)->RecordCount();
            });
            measure("GetPedidosTotais of every order", rounds, [] {
                TDbaListPedidos list;
                // Reports the Itens total in the rows column rather than a record count.
                return int(list.GetPedidosTotais(TDbaFilterPedido()).Itens);
            });
            measure("GetPedidosItensCds of one order", rounds, [] {
                TDbaListPedidos list;
                // Order 1000, one of the orders with ten lines.
                return list.GetPedidosItensCds(Orders / 2)->RecordCount();
            });
            measure("GetExportarPedidoCds", rounds, [] {
                TDbaListPedidos list;
                return list.GetExportarPedidoCds()->RecordCount();
            });

            // Field layout set once; each round refills the same grid.
            TDataSetVirtual grid;
            TDbaListPedidos::DefineItensGradesFields(grid);
            const int pedido = Orders / 2;
            const QString produto = productCode((pedido * 37 + 101) % Products);
            measure("Grade grid of one item (SetPedidosItensGrades)", rounds, [&] {
                TDbaListPedidos list;
                list.SetPedidosItensGrades(pedido, 1, produto, 2, 1, grid);
                return grid.RecordCount();
            });
        }
        TQVROrmClient::ReleaseInstance();
    } catch (const std::exception &error) {
        // Any failure prints its text and exits with 1.
        std::fprintf(stderr, "queries_bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
