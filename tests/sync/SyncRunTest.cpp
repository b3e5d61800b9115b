/*
 * Drives TSyncRun end to end against the simulator. Each test seeds orders or one-shot server
 * replies, runs the driver and checks the local tables, the orders the simulator accepted and its
 * call counts, the recorded report, the log file and the stored last-sync moment. fault and
 * replyOnce post behaviour to /sim/fault, so they must come before the run they affect.
 * SyncRunOnASmallDisk mounts a 16 MB tmpfs on the Dados directory before the base SetUp runs, so
 * writes there can run out of space.
 */
#include "SyncFixture.h"

#include "DbaDuplicarPedido.h"
#include "DbaListConfiguracoes.h"
#include "DbaPedidoHashCode.h"
#include "DbaStatement.h"
#include "QvrDateTime.h"
#include "SyncRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>

#include <QRegularExpression>
#include <QUuid>
#include <ctime>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>

#include <stdexcept>

namespace {

// Adds a way to run the driver and keeps its outcome: report, resultMessage and logFile hold the
// last run's results until a test overwrites them.
class SyncRun : public SyncFixture {
protected:
    // Runs the driver; the message of the exception that ended it, empty when it completed.
    QString runSync(const TSyncOptions &options = {})
    {
        // Each call builds a new driver on the same connection and report, so report entries pile
        // up across runs unless the test replaces report.
        TSyncRun run(*connection, report);
        run.Options = options;
        try {
            run.Run();
        } catch (const std::exception &error) {
            // On failure resultMessage and logFile are not touched and keep the values of the last
            // successful run.
            return QString::fromUtf8(error.what());
        }
        resultMessage = run.ResultMessage();
        logFile = run.LogFile();
        return QString();
    }

    void fault(const QString &method, const QString &kind, const QJsonObject &extra = {})
    {
        // method and kind are inserted after the extra fields, so they win over keys of the same
        // name in extra.
        QJsonObject body = extra;
        body.insert(QStringLiteral("method"), method);
        body.insert(QStringLiteral("kind"), kind);
        simulator->post(QStringLiteral("/sim/fault"), body);
    }

    // The server method answers this text as its result, once.
    void replyOnce(const QString &method, const QJsonValue &result)
    {
        // The result is wrapped as {"result":[result]} and sent as raw text; replyOnce(m, "abc")
        // makes m answer {"result":["abc"]}.
        const QJsonObject body { { QStringLiteral("result"), QJsonArray { result } } };
        // times = 1 limits the raw reply to the next call of the method; later calls get the
        // simulator's normal answer.
        fault(method, QStringLiteral("raw"),
            { { QStringLiteral("body"), QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact)) },
                { QStringLiteral("times"), 1 } });
    }

    static bool synchronized(int pedido)
    {
        // A missing order reads as 0, so it counts as not synchronized.
        return value(QStringLiteral("select QVRADM_SINCRONIZADO from PEDIDOS where PEDIDO = ?"), { pedido }).toInt()
            == 1;
    }
    static int budgetOf(int pedido)
    {
        return value(QStringLiteral("select QVRADM_ORCAMENTO from PEDIDOS where PEDIDO = ?"), { pedido }).toInt();
    }

    double storedLastSync()
    {
        // Reads the environment store, not the connection, so it shows what the run persisted.
        TSQLSSysEnvironment env;
        TQVROrmClient::Client()->Retrieve(1, env);
        return env.DateLastSync;
    }

    RecordingReport report;
    QString resultMessage;
    QString logFile;
};

} // namespace

TEST_F(SyncRun, PendingOrdersGoUpOnceAndASecondRunSendsNothing)
{
    const int first = insertOrder();
    const int second = insertOrder({ 0, 0, 3, 1 });
    // Taken before the run, so the stored moment must not be earlier than this, less the slack
    // allowed below.
    const double before = TQvrDateTime::Now();
    ASSERT_EQ(runSync(), QString());

    EXPECT_TRUE(synchronized(first));
    EXPECT_TRUE(synchronized(second));
    EXPECT_GT(budgetOf(first), 0);
    // Budgets grow in sending order, so the second order's budget is larger.
    EXPECT_GT(budgetOf(second), budgetOf(first));
    const QJsonArray accepted = acceptedOrders();
    ASSERT_EQ(accepted.size(), 2);
    // The simulator lists accepted orders in arrival order, so index 0 is the first order.
    EXPECT_EQ(accepted.at(0).toObject().value(QStringLiteral("orcamento")).toInt(), budgetOf(first));
    EXPECT_EQ(accepted.at(0).toObject().value(QStringLiteral("lancamento")).toInt(), first);
    EXPECT_EQ(resultMessage, QStringLiteral("Operação Concluída!"));
    EXPECT_EQ(report.lines.first(), QStringLiteral("Exportando \"2\" Pedido(s)..."));
    EXPECT_EQ(report.lines.last(), QStringLiteral("Salvando data da Sincronização..."));
    // The status for each sent order reads "Pedido: <number>  (position/total)".
    EXPECT_TRUE(report.statusTexts.contains(QStringLiteral("Pedido: %1  (2/2)").arg(second)));
    // The code sent is the one kept in the order.
    EXPECT_EQ(accepted.at(0).toObject().value(QStringLiteral("pedidohashcode")).toString(),
        TDbaPedidoHashCode::GetPedidoHashCode(first));
    // Moments are fractions of a day, so 1.0 / 86400 is one second of slack.
    EXPECT_GE(storedLastSync(), before - 1.0 / 86400);
    // The connection's copy of the moment must match what was stored.
    EXPECT_EQ(connection->DateLastSync(), storedLastSync());

    // A fresh report, so first() is the second run's first line.
    report = RecordingReport();
    ASSERT_EQ(runSync(), QString());
    EXPECT_EQ(report.lines.first(), QStringLiteral("Exportando \"0\" Pedido(s)..."));
    // Still the 2 calls of the first run: the marked orders are not sent again.
    EXPECT_EQ(calls(QStringLiteral("TQvrSrvXmlOrcamentos.SetXml")), 2) << "nothing sent the second time";
    EXPECT_EQ(acceptedOrders().size(), 2);
}

TEST_F(SyncRun, BranchesLogosSettingsAndLookupsArrive)
{
    const int pedido = insertOrder();
    // Branch 7 is local only; the server does not list it, so the run must leave it inactive.
    run(QStringLiteral("insert into FILIAIS values ('11.111.111/0001-91', 7, 'Antiga', 'Antiga', '', '', '', '', 1)"));
    ASSERT_EQ(runSync(), QString());

    EXPECT_EQ(value(QStringLiteral("select count(*) from FILIAIS where ATIVO = 1")).toInt(), 3);
    EXPECT_EQ(value(QStringLiteral("select ATIVO from FILIAIS where FILIAL = 7")).toInt(), 0) << "not sent: inactive";
    // The template's placeholder branch is removed, and the order that used it moves to the
    // server's branch 1 CNPJ.
    EXPECT_EQ(value(QStringLiteral("select count(*) from FILIAIS where CNPJ_FILIAL = '99.999.999/0001-91'")).toInt(), 0)
        << "the placeholder branch is gone";
    EXPECT_EQ(value(QStringLiteral("select CNPJ_FILIAL from PEDIDOS where PEDIDO = ?"), { pedido }).toString(),
        QStringLiteral("55.834.947/0001-90"));
    const QString endereco = value(QStringLiteral("select ENDERECO from FILIAIS where FILIAL = 1")).toString();
    EXPECT_TRUE(endereco.contains(QStringLiteral(" Cep: "))) << qPrintable(endereco);
    EXPECT_FALSE(endereco.contains(QStringLiteral("  Cep"))) << "fields are trimmed";

    // A logo file is named from the CNPJ's digits: "55.834.947/0001-90" gives
    // Logo55834947000190.jpg.
    EXPECT_TRUE(QFileInfo::exists(dir.file(QStringLiteral("Imagens/Logo55834947000190.jpg"))));
    EXPECT_TRUE(QFileInfo::exists(dir.file(QStringLiteral("Imagens/Logo55834947000270.jpg"))));
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("Imagens/Logo55834947000351.jpg"))))
        << "branch 3 has no logo";

    EXPECT_EQ(value(QStringLiteral("select count(*) from TIPOS_ENTREGAS")).toInt(), 4);
    EXPECT_EQ(value(QStringLiteral("select count(*) from CONDICOES_PAGAMENTO")).toInt(), 6);
    EXPECT_EQ(value(QStringLiteral("select count(*) from TIPO_COBRANCA")).toInt(), 6);
    EXPECT_TRUE(report.lines.contains(QStringLiteral("Importando \"3\" Filiais...")));
    EXPECT_TRUE(report.lines.contains(QStringLiteral("Importando \"6\" Condições de Pagamento...")));
    EXPECT_TRUE(report.statusTexts.contains(QStringLiteral("Tipo de Cobrança: PIX  (5/6)")))
        << qPrintable(report.statusTexts.join(QLatin1Char('|')));

    // Each setting number paired with the CODIGO the run is expected to store for it.
    const struct {
        int config;
        int codigo;
    } settings[] = { { 5, 30 }, { 9, 0 }, { 10, 1 } };
    for (const auto &setting : settings)
        EXPECT_EQ(
            value(QStringLiteral("select CODIGO from CONFIGURACOES where CONFIG = ?"), { setting.config }).toInt(),
            setting.codigo)
            << "config " << setting.config;

    // A second run with other server values updates the same rows, and the cache sees them.
    simulator->post(QStringLiteral("/sim/config"),
        { { QStringLiteral("GetPedidoDiasEntrega"), 45 }, { QStringLiteral("GetPedidoBloqueiaEntrega"), true } });
    // Loads the settings cache with the old values before the run, so the checks below show that
    // the run refreshed the cache.
    TDbaListConfiguracoes::GetInstance();
    ASSERT_EQ(runSync(), QString());
    // Still three rows: the second run updates the settings in place rather than adding rows.
    EXPECT_EQ(value(QStringLiteral("select count(*) from CONFIGURACOES where CONFIG in (5, 9, 10)")).toInt(), 3);
    EXPECT_EQ(TDbaListConfiguracoes::GetInstance()->GetCfgPedidoDiasEntrada(), 45);
    EXPECT_TRUE(TDbaListConfiguracoes::GetInstance()->GetCfgBloqueiarDataEntrega());
    // Released so the cached settings do not carry over into later tests.
    TDbaListConfiguracoes::ReleaseInstance();
}

TEST_F(SyncRun, SecondOfThreeOrdersRefused_FirstMarkedThirdNotSent)
{
    const int first = insertOrder();
    // All sizes zero, so the line's quantity and value are 0.
    const int second = insertOrder({ 0, 0, 0, 0 }); // no quantity: the back office refuses it
    const int third = insertOrder();
    ASSERT_EQ(runSync(), QString());

    EXPECT_TRUE(synchronized(first));
    EXPECT_FALSE(synchronized(second));
    // The refusal stops the export, so the third order is never sent, which the SetXml count of 2
    // also shows.
    EXPECT_FALSE(synchronized(third));
    ASSERT_EQ(report.refused.size(), 1);
    EXPECT_TRUE(report.refused.first().contains(QStringLiteral("10002"))) << qPrintable(report.refused.first());
    // The result message is "Erros Encontrados." with two carriage returns, followed by the
    // refusal text.
    EXPECT_EQ(resultMessage, QStringLiteral("Erros Encontrados.\r\r") + report.refused.first());
    EXPECT_EQ(calls(QStringLiteral("TQvrSrvXmlOrcamentos.SetXml")), 2);
    EXPECT_EQ(TDbaPedidoHashCode::GetPedidoHashCode(second), QString()) << "refused: editable again";
    EXPECT_EQ(TDbaPedidoHashCode::GetPedidoHashCode(third), QString()) << "never sent";
    EXPECT_FALSE(TDbaPedidoHashCode::GetPedidoHashCode(first).isEmpty());
    // A refused order does not keep the run from storing its moment.
    EXPECT_GT(storedLastSync(), 0) << "the run still completes";
}

TEST_F(SyncRun, OrderAwaitingApprovalIsNotSent)
{
    // Status 99 keeps the order out of the export count, though pendingOrders still counts it.
    insertOrder({ 1, 0, 0, 0 }, QString(), 99);
    ASSERT_EQ(runSync(), QString());
    EXPECT_EQ(report.lines.first(), QStringLiteral("Exportando \"0\" Pedido(s)..."));
    EXPECT_EQ(calls(QStringLiteral("TQvrSrvXmlOrcamentos.SetXml")), 0);
    EXPECT_EQ(pendingOrders(), 1);
}

TEST_F(SyncRun, EveryOptionCleared_StillImportsTheSmallStepsAndStoresTheMoment)
{
    insertOrder();
    TSyncOptions none;
    // The fifth option is left at its default.
    none.Clientes = none.Produtos = none.Pedidos = none.Receber = false;
    ASSERT_EQ(runSync(none), QString());
    EXPECT_EQ(calls(QStringLiteral("TQvrSrvXmlOrcamentos.SetXml")), 0);
    EXPECT_EQ(pendingOrders(), 1);
    EXPECT_FALSE(report.lines.first().startsWith(QStringLiteral("Exportando")));
    // Branches, lookups and settings are imported even with every listed option cleared.
    EXPECT_EQ(value(QStringLiteral("select count(*) from FILIAIS where ATIVO = 1")).toInt(), 3);
    EXPECT_EQ(value(QStringLiteral("select count(*) from TIPOS_ENTREGAS")).toInt(), 4);
    EXPECT_EQ(value(QStringLiteral("select count(*) from CONDICOES_PAGAMENTO")).toInt(), 6);
    EXPECT_EQ(value(QStringLiteral("select count(*) from TIPO_COBRANCA")).toInt(), 6);
    EXPECT_EQ(calls(QStringLiteral("TQvrLibCmmQvrAdmConfig.GetPedidoDiasEntrega")), 1);
    EXPECT_GT(storedLastSync(), 0);
}

TEST_F(SyncRun, NoBranchesFromTheServer_EveryLocalBranchInactive)
{
    // The server answers an empty branch table for this one call.
    replyOnce(QStringLiteral("TQvrSrvDbaQvrAdmUsuariosFiliais.GetFiliais"),
        QJsonObject { { QStringLiteral("table"), QJsonArray {} } });
    ASSERT_EQ(runSync(), QString());
    // Local branches are kept but made inactive, not deleted.
    EXPECT_GT(value(QStringLiteral("select count(*) from FILIAIS")).toInt(), 0);
    EXPECT_EQ(value(QStringLiteral("select count(*) from FILIAIS where ATIVO <> 0")).toInt(), 0);
    EXPECT_TRUE(report.lines.contains(QStringLiteral("Importando \"0\" Filiais...")));
}

TEST_F(SyncRun, ChangedSinceDate)
{
    // Cases traced: last sync 0 and not complete gives 0; complete gives the year-2000 start; last
    // sync at 14:37:52 and not complete gives 14:37 with the seconds dropped; complete again gives
    // the year-2000 start.
    const double day = TQvrDateTime::FromParts(QDate(2026, 12, 10), QTime(14, 37, 52));
    const double cut = TQvrDateTime::FromParts(QDate(2026, 12, 10), QTime(14, 37));
    const double y2000 = TQvrDateTime::FromParts(QDate(2000, 1, 1), QTime(0, 0));
    const struct {
        double lastSync;
        bool complete;
        double expected;
    } cases[] = { { 0, false, 0 }, { 0, true, y2000 }, { day, false, cut }, { day, true, y2000 } };
    for (const auto &c : cases) {
        connection->SetDateLastSync(c.lastSync);
        TSyncRun run(*connection, report);
        run.Options.AtualizaTodos = c.complete;
        // UltimaDataUpdate hands back the connection's last-sync moment unchanged.
        EXPECT_EQ(run.UltimaDataUpdate(), c.lastSync);
        // Tolerance of 1e-9 day, because the moments are doubles built from parts.
        EXPECT_NEAR(run.DataUpdate(), c.expected, 1e-9) << c.lastSync << " complete " << c.complete;
    }
}

TEST_F(SyncRun, LogIsNamedAfterItsSavingMomentAndHoldsTheHeader)
{
    const QDateTime start = QDateTime::currentDateTime();
    ASSERT_EQ(runSync(), QString());
    const QDateTime end = QDateTime::currentDateTime();
    const QFileInfo file(logFile);
    ASSERT_TRUE(file.exists()) << qPrintable(logFile);
    EXPECT_EQ(QDir(file.absolutePath()), QDir(dir.file(QStringLiteral("Log"))));
    // The file name carries the saving moment to the second, which must fall between start and
    // end.
    const QDateTime named
        = QDateTime::fromString(file.fileName(), QStringLiteral("'Log-Sinc-'yyyy-MM-dd-HHmmss'.txt'"));
    ASSERT_TRUE(named.isValid()) << qPrintable(file.fileName());
    EXPECT_GE(named.toSecsSinceEpoch(), start.toSecsSinceEpoch());
    EXPECT_LE(named.toSecsSinceEpoch(), end.toSecsSinceEpoch());

    QFile text(logFile);
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    // Log lines end in CRLF.
    const QStringList lines = QString::fromUtf8(text.readAll()).split(QStringLiteral("\r\n"));
    // The stamp "[dd/MM/yyyy HH:mm:ss] " is 1 + 10 + 1 + 8 + 1 + 1 = 22 characters, hence mid(22)
    // below.
    const QRegularExpression stamp(QStringLiteral("^\\[\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d\\] "));
    const QStringList header { QStringLiteral("Software: Quivero Representante"),
        QStringLiteral("Formulário: Importação Quivero Administrativo"),
        QStringLiteral("Servidor: 127.0.0.1[%1]").arg(simulator->port()),
        QStringLiteral("Usuário: 10 - REPRESENTANTE") };
    // Nine header entries, one blank line and two step lines make at least 12.
    ASSERT_GE(lines.size(), 12);
    for (int i = 0; i < header.size(); ++i) {
        EXPECT_TRUE(stamp.match(lines.at(i)).hasMatch()) << qPrintable(lines.at(i));
        EXPECT_EQ(lines.at(i).mid(22), header.at(i));
    }
    EXPECT_TRUE(lines.at(4).mid(22).startsWith(QStringLiteral("Data Sincronização: ")));
    EXPECT_EQ(lines.at(5).mid(22), QStringLiteral("Código do Representante: 12"));
    EXPECT_EQ(lines.at(6).mid(22), QStringLiteral("Tabelas: 1,2,3"));
    EXPECT_EQ(lines.at(7).mid(22), QStringLiteral("Tabela Padrão: 1"));
    EXPECT_EQ(lines.at(8).mid(22), QStringLiteral("Empresa: 1"));
    // The empty entry has no stamp at all.
    EXPECT_EQ(lines.at(9), QString()) << "an empty entry is an empty line";
    EXPECT_EQ(lines.at(10).mid(22), QStringLiteral("Exportando \"0\" Pedido(s)..."));
    EXPECT_EQ(lines.at(11).mid(22), QStringLiteral("Importando \"3\" Filiais..."));
}

TEST_F(SyncRun, FailingRowIsLoggedAndUndoneAlone)
{
    // A description longer than the column: that row fails, its neighbours are written.
    const QJsonArray columns { QJsonArray { QStringLiteral("COND_PGTO"), 6 },
        QJsonArray { QStringLiteral("DESCRICAO_COND_PGTO"), 26 } };
    // Row 2's 600-character description is the row expected to fail on insert.
    const QJsonObject table { { QStringLiteral("table"), columns },
        { QStringLiteral("COND_PGTO"), QJsonArray { 1, 2, 3 } },
        { QStringLiteral("DESCRICAO_COND_PGTO"),
            QJsonArray { QStringLiteral("A Vista"), QString(600, QLatin1Char('X')), QStringLiteral("30 dias") } } };
    replyOnce(QStringLiteral("TQvrSrvDbaQvrAdmUsuariosCondPgto.GetCondPgtos"), table);
    ASSERT_EQ(runSync(), QString());
    EXPECT_EQ(value(QStringLiteral("select count(*) from CONDICOES_PAGAMENTO where COND_PGTO in (1, 3)")).toInt(), 2);
    EXPECT_EQ(value(QStringLiteral("select count(*) from CONDICOES_PAGAMENTO where COND_PGTO = 2")).toInt(), 0);
    QFile text(logFile);
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    const QString log = QString::fromUtf8(text.readAll());
    // A failed row is logged as "Condição de Pagamento: <code> -> " followed by the error; rows
    // that were written get no such entry.
    EXPECT_TRUE(log.contains(QStringLiteral("] Condição de Pagamento: 2 -> "))) << qPrintable(log);
    EXPECT_FALSE(log.contains(QStringLiteral("Condição de Pagamento: 1 ->")));
}

TEST_F(SyncRun, ReplyWithoutAColumnEndsTheRunKeepingWhatWasWritten)
{
    const double previous = storedLastSync();
    // The charge-type reply lacks the DESCRICAO_TIPO_COBRANCA column.
    const QJsonObject table { { QStringLiteral("table"),
                                  QJsonArray { QJsonArray { QStringLiteral("TIPO_COBRANCA"), 26 } } },
        { QStringLiteral("TIPO_COBRANCA"), QJsonArray { QStringLiteral("BOL") } } };
    replyOnce(QStringLiteral("TQvrSrvDbaQvrAdmUsuariosTiposCobranca.GetTiposCobrancas"), table);
    const QString failure = runSync();
    EXPECT_TRUE(failure.contains(QStringLiteral("DESCRICAO_TIPO_COBRANCA"))) << qPrintable(failure);
    // Payment conditions are written before charge types, so their 6 rows survive the failure.
    EXPECT_EQ(value(QStringLiteral("select count(*) from CONDICOES_PAGAMENTO")).toInt(), 6) << "earlier steps stay";
    EXPECT_EQ(storedLastSync(), previous);
    EXPECT_TRUE(QDir(dir.file(QStringLiteral("Log"))).entryList(QDir::Files).isEmpty()) << "no log of a failed run";
    // The settings step comes later and is never reached.
    EXPECT_EQ(calls(QStringLiteral("TQvrLibCmmQvrAdmConfig.GetPedidoDiasEntrega")), 0);
}

TEST_F(SyncRun, BadOrderReplies_NeverMarkAnOrderTheServerDidNotAccept)
{
    // endsTheRun is true for an unclosed document, an empty reply, a document with a DTD and a
    // budget above the 32-bit range. It is false for an empty retPedidos, a non-numeric budget and
    // a wrong root element.
    const struct {
        const char *reply;
        bool endsTheRun;
    } cases[] = {
        { "<retPedidos><orcamento>5</orcamento>", true },
        { "", true },
        { "<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><retPedidos><orcamento>7</orcamento>"
          "<erro>&x;</erro></retPedidos>",
            true },
        { "<retPedidos/>", false },
        { "<retPedidos><orcamento>abc</orcamento><erro></erro></retPedidos>", false },
        { "<retPedidos><orcamento>1099511627776</orcamento><erro/></retPedidos>", true },
        { "<outra><orcamento>9</orcamento></outra>", false },
    };
    const int pedido = insertOrder();
    for (const auto &c : cases) {
        // The XML text is sent as a string result, for this one call only.
        replyOnce(QStringLiteral("TQvrSrvXmlOrcamentos.SetXml"), QString::fromUtf8(c.reply));
        // Reset per case so a refusal from one case cannot hide behind another.
        report = RecordingReport();
        resultMessage.clear();
        const QString failure = runSync();
        EXPECT_EQ(!failure.isEmpty(), c.endsTheRun) << c.reply << " -> " << failure.toStdString();
        EXPECT_FALSE(synchronized(pedido)) << c.reply;
        EXPECT_TRUE(report.refused.isEmpty()) << c.reply;
        // The code is stored before sending and is kept, because the order was tried but not
        // confirmed.
        EXPECT_FALSE(TDbaPedidoHashCode::GetPedidoHashCode(pedido).isEmpty())
            << "attempted, not confirmed: " << c.reply;
    }
    // The real answer later confirms it.
    ASSERT_EQ(runSync(), QString());
    EXPECT_TRUE(synchronized(pedido));
}

TEST_F(SyncRun, ReplyLostAfterTheServerTookTheOrder_EveryOrderEndsUpThereOnceAndMarked)
{
    // "truncated": the reply arrives cut, the call fails. "reset": the connection drops in
    // the middle of the reply; the HTTP layer may send the request again by itself.
    for (const char *kind : { "truncated", "reset" }) {
        SCOPED_TRACE(kind);
        // Each kind starts from a clean simulator, and the connection is set up again against it
        // as SetUp does.
        simulator->post(QStringLiteral("/sim/reset"), {});
        ASSERT_TRUE(connection->SetCnxQuiveroDSAdm(QStringLiteral("127.0.0.1"), simulator->port()));
        // Marks the previous iteration's orders, so only this iteration's two orders are pending.
        run(QStringLiteral("update PEDIDOS set QVRADM_SINCRONIZADO = 1"));
        const int first = insertOrder();
        const int second = insertOrder({ 0, 1, 1, 0 });
        fault(QStringLiteral("TQvrSrvXmlOrcamentos.SetXml"), QString::fromLatin1(kind),
            { { QStringLiteral("times"), 1 } });
        const QString failure = runSync();
        // Only the truncated case is certain to fail, since after a reset the HTTP layer may
        // resend the request and succeed.
        if (QLatin1String(kind) == QLatin1String("truncated")) {
            EXPECT_FALSE(failure.isEmpty()) << "the lost reply ends the run";
            EXPECT_EQ(acceptedOrders().size(), 1) << "the server did take it";
            EXPECT_FALSE(synchronized(first));
        }
        ASSERT_EQ(runSync(), QString());
        const QJsonArray accepted = acceptedOrders();
        // Two entries mean the resend of the first order was recognised rather than stored again.
        ASSERT_EQ(accepted.size(), 2) << "each order once";
        EXPECT_GE(accepted.at(0).toObject().value(QStringLiteral("reenvios")).toInt(), 1);
        EXPECT_EQ(budgetOf(first), accepted.at(0).toObject().value(QStringLiteral("orcamento")).toInt());
        EXPECT_EQ(budgetOf(second), accepted.at(1).toObject().value(QStringLiteral("orcamento")).toInt());
        EXPECT_EQ(pendingOrders(), 0);
    }
}

TEST_F(SyncRun, CopiesOfAnOrderNeverInheritItsStoredCode)
{
    const int pedido = insertOrder();
    TDbaPedidoHashCode::SetPedidoHashCode(pedido, QStringLiteral("CODIGO-ENVIADO"));
    // A second set leaves an existing code in place, as the next check shows.
    TDbaPedidoHashCode::SetPedidoHashCode(pedido, QStringLiteral("OUTRO")); // a stored code is kept
    EXPECT_EQ(TDbaPedidoHashCode::GetPedidoHashCode(pedido), QStringLiteral("CODIGO-ENVIADO"));
    const int copy = TDbaDuplicarPedido().DuplicarPedido(pedido, QString::fromLatin1(kCliente));
    ASSERT_GT(copy, 0);
    // The copy starts with no code, both through the accessor and in the PEDIDO_HASH_CODE column.
    EXPECT_EQ(TDbaPedidoHashCode::GetPedidoHashCode(copy), QString());
    EXPECT_TRUE(value(QStringLiteral("select PEDIDO_HASH_CODE from PEDIDOS where PEDIDO = ?"), { copy }).isNull());
}

TEST_F(SyncRun, ProcessKilledRightAfterTheServerTookAnOrder_NextRunCompletesEveryOrderOnce)
{
    const int first = insertOrder();
    insertOrder({ 0, 0, 2, 0 });
    insertOrder({ 1, 1, 1, 1 });
    // The child opens the database and the environment store.
    connection.reset();
    TQVROrmClient::ReleaseInstance();
    QProcess child;
    // The child binary sits next to the test binary and gets the program directory and the
    // simulator port.
    child.start(
        QCoreApplication::applicationDirPath() + QStringLiteral("/sync_run_child"), { dir.path(), simulator->port() });
    ASSERT_TRUE(child.waitForFinished(120000));
    // The child raises SIGKILL on the first answer with a positive budget, so a crash exit means
    // an order was accepted. A normal exit code tells where it stopped.
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit)
        << "exit code " << child.exitCode() << ": " << child.readAllStandardError().toStdString();

    // Reopens everything as SetUp does, now against what the killed child left.
    ASSERT_TRUE(TQVROrmClient::Init(dir.file(QStringLiteral("store.db")), nullptr));
    connection = std::make_unique<TDBConnection>();
    connection->SetEnvironmentID(1);
    ASSERT_TRUE(connection->IsOpen());
    ASSERT_TRUE(connection->SetCnxQuiveroDSAdm(QStringLiteral("127.0.0.1"), simulator->port()));
    EXPECT_EQ(acceptedOrders().size(), 1);
    EXPECT_EQ(pendingOrders(), 3) << "killed before the first was marked";
    EXPECT_FALSE(TDbaPedidoHashCode::GetPedidoHashCode(first).isEmpty()) << "kept before it was sent";

    ASSERT_EQ(runSync(), QString());
    const QJsonArray accepted = acceptedOrders();
    ASSERT_EQ(accepted.size(), 3) << "each order once";
    // The first order's resend is counted once, and no second entry is made for it.
    EXPECT_EQ(accepted.at(0).toObject().value(QStringLiteral("reenvios")).toInt(), 1);
    EXPECT_EQ(budgetOf(first), accepted.at(0).toObject().value(QStringLiteral("orcamento")).toInt());
    EXPECT_EQ(pendingOrders(), 0);
}

TEST_F(SyncRun, DatabaseErrorsOfTheStepsEndTheRunWithTheirMessage)
{
    // Each trigger refuses one statement a step runs: the run must end with the engine's
    // message, never go on as if it had been written.
    const struct {
        const char *trigger;
        const char *step;
        const char *message;
    } cases[] = {
        { "CREATE TRIGGER T_TEST FOR FILIAIS BEFORE UPDATE AS BEGIN IF (NEW.ATIVO = 0) THEN EXCEPTION E_TEST; END",
            "branches made inactive", "Gravação recusada pelo teste" },
        { "CREATE TRIGGER T_TEST FOR PEDIDOS BEFORE UPDATE AS BEGIN IF (NEW.CNPJ_FILIAL <> OLD.CNPJ_FILIAL) THEN "
          "EXCEPTION E_TEST; END",
            "orders moved to branch 1", "Gravação recusada pelo teste" },
        // The table class keeps the engine's text to itself.
        { "CREATE TRIGGER T_TEST FOR CONFIGURACOES BEFORE INSERT OR UPDATE AS BEGIN IF (NEW.CONFIG = 9) THEN "
          "EXCEPTION E_TEST; END",
            "order settings", "A configuração 9 \"(010) Pedido - Bloquear Data Entrega\" não foi gravada." },
    };
    // The exception is created once; each case adds its trigger and drops it afterwards, so only
    // one trigger is active per run.
    ASSERT_TRUE(TDBConnection::ExecCMDMain(QStringLiteral("CREATE EXCEPTION E_TEST 'Gravação recusada pelo teste'")));
    insertOrder();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.step);
        ASSERT_TRUE(TDBConnection::ExecCMDMain(QString::fromUtf8(c.trigger)));
        // Every option off, so only the steps that run regardless of options touch the database.
        const QString failure = runSync(TSyncOptions { false, false, false, false, false });
        EXPECT_TRUE(failure.contains(QString::fromUtf8(c.message))) << qPrintable(failure);
        // A run that ends in an error never stores its moment.
        EXPECT_EQ(storedLastSync(), 0);
        ASSERT_TRUE(TDBConnection::ExecCMDMain(QStringLiteral("DROP TRIGGER T_TEST")));
    }
}

TEST_F(SyncRun, LogosThatAreNoPictureAreSkippedAndABranchWithoutDigitsIsLogoZero)
{
    // A byte list the test treats as a picture; its size is compared with the written file below.
    const QJsonArray jpeg { 0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 0x4A, 0x46, 0x49, 0x46, 0x00, 0xFF, 0xD9 };
    const QJsonArray text { 0x61, 0x62, 0x63 };
    const QJsonObject table { { QStringLiteral("table"),
                                  QJsonArray { QJsonArray { QStringLiteral("QVRREP_LOGO_ROMANEIO"), 3 },
                                      QJsonArray { QStringLiteral("CNPJ_FILIAL"), 26 } } },
        { QStringLiteral("QVRREP_LOGO_ROMANEIO"), QJsonArray { text, jpeg, QJsonValue() } },
        { QStringLiteral("CNPJ_FILIAL"),
            QJsonArray { QStringLiteral("55.834.947/0001-90"), QStringLiteral("  sem número  "),
                QStringLiteral("55.834.947/0002-70") } } };
    replyOnce(QStringLiteral("TQvrSrvDbaQvrAdmUsuariosFiliais.GetLogosFiliais"), table);
    ASSERT_EQ(runSync(), QString());
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("Imagens/Logo55834947000190.jpg")))) << "not a picture";
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("Imagens/Logo55834947000270.jpg")))) << "no picture";
    // A CNPJ with no digits gives logo number 0.
    QFile logo(dir.file(QStringLiteral("Imagens/Logo0.jpg")));
    ASSERT_TRUE(logo.open(QIODevice::ReadOnly));
    EXPECT_EQ(logo.readAll().size(), jpeg.size());
}

TEST_F(SyncRun, ValueOfTheWrongKindIsARowFailureNotAZero)
{
    const QJsonObject table { { QStringLiteral("table"),
                                  QJsonArray { QJsonArray { QStringLiteral("COND_PGTO"), 26 },
                                      QJsonArray { QStringLiteral("DESCRICAO_COND_PGTO"), 26 } } },
        { QStringLiteral("COND_PGTO"),
            QJsonArray { QStringLiteral("1"), QStringLiteral("abc"), QStringLiteral(" 3 ") } },
        { QStringLiteral("DESCRICAO_COND_PGTO"),
            QJsonArray { QStringLiteral("A Vista"), QStringLiteral("?"), QStringLiteral("30 dias") } } };
    replyOnce(QStringLiteral("TQvrSrvDbaQvrAdmUsuariosCondPgto.GetCondPgtos"), table);
    ASSERT_EQ(runSync(), QString());
    EXPECT_EQ(value(QStringLiteral("select count(*) from CONDICOES_PAGAMENTO where COND_PGTO in (1, 3)")).toInt(), 2);
    // The failed row is not written as code 0, so only 2 rows exist.
    EXPECT_EQ(value(QStringLiteral("select count(*) from CONDICOES_PAGAMENTO")).toInt(), 2) << "no row 0 made up";
    QFile text(logFile);
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    const QString log = QString::fromUtf8(text.readAll());
    EXPECT_TRUE(log.contains(QStringLiteral("'abc' não é um valor válido para a coluna COND_PGTO.")))
        << qPrintable(log);
}

TEST_F(SyncRun, MomentOfTheRunIsStoredAsLocalWallTimeAndReadBackUnshifted)
{
    // Written with the zone letter but unconverted: away from UTC a reader that took the
    // letter at its word would move the next changed-since date by hours.
    const QByteArray previous = qgetenv("TZ");
    // A zone away from UTC, so any shift between writing and reading the moment would show.
    qputenv("TZ", "America/Sao_Paulo");
    // tzset() makes the C library pick up the new TZ.
    tzset();
    TSyncRun run(*connection, report);
    // Runs inline rather than through runSync, to keep the run object for DataSincronizacao().
    const QString failure = [&] {
        try {
            run.Run();
        } catch (const std::exception &error) {
            return QString::fromUtf8(error.what());
        }
        return QString();
    }();
    // Read while the test zone is still set, before TZ is restored.
    const double stored = storedLastSync();
    // Restores the previous TZ, or removes it if it was not set.
    if (previous.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", previous);
    tzset();
    ASSERT_EQ(failure, QString());
    // The tolerance of 1.5 / 86400000 day is 1.5 ms, so milliseconds must survive the round trip.
    EXPECT_NEAR(stored, run.DataSincronizacao(), 1.5 / 86400000) << "milliseconds kept, no shift";
}

TEST_F(SyncRun, DiskWithLessFreeSpaceThanTheRunNeeds_IsRefusedBeforeAnythingIsSent)
{
    // Asks for far more free space than any disk has, so the check before sending fails.
    dir.writeFile(QStringLiteral("QuiveroRepresentantes.conf"), "[Disk]\nSyncMinFreeMB=999999999\n");
    insertOrder();
    const QString failure = runSync();
    EXPECT_TRUE(failure.startsWith(QStringLiteral("Espaço em disco insuficiente para a sincronização.\n\nO disco de \"")))
        << qPrintable(failure);
    EXPECT_TRUE(failure.contains(QStringLiteral("são necessários pelo menos 999999999 MB."))) << qPrintable(failure);
    EXPECT_TRUE(acceptedOrders().isEmpty());
    // Nothing reached the server: no branch call and no accepted order.
    EXPECT_EQ(calls(QStringLiteral("GetFiliais")), 0);
    EXPECT_EQ(pendingOrders(), 1);
    EXPECT_EQ(storedLastSync(), 0);
}

TEST_F(SyncRun, DiskFullInAStep_IsToldInPortugueseWithTheStep)
{
    const struct {
        TSyncRun::TStep step;
        const char *name;
    } cases[] = {
        { TSyncRun::TStep::Clientes, "Clientes" },
        { TSyncRun::TStep::Produtos, "Produtos" },
        { TSyncRun::TStep::Receber, "Posição Financeira" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TSyncRun run(*connection, report);
        // Replaces the step with one that throws the engine's disk-full text for the database
        // file.
        run.SetStep(c.step, [this](TSyncRun &) {
            // What the engine says when the database file cannot grow.
            throw TDatabaseError(QStringLiteral("I/O error during \"write\" operation for file \"%1\"\n"
                                                "Error while trying to write to file\nNo space left on device")
                                     .arg(connection->DB_Database()));
        });
        try {
            run.Run();
            // Reached only if Run did not throw.
            ADD_FAILURE() << "the run went on";
        } catch (const std::exception &error) {
            // Run turns the engine error into DiskFullMessage with the step's Portuguese name.
            EXPECT_EQ(QString::fromUtf8(error.what()), TSyncRun::DiskFullMessage(QString::fromUtf8(c.name)));
        }
        EXPECT_EQ(storedLastSync(), 0);
    }
    EXPECT_EQ(TSyncRun::DiskFullMessage(QStringLiteral("Clientes")),
        QStringLiteral("Disco cheio: a etapa \"Clientes\" da sincronização não pôde gravar seus dados.\n\n"
                       "Libere espaço no disco e sincronize novamente; o que já foi gravado está preservado."));
}

namespace {

// The local database on a disk of its own, 16 MB, that the test can fill up.
class SyncRunOnASmallDisk : public SyncRun {
protected:
    void SetUp() override
    {
        // encodeName gives the path in the file system's encoding, as mount() needs.
        disk = QFile::encodeName(dir.file(QStringLiteral("Dados")));
        QDir().mkpath(QString::fromLocal8Bit(disk));
        // Mounting needs privileges; without them the test is skipped, not failed.
        if (::mount("tmpfs", disk.constData(), "tmpfs", 0, "size=16m") != 0)
            GTEST_SKIP() << "a small disk cannot be mounted here: " << std::strerror(errno);
        // Set only on success, so TearDown unmounts only what was mounted.
        mounted = true;
        SyncRun::SetUp();
    }

    void TearDown() override
    {
        // The base teardown closes the connection first; MNT_DETACH then detaches the mount even
        // if something still holds it.
        SyncRun::TearDown();
        if (mounted)
            ::umount2(disk.constData(), MNT_DETACH);
    }

    // Writes a file until the disk has no room left.
    void fillDisk()
    {
        QFile filler(dir.file(QStringLiteral("Dados/enchimento")));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(64 * 1024, 'x');
        // Writes 64 KiB blocks until a write comes up short or a flush fails.
        while (filler.write(block) == block.size() && filler.flush()) { }
    }

    QByteArray disk;
    bool mounted = false;
};

} // namespace

TEST_F(SyncRunOnASmallDisk, DiskFilledUpDuringAStep_IsToldInPortugueseWithTheStep)
{
    // Requires only 1 MB, so the check before the run passes on the 16 MB disk.
    dir.writeFile(QStringLiteral("QuiveroRepresentantes.conf"), "[Disk]\nSyncMinFreeMB=1\n");
    TSyncRun run(*connection, report);
    run.SetStep(TSyncRun::TStep::Clientes, [this](TSyncRun &) {
        fillDisk();
        // Customers written as the import writes them: a failed write ends the step.
        for (int i = 0; i < 2000; ++i) {
            QString error;
            // A UUID string is 38 characters, so repeated 20 times it is 760; the first 60 go to
            // RAZAO_SOCIAL.
            const QString text = QUuid::createUuid().toString().repeated(20);
            // Any failed write is rethrown with the engine's text, which Run must map to the
            // disk-full message.
            if (TDbaStatement::Write({ QStringLiteral("insert into CLIENTES (CLIENTE, PESSOA, RAZAO_SOCIAL, CNPJ, "
                                                      "OBSERVACOES, CLIENTE_SITUACAO) values (?, 'J', ?, ?, ?, 1)"),
                                         { 1000 + i, text.left(60), QString::number(i), text } },
                    &error)
                != TDbaStatement::Failure::None)
                throw TDatabaseError(error);
        }
    });
    try {
        run.Run();
        // Reached only if 2000 inserts fit after the filler.
        ADD_FAILURE() << "the disk did not fill up";
    } catch (const std::exception &error) {
        EXPECT_EQ(QString::fromUtf8(error.what()), TSyncRun::DiskFullMessage(QStringLiteral("Clientes")));
    }
    EXPECT_EQ(storedLastSync(), 0);
}
