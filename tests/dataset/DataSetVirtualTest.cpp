/*
 * Tests how TDataSetVirtual turns the rows of a Qt SQL reader into an in-memory table, using a
 * real embedded Firebird database built once per suite in a temporary directory. SetUpTestSuite
 * creates the file, opens a QIBASE connection registered under the Connection name and fills fixed
 * tables. Every test then reaches that connection by name, through exec for statements that must
 * succeed or through reader for a forward-only query that ToDataSet or CopyToDataSet consumes. The
 * checks cover the field kind chosen for each column, copying of values and nulls, who owns the
 * reader and the result, reuse of a table, error reporting, and texts that look like SQL or hold
 * unusual characters.
 */
#include "DataSetError.h"
#include "DataSetVirtual.h"
#include "FirebirdDatabase.h"

#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <memory>

namespace {

// Name of the only connection the suite registers; exec, reader and the tests look it up by this
// name instead of keeping a QSqlDatabase.
const QString Connection = QStringLiteral("dataset_virtual");

// One embedded database for the whole suite, with a table of every column kind the
// schema uses (row 1 filled, row 2 all null) and a table of awkward texts.
class DataSetVirtualTest : public ::testing::Test
{
public:
    static void SetUpTestSuite()
    {
        // Held in a static member so the database file lasts across all tests and is deleted only
        // in TearDownTestSuite.
        s_dir = std::make_unique<QTemporaryDir>();
        // The lock directory sits inside the temporary directory, so it is removed together with
        // it.
        FirebirdDatabase::PrepareLockDirectory(s_dir->filePath(QStringLiteral("lock")));
        const QString path = s_dir->filePath(QStringLiteral("dataset.fdb"));
        QString error;
        // A failed assertion here returns from SetUpTestSuite before the connection is added, so
        // no test can reach the database.
        ASSERT_TRUE(FirebirdDatabase::Create(path, QStringLiteral("SYSDBA"), QStringLiteral("plomvarte"), &error))
            << qPrintable(error);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), Connection);
        db.setDatabaseName(path);
        db.setUserName(QStringLiteral("SYSDBA"));
        db.setPassword(QStringLiteral("plomvarte"));
        // In Firebird dialect 1 a DATE holds a timestamp and bigint is not available, so dialect 3
        // is needed for DIA and GRANDE to keep their own kinds.
        db.setConnectOptions(QStringLiteral("ISC_DPB_SQL_DIALECT=3"));
        ASSERT_TRUE(db.open()) << qPrintable(db.lastError().text());

        // Column order matters: the 13-value insert below binds by position, and the field-kind
        // test expects exactly this order.
        exec(QStringLiteral("create table TIPOS (ID integer, PEQUENO smallint, GRANDE bigint, PRECO numeric(15,2), "
                            "TAXA double precision, NOME varchar(20), SIGLA char(5), DIA date, HORA time, "
                            "MOMENTO timestamp, OBS blob sub_type text, FOTO blob sub_type binary, ATIVO boolean)"));
        exec(QStringLiteral("create table TEXTOS (ID integer, T blob sub_type text)"));
        // An array column, which the copy has no field kind for; only
        // UnsupportedColumn_IsAnInvalidType reads it.
        exec(QStringLiteral("create table MATRIZ (V integer[3])"));

        QSqlQuery insert(db);
        ASSERT_TRUE(insert.prepare(QStringLiteral("insert into TIPOS values (?,?,?,?,?,?,?,?,?,?,?,?,?)")));
        // Row 1 gets a value in every column. 9007199254740993 is 2^53 + 1, which a double cannot
        // hold, so the later check passes only if GRANDE never goes through floating point; the
        // noon timestamp gives the day fraction .5 checked later.
        const QVariantList full = {1, 2, Q_INT64_C(9007199254740993), 12.5, 0.125, QStringLiteral("Agulha ção"),
                                   QStringLiteral("SP"), QDate(2024, 1, 2), QTime(13, 14, 15),
                                   QDateTime(QDate(2024, 1, 2), QTime(12, 0)), QStringLiteral("linha 1\nlinha 2"),
                                   QByteArray("\x00\xff\x10", 3), true};
        for (int i = 0; i < full.size(); ++i)
            insert.bindValue(i, full[i]);
        ASSERT_TRUE(insert.exec()) << qPrintable(insert.lastError().text());
        // Row 2 sets only ID, so the other twelve columns are null for the null checks.
        exec(QStringLiteral("insert into TIPOS (ID) values (2)"));
    }

    static void TearDownTestSuite()
    {
        // The handle returned by database() is a temporary gone by the end of this statement, so
        // removeDatabase finds no copy still in use.
        QSqlDatabase::database(Connection).close();
        QSqlDatabase::removeDatabase(Connection);
        // Deleted last, after the connection that used the file is gone.
        s_dir.reset();
    }

protected:
    // ASSERT_TRUE here only leaves this helper; the calling test goes on, with the failure already
    // recorded.
    static void exec(const QString &sql)
    {
        QSqlQuery query(QSqlDatabase::database(Connection));
        ASSERT_TRUE(query.exec(sql)) << qPrintable(sql) << ": " << qPrintable(query.lastError().text());
    }

    static std::unique_ptr<QSqlQuery> reader(const QString &sql)
    {
        auto query = std::make_unique<QSqlQuery>(QSqlDatabase::database(Connection));
        // Forward-only, so the copy reads the rows once, in order, as a plain reader would.
        query->setForwardOnly(true);
        // The result of exec is not checked, so a failed query can still be handed to
        // CopyToDataSet; FailedQuery_ReportsTheEngineText relies on this to see the engine's error
        // text.
        query->exec(sql);
        return query;
    }

    static std::unique_ptr<QTemporaryDir> s_dir;
};

std::unique_ptr<QTemporaryDir> DataSetVirtualTest::s_dir;

} // namespace

TEST_F(DataSetVirtualTest, CopyToDataSet_GivesEachColumnItsFieldKind)
{
    auto query = reader(QStringLiteral("select * from TIPOS order by ID"));
    // The reference overload: the caller keeps the query, and with no parent the returned table
    // belongs to the unique_ptr.
    std::unique_ptr<TDataSetVirtual> data(TDataSetVirtual::ToDataSet(nullptr, *query));

    struct Expected
    {
        const char *name;
        TFieldType type;
    };
    const Expected expected[] = {
        {"ID", TFieldType::Integer},  {"PEQUENO", TFieldType::Smallint}, {"GRANDE", TFieldType::LargeInt},
        {"PRECO", TFieldType::BCD},   {"TAXA", TFieldType::Float},       {"NOME", TFieldType::String},
        {"SIGLA", TFieldType::String}, {"DIA", TFieldType::Date},        {"HORA", TFieldType::Time},
        {"MOMENTO", TFieldType::DateTime}, {"OBS", TFieldType::Memo},    {"FOTO", TFieldType::Blob},
        {"ATIVO", TFieldType::Boolean},
    };
    // One field per selected column, in select order, each marked Automatic because it came from
    // the reader and not from a declaration.
    ASSERT_EQ(data->FieldCount(), 13);
    for (int i = 0; i < 13; ++i) {
        EXPECT_EQ(data->Field(i)->FieldName(), QString::fromLatin1(expected[i].name));
        EXPECT_EQ(data->Field(i)->DataType(), expected[i].type) << expected[i].name;
        EXPECT_TRUE(data->Field(i)->Automatic());
    }
    // Sizes come from the column: varchar(20) gives at least 20, and numeric(15,2) gives precision
    // 2, the column's scale.
    EXPECT_GE(data->FieldByName(QStringLiteral("NOME"))->Size(), 20);
    EXPECT_EQ(data->FieldByName(QStringLiteral("PRECO"))->Precision(), 2);
}

TEST_F(DataSetVirtualTest, CopyToDataSet_KeepsValuesAndNulls)
{
    // This overload takes the reader as a unique_ptr, so the table is built from a query that
    // nobody else keeps.
    std::unique_ptr<TDataSetVirtual> data(
        TDataSetVirtual::ToDataSet(nullptr, reader(QStringLiteral("select * from TIPOS order by ID"))));
    ASSERT_EQ(data->RecordCount(), 2);
    // A copied table starts read-only and positioned on its first record, index 0.
    EXPECT_TRUE(data->ReadOnly());
    EXPECT_EQ(data->CurrentRow(), 0);

    const auto field = [&data](const char *name) { return data->FieldByName(QString::fromLatin1(name)); };
    EXPECT_EQ(field("ID")->AsInteger(), 1);
    EXPECT_EQ(field("PEQUENO")->AsInteger(), 2);
    EXPECT_EQ(field("GRANDE")->AsLargeInt(), Q_INT64_C(9007199254740993));
    EXPECT_DOUBLE_EQ(field("PRECO")->AsFloat(), 12.5);
    EXPECT_DOUBLE_EQ(field("TAXA")->AsFloat(), 0.125);
    EXPECT_EQ(field("NOME")->AsString(), QStringLiteral("Agulha ção"));
    EXPECT_EQ(field("SIGLA")->AsString(), QStringLiteral("SP")) << "CHAR padding is not data";
    // Dates are day counts, with the time of day as the fraction: 2 January 2024 is day 45293, and
    // noon on that day is 45293.5.
    EXPECT_DOUBLE_EQ(field("DIA")->AsDateTime(), 45293.0);
    // 13:14:15 is 47655 seconds, so 47655 / 86400 ≈ 0.5516 of a day, with no date part because the
    // column is a time.
    EXPECT_NEAR(field("HORA")->AsDateTime(), (13 * 3600 + 14 * 60 + 15) / 86400.0, 1e-9);
    EXPECT_DOUBLE_EQ(field("MOMENTO")->AsDateTime(), 45293.5);
    EXPECT_EQ(field("OBS")->AsString(), QStringLiteral("linha 1\nlinha 2"));
    EXPECT_EQ(field("FOTO")->AsBytes(), QByteArray("\x00\xff\x10", 3));
    EXPECT_TRUE(field("ATIVO")->AsBoolean());

    // Row 2 holds only ID; the loop starts at field 1, so each other field must read as null
    // rather than as zero or empty.
    data->Next();
    EXPECT_EQ(field("ID")->AsInteger(), 2);
    for (int i = 1; i < data->FieldCount(); ++i)
        EXPECT_TRUE(data->Field(i)->IsNull()) << qPrintable(data->Field(i)->FieldName());
}

TEST_F(DataSetVirtualTest, EmptyReader_GivesAnOpenEmptyReadOnlyTable)
{
    std::unique_ptr<TDataSetVirtual> data(
        TDataSetVirtual::ToDataSet(nullptr, reader(QStringLiteral("select ID, NOME from TIPOS where ID < 0"))));
    // No rows still gives an active table with the reader's two columns, and Append throws because
    // a copied table is read-only.
    EXPECT_TRUE(data->Active());
    EXPECT_TRUE(data->IsEmpty());
    EXPECT_TRUE(data->ReadOnly());
    EXPECT_EQ(data->FieldCount(), 2);
    EXPECT_THROW(data->Append(), TDataSetError);
}

TEST_F(DataSetVirtualTest, ToDataSet_WithAReferenceTheCallerKeepsTheReader)
{
    QObject owner;
    auto query = reader(QStringLiteral("select ID from TIPOS order by ID"));
    // With a parent the table belongs to owner, which deletes it, so the test does not free it.
    TDataSetVirtual *data = TDataSetVirtual::ToDataSet(&owner, *query);
    EXPECT_EQ(data->parent(), &owner);
    EXPECT_EQ(data->RecordCount(), 2);
    // The reference overload reads every row but leaves the query active, positioned at its end.
    EXPECT_TRUE(query->isActive()) << "the reader is still the caller's, and usable";
    EXPECT_FALSE(query->next()) << "its rows were consumed";
}

TEST_F(DataSetVirtualTest, CopyToDataSet_TakesOnlyTheRemainingRows)
{
    auto query = reader(QStringLiteral("select ID from TIPOS order by ID"));
    // One row is consumed first, so the copy takes rows from the reader's current position onward
    // and only ID 2 remains.
    ASSERT_TRUE(query->next());
    TDataSetVirtual data;
    TDataSetVirtual::CopyToDataSet(*query, data);
    ASSERT_EQ(data.RecordCount(), 1);
    EXPECT_EQ(data.FieldByName(QStringLiteral("ID"))->AsInteger(), 2);
}

TEST_F(DataSetVirtualTest, DeclaredFields_AreFilledByPositionAndKeepTheirLabels)
{
    // Declared fields are kept and filled by position, ID to CODIGO, NOME to DESCRICAO and the
    // product to TOTAL, whatever the column names are.
    TMemTable items;
    TMemField *codigo = items.AddField(QStringLiteral("CODIGO"), TFieldType::Integer);
    codigo->SetDisplayLabel(QStringLiteral("Código"));
    // Size 6 cuts 'Agulha ção' to its first six characters.
    TMemField *descricao = items.AddField(QStringLiteral("DESCRICAO"), TFieldType::String, 6);
    TMemField *total = items.AddField(QStringLiteral("TOTAL"), TFieldType::Float);
    total->SetDisplayFormat(QStringLiteral("###,###,##0.00"));
    // EXTRA has no fourth column to take its value from, so it stays null.
    items.AddField(QStringLiteral("EXTRA"), TFieldType::Integer);

    auto query = reader(QStringLiteral("select ID, NOME, PRECO * 1000 from TIPOS order by ID"));
    TDataSetVirtual::CopyToDataSet(*query, items);
    ASSERT_EQ(items.FieldCount(), 4);
    EXPECT_EQ(codigo->DisplayLabel(), QStringLiteral("Código"));
    EXPECT_EQ(codigo->AsInteger(), 1);
    EXPECT_EQ(descricao->AsString(), QStringLiteral("Agulha")) << "cut to the declared size";
    // 12.5 * 1000 = 12500, shown through the declared mask with a dot for thousands and a comma
    // for decimals.
    EXPECT_EQ(total->DisplayText(), QStringLiteral("12.500,00"));
    EXPECT_TRUE(items.FieldByName(QStringLiteral("EXTRA"))->IsNull());
    EXPECT_TRUE(items.ReadOnly());
}

TEST_F(DataSetVirtualTest, SecondCopy_RebuildsFieldsTakenFromTheFirstReader)
{
    std::unique_ptr<TDataSetVirtual> data(
        TDataSetVirtual::ToDataSet(nullptr, reader(QStringLiteral("select ID, NOME from TIPOS"))));
    // A descending index and an aggregate on ID, both set before the second copy replaces the
    // fields the first copy made.
    data->SetIndexFieldNames(QStringLiteral("ID:D"));
    data->AddAggregate(QStringLiteral("TOTAL"), QStringLiteral("sum(ID)"));
    // NOME came from the first reader, so it is rebuilt: the table now has ID and DIA, and the
    // descending index puts ID 2 first.
    TDataSetVirtual::CopyToDataSet(*reader(QStringLiteral("select ID, DIA from TIPOS")), *data);
    ASSERT_EQ(data->FieldCount(), 2);
    EXPECT_EQ(data->Field(1)->FieldName(), QStringLiteral("DIA"));
    EXPECT_EQ(data->Field(1)->DataType(), TFieldType::Date);
    EXPECT_EQ(data->FieldByName(QStringLiteral("ID"))->AsInteger(), 2) << "the index survives the new fields";
}

TEST_F(DataSetVirtualTest, UnsupportedColumn_IsAnInvalidType)
{
    TDataSetVirtual data;
    try {
        // The MATRIZ array column has no field kind, so the copy throws a fixed message instead of
        // an engine text.
        TDataSetVirtual::CopyToDataSet(*reader(QStringLiteral("select V from MATRIZ")), data);
        FAIL() << "an array column was accepted";
    } catch (const TDataSetError &error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Tipo de Dado Inválido!"));
    }
}

TEST_F(DataSetVirtualTest, FailedQuery_ReportsTheEngineText)
{
    TDataSetVirtual data;
    try {
        // NADA is not a column of TIPOS, so the query already failed in reader; the copy throws
        // the engine's text, which names the column, and leaves the table inactive.
        TDataSetVirtual::CopyToDataSet(*reader(QStringLiteral("select NADA from TIPOS")), data);
        FAIL() << "a failed query was copied";
    } catch (const TDataSetError &error) {
        EXPECT_TRUE(error.Message().contains(QStringLiteral("NADA"))) << qPrintable(error.Message());
    }
    EXPECT_FALSE(data.Active());
}

TEST_F(DataSetVirtualTest, AwkwardTexts_RoundTripAndSearchLiterally)
{
    // Quotes, comment marks, LIKE wildcards, a character outside the BMP, an embedded NUL and a
    // 10000-character text, all bound as parameters so none of them is read as SQL.
    const QStringList texts = {
        QStringLiteral("O'Hara; drop table TEXTOS --"),
        QStringLiteral("' or 1=1"),
        QStringLiteral("100% _real_"),
        QStringLiteral("emoji 😀 ção"),
        QString::fromUtf8("nul\0dentro", 10),
        QString(10000, QLatin1Char('x')),
    };
    QSqlQuery insert(QSqlDatabase::database(Connection));
    ASSERT_TRUE(insert.prepare(QStringLiteral("insert into TEXTOS values (?, ?)")));
    for (int i = 0; i < texts.size(); ++i) {
        insert.bindValue(0, i + 1);
        insert.bindValue(1, texts[i]);
        ASSERT_TRUE(insert.exec()) << qPrintable(insert.lastError().text());
    }

    std::unique_ptr<TDataSetVirtual> data(
        TDataSetVirtual::ToDataSet(nullptr, reader(QStringLiteral("select ID, T from TEXTOS order by ID"))));
    // Every text reads back unchanged, in ID order.
    ASSERT_EQ(data->RecordCount(), texts.size());
    TMemField *t = data->FieldByName(QStringLiteral("T"));
    for (int i = 0; i < texts.size(); ++i) {
        data->MoveTo(i);
        EXPECT_EQ(t->AsString(), texts[i]);
    }

    // A search pattern built the way the screens do (quotes doubled) finds only its record.
    for (int i = 0; i < 5; ++i) {
        // Only the first five texts are searched; each quote is doubled so the pattern stays one
        // quoted literal, as in O''Hara.
        QString pattern = texts[i];
        pattern.replace(QLatin1Char('\''), QStringLiteral("''"));
        data->SetFilter(QStringLiteral("(T like '%") + pattern + QStringLiteral("%')"));
        data->SetFiltered(true);
        // A new filter set while Filtered is already on applies at once, and each pattern must
        // leave only the record with ID i + 1.
        ASSERT_EQ(data->RecordCount(), 1) << qPrintable(texts[i]);
        EXPECT_EQ(data->FieldByName(QStringLiteral("ID"))->AsInteger(), i + 1);
    }
}
