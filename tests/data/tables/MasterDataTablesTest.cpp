/*
 * Checks each master-data table pair (a record class plus its persistence class) against the live
 * schema. One list of table cases, built by allTables in reference order, drives all three tests.
 * fill gives every column a sample value of its kind and then applies the case's overrides, and
 * blankValue gives a column the value its required rule must reject. The first test works on
 * records alone, comparing the IsValid and IsValidConstraint messages with the captions. The other
 * two use the fixture's database: rows written earlier in a loop stay for later cases, and
 * engineError supplies the engine's text that ConstraintMessage must translate.
 */
#include "DBConnection.h"
#include "DatabaseTest.h"
#include "DataSetVirtual.h"
#include "DbaClientes.h"
#include "DbaClientesReceber.h"
#include "DbaClientesSituacao.h"
#include "DbaColecoes.h"
#include "DbaEnderecos.h"
#include "DbaProdutos.h"
#include "DbaProdutosGrades.h"
#include "DbaProdutosTabela.h"
#include "DbaTabelas.h"
#include "DbaTelefones.h"
#include "MemField.h"
#include "QVROrmClient.h"
#include "QvrDateTime.h"
#include "TempProgramDir.h"

#include <gtest/gtest.h>

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <functional>
#include <ostream>

// What every master-data table pair owes the screens and the synchronization, checked
// against the real schema: the required columns with their captions, each column's
// round trip, the generator, the ListCds way and the constraint messages.

namespace {

// Fixture for the two tests that touch the database; the record-only test uses plain TEST and
// needs no connection.
class MasterDataTables : public DatabaseTest
{
protected:

    // The engine's text for a statement that must fail.
    static QString engineError(const QString &sql)
    {
        // A statement that unexpectedly succeeds is recorded as a test failure, but the function
        // still returns lastError's text.
        QSqlQuery query(TDBConnection::Instance()->GetDbxQuiveroRepres());
        EXPECT_FALSE(query.exec(sql)) << qPrintable(sql);
        return query.lastError().text();
    }

};

// A value for column `i` of its kind, different from every other column's.
QVariant sampleValue(const TColumnDef &column, int i)
{
    // Integers start at 1, so no column gets the 0 that blankValue uses for missing. For example,
    // column 3 gives 4 as a whole number, 3.25 as numeric, 2024-01-04 10:03:30 as a date and "3"
    // as text.
    switch (column.kind) {
    case TColumnKind::Integer:
    case TColumnKind::SmallInt:
        return i + 1;
    case TColumnKind::Numeric:
        return i + 0.25;
    case TColumnKind::Timestamp:
    case TColumnKind::Date:
        return TQvrDateTime::FromQDateTime(QDateTime(QDate(2024, 1, 1 + i), QTime(10, i, 30)));
    case TColumnKind::Text:
    case TColumnKind::LongText:
        return QString::number(i);
    }
    // Reached only for a kind outside the cases above; the record then receives an invalid
    // QVariant.
    return {};
}

QVariant blankValue(const TColumnDef &column)
{
    // Text gets two blanks rather than an empty string, so required-text rules must also reject
    // whitespace. Every other kind gets 0, which the first test expects the rules to count as not
    // informed.
    return column.kind == TColumnKind::Text || column.kind == TColumnKind::LongText ? QVariant(QStringLiteral("  "))
                                                                                    : QVariant(0);
}

// One required-column rule of a table, as the validation message names it.
struct TRequiredColumn
{
    const char *column;
    QString caption; // as the user reads it
    // True for rules that IsValidConstraint also checks: a blank key column makes it fail, while a
    // blank non-key column leaves it true.
    bool key;
};

// Everything the three tests need about one table pair. The factories build a fresh object on
// every call, so each check starts from a default record.
struct TTableCase
{
    const char *name;
    std::function<std::unique_ptr<TObjBase>()> record;
    std::function<std::unique_ptr<TDbaPersistBase>()> table;
    // True when ListCds hands back the same dataset on every call, false when each call builds a
    // new one.
    bool filledListCds;
    // Order matters: with every column blank, IsValid reports the last rule and IsValidConstraint
    // the last key rule.
    std::vector<TRequiredColumn> required;                    // in rule order
    std::vector<std::pair<const char *, QVariant>> overrides; // values the schema's references need
};

// Binds the record and persistence types into factory lambdas, so allTables can hold unlike types
// in one vector.
template <class Obj, class Dba>
TTableCase tableCase(const char *name, bool filledListCds, std::vector<TRequiredColumn> required,
                     std::vector<std::pair<const char *, QVariant>> overrides = {})
{
    return {name,
            [] { return std::make_unique<Obj>(); },
            [] { return std::make_unique<Dba>(); },
            filledListCds,
            std::move(required),
            std::move(overrides)};
}

// In reference order: a row of each table may point at rows of the tables before it.
std::vector<TTableCase> allTables()
{
    // Named values for filledListCds: filled marks a table whose ListCds returns its own dataset,
    // copied one that returns a new dataset per call.
    const bool filled = true;
    const bool copied = false;
    // The integer 1 in the COLECAO and TABELA overrides is what sampleValue gives an integer in
    // column 0. It therefore matches a row written earlier in the loop when the referenced key is
    // that table's first column.
    return {
        tableCase<TObjClientes, TDbaClientes>("CLIENTES", copied,
                                              {{"CLIENTE", QStringLiteral("Códio do cliente"), true},
                                               {"PESSOA", QStringLiteral("Tipo de pessoa"), false},
                                               {"RAZAO_SOCIAL", QStringLiteral("Razão social"), false},
                                               {"CNPJ", QStringLiteral("Cnpj/cpf"), false},
                                               {"IE", QStringLiteral("Rg/insc.est."), false}},
                                              {{"CLIENTE_SITUACAO", 3}}),
        tableCase<TObjTelefones, TDbaTelefones>("TELEFONES", filled,
                                                {{"TIPO", QStringLiteral("Tipo"), true},
                                                 {"ORIGEM", QStringLiteral("Origem"), true},
                                                 {"CODIGO", QStringLiteral("Código origem"), true},
                                                 {"TELEFONE", QStringLiteral("Telefone"), false}}),
        tableCase<TObjEnderecos, TDbaEnderecos>("ENDERECOS", filled,
                                                {{"TIPO", QStringLiteral("Tipo"), true},
                                                 {"ORIGEM", QStringLiteral("Origem"), true},
                                                 {"CODIGO", QStringLiteral("Código origem"), true},
                                                 {"ENDER_LOGRAD", QStringLiteral("Logradouro"), false},
                                                 {"ENDER_NUMERO", QStringLiteral("Número"), false},
                                                 {"ENDER_BAIRRO", QStringLiteral("Bairro"), false},
                                                 {"ENDER_NOME_CIDADE", QStringLiteral("Nome cidade"), false},
                                                 {"ENDER_UF", QStringLiteral("Uf"), false},
                                                 {"ENDER_CEP", QStringLiteral("Cep"), false}}),
        tableCase<TObjClientesSituacao, TDbaClientesSituacao>("CLIENTES_SITUACAO", copied,
                                                              {{"CLIENTE_SITUACAO", QStringLiteral("Situação cliente"), true},
                                                               {"DESCRICAO", QStringLiteral("Descrição"), false}},
                                                              {{"CLIENTE_SITUACAO", 77}}),
        tableCase<TObjClientesReceber, TDbaClientesReceber>("CLIENTES_RECEBER", copied,
                                                            {{"CLIENTE", QStringLiteral("Cliente"), true},
                                                             {"NUMERO_DOCUMENTO", QStringLiteral("Documento"), true}}),
        tableCase<TObjColecoes, TDbaColecoes>(
            "COLECOES", copied,
            {{"COLECAO", QStringLiteral("Coleção"), true}, {"DESCRICAO", QStringLiteral("Descrição"), false}}),
        tableCase<TObjTabelas, TDbaTabelas>(
            "TABELAS", copied,
            {{"TABELA", QStringLiteral("Código tabela"), true}, {"DESCRICAO", QStringLiteral("Descrição"), false}}),
        tableCase<TObjProdutos, TDbaProdutos>("PRODUTOS", copied,
                                              {{"PRODUTO", QStringLiteral("Código produto"), true},
                                               {"DESCRICAO", QStringLiteral("Descrição"), false},
                                               {"UNIDADE", QStringLiteral("Unidade"), false},
                                               {"GRADE", QStringLiteral("Grade"), false},
                                               {"COLECAO", QStringLiteral("Coleção"), false}},
                                              {{"COLECAO", 1}}),
        // No captions: the messages are the bare ending.
        tableCase<TObjProdutosTabela, TDbaProdutosTabela>("PRODUTOS_TABELA", filled,
                                                          {{"PRODUTO", QString(), true}, {"TABELA", QString(), true}},
                                                          {{"TABELA", 1}}),
        tableCase<TObjProdutosGrades, TDbaProdutosGrades>("PRODUTOS_GRADES", filled,
                                                          {{"PRODUTO", QStringLiteral("Código produto"), true},
                                                           {"GRADE", QStringLiteral("Sequencia"), true},
                                                           {"TAMANHO", QStringLiteral("Tamanho"), false}}),
    };
}

// Sample values go in first, by position, and overrides second, by name, so an override always
// wins over the sample for the same column.
void fill(TObjBase &record, const TTableCase &tc)
{
    const TTableDef &def = record.Table();
    for (int i = 0; i < int(def.columns.size()); ++i)
        record.SetValue(i, sampleValue(def.columns[size_t(i)], i));
    for (const auto &[column, value] : tc.overrides)
        record.SetValue(def.ColumnIndex(QLatin1String(column)), value);
}

QString notInformed(const QString &caption)
{
    // Trimming drops the separating blank when the caption is empty: PRODUTOS_TABELA's rules give
    // "não informado(a).", while "Tipo" gives "Tipo não informado(a).". The constraint-message
    // test expects the untrimmed form instead.
    return QString(caption + QStringLiteral(" não informado(a).")).trimmed();
}

} // namespace

TEST(MasterDataRules, EachRequiredColumnAloneFailsWithItsCaption_OthersAreOptional)
{
    for (const TTableCase &tc : allTables()) {
        SCOPED_TRACE(tc.name);
        std::unique_ptr<TObjBase> record = tc.record();
        const TTableDef &def = record->Table();
        fill(*record, tc);
        // The filled record must pass first; otherwise a failure below could come from a column
        // other than the one blanked.
        ASSERT_TRUE(record->IsValid()) << qPrintable(record->MessageError());
        for (int i = 0; i < int(def.columns.size()); ++i) {
            const TColumnDef &column = def.columns[size_t(i)];
            SCOPED_TRACE(qPrintable(column.name));
            // Each column is blanked on its own fresh, filled record, so at most one rule can
            // fail.
            std::unique_ptr<TObjBase> blank = tc.record();
            fill(*blank, tc);
            blank->SetValue(i, blankValue(column));
            const auto rule = std::find_if(tc.required.begin(), tc.required.end(),
                                           [&](const TRequiredColumn &r) { return column.name == QLatin1String(r.column); });
            // A column without a rule must block neither check, whatever its kind.
            if (rule == tc.required.end()) {
                EXPECT_TRUE(blank->IsValid()) << qPrintable(blank->MessageError());
                EXPECT_TRUE(blank->IsValidConstraint());
                continue;
            }
            EXPECT_FALSE(blank->IsValid());
            EXPECT_EQ(blank->MessageError(), notInformed(rule->caption));
            // Only key rules are part of IsValidConstraint.
            EXPECT_EQ(blank->IsValidConstraint(), !rule->key);
        }

        // Everything missing: the last rule's message, and the last key rule's before a read.
        std::unique_ptr<TObjBase> empty = tc.record();
        // With every column blank, all rules fail, so the message shows which rule IsValid runs
        // last; ENDERECOS, for example, gives "Cep não informado(a).".
        for (int i = 0; i < int(def.columns.size()); ++i)
            empty->SetValue(i, blankValue(def.columns[size_t(i)]));
        EXPECT_FALSE(empty->IsValid());
        EXPECT_EQ(empty->MessageError(), notInformed(tc.required.back().caption));
        // Every case lists at least one key rule, so lastKey is always a valid iterator here.
        const auto lastKey = std::find_if(tc.required.rbegin(), tc.required.rend(), [](const auto &r) { return r.key; });
        // IsValidConstraint replaces the message left by IsValid; for ENDERECOS it becomes "Código
        // origem não informado(a).".
        EXPECT_FALSE(empty->IsValidConstraint());
        EXPECT_EQ(empty->MessageError(), notInformed(lastKey->caption));
    }
}

TEST_F(MasterDataTables, EveryTable_RoundTripsEachColumnAndHasItsGeneratorAndListWay)
{
    for (const TTableCase &tc : allTables()) {
        SCOPED_TRACE(tc.name);
        std::unique_ptr<TDbaPersistBase> table = tc.table();
        // Both calls must return 1 before any row of this table is written.
        EXPECT_EQ(table->Sequence(0), 1) << "a fresh generator named after the table";
        EXPECT_EQ(table->Sequence(1), 1);

        std::unique_ptr<TObjBase> written = tc.record();
        fill(*written, tc);
        table->SetObject(written.get());
        // Stops the whole test at the first table that cannot be written, since later tables may
        // reference its row.
        ASSERT_TRUE(table->Insert()) << qPrintable(table->MessageError());

        std::unique_ptr<TObjBase> read = tc.record();
        const TTableDef &def = read->Table();
        // Only the key columns are copied, so every other value compared below must come from
        // Select(true).
        for (int key : def.KeyColumns())
            read->SetValue(key, written->Value(key));
        table->SetObject(read.get());
        ASSERT_TRUE(table->Select(true)) << qPrintable(table->MessageError());
        for (int i = 0; i < int(def.columns.size()); ++i) {
            SCOPED_TRACE(qPrintable(def.columns[size_t(i)].name));
            // Values held as doubles are compared with a tolerance; every other kind must match
            // exactly.
            if (written->Value(i).typeId() == QMetaType::Double)
                EXPECT_NEAR(read->Value(i).toDouble(), written->Value(i).toDouble(), 1e-7); // well under a second
            else
                EXPECT_EQ(read->Value(i), written->Value(i));
        }

        // The row inserted above guarantees at least one record. The dataset must start on its
        // first row, with the table's first column as its first field.
        std::shared_ptr<TDataSetVirtual> first = table->ListCds();
        ASSERT_GE(first->RecordCount(), 1);
        EXPECT_EQ(first->CurrentRow(), 0);
        EXPECT_EQ(first->Field(0)->FieldName(), def.columns.front().name);
        // Comparing the pointers from two calls tells a dataset owned by the table object from one
        // built per call.
        std::shared_ptr<TDataSetVirtual> second = table->ListCds();
        EXPECT_EQ(first.get() == second.get(), tc.filledListCds) << "only a filled list belongs to the table object";
    }
}

TEST_F(MasterDataTables, ConstraintMessage_TurnsRealViolationsIntoFieldMessages)
{
    const char *setup[] = {
        "insert into CLIENTES (CLIENTE, CNPJ) values (5, '11.222.333/0001-81')",
        "insert into TELEFONES (TIPO, ORIGEM, CODIGO) values (1, 1, 5)",
        "insert into ENDERECOS (TIPO, ORIGEM, CODIGO) values (1, 1, 5)",
        "insert into CLIENTES_RECEBER (CLIENTE, NUMERO_DOCUMENTO) values (5, 'NF-1')",
        "insert into COLECOES (COLECAO) values (1)",
        "insert into TABELAS (TABELA) values (1)",
        "insert into PRODUTOS (PRODUTO, COLECAO) values ('P1', 1)",
        "insert into PRODUTOS_TABELA (PRODUTO, TABELA) values ('P1', 1)",
        "insert into PRODUTOS_GRADES (PRODUTO, GRADE) values ('P1', 1)",
    };
    // Rows that the failing statements below collide with: every key or unique value repeated
    // there, and the parents that the valid references point at.
    for (const char *sql : setup)
        ASSERT_TRUE(TDBConnection::ExecCMDMain(QString::fromUtf8(sql))) << sql;

    // One engine error and the message ConstraintMessage must derive from its text.
    struct Case
    {
        std::function<std::unique_ptr<TDbaPersistBase>()> table;
        const char *failingSql;
        QString message;
    };
    auto clientes = [] { return std::make_unique<TDbaClientes>(); };
    auto produtos = [] { return std::make_unique<TDbaProdutos>(); };
    auto precos = [] { return std::make_unique<TDbaProdutosTabela>(); };
    // A repeated key or unique value maps to the column's "não informado(a)." message, and a
    // missing referenced row to "é inválido(a)." or, for the situation, "não cadastrado(a).". For
    // example, the second CLIENTES insert repeats only client 5's CNPJ and is reported against
    // Cnpj/cpf.
    const Case cases[] = {
        {clientes, "insert into CLIENTES (CLIENTE, CNPJ) values (5, 'outro')", QStringLiteral("Códio do cliente não informado(a).")},
        {clientes, "insert into CLIENTES (CLIENTE, CNPJ) values (6, '11.222.333/0001-81')",
         QStringLiteral("Cnpj/cpf não informado(a).")},
        {clientes, "insert into CLIENTES (CLIENTE, CLIENTE_SITUACAO) values (7, 42)", QStringLiteral("Situação não cadastrado(a).")},
        {[] { return std::make_unique<TDbaTelefones>(); }, "insert into TELEFONES (TIPO, ORIGEM, CODIGO) values (1, 1, 5)",
         QStringLiteral("Tipo não informado(a).")},
        {[] { return std::make_unique<TDbaEnderecos>(); }, "insert into ENDERECOS (TIPO, ORIGEM, CODIGO) values (1, 1, 5)",
         QStringLiteral("Tipo não informado(a).")},
        {[] { return std::make_unique<TDbaClientesSituacao>(); }, "insert into CLIENTES_SITUACAO (CLIENTE_SITUACAO) values (1)",
         QStringLiteral("Situação cliente não informado(a).")},
        {[] { return std::make_unique<TDbaClientesReceber>(); },
         "insert into CLIENTES_RECEBER (CLIENTE, NUMERO_DOCUMENTO) values (5, 'NF-1')", QStringLiteral("Documento não informado(a).")},
        {[] { return std::make_unique<TDbaColecoes>(); }, "insert into COLECOES (COLECAO) values (1)",
         QStringLiteral("Coleção não informado(a).")},
        {[] { return std::make_unique<TDbaTabelas>(); }, "insert into TABELAS (TABELA) values (1)",
         QStringLiteral("Código tabela não informado(a).")},
        {produtos, "insert into PRODUTOS (PRODUTO, COLECAO) values ('P1', 1)", QStringLiteral("Código produto não informado(a).")},
        {produtos, "insert into PRODUTOS (PRODUTO, COLECAO) values ('P2', 999)", QStringLiteral("Coleção é inválido(a).")},
        // Without a caption only the ending is left, after the separating blank.
        {precos, "insert into PRODUTOS_TABELA (PRODUTO, TABELA) values ('P1', 1)", QStringLiteral(" não informado(a).")},
        {precos, "insert into PRODUTOS_TABELA (PRODUTO, TABELA) values ('NOPE', 1)", QStringLiteral(" é inválido(a).")},
        {precos, "insert into PRODUTOS_TABELA (PRODUTO, TABELA) values ('P1', 999)", QStringLiteral(" é inválido(a).")},
        {[] { return std::make_unique<TDbaProdutosGrades>(); }, "insert into PRODUTOS_GRADES (PRODUTO, GRADE) values ('P1', 1)",
         QStringLiteral("Código produto não informado(a).")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.failingSql);
        // A new table object per case keeps one case's message from leaking into the next.
        std::unique_ptr<TDbaPersistBase> table = c.table();
        // The failing statement runs directly on the connection, not through the table; only its
        // error text reaches ConstraintMessage, whose result is read back as MessageError.
        table->ConstraintMessage(engineError(QString::fromUtf8(c.failingSql)));
        EXPECT_EQ(table->MessageError(), c.message);
    }
}
