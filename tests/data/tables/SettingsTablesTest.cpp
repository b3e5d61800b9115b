/*
 * Exercises the settings tables (settings, payment conditions, billing types, branches, delivery
 * types and items, e-mail accounts) on two levels. The plain TEST cases build records in memory
 * and check their validation messages and defaults without a database. The SettingsTables cases
 * use the OrdersDatabase fixture's database copy to compare each table definition with the schema,
 * then run inserts, selects, updates and listed datasets against it. Duplicate-key checks share
 * expectDuplicateKey, which needs the table's object already set.
 */
#include "DataSetVirtual.h"
#include "DbaCfgemails.h"
#include "DbaCondicoesPagamento.h"
#include "DbaConfiguracoes.h"
#include "DbaFiliais.h"
#include "DbaTipoCobranca.h"
#include "DbaTiposEntregas.h"
#include "DbaTiposEntregasItem.h"
#include "MemField.h"
#include "OrdersTestDatabase.h"

#include <functional>

namespace {

using SettingsTables = OrdersDatabase;

// Every field of the branch is filled (number 3, active 1), so each validation case can clear a
// single field and show which rule it trips.
std::unique_ptr<TObjFiliais> branch(const QString &cnpj)
{
    auto record = std::make_unique<TObjFiliais>();
    record->SetCnpjFilial(cnpj);
    record->SetFilial(3);
    record->SetFantasia(QStringLiteral("Loja Centro"));
    record->SetRazaoSocial(QStringLiteral("Comércio de Roupas D'Ávila Ltda"));
    record->SetEndereco(QStringLiteral("Rua XV, 100 - Curitiba/PR"));
    record->SetTelefones(QStringLiteral("(41) 3333-4444"));
    record->SetEmail(QStringLiteral("centro@example.com"));
    record->SetHost(QStringLiteral("https://example.com"));
    record->SetAtivo(1);
    return record;
}

// A complete account with key 1. The password holds quote, dash and semicolon characters, so later
// checks can show it is stored and read back character for character.
std::unique_ptr<TObjCfgemails> account()
{
    auto record = std::make_unique<TObjCfgemails>();
    record->SetIdemail(1);
    record->SetEmail(QStringLiteral("vendas@example.com"));
    record->SetLogin(QStringLiteral("vendas"));
    record->SetPasswrd(QStringLiteral("q+/8Zz0='--;"));
    record->SetServersmtp(QStringLiteral("smtp.example.com"));
    record->SetAutenticado(1);
    record->SetPortaEnvio(587);
    record->SetAssinatura(QStringLiteral("Atenciosamente,\nEquipe de Vendas"));
    record->SetCripto(2);
    return record;
}

// Inserts the record, then the same key again: the engine's text names the
// primary key and maps to the key's message.
void expectDuplicateKey(TDbaPersistBase &table, const QString &constraint, const QString &fieldMessage)
{
    // The first insert must succeed, or the second one would not test a duplicate. After the
    // second fails, MessageError holds the engine's raw text, which must name the constraint.
    // ConstraintMessage then rewrites that text into the key's field message. The result is
    // trimmed before comparing, so surrounding whitespace does not matter.
    ASSERT_TRUE(table.Insert()) << qPrintable(table.MessageError());
    EXPECT_FALSE(table.Insert());
    EXPECT_TRUE(table.MessageError().contains(constraint)) << qPrintable(table.MessageError());
    table.ConstraintMessage(table.MessageError());
    EXPECT_EQ(table.MessageError().trimmed(), fieldMessage);
}

} // namespace

TEST(SettingsRecords, Validation_ReportsTheLastFailingRuleOfEachTable)
{
    // The label is prepended to missing. The delivery tables' messages carry no label and are
    // compared against bare as a whole.
    const QString missing = QStringLiteral(" não informado(a).");
    const QString bare = QStringLiteral("não informado(a).");
    // Each case gives the expected MessageError after IsValid and after IsValidConstraint, and an
    // empty string means that check passes. The two checks can fail on different fields. For an
    // empty setting, IsValid stops on Descrição while the constraint check stops on Configuração.
    const ValidationCase cases[] = {
        {"empty setting", [] { return std::make_unique<TObjConfiguracoes>(); }, QStringLiteral("Descrição") + missing,
         QStringLiteral("Configuração") + missing},
        {"setting without code",
         [] {
             auto r = std::make_unique<TObjConfiguracoes>();
             r->SetDescricao(QStringLiteral("(006) Número de Dias p/Entrega"));
             return r;
         },
         QStringLiteral("Configuração") + missing, QStringLiteral("Configuração") + missing},
        {"empty billing type", [] { return std::make_unique<TObjTipoCobranca>(); },
         QStringLiteral("Descrição") + missing, QStringLiteral("Tipo de cobrança") + missing},
        {"billing type without description",
         [] {
             auto r = std::make_unique<TObjTipoCobranca>();
             // Giving only the key satisfies the constraint check, but IsValid still fails on the
             // description.
             r->SetTipoCobranca(QStringLiteral("BOL"));
             return r;
         },
         QStringLiteral("Descrição") + missing, {}},
        {"empty branch", [] { return std::make_unique<TObjFiliais>(); }, QStringLiteral("Telefones") + missing,
         QStringLiteral("Cnpj/cpf") + missing},
        {"branch without address",
         [] {
             // An address of spaces alone counts as missing, so blank text does not pass the
             // required check.
             auto r = branch(QStringLiteral("11.222.333/0001-81"));
             r->SetEndereco(QStringLiteral("  "));
             return r;
         },
         QStringLiteral("Endereco") + missing, {}},
        {"branch without e-mail, site and number", [] {
             // E-mail, site and branch number 0 are all optional: with them cleared, both checks
             // pass.
             auto r = branch(QStringLiteral("11.222.333/0001-81"));
             r->SetEmail({});
             r->SetHost({});
             r->SetFilial(0);
             return r;
         },
         {}, {}},
        {"empty delivery type", [] { return std::make_unique<TObjTiposEntregas>(); }, bare, bare},
        {"delivery type with code 0",
         [] {
             // Code 0 counts as no key, so a description does not save the record from either
             // check.
             auto r = std::make_unique<TObjTiposEntregas>();
             r->SetTipentDescricao(QStringLiteral("Transportadora"));
             return r;
         },
         bare, bare},
        {"delivery item without description",
         [] {
             // Key 4 passes the constraint check; only the missing description fails IsValid.
             auto r = std::make_unique<TObjTiposEntregasItem>();
             r->SetTipoEntregaItem(4);
             r->SetTeitemDiasEntrega(30);
             return r;
         },
         bare, {}},
        {"complete e-mail account", [] { return account(); }, {}, {}},
        // The password is kept in the credential store, not in the row.
        {"e-mail account without password",
         [] {
             auto r = account();
             r->SetPasswrd({});
             return r;
         },
         {}, {}},
        {"e-mail account without password and server",
         [] {
             // Once the password is already empty, clearing the server is what makes IsValid fail,
             // while the key still passes the constraint check.
             auto r = account();
             r->SetPasswrd({});
             r->SetServersmtp({});
             return r;
         },
         QStringLiteral("Servidor") + missing, {}},
        {"e-mail account without id",
         [] {
             // Id 0 counts as a missing key for both checks.
             auto r = account();
             r->SetIdemail(0);
             return r;
         },
         QStringLiteral("Id") + missing, QStringLiteral("Id") + missing},
    };
    // expectValidation sets a SCOPED_TRACE for each case, so a failure names its scenario.
    for (const ValidationCase &c : cases)
        expectValidation(c);
}

TEST(SettingsRecords, BranchDefault_KeepsActiveAndEmptiesTheRest)
{
    std::unique_ptr<TObjFiliais> record = branch(QStringLiteral("11.222.333/0001-81"));
    // Default keeps the active flag and resets the other fields.
    record->Default();
    EXPECT_EQ(record->GetAtivo(), 1);
    for (int column = 0; column < 8; ++column)
        EXPECT_EQ(record->Value(column).toString(), column == 1 ? QStringLiteral("0") : QString()) << column;
    // Default keeps whatever active value the record holds, whether 1 or 0.
    record->SetAtivo(0);
    record->Default();
    EXPECT_EQ(record->GetAtivo(), 0);
    // A new branch starts at 0, so Default's result differs from a freshly built record.
    EXPECT_EQ(TObjFiliais().GetAtivo(), 0) << "a new branch starts inactive";
}

TEST_F(SettingsTables, EverySettingsTable_MatchesTheSchemaAndReachesItsGenerator)
{
    TDbaConfiguracoes settings;
    TDbaCondicoesPagamento conditions;
    TDbaTipoCobranca billing;
    TDbaFiliais branches;
    TDbaTiposEntregas deliveryTypes;
    TDbaTiposEntregasItem deliveryItems;
    TDbaCfgemails accounts;
    // Every table class is checked the same way through its TDbaPersistBase interface.
    for (TDbaPersistBase *table : std::initializer_list<TDbaPersistBase *>{
             &settings, &conditions, &billing, &branches, &deliveryTypes, &deliveryItems, &accounts}) {
        // Names must match the schema one for one, in rdb$field_position order, not just as a set.
        EXPECT_EQ(definedColumns(table->Table()), schemaColumns(table->Table().name));
        // The generator is restarted at 9, and both Sequence calls must give 10. List must return
        // as many columns as the definition has.
        expectGeneratorAndList(*table);
    }
}

TEST_F(SettingsTables, Setting_LongTextRoundTripsAndAnEmptyOneIsNull)
{
    QString longText;
    // Two thousand lines of accents, quotes, semicolons, double dashes, an emoji and CRLF endings
    // make a long text that must come back exactly.
    for (int line = 0; line < 2000; ++line)
        longText += QStringLiteral("linha %1: ação 'aspas' ; -- 😀\r\n").arg(line);
    longText += QStringLiteral("fim");

    TObjConfiguracoes setting;
    setting.SetConfig(7);
    setting.SetDescricao(QStringLiteral("(002) Nome do Vendedor/Representante"));
    setting.SetTipo(2);
    setting.SetTextos(QStringLiteral("João D'Ávila"));
    setting.SetValores(1.25);
    setting.SetTextosLongos(longText);
    TDbaConfiguracoes table;
    table.SetObject(&setting);
    ASSERT_TRUE(table.Insert());

    // This setting never sets its long text. After both inserts, exactly one row has TEXTOS_LONGOS
    // null, so an empty long text is stored as NULL.
    TObjConfiguracoes empty;
    empty.SetConfig(5);
    empty.SetDescricao(QStringLiteral("(006) Número de Dias p/Entrega"));
    empty.SetCodigo(10);
    table.SetObject(&empty);
    ASSERT_TRUE(table.Insert());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CONFIGURACOES WHERE TEXTOS_LONGOS IS NULL")), 1);

    TObjConfiguracoes read;
    read.SetConfig(7);
    table.SetObject(&read);
    // Select(true) looks up by the key set on read (7) and fills the rest of the record from the
    // row.
    ASSERT_TRUE(table.Select(true));
    EXPECT_EQ(read.GetTextosLongos(), longText);
    EXPECT_EQ(read.GetTextos(), QStringLiteral("João D'Ávila"));
    EXPECT_EQ(read.GetTipo(), 2);
    EXPECT_DOUBLE_EQ(read.GetValores(), 1.25);

    // The synchronization's upsert of a setting.
    TObjConfiguracoes days;
    days.SetConfig(5);
    days.SetDescricao(QStringLiteral("(006) Número de Dias p/Entrega"));
    days.SetCodigo(15);
    table.SetObject(&days);
    // Select(false) must leave the record's fields as set. The update then writes code 15, not the
    // 10 already stored.
    ASSERT_TRUE(table.Select(false));
    ASSERT_TRUE(table.Update());
    EXPECT_EQ(count(QStringLiteral("SELECT CODIGO FROM CONFIGURACOES WHERE CONFIG = 5")), 15);
}

TEST_F(SettingsTables, FilledLists_CarryTheCaptionsAndRowsInKeyOrder)
{
    TDbaTipoCobranca billing;
    // Codes are inserted out of key order, and the listing must come back as BOL, CAR, DEP.
    for (const char *code : {"DEP", "BOL", "CAR"}) {
        TObjTipoCobranca type;
        type.SetTipoCobranca(QLatin1String(code));
        type.SetDescricao(QStringLiteral("Tipo ") + QLatin1String(code));
        billing.SetObject(&type);
        ASSERT_TRUE(billing.Insert());
    }
    std::shared_ptr<TDataSetVirtual> types = billing.ListCds();
    // DisplayLabel comes from the table definition's caption, not the column name.
    EXPECT_EQ(types->FieldByName(QStringLiteral("TIPO_COBRANCA"))->DisplayLabel(), QStringLiteral("Tipo de cobrança"));
    QStringList codes;
    for (types->First(); !types->Eof(); types->Next())
        codes << types->FieldByName(QStringLiteral("TIPO_COBRANCA"))->Value().toString();
    EXPECT_EQ(codes, (QStringList{QStringLiteral("BOL"), QStringLiteral("CAR"), QStringLiteral("DEP")}));

    TObjConfiguracoes setting;
    setting.SetConfig(9);
    setting.SetDescricao(QStringLiteral("(010) Pedido - Bloquear Data Entrega"));
    setting.SetCodigo(1);
    setting.SetTextosLongos(QStringLiteral("texto\nlongo"));
    TDbaConfiguracoes settings;
    settings.SetObject(&setting);
    ASSERT_TRUE(settings.Insert());
    std::shared_ptr<TDataSetVirtual> rows = settings.ListCds();
    // The inserted setting is the only row the listing returns.
    ASSERT_EQ(rows->RecordCount(), 1);
    const struct
    {
        const char *field;
        QString caption;
    } captions[] = {{"CONFIG", QStringLiteral("Configuração")}, {"CODIGO", QStringLiteral("Códigos")},
                    {"TEXTOS_LONGOS", QStringLiteral("Textos longos")}};
    for (const auto &caption : captions)
        EXPECT_EQ(rows->FieldByName(QLatin1String(caption.field))->DisplayLabel(), caption.caption);
    // The long text column is listed as a Memo field and keeps its line break.
    EXPECT_EQ(rows->FieldByName(QStringLiteral("TEXTOS_LONGOS"))->DataType(), TFieldType::Memo);
    EXPECT_EQ(rows->FieldByName(QStringLiteral("TEXTOS_LONGOS"))->Value().toString(), QStringLiteral("texto\nlongo"));
    EXPECT_EQ(rows->FieldByName(QStringLiteral("CODIGO"))->Value().toInt(), 1);
}

TEST_F(SettingsTables, Branch_SelectFillsEveryColumnOrLeavesTheRecordWhenMissing)
{
    std::unique_ptr<TObjFiliais> record = branch(QStringLiteral("11.222.333/0001-81"));
    TDbaFiliais table;
    table.SetObject(record.get());
    // Branches are keyed by CNPJ, so a repeated CNPJ maps to the Cnpj/cpf message.
    expectDuplicateKey(table, QStringLiteral("PK_FILIAIS"), QStringLiteral("Cnpj/cpf não informado(a)."));

    std::unique_ptr<TObjFiliais> missing = branch(QStringLiteral("55.666.777/0001-99"));
    table.SetObject(missing.get());
    // Selecting an absent key fails with the not-registered message and does not touch the
    // record's fields.
    EXPECT_FALSE(table.Select());
    EXPECT_EQ(table.MessageError(), QStringLiteral("Registro não cadastrado(a)."));
    EXPECT_EQ(missing->GetFantasia(), QStringLiteral("Loja Centro")) << "a missing row leaves the record alone";

    TObjFiliais read;
    read.SetCnpjFilial(QStringLiteral("11.222.333/0001-81"));
    table.SetObject(&read);
    ASSERT_TRUE(table.Select());
    // Every defined column read back equals what was inserted.
    for (int column = 0; column < int(TObjFiliais::Definition().columns.size()); ++column)
        EXPECT_EQ(read.Value(column), record->Value(column)) << column;

    std::shared_ptr<TDataSetVirtual> branches = table.ListCds();
    EXPECT_EQ(branches->RecordCount(), 2) << "the template's placeholder branch and the new one";
    // The current row of the listing is the newly inserted branch.
    EXPECT_EQ(branches->FieldByName(QStringLiteral("CNPJ_FILIAL"))->Value().toString(),
              QStringLiteral("11.222.333/0001-81"));
}

TEST_F(SettingsTables, EmailAccount_KeepsTheEncodedPasswordAsGiven)
{
    std::unique_ptr<TObjCfgemails> record = account();
    TDbaCfgemails table;
    table.SetObject(record.get());
    // The stored column must equal the password exactly as set, with no encoding applied on
    // insert.
    expectDuplicateKey(table, QStringLiteral("PK_CFGEMAILS"), QStringLiteral("Id não informado(a)."));
    EXPECT_EQ(TDBConnection::GetCMDStr(QStringLiteral("SELECT PASSWRD FROM CFGEMAILS WHERE IDEMAIL = 1")),
              QStringLiteral("q+/8Zz0='--;"));

    // Only port and encryption change. Reading back then shows the updated values, while the
    // password, signature and authentication stay as inserted.
    record->SetPortaEnvio(465);
    record->SetCripto(1);
    ASSERT_TRUE(table.Update()) << qPrintable(table.MessageError());
    TObjCfgemails read;
    read.SetIdemail(1);
    table.SetObject(&read);
    ASSERT_TRUE(table.Select());
    EXPECT_EQ(read.GetPasswrd(), QStringLiteral("q+/8Zz0='--;"));
    EXPECT_EQ(read.GetAssinatura(), QStringLiteral("Atenciosamente,\nEquipe de Vendas"));
    EXPECT_EQ(read.GetPortaEnvio(), 465);
    EXPECT_EQ(read.GetCripto(), 1);
    EXPECT_EQ(read.GetAutenticado(), 1);
}

TEST_F(SettingsTables, DeliveryTables_RoundTripAndDuplicatesGiveTheBareMessage)
{
    TObjTiposEntregas type;
    type.SetTipoEntregaId(2);
    type.SetTipentDescricao(QStringLiteral("Retira na loja"));
    TDbaTiposEntregas types;
    types.SetObject(&type);
    // Neither delivery table's key has a label, so both duplicates map to the bare message.
    expectDuplicateKey(types, QStringLiteral("PK_TIPOS_ENTREGAS"), QStringLiteral("não informado(a)."));

    TObjTiposEntregasItem item;
    item.SetTipoEntregaItem(4);
    item.SetTeitemDescricao(QStringLiteral("Sob encomenda"));
    item.SetTeitemDiasEntrega(45);
    TDbaTiposEntregasItem items;
    items.SetObject(&item);
    expectDuplicateKey(items, QStringLiteral("PK_TIPOS_ENTREGAS_ITEM"), QStringLiteral("não informado(a)."));

    TObjTiposEntregasItem read;
    read.SetTipoEntregaItem(4);
    items.SetObject(&read);
    ASSERT_TRUE(items.Select());
    EXPECT_EQ(read.GetTeitemDescricao(), QStringLiteral("Sob encomenda"));
    EXPECT_EQ(read.GetTeitemDiasEntrega(), 45);
    std::shared_ptr<TDataSetVirtual> rows = types.ListCds();
    // The listing returns only the single type inserted above.
    ASSERT_EQ(rows->RecordCount(), 1);
    EXPECT_EQ(rows->FieldByName(QStringLiteral("TIPENT_DESCRICAO"))->Value().toString(),
              QStringLiteral("Retira na loja"));
}
