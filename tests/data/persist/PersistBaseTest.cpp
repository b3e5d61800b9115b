/*
 * Exercises the persistence layer: the literal renderers that build SQL text, record validation,
 * and table classes that insert, select, update, delete and list rows. The sample table uses the
 * ExecSQL style and TDbaCondicoesPagamento uses the direct style. sampleTable() is the one
 * definition shared by TObjAmostra and TDbaAmostra; the fixture creates the matching T_AMOSTRA
 * table and its sequence after the base fixture has opened the database. Checks that depend on
 * what is committed read through committedCount, a second attachment that cannot see the rows of
 * an open transaction. The transaction tests depend on the nesting level and rollback-only flag
 * that the connection keeps across every table object.
 */
#include "DBConnection.h"
#include "DataSetVirtual.h"
#include "DatabaseTest.h"
#include "DbaCondicoesPagamento.h"
#include "DbaTransaction.h"
#include "MemField.h"
#include "QVROrmClient.h"
#include "QvrDateTime.h"
#include "QvrSettings.h"
#include "TempProgramDir.h"

#include <gtest/gtest.h>

#include <QSqlQuery>

#include <functional>

namespace {

// A table with one column of every kind, written in the ExecSQL style.
const TTableDef &sampleTable()
{
    // Built once on first use and returned by reference, so every TObjAmostra and TDbaAmostra
    // shares one definition. The record macros index the columns in the order given here, so
    // CODIGO is 0 and TEXTO is 6, and inserting a column in the middle shifts every index after
    // it. The two lists after the columns name Código and Tipo, the labels that the validation
    // messages in the record test read back. PK_T_AMOSTRA is the constraint whose engine error
    // ConstraintMessage turns into the Código message.
    static const TTableDef table{
        QStringLiteral("T_AMOSTRA"),
        {
            {QStringLiteral("CODIGO"), TColumnKind::Integer, QStringLiteral("Código"), 0, {}, true},
            {QStringLiteral("TIPO"), TColumnKind::SmallInt, QStringLiteral("Tipo")},
            {QStringLiteral("NOME"), TColumnKind::Text, QStringLiteral("Nome"), 40},
            {QStringLiteral("VALOR"), TColumnKind::Numeric, QStringLiteral("Valor"), 0, QStringLiteral("###,###,##0.00")},
            {QStringLiteral("MOMENTO"), TColumnKind::Timestamp, QStringLiteral("Momento")},
            {QStringLiteral("DIA"), TColumnKind::Date, QStringLiteral("Dia")},
            {QStringLiteral("TEXTO"), TColumnKind::LongText, QStringLiteral("Texto")},
        },
        {{0, QStringLiteral("Código"), true}, {1, QStringLiteral("Tipo")}},
        {{QStringLiteral("PK_T_AMOSTRA"), QStringLiteral("Código"), TConstraintKind::Key}},
        TWriteStyle::ExecSQL,
    };
    return table;
}

class TObjAmostra : public TObjBase
{
public:
    // Default() runs after the base has taken the table definition, so a new record starts from
    // its column defaults. The record test relies on such a record having neither code nor type,
    // which makes both validations fail.
    TObjAmostra() : TObjBase(sampleTable()) { Default(); }
    // Each macro pairs a getter and a setter with the column at the given index of sampleTable().
    // MOMENTO and DIA use doubles because the tests store in them the date-time numbers that at()
    // returns.
    QVR_COLUMN_INT(Codigo, 0)
    QVR_COLUMN_SMALLINT(Tipo, 1)
    QVR_COLUMN_TEXT(Nome, 2)
    QVR_COLUMN_DOUBLE(Valor, 3)
    QVR_COLUMN_DOUBLE(Momento, 4)
    QVR_COLUMN_DOUBLE(Dia, 5)
    QVR_COLUMN_TEXT(Texto, 6)
};

class TDbaAmostra : public TDbaPersistBase
{
public:
    // The Virtual way makes ListCds copy the reader into a new dataset on each call, which the
    // ListCds test tells apart from the shared, filled dataset of the direct-style table.
    TDbaAmostra() : TDbaPersistBase(sampleTable(), TListCdsWay::Virtual) {}
};

class PersistBase : public DatabaseTest
{
protected:
    void SetUp() override
    {
        // The base fixture opens the connection that every TDBConnection call below uses.
        DatabaseTest::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function, so this check keeps the
        // table from being created on a connection that is not there.
        if (HasFatalFailure())
            return;
        // The DDL has to match sampleTable(): the same column names, VARCHAR(40) for NOME, and a
        // primary key named PK_T_AMOSTRA so the duplicate-key test finds that name in the engine
        // text. NUMERIC(18,4) keeps four decimals, enough for the 1234.5678 round trip.
        ASSERT_TRUE(TDBConnection::ExecCMDMain(QStringLiteral(
            "CREATE TABLE T_AMOSTRA (CODIGO INTEGER NOT NULL, TIPO SMALLINT, NOME VARCHAR(40), VALOR NUMERIC(18,4), "
            "MOMENTO TIMESTAMP, DIA DATE, TEXTO BLOB SUB_TYPE TEXT, CONSTRAINT PK_T_AMOSTRA PRIMARY KEY (CODIGO))")));
        // The generator test restarts this sequence and reads it through the table object.
        ASSERT_TRUE(TDBConnection::ExecCMDMain(QStringLiteral("CREATE SEQUENCE SEQ_T_AMOSTRA")));
    }

    // Inserts a sample row through the table class.
    static bool insert(TDbaAmostra &table, int codigo, const QString &nome = QStringLiteral("AMOSTRA"))
    {
        // Code and type are both set because a record with either one at zero fails validation,
        // and Insert refuses it before writing.
        TObjAmostra record;
        record.SetCodigo(codigo);
        record.SetTipo(1);
        record.SetNome(nome);
        // SetObject takes the address of this local record; it is reset to nullptr right after
        // Insert, so the table holds no address of the record once the record is gone.
        table.SetObject(&record);
        // The result is passed on as is; callers read the reason for a false from
        // table.MessageError().
        const bool inserted = table.Insert();
        table.SetObject(nullptr);
        return inserted;
    }

    // What another attachment sees: only committed rows.
    int committedCount(const QString &sql) const
    {
        // Stays -1 when the attachment cannot open or the query returns no row, so a failure to
        // look never passes as a count of zero.
        int result = -1;
        {
            // A second, separately named attachment to the same database file. It sees only what
            // the fixture's connection has committed, which is how the transaction tests tell a
            // pending write from a committed one.
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("observer"));
            other.setDatabaseName(connection.DB_Database());
            other.setUserName(QStringLiteral("sysdba"));
            other.setPassword(TQvrSettings::Text(TQvrSettings::LocalDatabasePassword));
            if (other.open()) {
                QSqlQuery query(other);
                if (query.exec(sql) && query.next())
                    result = query.value(0).toInt();
            }
            other.close();
        }
        // removeDatabase runs only after the block above has destroyed the QSqlDatabase and
        // QSqlQuery objects. Qt warns, and keeps the connection in use, while a handle to it still
        // exists.
        QSqlDatabase::removeDatabase(QStringLiteral("observer"));
        return result;
    }
};

// Converts calendar parts to the program's date-time number through TQvrDateTime, so tests set and
// compare MOMENTO and DIA in the same units the records store.
double at(int y, int m, int d, int h = 0, int min = 0, int s = 0)
{
    return TQvrDateTime::FromQDateTime(QDateTime(QDate(y, m, d), QTime(h, min, s)));
}

} // namespace

TEST(PersistLiterals, RenderersWriteTheLiteralOfEachKind)
{
    // Integers render without quotes and keep their sign.
    EXPECT_EQ(TDbaPersistBase::SqlInt(0), QStringLiteral("0"));
    EXPECT_EQ(TDbaPersistBase::SqlInt(-42), QStringLiteral("-42"));
    // A text made only of blanks renders as the bare keyword null, and single quotes inside a text
    // are doubled within the quoted literal.
    EXPECT_EQ(TDbaPersistBase::SqlStr(QStringLiteral("   ")), QStringLiteral("null"));
    EXPECT_EQ(TDbaPersistBase::SqlStr(QStringLiteral("O'Hara")), QStringLiteral("'O''Hara'"));
    // Floats take the shortest text that reads back: 12.5 and 0.1 keep that form, zero has no
    // decimals, and a very small value such as 0.000001 uses the exponent form 1E-6.
    EXPECT_EQ(TDbaPersistBase::SqlFloat(12.5), QStringLiteral("12.5"));
    EXPECT_EQ(TDbaPersistBase::SqlFloat(0.1), QStringLiteral("0.1"));
    EXPECT_EQ(TDbaPersistBase::SqlFloat(0), QStringLiteral("0"));
    EXPECT_EQ(TDbaPersistBase::SqlFloat(1234567.25), QStringLiteral("1234567.25"));
    EXPECT_EQ(TDbaPersistBase::SqlFloat(0.000001), QStringLiteral("1E-6"));
    // The first argument picks the form: 0 writes date and time, 1 the date only, 2 the time only,
    // 3 the date at midnight and 4 the date at the last second. All forms are quoted, with the
    // month first.
    EXPECT_EQ(TDbaPersistBase::SqlDate(0, at(2023, 3, 5, 14, 7, 9)), QStringLiteral("'03/05/2023 14:07:09'"));
    EXPECT_EQ(TDbaPersistBase::SqlDate(0, at(2024, 1, 1)), QStringLiteral("'01/01/2024 00:00:00'"));
    EXPECT_EQ(TDbaPersistBase::SqlDate(1, at(2023, 3, 5, 14, 7, 9)), QStringLiteral("'03/05/2023'"));
    EXPECT_EQ(TDbaPersistBase::SqlDate(2, at(2023, 3, 5, 14, 7, 9)), QStringLiteral("'14:07:09'"));
    EXPECT_EQ(TDbaPersistBase::SqlDate(3, at(2023, 3, 5, 14, 7, 9)), QStringLiteral("'03/05/2023 00:00:00'"));
    EXPECT_EQ(TDbaPersistBase::SqlDate(4, at(2023, 3, 5, 14, 7, 9)), QStringLiteral("'03/05/2023 23:59:59'"));
    // Zero, and any value below one day (a time with no date), render as null rather than as a
    // literal.
    EXPECT_EQ(TDbaPersistBase::SqlDate(0, 0), QStringLiteral("null"));
    EXPECT_EQ(TDbaPersistBase::SqlDate(0, 0.5), QStringLiteral("null")) << "a bare time of day is no date";
    // The default text is trimmed, and the alias repeats the column name, so the select list keeps
    // its field name.
    EXPECT_EQ(TDbaPersistBase::SqlCoalesce(QStringLiteral("VALOR"), QStringLiteral(" 0 ")),
              QStringLiteral("coalesce(VALOR, 0) as VALOR"));
}

TEST(PersistRecord, SettersTrimAndTheLastFailingRuleGivesTheMessage)
{
    TObjAmostra record;
    // Setters trim spaces, tabs and line breaks at both ends.
    record.SetNome(QStringLiteral(" \t nome \r\n"));
    EXPECT_EQ(record.GetNome(), QStringLiteral("nome"));
    // IsValid checks the required fields and keeps the message of the last one that failed. Code
    // and type are both missing here, and Tipo is listed after Código, so the Tipo message wins.
    EXPECT_FALSE(record.IsValid());
    EXPECT_EQ(record.MessageError(), QStringLiteral("Tipo não informado(a)."));
    EXPECT_TRUE(record.IsMessage());
    // IsValidConstraint checks the key constraint, which is labelled Código, and replaces the
    // message with its own.
    EXPECT_FALSE(record.IsValidConstraint());
    EXPECT_EQ(record.MessageError(), QStringLiteral("Código não informado(a)."));
    record.SetCodigo(-1);
    record.SetTipo(2);
    // Only zero counts as not given, so a code of -1 passes. With the type also set, no rule fails
    // and no message remains.
    EXPECT_TRUE(record.IsValid()) << "a negative code is not zero";
    EXPECT_FALSE(record.IsMessage());
}

TEST_F(PersistBase, GeneratorProtocol_PeeksWithZeroAndAdvancesOtherwise)
{
    // After the restart at 41, the next number the sequence would give is 42.
    ASSERT_TRUE(TDBConnection::ExecCMDMain(QStringLiteral("ALTER SEQUENCE SEQ_T_AMOSTRA RESTART WITH 41")));
    TDbaAmostra table;
    // Sequence(0) reports the next number without taking it, so asking twice gives 42 both times.
    // Sequence(1) then takes 42, and the peek after that shows 43.
    EXPECT_EQ(table.Sequence(0), 42);
    EXPECT_EQ(table.Sequence(0), 42) << "peeking does not use the number";
    EXPECT_EQ(table.Sequence(1), 42);
    EXPECT_EQ(table.SequenceStr(0), QStringLiteral("43"));
}

TEST_F(PersistBase, EveryKind_RoundTripsWithBlankTextAndZeroDatesAsNull)
{
    TObjAmostra record;
    TDbaAmostra table;
    // The table holds the address of record through the insert; later the same table object is
    // pointed at read.
    table.SetObject(&record);
    record.SetCodigo(1);
    record.SetTipo(3);
    // Blank text must be stored as NULL, not as spaces.
    record.SetNome(QStringLiteral("   "));
    record.SetValor(1234.5678);
    // 0.75 is a time of day with no date part, so it is written as NULL and reads back as 0.
    record.SetMomento(0.75);
    // DIA is a DATE column: the 18:30 part is dropped on write, so the read is compared with
    // midnight of the same day.
    record.SetDia(at(2024, 2, 29, 18, 30));
    // Ten thousand characters, plus accented letters and a character outside the basic plane,
    // check that the long text column keeps both length and encoding.
    record.SetTexto(QString(10000, QLatin1Char('x')) + QStringLiteral("ção😀"));
    ASSERT_TRUE(table.Insert()) << qPrintable(table.MessageError());

    // Checks the stored form directly rather than through the object, so the NULLs are seen as the
    // engine holds them.
    EXPECT_EQ(TDBConnection::GetCMDInt32(QStringLiteral(
                  "SELECT COUNT(*) FROM T_AMOSTRA WHERE NOME IS NULL AND MOMENTO IS NULL AND DIA = '2024-02-29'")),
              1);

    TObjAmostra read;
    read.SetCodigo(1);
    table.SetObject(&read);
    // Select(true) finds the row by the key already set on read and loads its columns into that
    // object.
    ASSERT_TRUE(table.Select(true));
    EXPECT_EQ(read.GetTipo(), 3);
    EXPECT_EQ(read.GetNome(), QString());
    EXPECT_DOUBLE_EQ(read.GetValor(), 1234.5678);
    EXPECT_EQ(read.GetMomento(), 0);
    EXPECT_DOUBLE_EQ(read.GetDia(), at(2024, 2, 29)) << "a date column keeps no time";
    EXPECT_EQ(read.GetTexto(), record.GetTexto());
}

TEST_F(PersistBase, HostileTexts_AreStoredVerbatimAndNeverChangeTheStatement)
{
    // Each text carries quotes, statement separators or comment markers, and each must be stored
    // as one value of NOME.
    const QString texts[] = {
        QStringLiteral("O'Hara"), QStringLiteral("x'; DELETE FROM T_AMOSTRA; --"), QStringLiteral("' or 1=1 --"),
        QStringLiteral("a;b;c"), QStringLiteral("çãõ 😀 \"quoted\""),
    };
    TDbaAmostra table;
    int code = 0;
    // Codes 1 to 5 follow the array order, so the second loop pairs each code with the text
    // written under it.
    for (const QString &text : texts) {
        TObjAmostra record;
        record.SetCodigo(++code);
        record.SetTipo(1);
        record.SetNome(text);
        table.SetObject(&record);
        ASSERT_TRUE(table.Insert()) << qPrintable(text) << qPrintable(table.MessageError());
    }
    code = 0;
    for (const QString &text : texts) {
        TObjAmostra read;
        read.SetCodigo(++code);
        table.SetObject(&read);
        ASSERT_TRUE(table.Select(true));
        EXPECT_EQ(read.GetNome(), text);
    }
    // Five rows left shows that no text ran as a statement of its own and none removed a row.
    EXPECT_EQ(TDBConnection::GetCMDInt32(QStringLiteral("SELECT COUNT(*) FROM T_AMOSTRA")), int(std::size(texts)));
}

TEST_F(PersistBase, DuplicateKey_ExecSqlStyleKeepsTheEngineTextDirectStyleKeepsItsOwn)
{
    TObjAmostra record;
    record.SetCodigo(7);
    record.SetTipo(1);
    TDbaAmostra sample;
    sample.SetObject(&record);
    ASSERT_TRUE(sample.Insert());
    // The second insert of code 7 breaks the primary key. The ExecSQL style leaves the engine's
    // error text, which names PK_T_AMOSTRA, in MessageError.
    EXPECT_FALSE(sample.Insert());
    EXPECT_TRUE(sample.MessageError().contains(QLatin1String("PK_T_AMOSTRA"))) << qPrintable(sample.MessageError());
    // ConstraintMessage maps that text to the label of the constraint in sampleTable(), which
    // gives the Código message.
    sample.ConstraintMessage(sample.MessageError());
    EXPECT_EQ(sample.MessageError(), QStringLiteral("Código não informado(a)."));

    TObjCondicoesPagamento condition;
    condition.SetCondPgto(1);
    condition.SetDescricao(QStringLiteral("À VISTA"));
    TDbaCondicoesPagamento direct;
    direct.SetObject(&condition);
    ASSERT_TRUE(direct.Insert());
    // A known message set beforehand shows whether the direct-style insert changes it. On a
    // duplicate it does not, and the count below shows that nothing was written.
    direct.SetMessageError(QStringLiteral("anterior"));
    EXPECT_FALSE(direct.Insert());
    EXPECT_EQ(direct.MessageError(), QStringLiteral("anterior"));
    EXPECT_EQ(TDBConnection::GetCMDInt32(QStringLiteral("SELECT COUNT(*) FROM CONDICOES_PAGAMENTO")), 1);
}

TEST_F(PersistBase, SelectUpdateDeleteAndTheirRefusals)
{
    TObjCondicoesPagamento condition;
    TDbaCondicoesPagamento table;
    table.SetObject(&condition);
    // An empty record is refused by validation before any statement runs, with the message for the
    // missing description.
    EXPECT_FALSE(table.Insert());
    EXPECT_EQ(table.MessageError(), QStringLiteral("Descrição não informado(a)."));
    // A select with the key at zero is refused with the key's own message. A key that is set but
    // matches no row gives the not-registered message instead.
    EXPECT_FALSE(table.Select(true));
    EXPECT_EQ(table.MessageError(), QStringLiteral("Condição de pagamento não informado(a)."));

    condition.SetCondPgto(30);
    EXPECT_FALSE(table.Select(true));
    EXPECT_EQ(table.MessageError(), QStringLiteral("Registro não cadastrado(a)."));
    condition.SetDescricao(QStringLiteral("30 DIAS"));
    ASSERT_TRUE(table.Insert());

    TObjCondicoesPagamento probe;
    probe.SetCondPgto(30);
    probe.SetDescricao(QStringLiteral("mantida"));
    table.SetObject(&probe);
    // Select(false) only tests that the row exists and leaves the fields of probe as they were.
    EXPECT_TRUE(table.Select(false));
    EXPECT_EQ(probe.GetDescricao(), QStringLiteral("mantida")) << "an existence test leaves the record alone";
    probe.SetDescricao(QStringLiteral("30/60 DIAS"));
    ASSERT_TRUE(table.Update());
    EXPECT_EQ(TDBConnection::GetCMDStr(QStringLiteral("SELECT DESCRICAO FROM CONDICOES_PAGAMENTO WHERE COND_PGTO = 30")),
              QStringLiteral("30/60 DIAS"));

    // Delete is refused while the connection is not marked as master user, and the count shows the
    // row stays. Restoring the flag lets the same call succeed.
    connection.SetMasterUser(false);
    EXPECT_FALSE(table.Delete());
    EXPECT_EQ(table.MessageError(), QStringLiteral("Acesso Restrito."));
    EXPECT_EQ(TDBConnection::GetCMDInt32(QStringLiteral("SELECT COUNT(*) FROM CONDICOES_PAGAMENTO")), 1);
    connection.SetMasterUser(true);
    EXPECT_TRUE(table.Delete());
    EXPECT_EQ(TDBConnection::GetCMDInt32(QStringLiteral("SELECT COUNT(*) FROM CONDICOES_PAGAMENTO")), 0);
}

TEST_F(PersistBase, ListCds_FilledKeepsTheDeclaredFieldsVirtualCopiesTheReader)
{
    TDbaCondicoesPagamento conditions;
    // Inserted as 20 then 10, so the list's own key order can be seen.
    for (int code : {20, 10}) {
        TObjCondicoesPagamento condition;
        condition.SetCondPgto(code);
        condition.SetDescricao(QStringLiteral("C%1").arg(code));
        conditions.SetObject(&condition);
        ASSERT_TRUE(conditions.Insert());
    }
    std::shared_ptr<TDataSetVirtual> filled = conditions.ListCds();
    // The filled way returns the dataset held by the table object: calling ListCds again gives the
    // same pointer, and the dataset still holds two records, not four.
    ASSERT_EQ(filled->RecordCount(), 2);
    EXPECT_EQ(filled->FieldByName(QStringLiteral("COND_PGTO"))->DisplayLabel(), QStringLiteral("Condição de pagamento"));
    EXPECT_EQ(filled->CurrentValue(0).toInt(), 10) << "key order, positioned on the first";
    EXPECT_EQ(conditions.ListCds().get(), filled.get()) << "the filled dataset belongs to the table object";
    EXPECT_EQ(filled->RecordCount(), 2);

    TObjAmostra record;
    record.SetCodigo(5);
    record.SetTipo(1);
    record.SetValor(2.5);
    TDbaAmostra sample;
    sample.SetObject(&record);
    ASSERT_TRUE(sample.Insert());
    // The virtual way copies the reader into a new dataset on each call, so a second call gives a
    // different pointer.
    std::shared_ptr<TDataSetVirtual> copied = sample.ListCds();
    ASSERT_EQ(copied->RecordCount(), 1);
    EXPECT_DOUBLE_EQ(copied->FieldByName(QStringLiteral("VALOR"))->Value().toDouble(), 2.5);
    EXPECT_NE(sample.ListCds().get(), copied.get());
}

TEST_F(PersistBase, RefusedCommit_IsAFailureWithTheEngineTextAndWritesNothing)
{
    // The engine checks this at commit time, after the statement itself succeeded.
    ASSERT_TRUE(TDBConnection::ExecCMDMain(QStringLiteral("CREATE EXCEPTION E_RECUSA 'confirmacao recusada'")));
    // The commit trigger raises E_RECUSA when either table holds a row named RECUSAR, so the
    // INSERT itself succeeds and only the commit fails.
    ASSERT_TRUE(TDBConnection::ExecCMDMain(QStringLiteral(
        "CREATE TRIGGER TR_RECUSA ON TRANSACTION COMMIT AS BEGIN "
        "IF (EXISTS(SELECT 1 FROM T_AMOSTRA WHERE NOME = 'RECUSAR') "
        "OR EXISTS(SELECT 1 FROM CONDICOES_PAGAMENTO WHERE DESCRICAO = 'RECUSAR')) THEN EXCEPTION E_RECUSA; END")));

    TDbaAmostra sample;
    // With no transaction open, Insert runs and commits its own statement. The refused commit
    // makes it return false, with the exception text in MessageError.
    EXPECT_FALSE(insert(sample, 1, QStringLiteral("RECUSAR")));
    EXPECT_TRUE(sample.MessageError().contains(QLatin1String("confirmacao recusada")))
        << qPrintable(sample.MessageError());
    EXPECT_EQ(TDBConnection::GetCMDInt32(QStringLiteral("SELECT COUNT(*) FROM T_AMOSTRA")), 0);
    EXPECT_TRUE(insert(sample, 1)) << "the refused transaction holds no lock on the key: "
                                   << qPrintable(sample.MessageError());
    // The same refusal through the plain command path. The observer still sees the committed row
    // named AMOSTRA, so the update was undone.
    EXPECT_FALSE(TDBConnection::ExecCMDMain(QStringLiteral("UPDATE T_AMOSTRA SET NOME = 'RECUSAR' WHERE CODIGO = 1")));
    EXPECT_EQ(committedCount(QStringLiteral("SELECT COUNT(*) FROM T_AMOSTRA WHERE NOME = 'AMOSTRA'")), 1);

    // A direct-style table keeps its message for a refused statement, not for a refused commit.
    TObjCondicoesPagamento condition;
    condition.SetCondPgto(1);
    condition.SetDescricao(QStringLiteral("RECUSAR"));
    TDbaCondicoesPagamento direct;
    direct.SetObject(&condition);
    direct.SetMessageError(QStringLiteral("anterior"));
    // The trigger also checks CONDICOES_PAGAMENTO, so this insert fails at commit, and the prior
    // message is replaced by the engine's text.
    EXPECT_FALSE(direct.Insert());
    EXPECT_TRUE(direct.MessageError().contains(QLatin1String("confirmacao recusada")))
        << qPrintable(direct.MessageError());
    condition.SetDescricao(QStringLiteral("A VISTA"));
    ASSERT_TRUE(direct.Insert()) << qPrintable(direct.MessageError());
    condition.SetDescricao(QStringLiteral("RECUSAR"));
    // Changing the stored description to RECUSAR is refused at commit in the same way, so the
    // observer still counts the committed A VISTA row.
    EXPECT_FALSE(direct.Update());
    EXPECT_EQ(
        committedCount(QStringLiteral("SELECT COUNT(*) FROM CONDICOES_PAGAMENTO WHERE DESCRICAO = 'A VISTA'")), 1);
}

TEST_F(PersistBase, NestedTransaction_CommitsOnlyAtTheOutermostLevel)
{
    TDbaAmostra sample;
    // The outer level is opened directly on the connection; inserts made through the helper join
    // it instead of committing on their own.
    ASSERT_TRUE(connection.StartTransaction());
    ASSERT_TRUE(insert(sample, 1));
    {
        // A helper that opens its own transaction inside the caller's.
        TDbaTransaction inner;
        // TDbaTransaction joins the level that is already open.
        ASSERT_TRUE(inner.IsActive());
        ASSERT_TRUE(insert(sample, 2));
        // The inner Commit reports success but only closes its own level; the transaction stays
        // open, as the next checks show.
        EXPECT_TRUE(inner.Commit());
    }
    EXPECT_TRUE(connection.InTransaction());
    EXPECT_EQ(committedCount(QStringLiteral("SELECT COUNT(*) FROM T_AMOSTRA")), 0)
        << "nothing commits before the outermost level";
    ASSERT_TRUE(insert(sample, 3));
    EXPECT_TRUE(connection.CommitTransaction()) << qPrintable(connection.TransactionError());
    EXPECT_FALSE(connection.InTransaction());
    // Only the outermost CommitTransaction makes rows 1 to 3 visible to the observer.
    EXPECT_EQ(committedCount(QStringLiteral("SELECT COUNT(*) FROM T_AMOSTRA")), 3);

    ASSERT_TRUE(insert(sample, 4));
    EXPECT_EQ(committedCount(QStringLiteral("SELECT COUNT(*) FROM T_AMOSTRA")), 4)
        << "later writes commit on their own";
}

TEST_F(PersistBase, FailedPartOfTheCallersTransaction_RollsBackTheWhole)
{
    struct Case {
        const char *name;
        // Each case performs its failing part inside the transaction that the loop body opened.
        std::function<void(TDbaAmostra &)> failPart;
    };
    const Case cases[] = {
        { "a row the engine refuses", [](TDbaAmostra &sample) { EXPECT_FALSE(insert(sample, 1)); } },
        { "an inner level rolled back",
            [](TDbaAmostra &sample) {
                // The inner level is destroyed without Commit, which ends that level as rolled
                // back and leaves the whole transaction marked rollback-only.
                TDbaTransaction inner;
                ASSERT_TRUE(insert(sample, 2));
            } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TDbaAmostra sample;
        ASSERT_TRUE(connection.StartTransaction());
        // Code 1 is written first, so the first case's insert of code 1 breaks the primary key.
        ASSERT_TRUE(insert(sample, 1));
        c.failPart(sample);
        // Either failure leaves the connection flagged, so later writes and the final commit are
        // refused.
        EXPECT_TRUE(connection.IsRollbackOnly());
        EXPECT_FALSE(insert(sample, 3)) << "a write that would be rolled back is not reported as done";
        EXPECT_EQ(
            sample.MessageError(), QStringLiteral("Gravação não realizada: uma parte anterior da transação falhou."));
        // The commit is refused and the transaction ends rolled back, so no row of the case
        // survives.
        EXPECT_FALSE(connection.CommitTransaction());
        EXPECT_EQ(connection.TransactionError(), QStringLiteral("Gravação desfeita: uma parte da transação falhou."));
        EXPECT_FALSE(connection.InTransaction());
        EXPECT_EQ(TDBConnection::GetCMDInt32(QStringLiteral("SELECT COUNT(*) FROM T_AMOSTRA")), 0)
            << "nothing half-written";

        // With no transaction open, this insert commits on its own. The delete at the end clears
        // the table for the next case.
        ASSERT_TRUE(insert(sample, 5)) << qPrintable(sample.MessageError());
        EXPECT_EQ(committedCount(QStringLiteral("SELECT COUNT(*) FROM T_AMOSTRA")), 1) << "later writes commit";
        ASSERT_TRUE(TDBConnection::ExecCMDMain(QStringLiteral("DELETE FROM T_AMOSTRA")));
    }
}
