/*
 * Sets up each sync test against a fresh copy of the template database and one HTTP simulator
 * shared by the suite. The suite starts the simulator once, and each test resets it, points
 * environment 1 at its loopback port, opens a TDBConnection and seeds one customer with three
 * addresses and one four-size product. RecordingReport collects what a run reports, so tests can
 * compare its lines, status texts, progress and refusals. The static helpers run and value go
 * through TDBConnection::Instance(), so they need the connection SetUp opens. insertOrder builds
 * pending orders on the seeded rows, and acceptedOrders and calls read the simulator's state
 * endpoint.
 */
#pragma once

#include "DBConnection.h"
#include "QVROrmClient.h"
#include "Simulator.h"
#include "SyncRunReport.h"
#include "TempProgramDir.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <memory>

// Readable texts in failure messages.
inline void PrintTo(const QString &value, std::ostream *out)
{
    *out << '"' << value.toStdString() << '"';
}

// Keeps what a run reports, as the window would show it.
struct RecordingReport : TSyncRunReport {
    void AddStatusLine(const QString &text) override { lines << text; }
    void SetStatusText(const QString &text) override { statusTexts << text; }
    void ResetProgress() override { progress = 0; }
    void StepProgress() override { ++progress; }
    void OrderRefused(const QString &message) override { refused << message; }
    // Forwards the answer only when a test has set onAnswer; otherwise the answer is dropped.
    void OrderAnswered(int pedido, qint64 orcamento) override
    {
        if (onAnswer)
            onAnswer(pedido, orcamento);
    }

    QStringList lines;
    QStringList statusTexts;
    QStringList refused;
    // Starts at -1 so a test can tell whether ResetProgress was called at all.
    int progress = -1;
    std::function<void(int, qint64)> onAnswer;
};

// A copy of the template database as work environment 1 of representative
// REPRESENTANTE (user 10, salesman 12), connected to a simulator on loopback, with
// one customer the back office knows and one graded product of its catalogue.
class SyncFixture : public ::testing::Test {
protected:
    static constexpr const char *kCliente = "49.122.052/0001-20";
    static constexpr const char *kProduto = "10002"; // sizes P M G GG at positions 1-4

    // One simulator serves the whole suite; SetUp clears its state per test instead of starting a
    // new one.
    static void SetUpTestSuite() { simulator = new Simulator; }
    static void TearDownTestSuite()
    {
        delete simulator;
        simulator = nullptr;
    }

    void SetUp() override
    {
        // Every later step talks to the simulator, so SetUp stops here and shows the simulator's
        // own failure text.
        ASSERT_TRUE(simulator->isRunning()) << qPrintable(simulator->failure());
        // Clears what earlier tests left, so the state read by calls() and acceptedOrders()
        // belongs to this test.
        simulator->post(QStringLiteral("/sim/reset"), {});
        dir.copyTemplateDatabase();
        ASSERT_TRUE(TQVROrmClient::Init(dir.file(QStringLiteral("store.db")), nullptr));
        TSQLSSysEnvironment env;
        // Loads the environment copied with the template, then overwrites only the fields the sync
        // needs before writing it back.
        TQVROrmClient::Client()->Retrieve(1, env);
        env.HttpServer = QStringLiteral("127.0.0.1");
        env.HttpPort = simulator->port().toInt();
        env.UserName = QStringLiteral("REPRESENTANTE");
        env.UserID = 10;
        env.SalesManID = 12;
        env.PriceTable = QStringLiteral("1,2,3");
        env.CompanyID = 1;
        // lastSync is 0 unless a derived fixture changes it, so a run starts with no previous sync
        // and tests can compare the stored moment with 0.
        env.DateLastSync = lastSync;
        ASSERT_TRUE(TQVROrmClient::Client()->Update(env));
        connection = std::make_unique<TDBConnection>();
        connection->SetEnvironmentID(1);
        ASSERT_TRUE(connection->IsOpen()) << qPrintable(connection->MessageError());
        connection->SetMasterUser(true);
        ASSERT_TRUE(connection->SetCnxQuiveroDSAdm(QStringLiteral("127.0.0.1"), simulator->port()))
            << qPrintable(connection->MessageError());
        // Must come after the connection is open, because run() reaches the database through
        // TDBConnection::Instance().
        insertCatalogue();
    }

    void TearDown() override
    {
        // The connection is dropped before the ORM client it was configured from is released.
        connection.reset();
        TQVROrmClient::ReleaseInstance();
    }

    static QSqlQuery run(const QString &sql, const QVariantList &values = {})
    {
        QSqlQuery query(TDBConnection::Instance()->GetDbxQuiveroRepres());
        // EXPECT rather than ASSERT: a failing statement is recorded with the driver's text and
        // the caller still gets the query back.
        EXPECT_TRUE(query.prepare(sql)) << qPrintable(query.lastError().text());
        for (const QVariant &value : values)
            query.addBindValue(value);
        EXPECT_TRUE(query.exec()) << qPrintable(sql + QLatin1Char(' ') + query.lastError().text());
        return query;
    }

    static QVariant value(const QString &sql, const QVariantList &values = {})
    {
        QSqlQuery query = run(sql, values);
        // With no row the result is an invalid QVariant, which callers turn into 0 or an empty
        // string.
        return query.next() ? query.value(0) : QVariant();
    }

    static void insertCatalogue()
    {
        run(QStringLiteral("insert into CLIENTES (CLIENTE, PESSOA, FANTASIA, RAZAO_SOCIAL, CNPJ, CLIENTE_SITUACAO)"
                           " values (1, 'J', 'Carvalho Modas', 'Carvalho Modas Ltda', ?, 1)"),
            { QString::fromLatin1(kCliente) });
        const QString address = QStringLiteral(
            "insert into ENDERECOS values (?, 1, 1, 'Rua São Paulo', '3770', 'Galpão 1', 'São Cristóvão', 'Goiânia',"
            " 5208707, 'GO', '74.099-448')");
        // The same address is stored once for each address type 1 to 3 of customer 1.
        for (int tipo = 1; tipo <= 3; ++tipo)
            run(address, { tipo });
        run(QStringLiteral("insert into PRODUTOS (PRODUTO, DESCRICAO, UNIDADE, GRADE, ATIVO) values (?, 'BLUSA LINHO',"
                           " 'PC', 'S', 1)"),
            { QString::fromLatin1(kProduto) });
        const QStringList sizes { QStringLiteral("P"), QStringLiteral("M"), QStringLiteral("G"), QStringLiteral("GG") };
        // Positions are 1-based, so P is position 1 and GG is position 4, matching the grade rows
        // insertOrder writes.
        for (int position = 1; position <= sizes.size(); ++position)
            run(QStringLiteral("insert into PRODUTOS_GRADES values (?, ?, ?)"),
                { QString::fromLatin1(kProduto), position, sizes.at(position - 1) });
    }

    // A pending order of branch 1 for the customer with one line of the product: quantities per
    // size position (P M G GG), unit price 60.90.
    static int insertOrder(
        const QList<double> &sizes = { 1, 2, 0, 0 }, const QString &observacoes = QString(), int status = 0)
    {
        // Each call takes the next number from SEQ_PEDIDOS, so orders inserted later get larger
        // numbers.
        const int pedido = value(QStringLiteral("select gen_id(SEQ_PEDIDOS, 1) from RDB$DATABASE")).toInt();
        // The order starts unsynchronized with no back-office order or budget, on the CNPJ of
        // branch 1. A null observacoes is bound as a typed null string.
        run(QStringLiteral("insert into PEDIDOS (PEDIDO, EMISSAO, ENTREGA, CNPJ_CLIENTE, COND_PGTO, TIPO_COBRANCA,"
                           " TABELA, VENDEDOR, PER_DESC, OBSERVACOES, EXPORTACAO, QVRADM_PEDIDO, QVRADM_ORCAMENTO,"
                           " QVRADM_SINCRONIZADO, CNPJ_FILIAL, STATUS, TIPO_ENTREGA)"
                           " values (?, ?, ?, ?, 1, 'BOL', 1, 12, 0, ?, current_timestamp, 0, 0, 0,"
                           " (select first 1 CNPJ_FILIAL from FILIAIS where FILIAL = 1), ?, 1)"),
            { pedido, QDate(2026, 12, 1), QDate(2026, 12, 20), QString::fromLatin1(kCliente),
                observacoes.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(observacoes), status });
        // The line's quantity is the sum over sizes: the default {1, 2, 0, 0} gives 3 pieces and a
        // line value of 3 × 60.9 = 182.7.
        double total = 0;
        for (double quantity : sizes)
            total += quantity;
        run(QStringLiteral("insert into PEDIDOS_ITENS values (?, 1, ?, ?, 60.9, ?)"),
            { pedido, QString::fromLatin1(kProduto), total, total * 60.9 });
        // One grade row is written per position, zero quantities included.
        for (int position = 1; position <= sizes.size(); ++position)
            run(QStringLiteral("insert into PEDIDOS_ITENS_GRADE values (?, 1, ?, ?, ?, 0)"),
                { pedido, QString::fromLatin1(kProduto), position, sizes.at(position - 1) });
        return pedido;
    }

    static int pendingOrders()
    {
        // Counts every unsynchronized order, including ones a run does not export, such as status
        // 99.
        return value(QStringLiteral("select count(*) from PEDIDOS where QVRADM_SINCRONIZADO = 0")).toInt();
    }

    QJsonArray acceptedOrders()
    {
        // Each call fetches the simulator state anew, so it reflects every run made so far in the
        // test.
        return simulator->get(QStringLiteral("/sim/state")).value(QStringLiteral("orders")).toArray();
    }

    int calls(const QString &method)
    {
        // A method the simulator never counted has no key, so toInt() gives 0.
        return simulator->get(QStringLiteral("/sim/state"))
            .value(QStringLiteral("calls"))
            .toObject()
            .value(method)
            .toInt();
    }

    static Simulator *simulator;
    double lastSync = 0;
    TempProgramDir dir;
    std::unique_ptr<TDBConnection> connection;
};

// Set by SetUpTestSuite and cleared by TearDownTestSuite.
inline Simulator *SyncFixture::simulator = nullptr;
