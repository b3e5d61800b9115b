/*
 * Tests the sync run's import steps against a simulated back-office server and the local database
 * set up by SyncFixture. Tests script the simulator through /sim/fault, asking for raw table
 * replies, errors, delays, resets or hangs on a named method. They then read /sim/state for the
 * links the server was told, its call log and its open sessions. runSync drives one TSyncRun with
 * the chosen steps and returns its failure message. The tests then check the local tables, the run
 * log and the report lines. The steps covered are customers, per-row calls spread over several
 * connections, receivables, order status and the catalogue.
 */
#include "SyncFixture.h"

#include "BackOfficeConnection.h"
#include "QvrDateTime.h"
#include "QvrSettings.h"
#include "SyncRun.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QSqlRecord>

#include <climits>

namespace {

// One column of a server table: its name, dbx type and values.
struct Column {
    const char *name;
    int type; // 26 text, 6 Int32, 7 Double, 24 timestamp
    QJsonArray values;
};

// Builds a table reply: each column name maps to its array of values, and "table" lists [name,
// type] pairs in column order. For example, {{"A", 6, [1, 2]}} gives {"A": [1, 2], "table": [["A",
// 6]]}.
QJsonObject table(const std::vector<Column> &columns)
{
    QJsonArray header;
    QJsonObject result;
    for (const Column &column : columns) {
        header.append(QJsonArray { QString::fromLatin1(column.name), column.type });
        result.insert(QString::fromLatin1(column.name), column.values);
    }
    result.insert(QStringLiteral("table"), header);
    return result;
}

// Rows use this date where a milestone has not happened; the "nothing yet" order case has only
// this date.
const QString kDayZero = QStringLiteral("1899-12-30 00:00:00.000");

// Customer rows as GetClientes sends them: codes, documents, names and used limits per
// row, the rest alike.
QJsonObject customerRows(
    const QJsonArray &codes, const QJsonArray &cnpj, const QJsonArray &fantasia, const QJsonArray &utilizado)
{
    // Repeats one value once per code, so every column has as many rows as `codes`.
    const auto text = [&codes](const QVariant &value) {
        QJsonArray values;
        for (int i = 0; i < codes.size(); ++i)
            values.append(QJsonValue::fromVariant(value));
        return values;
    };
    return table({
        { "CLIENTE", 6, codes },
        { "PESSOA", 26, text(QStringLiteral("J")) },
        { "FANTASIA", 26, fantasia },
        { "RAZAO_SOCIAL", 26, text(QStringLiteral("Razão")) },
        { "CNPJ", 26, cnpj },
        { "IE", 26, text(QStringLiteral("ISENTO")) },
        { "IM", 26, text(QString()) },
        { "CONTATO", 26, text(QString()) },
        { "EMAIL", 26, text(QString()) },
        { "HTTP", 26, text(QString()) },
        { "OBSERVACOES", 26, text(QString()) },
        { "VENDEDOR_UM", 6, text(12) },
        { "DATA_UPDATE", 24, text(kDayZero) },
        { "CLIENTE_SITUACAO", 6, text(1) },
        { "LIMITE_TOTAL", 7, text(100) },
        { "LIMITE_UTILIZADO", 7, utilizado },
        { "TIPO", 6, text(1) },
        { "ORIGEM", 6, text(1) },
        { "ENDER_LOGRAD", 26, text(QStringLiteral("Rua A")) },
        { "ENDER_NUMERO", 26, text(QStringLiteral("1")) },
        { "ENDER_COMPLEM", 26, text(QString()) },
        { "ENDER_BAIRRO", 26, text(QStringLiteral("Centro")) },
        { "ENDER_NOME_CIDADE", 26, text(QStringLiteral("Maringá")) },
        { "ENDER_CODIGO_CIDADE", 6, text(4115200) },
        { "ENDER_UF", 26, text(QStringLiteral("PR")) },
        { "ENDER_CEP", 26, text(QStringLiteral("87000-000")) },
    });
}

class ImportSteps : public SyncFixture {
protected:
    void SetUp() override
    {
        // The fixture's customer takes a code from the sequence, as the form would, so imported
        // customers are numbered from 2.
        SyncFixture::SetUp();
        // Customer 1 of the fixture, registered here as the customer form would: through the sequence.
        value(QStringLiteral("select gen_id(SEQ_CLIENTES, 1) from RDB$DATABASE"));
    }

    // Runs the driver with only the chosen imports; the message of the exception that
    // ended it, empty when it completed. Per-row calls go over the connections the
    // settings file says, unless parallel says how many.
    QString runSync(bool clientes, bool produtos, bool pedidos, bool receber, bool todos = false, int parallel = 0)
    {
        TSyncRun run(*connection, report);
        run.Options = TSyncOptions { todos, clientes, produtos, pedidos, receber };
        // Zero keeps the count the run reads from the settings file; only a positive value
        // overrides it.
        if (parallel > 0)
            run.ParallelCalls = parallel;
        try {
            run.Run();
        } catch (const std::exception &error) {
            return QString::fromUtf8(error.what());
        }
        // logFile is set only when the run completes, so after a failed run log() still reads the
        // previous run's file.
        logFile = run.LogFile();
        return QString();
    }

    // The simulator gets the method, the fault kind and any extra keys, such as after, times,
    // seconds or body.
    void fault(const QString &method, const QString &kind, const QJsonObject &extra = {})
    {
        QJsonObject body = extra;
        body.insert(QStringLiteral("method"), method);
        body.insert(QStringLiteral("kind"), kind);
        simulator->post(QStringLiteral("/sim/fault"), body);
    }

    // The server method answers this table, once.
    void replyOnce(const QString &method, const QJsonObject &rows, int times = 1)
    {
        // The rows are wrapped as {"result":[rows]} and sent as compact text. The simulator
        // returns them as the method's raw reply for the given number of calls.
        const QJsonObject body { { QStringLiteral("result"), QJsonArray { rows } } };
        fault(method, QStringLiteral("raw"),
            { { QStringLiteral("body"), QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact)) },
                { QStringLiteral("times"), times } });
    }

    QString log() const
    {
        QFile file(logFile);
        // When no log file can be opened, for example before any run has completed, the result is
        // an empty string.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    static int count(const QString &sql, const QVariantList &values = {}) { return value(sql, values).toInt(); }

    QJsonObject links()
    {
        // The result maps each server customer code, as a string key, to the local code the run
        // told the server.
        return simulator->get(QStringLiteral("/sim/state")).value(QStringLiteral("links")).toObject();
    }

    RecordingReport report;
    QString logFile;
};

// ---- customers ---------------------------------------------------------------------

TEST_F(ImportSteps, Customers_SameDocumentUpdatedInPlace_NewOnesNumbered_ServerToldEveryCode)
{
    // The first run imports every customer the simulator has.
    ASSERT_EQ(runSync(true, false, false, false), QString());

    const int customers = count(QStringLiteral("select count(*) from CLIENTES"));
    ASSERT_GT(customers, 10);
    // The fixture's customer, whose document the server also sends, was matched by that document,
    // not added a second time.
    EXPECT_EQ(
        count(QStringLiteral("select count(*) from CLIENTES where CNPJ = ?"), { QString::fromLatin1(kCliente) }), 1);
    const int server = count(QStringLiteral("select QVRADM_CLIENTE from CLIENTES where CLIENTE = 1"));
    EXPECT_GT(server, 0) << "the customer known by its document keeps code 1 and gets the server code";
    const QJsonObject told = links();
    EXPECT_EQ(told.value(QString::number(server)).toInt(), 1);
    // The server was told a link for every local customer, customer 1 included.
    EXPECT_EQ(told.size(), customers);
    for (auto link = told.begin(); link != told.end(); ++link)
        EXPECT_EQ(
            count(QStringLiteral("select CLIENTE from CLIENTES where QVRADM_CLIENTE = ?"), { link.key().toInt() }),
            link.value().toInt())
            << "server customer " << link.key().toStdString();
    // New customers come from the sequence, above the one already here.
    EXPECT_EQ(count(QStringLiteral("select min(CLIENTE) from CLIENTES where CLIENTE <> 1")), 2);
    // Every new customer has one type-1 address. Customer 1 is left out of the count because it
    // was already here.
    EXPECT_EQ(count(QStringLiteral("select count(*) from ENDERECOS where TIPO = 1 and CODIGO <> 1")), customers - 1);
    EXPECT_GT(count(QStringLiteral("select count(*) from TELEFONES")), customers - 1);
    // The available limit is total minus used, or zero when used exceeds total. For example, total
    // 100 and used 250 gives 0, never -150.
    EXPECT_EQ(count(QStringLiteral("select count(*) from CLIENTES where LIMITE_DISPONIVEL < 0")), 0);
    EXPECT_GT(count(QStringLiteral("select count(*) from CLIENTES where LIMITE_UTILIZADO > LIMITE_TOTAL"
                                   " and LIMITE_DISPONIVEL = 0")),
        0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from CLIENTES where LIMITE_UTILIZADO <= LIMITE_TOTAL"
                                   " and abs(LIMITE_DISPONIVEL - (LIMITE_TOTAL - LIMITE_UTILIZADO)) > 0.001")),
        0);
    EXPECT_TRUE(report.lines.contains(QStringLiteral("Importando \"%1\" Clientes...").arg(customers)));

    // The same data again: nothing added.
    const int phones = count(QStringLiteral("select count(*) from TELEFONES"));
    // Running again with the same data must leave both the customer and phone counts unchanged.
    ASSERT_EQ(runSync(true, false, false, false), QString());
    EXPECT_EQ(count(QStringLiteral("select count(*) from CLIENTES")), customers);
    EXPECT_EQ(count(QStringLiteral("select count(*) from TELEFONES")), phones);
}

TEST_F(ImportSteps, Customers_BadRowsLoggedWithoutStrayRows_LimitsAndDddDigits)
{
    ASSERT_EQ(runSync(true, false, false, false), QString());
    const int customers = count(QStringLiteral("select count(*) from CLIENTES"));
    // The three lowest imported customers and their server codes and documents become the targets
    // of the awkward rows.
    QSqlQuery known = run(QStringLiteral("select first 3 QVRADM_CLIENTE, CLIENTE, CNPJ from CLIENTES where CLIENTE > 1"
                                         " order by CLIENTE"));
    QList<int> server, local;
    QStringList cnpj;
    while (known.next()) {
        server << known.value(0).toInt();
        local << known.value(1).toInt();
        cnpj << known.value(2).toString();
    }
    ASSERT_EQ(server.size(), 3);

    // The first is updated; the second comes without document, the third with a name too long.
    const QJsonObject rows = customerRows(QJsonArray { server[0], server[1], server[2] },
        QJsonArray { cnpj[0], QString(), cnpj[2] },
        QJsonArray { QStringLiteral("Atualizado"), QStringLiteral("Sem Documento"), QString(200, QLatin1Char('N')) },
        QJsonArray { 250, 0, 0 });
    const QJsonObject phones = table({
        { "TIPO", 6, QJsonArray { 1, 2, 3 } },
        { "ORIGEM", 6, QJsonArray { 1, 1, 1 } },
        { "DDD", 26, QJsonArray { QStringLiteral("(44)"), QString(), QStringLiteral("abc") } },
        { "TELEFONE", 26,
            QJsonArray { QStringLiteral("3222-1000"), QStringLiteral("3222-1001"), QStringLiteral("99999-0000") } },
    });
    // The second pass replays the same replies, to check that repeating them changes nothing more.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        replyOnce(QStringLiteral("TQvrSrvDbaQvrAdmClientes.GetClientes"), rows);
        replyOnce(QStringLiteral("TQvrSrvDbaQvrAdmTelefones.GetTelefones"), phones);
        // One connection: the phones replied once go to the first customer asked for.
        ASSERT_EQ(runSync(true, false, false, false, false, 1), QString());
        EXPECT_EQ(count(QStringLiteral("select count(*) from CLIENTES")), customers) << "nobody registered again";
        EXPECT_EQ(value(QStringLiteral("select FANTASIA from CLIENTES where CLIENTE = ?"), { local[0] }).toString(),
            QStringLiteral("Atualizado"));
        EXPECT_EQ(count(QStringLiteral("select LIMITE_DISPONIVEL from CLIENTES where CLIENTE = ?"), { local[0] }), 0);
        const QString text = log();
        // The updated customer is not logged as a bad row, while both rejected rows are, under
        // their server codes.
        EXPECT_FALSE(text.contains(QStringLiteral("] Cliente: %1 -> ").arg(server[0]))) << qPrintable(text);
        EXPECT_TRUE(text.contains(QStringLiteral("] Cliente: %1 -> ").arg(server[1]))) << qPrintable(text);
        EXPECT_TRUE(text.contains(QStringLiteral("] Cliente: %1 -> ").arg(server[2]))) << qPrintable(text);
        // The row without a document leaves the existing customer with that server code untouched,
        // so it keeps its stored document.
        EXPECT_EQ(
            value(QStringLiteral("select CNPJ from CLIENTES where CLIENTE = ?"), { local[1] }).toString(), cnpj[1])
            << "a customer without document matches nobody";
        // Rejected rows leave no addresses or phones behind for a customer that does not exist.
        for (const char *child : { "ENDERECOS", "TELEFONES" })
            EXPECT_EQ(count(QStringLiteral("select count(*) from %1 T where not exists"
                                           " (select 1 from CLIENTES C where C.CLIENTE = T.CODIGO)")
                                .arg(QLatin1String(child))),
                0)
                << child << " of no customer";
        QSqlQuery ddd = run(QStringLiteral("select DDD from TELEFONES where CODIGO = ? order by TIPO"), { local[0] });
        QList<int> read;
        while (ddd.next())
            read << ddd.value(0).toInt();
        EXPECT_EQ(read, (QList<int> { 44, 0, 0 }));
    }
}

TEST_F(ImportSteps, Customers_ConnectionLostInTheMiddle_WrittenCustomersStay_NextRunCompletes)
{
    // The sixth phone request fails once, so the step stops partway through the customers.
    fault(QStringLiteral("TQvrSrvDbaQvrAdmTelefones.GetTelefones"), QStringLiteral("error"),
        { { QStringLiteral("after"), 5 }, { QStringLiteral("times"), 1 } });
    // One connection: nothing of a later customer is written before the failure shows.
    EXPECT_FALSE(runSync(true, false, false, false, false, 1).isEmpty());
    const int kept = count(QStringLiteral("select count(*) from CLIENTES where QVRADM_CLIENTE > 0"));
    // The count includes customer 1, which gets a server code from the match by document.
    EXPECT_EQ(kept, 6) << "the customers written before the failure stay, the one cut off included";
    // The one cut off lost its address with its phones; the four before have theirs.
    EXPECT_EQ(count(QStringLiteral("select count(*) from ENDERECOS where CODIGO > 1")), 4);

    // With the fault used up, the next run completes the remaining customers.
    ASSERT_EQ(runSync(true, false, false, false), QString());
    const int customers = count(QStringLiteral("select count(*) from CLIENTES"));
    EXPECT_GT(customers, kept);
    // Distinct server codes equal the row count, so no customer was registered twice across the
    // broken and the complete run.
    EXPECT_EQ(count(QStringLiteral("select count(distinct QVRADM_CLIENTE) from CLIENTES")), customers);
    EXPECT_EQ(count(QStringLiteral("select count(*) from ENDERECOS where TIPO = 1 and CODIGO <> 1")), customers - 1);
}

// ---- per-row calls over several connections ------------------------------------------

class PerRowCalls : public ImportSteps {
protected:
    // Every table the customer and product steps write, row by row, and the log without
    // its time stamps.
    static QString customersAndProducts(const QString &logText)
    {
        // Each listed table is dumped whole, ordered by its key, with fields separated by '|'. The
        // result is compared between runs made with different connection counts.
        QString dump;
        const char *const tables[][2] = { { "CLIENTES", "CLIENTE" }, { "ENDERECOS", "CODIGO, TIPO, ORIGEM" },
            { "TELEFONES", "CODIGO, TIPO, ORIGEM" }, { "PRODUTOS", "PRODUTO" },
            { "PRODUTOS_TABELA_GRADE", "PRODUTO, GRADE, TABELA" }, { "TIPOS_ENTREGAS_ITEM", "TIPO_ENTREGA_ITEM" } };
        for (const auto &table : tables) {
            QSqlQuery rows = run(
                QStringLiteral("select * from %1 order by %2").arg(QLatin1String(table[0]), QLatin1String(table[1])));
            dump += QLatin1String(table[0]) + QLatin1Char('\n');
            while (rows.next()) {
                for (int i = 0; i < rows.record().count(); ++i)
                    dump += rows.value(i).toString() + QLatin1Char('|');
                dump += QLatin1Char('\n');
            }
        }
        for (QString line : logText.split(QLatin1Char('\n'))) {
            // A line such as "[10:00] Cliente: 5 -> x" is cut to "] Cliente: 5 -> x", so time
            // stamps do not differ between runs.
            if (line.startsWith(QLatin1Char('[')))
                line = line.mid(line.indexOf(QLatin1String("] ")));
            // The sync-date line is dropped from the dump entirely.
            if (!line.startsWith(QStringLiteral("] Data Sincronização")))
                dump += line + QLatin1Char('\n');
        }
        return dump;
    }

    // The customers and surcharges of a new representative, the simulator as it started.
    void freshStart()
    {
        simulator->post(QStringLiteral("/sim/reset"), {});
        // The run's connection is pointed at the reset simulator again before anything else is
        // done.
        ASSERT_TRUE(connection->SetCnxQuiveroDSAdm(QStringLiteral("127.0.0.1"), simulator->port()));
        run(QStringLiteral("delete from TELEFONES"));
        run(QStringLiteral("delete from ENDERECOS where CODIGO <> 1"));
        run(QStringLiteral("delete from CLIENTES where CLIENTE <> 1"));
        run(QStringLiteral("update CLIENTES set QVRADM_CLIENTE = null"));
        // Restarting the sequence makes each pass give new customers the same local codes, so the
        // dumps can be compared.
        run(QStringLiteral("alter sequence SEQ_CLIENTES restart with 1"));
        run(QStringLiteral("delete from PRODUTOS_TABELA_GRADE"));
    }

    // The sessions that made per-row calls and no other (but opening and closing): those
    // of extra connections.
    QStringList extraSessions()
    {
        // The own session is excluded because it also makes calls outside these lists, such as
        // GetClientes. A session counts as extra only when every call it made is per-row or
        // neutral.
        const QStringList perRow { QStringLiteral("TQvrSrvDbaQvrAdmTelefones.GetTelefones"),
            QStringLiteral("TQvrSrvDbaQvrAdmClientes.SetUpdate"),
            QStringLiteral("TQvrSrvDbaQvrAdmProdutosGrades.GetProdutoGradesAcresc") };
        const QStringList neutral { QStringLiteral("TQvrSrvDbaQvrAdmTelefones.Close"),
            QStringLiteral("TQvrSrvDbaQvrAdmClientes.Close"), QStringLiteral("DSAdmin.GetPlatformName"),
            QStringLiteral("CloseSession") };
        QStringList all, other;
        const QJsonArray calls
            = simulator->get(QStringLiteral("/sim/state")).value(QStringLiteral("callLog")).toArray();
        for (const QJsonValue &call : calls) {
            const QJsonObject entry = call.toObject();
            const QString session = entry.value(QStringLiteral("sessao")).toString();
            // Calls logged without a session cannot belong to any session and are skipped.
            if (session.isEmpty())
                continue;
            const QString method = entry.value(QStringLiteral("metodo")).toString();
            if (perRow.contains(method) && !all.contains(session))
                all << session;
            if (!perRow.contains(method) && !neutral.contains(method) && !other.contains(session))
                other << session;
        }
        QStringList extra;
        for (const QString &session : all)
            if (!other.contains(session))
                extra << session;
        return extra;
    }

    QStringList openSessions()
    {
        QStringList open;
        for (const QJsonValue &id :
            simulator->get(QStringLiteral("/sim/state")).value(QStringLiteral("openSessions")).toArray())
            open << id.toString();
        return open;
    }

    // The session of the run's own connection, the one session expected to stay open after a step.
    QString runSession() const { return connection->GetDbxQuiveroDSAdm()->SessionId(); }
};

TEST_F(PerRowCalls, SameRowsLinksAndLogWithOneOrTheDefaultNumberOfConnections)
{
    const int connections = TQvrSettings::BackOfficeParallelCalls.defaultValue.toInt();
    // The default must be above one, so the second pass really spreads its calls over several
    // connections.
    ASSERT_GT(connections, 1);
    QString stored[2];
    QJsonObject linked[2];
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        freshStart();
        // Each pass first imports everything, so the awkward rows below have existing customers to
        // hit.
        ASSERT_EQ(runSync(true, true, false, false, true, i == 0 ? 1 : connections), QString());
        // Then awkward rows: one updated, one without document, one whose name does not
        // fit, and the first customer's code again with the third one's document.
        QSqlQuery known = run(QStringLiteral("select first 3 QVRADM_CLIENTE, CNPJ from CLIENTES where CLIENTE > 1"
                                             " order by CLIENTE"));
        QJsonArray codes, cnpj;
        while (known.next()) {
            codes << known.value(0).toInt();
            cnpj << known.value(1).toString();
        }
        ASSERT_EQ(codes.size(), 3);
        // The fourth row repeats the first customer's code with the third one's document.
        replyOnce(QStringLiteral("TQvrSrvDbaQvrAdmClientes.GetClientes"),
            customerRows(QJsonArray { codes[0], codes[1], codes[2], codes[0] },
                QJsonArray { cnpj[0], QString(), cnpj[2], cnpj[2] },
                QJsonArray { QStringLiteral("Atualizado"), QStringLiteral("Sem Documento"),
                    QString(200, QLatin1Char('N')), QStringLiteral("De novo") },
                QJsonArray { 250, 0, 0, 0 }));
        // The first code told late: the second telling of it must still come last.
        fault(QStringLiteral("TQvrSrvDbaQvrAdmClientes.SetUpdate"), QStringLiteral("delay"),
            { { QStringLiteral("seconds"), 1 }, { QStringLiteral("times"), 1 } });
        ASSERT_EQ(runSync(true, true, false, false, true, i == 0 ? 1 : connections), QString());
        stored[i] = customersAndProducts(log());
        linked[i] = links();
        // Only the run's own session may remain open after the pass.
        EXPECT_EQ(openSessions(), QStringList { runSession() }) << "every extra session ended with its step";
    }
    EXPECT_GT(stored[0].count(QLatin1Char('\n')), 300);
    EXPECT_TRUE(stored[0].contains(QStringLiteral("Cliente: "))) << "the awkward rows were logged";
    EXPECT_EQ(stored[0], stored[1]);
    EXPECT_EQ(QJsonDocument(linked[0]).toJson().toStdString(), QJsonDocument(linked[1]).toJson().toStdString());
}

TEST_F(PerRowCalls, OneConnection_NoExtraSession_TheDefault_OnlyExtraSessions)
{
    // No parallel count is passed to runSync, so the run takes it from this settings file.
    dir.writeFile(QStringLiteral("QuiveroRepresentantes.conf"), "[BackOffice]\nParallelCalls=1\n");
    ASSERT_EQ(runSync(true, true, false, false), QString());
    EXPECT_GT(calls(QStringLiteral("TQvrSrvDbaQvrAdmTelefones.GetTelefones")), 10);
    // With one connection, every per-row call goes through a session that also makes other calls.
    EXPECT_EQ(extraSessions(), QStringList()) << "every call in a session of the run's own connection";

    dir.writeFile(QStringLiteral("QuiveroRepresentantes.conf"), "[BackOffice]\nParallelCalls=4\n");
    simulator->post(QStringLiteral("/sim/reset"), {});
    ASSERT_TRUE(connection->SetCnxQuiveroDSAdm(QStringLiteral("127.0.0.1"), simulator->port()));
    ASSERT_EQ(runSync(false, true, false, false, true), QString());
    const QStringList sessions = extraSessions();
    // With four connections allowed, extra sessions number at most four. At least two shows that
    // the calls were spread.
    EXPECT_GE(sessions.size(), 2);
    EXPECT_LE(sessions.size(), 4);
    EXPECT_EQ(openSessions(), QStringList { runSession() });
}

TEST_F(PerRowCalls, CallFailingMidStep_FailsTheRunLeavesNoSessionOpen_NextRunCompletes)
{
    const struct {
        const char *method;
        const char *kind;
        const char *message; // the start of the run's failure
        bool clientes;
    } cases[] = {
        { "TQvrSrvDbaQvrAdmTelefones.GetTelefones", "error", "Remote error: Falha simulada", true },
        { "TQvrSrvDbaQvrAdmClientes.SetUpdate", "reset", "Socket Error # ", true },
        { "TQvrSrvDbaQvrAdmProdutosGrades.GetProdutoGradesAcresc", "hang", "Socket Error # 4\n", false },
        { "TQvrSrvDbaQvrAdmClientes.Close", "error", "Remote error: Falha simulada", true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.method + std::string(" ") + c.kind);
        freshStart();
        // The extra connections take it from the run's.
        connection->GetDbxQuiveroDSAdm()->SetReadTimeout(1500);
        const QString method = QString::fromLatin1(c.method);
        // The fault hits once, after 20 calls of the method, which puts it midway through the
        // step.
        fault(method, QString::fromLatin1(c.kind), { { QStringLiteral("after"), 20 }, { QStringLiteral("times"), 1 } });
        // Cases with `clientes` false run the products step instead.
        const QString failure = runSync(c.clientes, !c.clientes, false, false, true, 4);
        EXPECT_TRUE(failure.startsWith(QString::fromLatin1(c.message))) << failure.toStdString();
        EXPECT_EQ(openSessions(), QStringList { runSession() }) << "every extra session ended, also after the failure";
        // More than 20 calls of the method confirms that the fault fell inside the step, after it
        // had begun.
        EXPECT_GT(calls(method), 20);

        // The fault was used up once, so the same run now completes, and the checks below look for
        // duplicate customers or missing addresses.
        ASSERT_EQ(runSync(c.clientes, !c.clientes, false, false, true, 4), QString());
        EXPECT_EQ(openSessions(), QStringList { runSession() });
        if (c.clientes) {
            const int customers = count(QStringLiteral("select count(*) from CLIENTES"));
            EXPECT_EQ(count(QStringLiteral("select count(distinct QVRADM_CLIENTE) from CLIENTES")), customers);
            EXPECT_EQ(count(QStringLiteral("select count(*) from ENDERECOS where TIPO = 1 and CODIGO <> 1")),
                customers - 1);
        } else {
            EXPECT_GT(count(QStringLiteral("select count(*) from PRODUTOS_TABELA_GRADE")), 0);
        }
    }
}

// ---- receivables -------------------------------------------------------------------

TEST_F(ImportSteps, Receivables_ExactlyTheServerRowsOfLocalCustomers_UntouchedWhenUnchecked)
{
    ASSERT_EQ(runSync(true, false, false, false), QString());
    const int server = count(QStringLiteral("select QVRADM_CLIENTE from CLIENTES where CLIENTE = 1"));
    // The stored row belongs to customer 1; unchecking receivables must leave it in place.
    run(QStringLiteral("insert into CLIENTES_RECEBER values (1, 'ANTIGO', current_timestamp, 10, 0, '')"));

    ASSERT_EQ(runSync(false, false, false, false), QString());
    EXPECT_EQ(count(QStringLiteral("select count(*) from CLIENTES_RECEBER")), 1) << "unchecked: untouched";

    // Two rows carry the server code of customer 1, and one carries a code no local customer has.
    const QJsonObject rows = table({
        { "CODIGO_CLIENTE", 6, QJsonArray { server, 987654, server } },
        { "NUMERO_DOCUMENTO", 26,
            QJsonArray { QStringLiteral("NF 1/1"), QStringLiteral("NF 2/1"), QStringLiteral("NF 1/2") } },
        { "DATA_VENCIMENTO", 24, QJsonArray { QStringLiteral("2026-11-01 00:00:00.000"), kDayZero, kDayZero } },
        { "VALOR_RECEBER", 7, QJsonArray { 150.5, 20, 75 } },
        { "CODIGO_PEDIDO", 6, QJsonArray { 20001, 20002, 20001 } },
        { "NOTA_FISCAL", 26, QJsonArray { QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("1") } },
    });
    replyOnce(QStringLiteral("TQvrSrvDbaQvrAdmReceberPendentes.GetReceberVencidos"), rows);
    ASSERT_EQ(runSync(false, false, false, true), QString());
    QSqlQuery stored = run(QStringLiteral("select CLIENTE, NUMERO_DOCUMENTO, VALOR from CLIENTES_RECEBER order by 2"));
    QStringList read;
    while (stored.next())
        read << QStringLiteral("%1 %2 %3")
                    .arg(stored.value(0).toInt())
                    .arg(stored.value(1).toString())
                    .arg(stored.value(2).toDouble());
    // Only the two rows of the known customer are stored, under local code 1. The unknown
    // customer's row and the old row are gone.
    EXPECT_EQ(read, (QStringList { QStringLiteral("1 NF 1/1 150.5"), QStringLiteral("1 NF 1/2 75") }));
    // The report counts all three rows received, the unknown customer's row included.
    EXPECT_TRUE(report.lines.contains(QStringLiteral("Importando \"3\" Status do(s) Receber(s)...")));

    // The simulator's own list: every stored row belongs to a local customer.
    ASSERT_EQ(runSync(false, false, false, true), QString());
    EXPECT_GT(count(QStringLiteral("select count(*) from CLIENTES_RECEBER")), 0);
    // The simulator's own receivables are stored only for customers that exist locally.
    EXPECT_EQ(count(QStringLiteral("select count(*) from CLIENTES_RECEBER R where not exists"
                                   " (select 1 from CLIENTES C where C.CLIENTE = R.CLIENTE)")),
        0);
}

TEST_F(ImportSteps, Receivables_ReplyFailingHalfWay_KeepsYesterdaysList)
{
    run(QStringLiteral("insert into CLIENTES_RECEBER values (1, 'ONTEM', current_timestamp, 10, 0, '')"));
    // Without NOTA_FISCAL the step fails after the list was emptied.
    replyOnce(QStringLiteral("TQvrSrvDbaQvrAdmReceberPendentes.GetReceberVencidos"),
        table(
            { { "CODIGO_CLIENTE", 6, QJsonArray { 1 } }, { "NUMERO_DOCUMENTO", 26, QJsonArray { QStringLiteral("X") } },
                { "DATA_VENCIMENTO", 24, QJsonArray { kDayZero } }, { "VALOR_RECEBER", 7, QJsonArray { 1 } },
                { "CODIGO_PEDIDO", 6, QJsonArray { 0 } } }));
    // The failure names the missing column.
    EXPECT_TRUE(runSync(false, false, false, true).contains(QStringLiteral("NOTA_FISCAL")));
    // The old row is still there, so emptying the list did not outlast the failure.
    EXPECT_EQ(
        value(QStringLiteral("select NUMERO_DOCUMENTO from CLIENTES_RECEBER")).toString(), QStringLiteral("ONTEM"));
}

// ---- order status ------------------------------------------------------------------

TEST_F(ImportSteps, OrderStatus_FromTheMilestones_EventsStoredOnce)
{
    // One local order per case, in the same order as `cases`.
    const int pedidos[] = { insertOrder(), insertOrder(), insertOrder(), insertOrder(), insertOrder() };
    const QString emissao = QStringLiteral("2026-12-02 10:00:00.000");
    const QString op = QStringLiteral("2026-12-03 10:00:00.000");
    const QString expedicao = QStringLiteral("2026-12-05 10:00:00.000");
    const QString faturamento = QStringLiteral("2026-12-06 10:00:00.000");
    const QString cancelamento = QStringLiteral("2026-12-07 10:00:00.000");
    const struct {
        const char *what;
        int codigoPedido;
        QString emissaoPedido, emissaoOp, dataExpedicao, dataFaturamento, chave, dataCancelamento;
        int status;
        QList<int> events;
    } cases[] = {
        { "only the order", 20001, emissao, kDayZero, kDayZero, kDayZero, QString(), kDayZero, 1, { 1 } },
        { "invoiced without key", 20002, emissao, op, expedicao, faturamento, QString(), kDayZero, 3, { 1, 2, 3 } },
        { "invoiced", 20003, emissao, op, expedicao, faturamento, QStringLiteral("4126"), kDayZero, 4, { 1, 2, 3, 4 } },
        { "cancelled after production", 20004, emissao, op, kDayZero, kDayZero, QString(), cancelamento, 5,
            { 1, 2, 5 } },
        { "nothing yet", 0, kDayZero, kDayZero, kDayZero, kDayZero, QString(), kDayZero, 0, {} },
    };
    QJsonArray codigo, emissaoPedido, emissaoOp, dataExpedicao, dataFaturamento, chave, dataCancelamento, local, zero,
        nota, texto, dayZero, entrega;
    for (size_t i = 0; i < std::size(cases); ++i) {
        codigo << cases[i].codigoPedido;
        emissaoPedido << cases[i].emissaoPedido;
        emissaoOp << cases[i].emissaoOp;
        dataExpedicao << cases[i].dataExpedicao;
        dataFaturamento << cases[i].dataFaturamento;
        chave << cases[i].chave;
        dataCancelamento << cases[i].dataCancelamento;
        local << pedidos[i];
        // Despite its name, `zero` holds 7 here, for the quote, production-order and batch
        // columns.
        zero << 7;
        // The padded invoice number appears trimmed in the event text, as "Nota Fiscal: 123".
        nota << QStringLiteral("123       ");
        texto << QStringLiteral("Desistência");
        dayZero << kDayZero;
        entrega << QStringLiteral("2026-12-20 00:00:00.000");
    }
    // A row of an order that is not here changes nothing.
    codigo << 30000;
    for (QJsonArray *column :
        { &emissaoPedido, &emissaoOp, &dataExpedicao, &dataFaturamento, &dataCancelamento, &dayZero, &entrega })
        *column << emissao;
    chave << QStringLiteral("4126");
    local << 999999;
    zero << 7;
    nota << QString();
    texto << QString();
    const QJsonObject rows = table({ { "CODIGO_ORCAMENTO", 6, zero }, { "CODIGO_PEDIDO", 6, codigo },
        { "EMISSAO_PEDIDO", 24, emissaoPedido }, { "ENTREGA_PEDIDO", 24, entrega }, { "DATA_CONCLUSAO", 24, dayZero },
        { "DATA_EXPEDICAO", 24, dataExpedicao }, { "DATA_FATURAMENTO", 24, dataFaturamento },
        { "DATA_CANCELAMENTO", 24, dataCancelamento }, { "NOTA_FISCAL", 26, nota }, { "CHAVE_ACESSO_NFE", 26, chave },
        { "MOVIMENTO_CANCELAMENTO", 26, texto }, { "USUARIO_CANCELAMENTO", 26, texto }, { "CODIGO_OP", 6, zero },
        { "LOTE_OP", 6, zero }, { "EMISSAO_OP", 24, emissaoOp }, { "QVRREP_PEDIDO", 6, local } });

    // The second pass replays the same rows; the per-order event lists must stay as they were,
    // with no event stored twice.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        replyOnce(QStringLiteral("TQvrSrvDbaQvrAdmPedidos.GetOrcamentos"), rows);
        ASSERT_EQ(runSync(false, false, true, false), QString());
        for (size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE(cases[i].what);
            EXPECT_EQ(
                count(QStringLiteral("select STATUS from PEDIDOS where PEDIDO = ?"), { pedidos[i] }), cases[i].status);
            EXPECT_EQ(count(QStringLiteral("select QVRADM_PEDIDO from PEDIDOS where PEDIDO = ?"), { pedidos[i] }),
                cases[i].codigoPedido);
            QSqlQuery events = run(
                QStringLiteral("select STATUS from PEDIDOS_EVENTOS where PEDIDO = ? order by STATUS"), { pedidos[i] });
            QList<int> read;
            while (events.next())
                read << events.value(0).toInt();
            EXPECT_EQ(read, cases[i].events);
        }
        EXPECT_EQ(count(QStringLiteral("select count(*) from PEDIDOS_EVENTOS where PEDIDO = 999999")), 0);
    }
    // The entry date 2026-12-20 appears as "20/12/2026" in the status-1 event.
    EXPECT_EQ(
        value(QStringLiteral("select OBSERVACAO from PEDIDOS_EVENTOS where PEDIDO = ? and STATUS = 1"), { pedidos[0] })
            .toString(),
        QStringLiteral("Pedido Gerado: 20001  Entrega: 20/12/2026"));
    EXPECT_EQ(
        value(QStringLiteral("select OBSERVACAO from PEDIDOS_EVENTOS where PEDIDO = ? and STATUS = 4"), { pedidos[2] })
            .toString(),
        QStringLiteral("Nota Fiscal: 123\r\nChave de Acesso: 4126"));
    EXPECT_EQ(
        value(QStringLiteral("select OBSERVACAO from PEDIDOS_EVENTOS where PEDIDO = ? and STATUS = 3"), { pedidos[1] })
            .toString(),
        QStringLiteral("Expedição: 05/12/2026"));
}

TEST_F(ImportSteps, OrderStatus_ServerMovesAnOrderOnBetweenRuns)
{
    const int pedido = insertOrder();
    // In the simulator's own data the order starts at status 1, with a server code assigned.
    ASSERT_EQ(runSync(false, false, true, false), QString());
    EXPECT_EQ(count(QStringLiteral("select STATUS from PEDIDOS where PEDIDO = ?"), { pedido }), 1);
    EXPECT_GT(count(QStringLiteral("select QVRADM_PEDIDO from PEDIDOS where PEDIDO = ?"), { pedido }), 0);
    int events = count(QStringLiteral("select count(*) from PEDIDOS_EVENTOS where PEDIDO = ?"), { pedido });
    EXPECT_EQ(events, 1);
    // Each further run may find later milestones. The event count must never drop, and at least
    // one run adds events.
    for (int run = 0; run < 4; ++run) {
        ASSERT_EQ(runSync(false, false, true, false), QString());
        const int now = count(QStringLiteral("select count(*) from PEDIDOS_EVENTOS where PEDIDO = ?"), { pedido });
        EXPECT_GE(now, events);
        events = now;
    }
    EXPECT_GT(events, 1) << "later milestones arrived";
    EXPECT_GE(count(QStringLiteral("select STATUS from PEDIDOS where PEDIDO = ?"), { pedido }), 2);
}

// ---- catalogue ---------------------------------------------------------------------

TEST_F(ImportSteps, Catalogue_EverySubStepFillsItsTable)
{
    // A local collection and product the simulator does not send, to check deactivation.
    run(QStringLiteral("insert into COLECOES (COLECAO, DESCRICAO) values (77, 'Antiga')"));
    run(QStringLiteral("insert into PRODUTOS (PRODUTO, DESCRICAO, UNIDADE, GRADE, COLECAO, ATIVO) values"
                       " ('VELHO', 'De coleção encerrada', 'PC', 'S', 77, 1)"));
    ASSERT_EQ(runSync(false, true, false, false), QString());

    const char *filled[] = { "COLECOES", "TABELAS", "PRODUTOS", "PRODUTO_IMAGENS", "PRODUTOS_GRADES", "PRODUTOS_TABELA",
        "PRODUTOS_ESTOQUE", "PRODUTOS_TABELA_GRADE", "PRODUTOS_AVISOS", "TIPOS_ENTREGAS_ITEM" };
    for (const char *name : filled)
        EXPECT_GT(count(QStringLiteral("select count(*) from ") + QLatin1String(name)), 0) << name;
    // The product's collection was not received, so the product was deactivated.
    EXPECT_EQ(count(QStringLiteral("select ATIVO from PRODUTOS where PRODUTO = 'VELHO'")), 0)
        << "its collection was not received";
    EXPECT_EQ(count(QStringLiteral("select count(*) from PRODUTOS_ESTOQUE where ESTOQUE < 0")), 0);
    // Stored stock has no negative balances, and no grade position above 0 with a balance of zero
    // or less.
    EXPECT_EQ(count(QStringLiteral("select count(*) from PRODUTOS_ESTOQUE where GRADE > 0 and ESTOQUE <= 0")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from PRODUTOS where PRODUTO <> trim(PRODUTO)")), 0);
    // Each report header ends with a quote, a space, the title and "...". The count before it is
    // not checked.
    for (const char *header : { "Coleções", "Tabelas", "Produtos", "Imagems Produtos", "Grades/Tamanhos Produtos",
             "Tabela de Preços Produtos", "Estoque dos Produtos" })
        EXPECT_TRUE(std::any_of(report.lines.begin(), report.lines.end(), [&](const QString &line) {
            return line.endsWith(QStringLiteral("\" ") + QString::fromUtf8(header) + QStringLiteral("..."));
        })) << header;
    EXPECT_TRUE(log().contains(QStringLiteral("] Atualizando Coleções Inativas")));
}

TEST_F(ImportSteps, Catalogue_NoCollectionReceived_NoProductInactivated)
{
    replyOnce(QStringLiteral("TQvrSrvDbaQvrAdmColecoes.GetColecoes"),
        table(
            { { "COLECAO", 6, {} }, { "DESCRICAO", 26, {} }, { "DATA_INICIO", 24, {} }, { "DATA_TERMINO", 24, {} } }));
    run(QStringLiteral("insert into COLECOES (COLECAO, DESCRICAO) values (77, 'Antiga')"));
    run(QStringLiteral("insert into PRODUTOS (PRODUTO, DESCRICAO, UNIDADE, GRADE, COLECAO, ATIVO) values"
                       " ('VELHO', 'De coleção encerrada', 'PC', 'S', 77, 1)"));
    ASSERT_EQ(runSync(false, true, false, false), QString());
    // With no collection received, the product is not deactivated.
    EXPECT_EQ(count(QStringLiteral("select ATIVO from PRODUTOS where PRODUTO = 'VELHO'")), 1);
}

// `flags` fills both REFERENCIA_BASE and ATIVO, and every product is placed in collection 5.
QJsonObject productRows(const QJsonArray &codes, const QJsonArray &flags)
{
    QJsonArray descricao, unidade, grade, colecao, zero, vazio;
    for (int i = 0; i < codes.size(); ++i) {
        descricao << QStringLiteral("Produto %1").arg(i);
        unidade << QStringLiteral("PC");
        grade << QStringLiteral("S");
        colecao << 5;
        zero << 0;
        vazio << QString();
    }
    return table({ { "PRODUTO", 26, codes }, { "DESCRICAO", 26, descricao }, { "UNIDADE", 26, unidade },
        { "GRADE", 26, grade }, { "COLECAO", 6, colecao }, { "REFERENCIA", 26, vazio }, { "CODIGO_COR", 26, vazio },
        { "DESCRICAO_COR", 26, vazio }, { "REFERENCIA_BASE", 26, flags }, { "ATIVO", 26, flags },
        { "GERENCIA_ESTOQUE", 6, zero }, { "TIPO_ENTREGA_ITEM", 6, zero }, { "TEITEM_DESCRICAO", 26, vazio },
        { "TEITEM_DIAS_ENTREGA", 6, zero } });
}

TEST_F(ImportSteps, Catalogue_BadProductRows_FlagsSurchargesAndPictures)
{
    const QString longCode(60, QLatin1Char('P'));
    // The first code has spaces around it, and queries find it as '10002'. The second is 60
    // characters and is rejected and logged. The first flag is a lowercase "s".
    replyOnce(QStringLiteral("TQvrSrvDbaQvrAdmProdutos.GetProdutos"),
        productRows({ QStringLiteral("  10002  "), longCode, QStringLiteral("NOVO") },
            { QStringLiteral("s"), QStringLiteral("S"), QStringLiteral("S") }));
    // The first product's surcharges: none valid any more; the one stored before goes.
    run(QStringLiteral("insert into PRODUTOS_TABELA_GRADE values ('10002', 1, 1, 5)"));
    replyOnce(QStringLiteral("TQvrSrvDbaQvrAdmProdutosGrades.GetProdutoGradesAcresc"),
        table({ { "CODIGO_PRODUTO", 26,
                    QJsonArray { QStringLiteral("10002"), QStringLiteral("10002"), QStringLiteral("10002") } },
            { "CODIGO_TABELA", 6, QJsonArray { 1, 1, 2 } }, { "POSICAO_GRADE", 6, QJsonArray { 0, 31, 4 } },
            { "VALOR_ACRESCIMO", 7, QJsonArray { 3, 3, 0 } } }));
    // A valid 8 by 8 JPEG, stored later for product 10002.
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "JPEG"));
    replyOnce(QStringLiteral("TQvrSrvDbaQvrAdmProdutos.GetProdutosImagens"),
        table({ { "PRODUTO", 26, QJsonArray { QStringLiteral("10002"), QStringLiteral("NOVO"), QStringLiteral("X1") } },
            { "IMAGEM144X144", 26,
                QJsonArray { QString::fromLatin1(jpeg.toBase64()), QStringLiteral("não é base64 !!"),
                    QString::fromLatin1(QByteArray("apenas texto").toBase64()) } } }));
    // One connection: the surcharges replied once go to the first product asked for.
    ASSERT_EQ(runSync(false, true, false, false, false, 1), QString());

    EXPECT_EQ(count(QStringLiteral("select REFERENCIA_BASE from PRODUTOS where PRODUTO = '10002'")), 0)
        << "\"s\" reads as 0";
    EXPECT_EQ(count(QStringLiteral("select ATIVO from PRODUTOS where PRODUTO = '10002'")), 0);
    EXPECT_EQ(count(QStringLiteral("select ATIVO from PRODUTOS where PRODUTO = 'NOVO'")), 1);
    EXPECT_TRUE(log().contains(QStringLiteral("] Produto: ") + longCode + QStringLiteral(" -> "))) << qPrintable(log());
    EXPECT_EQ(count(QStringLiteral("select count(*) from PRODUTOS_TABELA_GRADE where PRODUTO = '10002'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from PRODUTO_IMAGENS")), 1);
    // The stored 48x48 image holds exactly the bytes received.
    EXPECT_EQ(
        value(QStringLiteral("select IMAGEM48X48 from PRODUTO_IMAGENS where PRODUTO = '10002'")).toByteArray(), jpeg);
}

TEST_F(ImportSteps, Catalogue_StockFullRunEmptiesIncrementalReplacesOnlyThePairsReceived)
{
    const auto stock = [](double total, double p1, double p2) {
        // The code has trailing spaces, while the expected results use '10002'.
        std::vector<Column> columns { { "CODIGO_PRODUTO", 26, QJsonArray { QStringLiteral("10002              ") } },
            { "CODIGO_FILIAL", 6, QJsonArray { 1 } }, { "SALDO_ESTOQUE", 7, QJsonArray { total } } };
        // Column keeps only a const char*, so the name strings live in this vector until table()
        // has copied them.
        std::vector<QByteArray> names;
        for (int position = 1; position <= 30; ++position)
            names.push_back(QStringLiteral("ESGD%1").arg(position, 2, 10, QLatin1Char('0')).toLatin1());
        for (int position = 1; position <= 30; ++position)
            columns.push_back({ names.at(size_t(position - 1)).constData(), 7,
                QJsonArray { position == 1 ? p1
                        : position == 2    ? p2
                                           : 0.0 } });
        return table(columns);
    };
    // Each entry is written as product/branch/grade=balance, ordered by product, branch, grade.
    const auto balances = [] {
        QSqlQuery rows
            = run(QStringLiteral("select PRODUTO, GRADE, FILIAL, ESTOQUE from PRODUTOS_ESTOQUE order by 1, 3, 2"));
        QStringList read;
        while (rows.next())
            read << QStringLiteral("%1/%2/%3=%4")
                        .arg(rows.value(0).toString())
                        .arg(rows.value(2).toInt())
                        .arg(rows.value(1).toInt())
                        .arg(rows.value(3).toDouble());
        return read;
    };
    const auto setUpLocal = [] {
        run(QStringLiteral("delete from PRODUTOS_ESTOQUE"));
        // Grade 3 at branch 1, the branch received, so it is replaced. The next row is grade 1 at
        // branch 2.
        run(QStringLiteral("insert into PRODUTOS_ESTOQUE values ('10002', 3, 1, 9)")); // replaced
        run(QStringLiteral("insert into PRODUTOS_ESTOQUE values ('10002', 1, 2, 4)")); // other branch
    };
    const struct {
        bool todos;
        QStringList expected;
    } cases[] = {
        { false, { QStringLiteral("10002/1/0=0"), QStringLiteral("10002/1/2=5"), QStringLiteral("10002/2/1=4") } },
        { true, { QStringLiteral("10002/1/0=0"), QStringLiteral("10002/1/2=5") } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.todos);
        setUpLocal();
        // The total -3 and grade 1 at -1 test the rules for negative balances.
        replyOnce(QStringLiteral("TQvrSrvDbaQvrAdmProdutosEstoques.GetProdutoEstoques"), stock(-3, -1, 5));
        ASSERT_EQ(runSync(false, true, false, false, c.todos), QString());
        EXPECT_EQ(balances(), c.expected);
    }
}

TEST_F(ImportSteps, Catalogue_ConnectionLostInTheMiddle_SurchargesNotHalfReplaced_NextRunCompletes)
{
    ASSERT_EQ(runSync(false, true, false, false), QString());
    const int products = count(QStringLiteral("select count(*) from PRODUTOS"));
    const int surcharges = count(QStringLiteral("select count(*) from PRODUTOS_TABELA_GRADE"));
    ASSERT_GT(surcharges, 0);
    // The empty stock table shows whether the failed run reached the stock sub-step.
    run(QStringLiteral("delete from PRODUTOS_ESTOQUE"));

    // The 41st surcharge request fails once, partway through the products.
    fault(QStringLiteral("TQvrSrvDbaQvrAdmProdutosGrades.GetProdutoGradesAcresc"), QStringLiteral("error"),
        { { QStringLiteral("after"), 40 }, { QStringLiteral("times"), 1 } });
    EXPECT_FALSE(runSync(false, true, false, false, true).isEmpty());
    // The surcharge count is unchanged, so the product whose request failed kept its old
    // surcharges.
    EXPECT_EQ(count(QStringLiteral("select count(*) from PRODUTOS_TABELA_GRADE")), surcharges)
        << "the product cut off keeps its surcharges";
    EXPECT_EQ(count(QStringLiteral("select count(*) from PRODUTOS_ESTOQUE")), 0) << "the step never got there";

    // With the fault used up, a full run restores the same counts and fills the stock.
    ASSERT_EQ(runSync(false, true, false, false, true), QString());
    EXPECT_EQ(count(QStringLiteral("select count(*) from PRODUTOS")), products);
    EXPECT_EQ(count(QStringLiteral("select count(*) from PRODUTOS_TABELA_GRADE")), surcharges);
    EXPECT_GT(count(QStringLiteral("select count(*) from PRODUTOS_ESTOQUE")), 0);
}

} // namespace
