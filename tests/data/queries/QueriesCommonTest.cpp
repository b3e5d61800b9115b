/*
 * Tests the shared query helpers against the database that the QueriesDatabase fixture prepares.
 * The helpers under test are the TDbaListConfiguracoes settings singleton, the branch list, order
 * branch and status writes, overdue receivables, the quote list, the email-password encoding and
 * the TDbaReadScope transaction guard. CommonQueries seeds CONFIGURACOES rows through setting()
 * before the singleton is first fetched, because fetching it is what loads those values. Its
 * TearDown releases the singleton, so every test starts with no cached instance. Tests read and
 * change rows directly through run(), value() and rows() to check what each helper wrote.
 */
#include "DataSetVirtual.h"
#include "DatabaseError.h"
#include "DbaCommon.h"
#include "DbaListConfiguracoes.h"
#include "DbaReadScope.h"
#include "QueriesTest.h"
#include "QvrSettings.h"

#include <QObject>
#include <QSet>
#include <QSettings>

#include <functional>
#include <stdexcept>

using namespace queries;

namespace {

class CommonQueries : public QueriesDatabase {
protected:
    // Releases the singleton before the base teardown. Without this, an instance cached by one
    // test would carry its values into the next, and Exists() would already be true where tests
    // expect false.
    void TearDown() override
    {
        TDbaListConfiguracoes::ReleaseInstance();
        QueriesDatabase::TearDown();
    }

    // Upserts on CONFIG, so seeding the same code twice overwrites the row instead of failing on a
    // duplicate key. DESCRICAO is derived from the number and TIPO is always 1; a text-only
    // setting passes a null CODIGO.
    void setting(int config, const QVariant &codigo, const QVariant &textos = nullText())
    {
        run(QStringLiteral("update or insert into CONFIGURACOES (CONFIG, DESCRICAO, TIPO, CODIGO, TEXTOS)"
                           " values (?, ?, 1, ?, ?) matching (CONFIG)"),
            { config, QStringLiteral("Configuração %1").arg(config), codigo, textos });
    }

    // Turns a comma-separated list into a set, so neither order nor empty parts affect
    // comparisons. For example, "0,2001," gives {"0", "2001"}.
    static QSet<QString> items(const QString &list)
    {
        const QStringList parts = list.split(QLatin1Char(','), Qt::SkipEmptyParts);
        return QSet<QString>(parts.begin(), parts.end());
    }
};

} // namespace

// The constructor must throw rather than build a second instance. Exists() staying false
// afterwards shows that the failed construction registered nothing.
TEST_F(CommonQueries, DirectConstruction_IsRefusedWithTheSingletonMessage)
{
    try {
        TDbaListConfiguracoes direct;
        ADD_FAILURE() << "constructed";
    } catch (const std::logic_error &error) {
        EXPECT_EQ(
            QString::fromUtf8(error.what()), QStringLiteral("Objeto Singleton. Utilize o método \"GetInstance\"."));
    }
    EXPECT_FALSE(TDbaListConfiguracoes::Exists());
}

// With no rows, each getter falls back to its own default: -1 for the two codes, an empty string
// for texts, 1 for days, 0 for the table and false for both flags.
TEST_F(CommonQueries, ConfigurationWithoutRows_GivesTheMissingValues)
{
    // Reload alone does not create the cache.
    TDbaListConfiguracoes::Reload();
    EXPECT_FALSE(TDbaListConfiguracoes::Exists());

    // GetInstance creates the cache lazily and hands back the same pointer on every later call.
    TDbaListConfiguracoes *cfg = TDbaListConfiguracoes::GetInstance();
    ASSERT_TRUE(TDbaListConfiguracoes::Exists());
    EXPECT_EQ(TDbaListConfiguracoes::GetInstance(), cfg);
    EXPECT_EQ(cfg->GetCfgPedidoVendedorPadrao(), -1);
    EXPECT_EQ(cfg->GetCfgExportacaoEmailPedido(), QString());
    EXPECT_EQ(cfg->GetCfgPedidoCongPgtoPadrao(), -1);
    EXPECT_EQ(cfg->GetCfgPedidoTipoCobranca(), QString());
    EXPECT_EQ(cfg->GetCfgPedidoDiasEntrada(), 1);
    EXPECT_EQ(cfg->GetCfgPedidoTabelaPreco(), 0);
    EXPECT_FALSE(cfg->GetCfgBloqueiarDataEntrega());
    EXPECT_FALSE(cfg->GetCfgPedidoAlteraValorUnitario());
}

// Each getter reads one CONFIG number: numbers in CODIGO and texts in TEXTOS. Codes 9 and 10
// stored as 1 read as true. Row 7 is seeded only to show that an extra row disturbs nothing.
TEST_F(CommonQueries, ConfigurationRows_AreReadByCode)
{
    setting(1, 7);
    setting(2, nullInt(), QStringLiteral("pedidos@quivero.test"));
    setting(3, 30);
    setting(4, nullInt(), QStringLiteral("BOL"));
    setting(5, 12);
    setting(6, 2);
    setting(7, nullInt(), QStringLiteral("Maria")); // not cached
    setting(9, 1);
    setting(10, 1);
    TDbaListConfiguracoes *cfg = TDbaListConfiguracoes::GetInstance();
    EXPECT_EQ(cfg->GetCfgPedidoVendedorPadrao(), 7);
    EXPECT_EQ(cfg->GetCfgExportacaoEmailPedido(), QStringLiteral("pedidos@quivero.test"));
    EXPECT_EQ(cfg->GetCfgPedidoCongPgtoPadrao(), 30);
    EXPECT_EQ(cfg->GetCfgPedidoTipoCobranca(), QStringLiteral("BOL"));
    EXPECT_EQ(cfg->GetCfgPedidoDiasEntrada(), 12);
    EXPECT_EQ(cfg->GetCfgPedidoTabelaPreco(), 2);
    EXPECT_TRUE(cfg->GetCfgBloqueiarDataEntrega());
    EXPECT_TRUE(cfg->GetCfgPedidoAlteraValorUnitario());
}

// Reload refreshes the existing instance in place, so the pointer taken before it sees the new
// values.
TEST_F(CommonQueries, Reload_ResetsTheFirstFiveCodesAndKeepsTheOthers)
{
    setting(1, 7);
    setting(5, 12);
    setting(6, 2);
    setting(9, 1);
    setting(10, 1);
    TDbaListConfiguracoes *cfg = TDbaListConfiguracoes::GetInstance();
    ASSERT_EQ(cfg->GetCfgPedidoTabelaPreco(), 2);

    // Rows 1, 6 and 10 are removed; 5 and 9 are changed, so each kind of change is seen after
    // Reload.
    run(QStringLiteral("delete from CONFIGURACOES where CONFIG in (1, 6, 10)"));
    setting(5, 0);
    setting(9, 2);
    // Code 5 now holds 0 yet reads back as 1, and code 9 holds 2 yet reads false, so only the
    // value 1 counts as true.
    TDbaListConfiguracoes::Reload();
    EXPECT_EQ(cfg->GetCfgPedidoVendedorPadrao(), -1);
    EXPECT_EQ(cfg->GetCfgPedidoDiasEntrada(), 1);
    EXPECT_FALSE(cfg->GetCfgBloqueiarDataEntrega());
    // Rows 6 and 10 are gone: their values stay as they were.
    EXPECT_EQ(cfg->GetCfgPedidoTabelaPreco(), 2);
    EXPECT_TRUE(cfg->GetCfgPedidoAlteraValorUnitario());
}

// With true, GetFiliais adds a placeholder row whose CNPJ is "ALL" and whose FILIAL is 0 ahead of
// the real branches. The owner passed in becomes the data set's Qt parent, so the caller does not
// delete it.
TEST_F(CommonQueries, Branches_ComeByNumberWithTheAllRowFirst)
{
    QObject owner;
    TDataSetVirtual *all = TDbaCommon().GetFiliais(&owner, true);
    EXPECT_EQ(all->parent(), &owner);
    QStringList rows;
    for (all->First(); !all->Eof(); all->Next())
        rows << all->FieldByName(QStringLiteral("CNPJ_FILIAL"))->AsString() + QLatin1Char('/')
                + all->FieldByName(QStringLiteral("FANTASIA"))->AsString();
    // The placeholder and Centro are both branch 1; the closed branch is left out.
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows.first(), QStringLiteral("ALL/<Selecionar>"));
    // The two middle rows are compared as a set because their relative order is not fixed. Only
    // the placeholder's first place and the north branch's last place are.
    EXPECT_EQ(QSet<QString>(rows.begin() + 1, rows.end() - 1),
        QSet<QString>({ kCentro + QStringLiteral("/Loja Centro"), kPadrao + QStringLiteral("/Filial Padrão") }));
    EXPECT_EQ(rows.last(), kNorte + QStringLiteral("/Loja Norte"));
    all->First();
    EXPECT_EQ(all->FieldByName(QStringLiteral("FILIAL"))->AsInteger(), 0);
    EXPECT_TRUE(all->ReadOnly());

    // With no owner, the caller owns the result. Without the all-row, only the three open branches
    // remain.
    std::unique_ptr<TDataSetVirtual> branches(TDbaCommon().GetFiliais(nullptr, false));
    EXPECT_EQ(branches->RecordCount(), 3);
    EXPECT_FALSE(branches->Locate(QStringLiteral("CNPJ_FILIAL"), QStringLiteral("ALL")));
}

// A blank CNPJ is refused with false and leaves order 4 on the placeholder branch. A real CNPJ
// moves the placeholder's orders to it and deletes the placeholder branch row, while orders
// already on another branch stay put.
TEST_F(CommonQueries, PlaceholderBranch_IsReplacedByTheRealOne)
{
    TDbaCommon common;
    EXPECT_FALSE(common.SetPedidosFilial(QStringLiteral("  ")));
    EXPECT_EQ(value(QStringLiteral("select CNPJ_FILIAL from PEDIDOS where PEDIDO = 4")).toString(), kPadrao);

    EXPECT_TRUE(common.SetPedidosFilial(kCentro));
    EXPECT_EQ(value(QStringLiteral("select CNPJ_FILIAL from PEDIDOS where PEDIDO = 4")).toString(), kCentro);
    EXPECT_EQ(value(QStringLiteral("select count(*) from FILIAIS where CNPJ_FILIAL = ?"), { kPadrao }).toInt(), 0);
    EXPECT_EQ(value(QStringLiteral("select CNPJ_FILIAL from PEDIDOS where PEDIDO = 2")).toString(), kNorte);
}

// The two lookups report a miss differently: an unknown customer gives 0, while an unknown order
// gives -1.
TEST_F(CommonQueries, BackOfficeCodes_FindLocalCustomersAndOrders)
{
    TDbaCommon common;
    EXPECT_EQ(common.GetCodigoCliente(502), 2);
    EXPECT_EQ(common.GetCodigoCliente(999), 0);
    EXPECT_EQ(common.GetPedidoRep(2001), 3);
    EXPECT_EQ(common.GetPedidoRep(7777), -1);
}

// Customer 1 has two titles inserted out of date order, and customer 2 has one that must never
// appear in customer 1's list or message.
TEST_F(CommonQueries, Receivables_AreListedByDueDateAndWrittenAsAMessage)
{
    const QString receivable = QStringLiteral("insert into CLIENTES_RECEBER values (?, ?, ?, ?, ?, ?)");
    run(receivable,
        { 1, QStringLiteral("DOC-2"), QDateTime(QDate(2024, 4, 15), QTime(14, 30)), 99.9, 1, QStringLiteral("NF-2") });
    run(receivable,
        { 1, QStringLiteral(" DOC-1 "), QDateTime(QDate(2024, 4, 10), QTime(0, 0)), 1234.5, nullInt(), nullText() });
    run(receivable,
        { 2, QStringLiteral("DOC-9"), QDateTime(QDate(2024, 4, 1), QTime(0, 0)), 10.0, nullInt(), nullText() });

    TDbaCommon common;
    // Rows come sorted by due date, so DOC-1, due on 10 April, is first although it was inserted
    // second. The cursor starts on row 0, and money shows with a dot for thousands and a comma for
    // decimals.
    std::unique_ptr<TDataSetVirtual> titles = common.GetReceberVencidos(1);
    ASSERT_EQ(titles->RecordCount(), 2);
    EXPECT_EQ(titles->CurrentRow(), 0);
    EXPECT_EQ(titles->FieldByName(QStringLiteral("VALOR"))->DisplayText(), QStringLiteral("1.234,50"));
    // The message joins titles with a bare carriage return. The document is trimmed, a midnight
    // due date shows the date alone, and a date with a time shows it to the second. A customer
    // with no titles gets just the heading.
    EXPECT_EQ(common.GetReceberVencidosMsg(1),
        QStringLiteral("Titulo(s) Vencidos:\rDOC-1 - 10/04/2024 - 1.234,50\rDOC-2 - 15/04/2024 14:30:00 - 99,90"));
    EXPECT_EQ(common.GetReceberVencidosMsg(3), QStringLiteral("Titulo(s) Vencidos:"));

    // SetDeleteReceber empties the whole table, not only one customer's titles; customer 2's row
    // goes too.
    common.SetDeleteReceber();
    EXPECT_EQ(value(QStringLiteral("select count(*) from CLIENTES_RECEBER")).toInt(), 0);
}

// Order 3's history comes oldest first, and order 1 has none. SetStatusPedido writes the
// back-office number into QVRADM_PEDIDO and the status code into STATUS in one call.
TEST_F(CommonQueries, OrderStatus_HistoryAndBackOfficeNumbers)
{
    TDbaCommon common;
    std::unique_ptr<TDataSetVirtual> history = common.GetStatusPedido(3);
    ASSERT_EQ(history->RecordCount(), 2);
    EXPECT_EQ(history->ValueAt(0, QStringLiteral("DESCRICAO_STATUS")).toString(), QStringLiteral("Pedido"));
    EXPECT_EQ(history->ValueAt(1, QStringLiteral("DESCRICAO_STATUS")).toString(), QStringLiteral("Em Producao"));
    EXPECT_EQ(history->ValueAt(1, QStringLiteral("OBSERVACAO")).toString(), QStringLiteral("Em produção"));
    EXPECT_EQ(common.GetStatusPedido(1)->RecordCount(), 0);

    common.SetStatusPedido(1, 3005, 4);
    const QList<QSqlRecord> order = rows(QStringLiteral("select QVRADM_PEDIDO, STATUS from PEDIDOS where PEDIDO = 1"));
    ASSERT_EQ(order.size(), 1);
    EXPECT_EQ(order.first().value(0).toInt(), 3005);
    EXPECT_EQ(order.first().value(1).toInt(), 4);
}

// Each trigger raises the same engine exception, so every write under test is refused by the
// database itself.
TEST_F(CommonQueries, RefusedWrites_ReachTheCallerWithTheEngineText)
{
    run(QStringLiteral("create exception E_BLOQUEIO 'escrita bloqueada'"));
    run(QStringLiteral(
        "create trigger TR_PEDIDOS_BLOQUEIO for PEDIDOS before update as begin exception E_BLOQUEIO; end"));
    run(QStringLiteral(
        "create trigger TR_RECEBER_BLOQUEIO for CLIENTES_RECEBER before delete as begin exception E_BLOQUEIO; end"));
    run(QStringLiteral("insert into CLIENTES_RECEBER values (?, ?, ?, ?, ?, ?)"),
        { 1, QStringLiteral("DOC-1"), QDateTime(QDate(2024, 4, 10), QTime(0, 0)), 10.0, nullInt(), nullText() });

    struct Case {
        const char *name;
        std::function<void(TDbaCommon &)> write;
    };
    const Case cases[] = {
        { "SetPedidosFilial", [](TDbaCommon &common) { common.SetPedidosFilial(kCentro); } },
        { "SetDeleteReceber", [](TDbaCommon &common) { common.SetDeleteReceber(); } },
        { "SetStatusPedido", [](TDbaCommon &common) { common.SetStatusPedido(1, 3005, 4); } },
    };
    // A fresh TDbaCommon per case keeps one refused write from affecting the next. The message
    // must carry the engine's own text for the caller to show.
    for (const Case &c : cases) {
        TDbaCommon common;
        try {
            c.write(common);
            ADD_FAILURE() << c.name << " reported nothing";
        } catch (const TDatabaseError &error) {
            EXPECT_TRUE(error.Message().contains(QLatin1String("escrita bloqueada")))
                << c.name << ": " << qPrintable(error.Message());
        }
    }
    // Nothing changed after the refusals. Order 4 keeps its branch, and the placeholder branch row
    // still exists, so SetPedidosFilial's move and delete did not take effect apart from each
    // other.
    EXPECT_EQ(value(QStringLiteral("select CNPJ_FILIAL from PEDIDOS where PEDIDO = 4")).toString(), kPadrao);
    EXPECT_EQ(value(QStringLiteral("select count(*) from FILIAIS where CNPJ_FILIAL = ?"), { kPadrao }).toInt(), 1);
    EXPECT_EQ(value(QStringLiteral("select count(*) from CLIENTES_RECEBER")).toInt(), 1);
    EXPECT_EQ(value(QStringLiteral("select STATUS from PEDIDOS where PEDIDO = 1")).toInt(), 0);
}

// With true, every order's back-office quote number is listed. With false, orders of excluded
// statuses are dropped. Once all quote numbers are null, the result is an empty string, which
// shows that the "0" came from a row and not from a default.
TEST_F(CommonQueries, QuoteList_LeavesOutClosedOrdersUnlessAllAreAsked)
{
    TDbaCommon common;
    EXPECT_EQ(items(common.GetListaOrcamentos(true)),
        QSet<QString>({ QStringLiteral("0"), QStringLiteral("2001"), QStringLiteral("2002") }));
    // Order 2 awaits approval (99); order 4 has no quote at all.
    EXPECT_EQ(items(common.GetListaOrcamentos(false)), QSet<QString>({ QStringLiteral("0"), QStringLiteral("2001") }));
    run(QStringLiteral("update PEDIDOS set QVRADM_ORCAMENTO = null"));
    EXPECT_EQ(common.GetListaOrcamentos(true), QString());
}

// The key comes from GetKeyCfgEmail, and the loop covers empty, accented, emoji, long and
// line-break passwords. Neither the password nor, for an empty one, the key may show in the stored
// text. Every stored line stays within 76 characters, and Decrypt must give back the exact input.
TEST_F(CommonQueries, EmailPassword_RoundTripsThroughItsEncoding)
{
    const QString key = TDbaCommon::GetKeyCfgEmail();
    EXPECT_EQ(key, QStringLiteral("[5C0FA2E9B4D17386E0A5C2F8D3B61749]"));
    for (const QString &password : { QString(), QStringLiteral("s3nh@"), QStringLiteral("Ação çé ü 🙂"),
             QString(120, QLatin1Char('x')), QStringLiteral("with\r\nbreak") }) {
        const QString stored = TDbaCommon::Encrypt(password, key);
        EXPECT_FALSE(stored.contains(password.isEmpty() ? key : password));
        for (const QString &line : stored.split(QStringLiteral("\r\n")))
            EXPECT_LE(line.size(), 76);
        EXPECT_EQ(TDbaCommon::Decrypt(stored, key), password) << qPrintable(stored);
    }
    // An exact expected result fixes the stored form, so a change to the encoding breaks this
    // check even if the round trip still works.
    EXPECT_EQ(TDbaCommon::Encrypt(QStringLiteral("abc"), QStringLiteral("[K]")), QStringLiteral("W0tdYWJj"));
    // A long value breaks its Base64 into lines of 76.
    EXPECT_EQ(TDbaCommon::Encrypt(QString(120, QLatin1Char('x')), key).count(QStringLiteral("\r\n")), 2);
}

// Malformed or unexpected stored text reads back as an empty password instead of throwing or
// returning partial text. This includes text with a space inside otherwise valid output.
TEST_F(CommonQueries, StoredPasswordThatIsNotBase64_ReadsAsEmpty)
{
    const QString key = TDbaCommon::GetKeyCfgEmail();
    for (const QString &stored : { QStringLiteral("not base64!"), QStringLiteral("@@@@"), QStringLiteral("ção="),
             QStringLiteral("/w=="), QStringLiteral("W0td YWJj") })
        EXPECT_EQ(TDbaCommon::Decrypt(stored, key), QString()) << qPrintable(stored);
}

// The key is read from the INI file each time it is asked for. The inner block destroys the
// QSettings object, which writes the value to disk before GetKeyCfgEmail reads it.
TEST_F(CommonQueries, EmailKey_ComesFromTheSettingsFile)
{
    {
        QSettings settings(TQvrSettings::FilePath(), QSettings::IniFormat);
        settings.setValue(QString::fromLatin1(TQvrSettings::EmailCipherKey.key), QStringLiteral("[OUTRA]"));
    }
    EXPECT_EQ(TDbaCommon::GetKeyCfgEmail(), QStringLiteral("[OUTRA]"));
}

// A read scope opened with no transaction running starts one and commits it when it closes, so
// none is left open.
TEST_F(CommonQueries, ReadScope_CommitsItsOwnTransactionButNeverTheCallers)
{
    {
        TDbaReadScope read;
        EXPECT_TRUE(connection.InTransaction());
        EXPECT_EQ(TDbaCommon().GetStatusPedido(3)->RecordCount(), 2);
    }
    EXPECT_FALSE(connection.InTransaction());

    // A write of the caller stays the caller's to roll back.
    connection.StartTransaction();
    run(QStringLiteral("update PEDIDOS set STATUS = 5 where PEDIDO = 1"));
    {
        // When the caller already has a transaction, the scope joins it. Closing the scope does
        // not commit, so the caller can still roll back its update of order 1.
        TDbaReadScope read;
        EXPECT_EQ(TDbaCommon().GetStatusPedido(1)->RecordCount(), 0);
    }
    EXPECT_TRUE(connection.InTransaction());
    connection.RollbackTransaction();
    EXPECT_EQ(value(QStringLiteral("select STATUS from PEDIDOS where PEDIDO = 1")).toInt(), 0);
}
