/*
 * Drives the schema update runner against an empty database created for each test, with scripts
 * written into an Update folder of a temporary program directory. The tests cover how a script is
 * split into statements or run whole, how progress is reported to a recording TUpdateProgress,
 * which files run and in what order given the last-run day count, how failed or refused statements
 * are handled, which object a statement creates, and how Verify turns failures and catalog
 * differences into a message. Results are read back through the fixture's own connection with
 * count.
 */
#include "FirebirdDatabase.h"
#include "QvrDbaUpdateDatabase.h"
#include "TempProgramDir.h"
#include "UpdateProgress.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace {

// Keeps every value the runner reports, in call order, so a test can compare the whole sequence
// afterwards.
class RecordingProgress : public TUpdateProgress
{
public:
    void SetMaximum(int maximum) override { maxima << maximum; }
    void SetPosition(int position) override { positions << position; }
    void SetStatus(const QString &text) override { statuses << text; }

    QList<int> maxima;
    QList<int> positions;
    QStringList statuses;
};

class SchemaUpdate : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The lock folder is prepared before Create, inside the temporary directory, so the
        // engine's lock files stay with the test's files.
        FirebirdDatabase::PrepareLockDirectory(dir.file(QStringLiteral("lock")));
        const QString path = dir.file(QStringLiteral("test.fdb"));
        QString error;
        ASSERT_TRUE(FirebirdDatabase::Create(path, QStringLiteral("SYSDBA"), QStringLiteral("x"), &error)) << qPrintable(error);
        db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("schema"));
        db.setDatabaseName(path);
        db.setUserName(QStringLiteral("SYSDBA"));
        db.setPassword(QStringLiteral("x"));
        db.setConnectOptions(QStringLiteral("ISC_DPB_SQL_DIALECT=3"));
        ASSERT_TRUE(db.open());
    }

    void TearDown() override
    {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("schema"));
    }

    // Writes the script into the Update folder and returns its full path, which also appears in
    // the progress status text.
    QString script(const QString &name, const QByteArray &text)
    {
        dir.writeFile(QStringLiteral("Update/") + name, text);
        return dir.file(QStringLiteral("Update/") + name);
    }

    // Gives -1 when the query fails or returns no row, so a failure is not mistaken for a count of
    // 0.
    int count(const QString &sql)
    {
        QSqlQuery q(db);
        if (!q.exec(sql) || !q.next())
            return -1;
        return q.value(0).toInt();
    }

    TempProgramDir dir;
    QSqlDatabase db;
};

// Day count from 1899-12-30, the form Update takes for the last run; for example 2021-06-01 gives
// 44348.
double dayCount(const QDate &date)
{
    return QDate(1899, 12, 30).daysTo(date);
}

} // namespace

TEST_F(SchemaUpdate, StatementMode_RunsEachPieceWithItsSemicolonAndTheUnterminatedTail)
{
    const QString path = script(QStringLiteral("0001_t.sql"),
                                "CREATE TABLE T (A INTEGER);\nALTER TABLE T ADD B INTEGER;\n\nCOMMIT WORK;\n"
                                "ALTER TABLE T ADD C INTEGER;\n;\nINSERT INTO T (A) VALUES (1)");
    RecordingProgress progress;
    TQvrDbaUpdateDatabase runner(db, dir.file(QStringLiteral("Update")));
    runner.SetProgress(&progress);
    // Update is given 0 as the last run, so every script in the folder is newer and runs.
    EXPECT_TRUE(runner.Update(0));

    // Three columns (A, B, C) show that statements on both sides of the COMMIT WORK line and of
    // the empty piece ran.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'T'")), 3);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM T")), 1) << "the statement after the last ';' runs too";
    const QString prefix = QStringLiteral("Importando Script \"") + path + QStringLiteral("\" ");
    // One status per statement run, numbered from 1 after the script's quoted path, then an empty
    // status that clears the text.
    EXPECT_EQ(progress.statuses, (QStringList{prefix + QLatin1Char('1'), prefix + QLatin1Char('2'), prefix + QLatin1Char('3'),
                                              prefix + QLatin1Char('4'), prefix + QLatin1Char('5'), QString()}));
    EXPECT_EQ(progress.maxima.last(), 100);
}

TEST_F(SchemaUpdate, ProcedureScript_RunsAsOneStatement)
{
    // The body holds ';' inside BEGIN…END; run piece by piece it would be cut apart, so the single
    // result of 42 shows it ran as one statement.
    script(QStringLiteral("0002_p.sql"),
           "create or alter procedure P_DOBRO (V integer) returns (R integer) as\n"
           "begin\n  R = V * 2;\n  suspend;\nend");
    RecordingProgress progress;
    TQvrDbaUpdateDatabase runner(db, dir.file(QStringLiteral("Update")));
    runner.SetProgress(&progress);
    EXPECT_TRUE(runner.Update(0));
    EXPECT_EQ(count(QStringLiteral("SELECT R FROM P_DOBRO(21)")), 42);
    EXPECT_EQ(progress.statuses.size(), 2) << "one status for the single statement, then the cleared one";
}

TEST_F(SchemaUpdate, ModeDetection_TableOfCases)
{
    struct Case { const char *text; bool whole; };
    // A script mentioning a procedure or a trigger runs whole, even when the mention is only in a
    // comment; a view with a semicolon is still split.
    const Case cases[] = {
        {"CREATE PROCEDURE X AS BEGIN END", true},
        {"create or alter procedure X as begin end", true},
        {"-- touches a trigger\nALTER TABLE T ADD X INTEGER;", true},
        {"CREATE TABLE T (A INTEGER); CREATE TABLE U (B INTEGER);", false},
        {"CREATE OR ALTER VIEW V AS SELECT 1 AS A FROM RDB$DATABASE;", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TQvrDbaUpdateDatabase::IsWholeScript(QString::fromUtf8(c.text)), c.whole) << c.text;
    // Surrounding blanks and line breaks are trimmed and the upper-case COMMIT WORK; is dropped,
    // while the lower-case commit work; is kept.
    EXPECT_EQ(TQvrDbaUpdateDatabase::PrepareScript(QStringLiteral(" \t\nA;COMMIT WORK;commit work;\r\n")),
              QStringLiteral("A;commit work;"));
}

TEST_F(SchemaUpdate, FailingStatement_IsSkippedAndTheRunStillCounts)
{
    // The first piece is not valid SQL; GOOD existing afterwards shows the failure did not stop
    // the statements after it.
    script(QStringLiteral("0001_bad.sql"), "CREATE TABLE ( broken;\nCREATE TABLE GOOD (A INTEGER);");
    TQvrDbaUpdateDatabase runner(db, dir.file(QStringLiteral("Update")));
    EXPECT_TRUE(runner.Update(0));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'GOOD'")), 1);
}

TEST_F(SchemaUpdate, StatementWhoseCommitIsRefused_IsRolledBackAndTheScriptGoesOn)
{
    // The trigger fires on each commit and raises E_RECUSA while T holds a row with B = 'RECUSAR',
    // so the commit of the first insert is refused.
    for (const char *sql : { "CREATE TABLE T (A INTEGER NOT NULL PRIMARY KEY, B VARCHAR(10))",
             "CREATE EXCEPTION E_RECUSA 'confirmacao recusada'",
             "CREATE TRIGGER TR_RECUSA ON TRANSACTION COMMIT AS BEGIN "
             "IF (EXISTS(SELECT 1 FROM T WHERE B = 'RECUSAR')) THEN EXCEPTION E_RECUSA; END" }) {
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec(QString::fromLatin1(sql))) << sql;
    }
    const QString path
        = script(QStringLiteral("0001_t.sql"), "INSERT INTO T VALUES (1, 'RECUSAR');\nINSERT INTO T VALUES (1, 'ok');");
    TQvrDbaUpdateDatabase(db, dir.file(QStringLiteral("Update"))).RunScript(path);

    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM T WHERE B = 'ok'")), 1)
        << "the refused statement left no transaction holding its row";
    // The count query itself runs in a transaction, so 1 means no other transaction of this
    // attachment was left open.
    EXPECT_EQ(
        count(QStringLiteral("SELECT COUNT(*) FROM MON$TRANSACTIONS WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION")), 1)
        << "only the transaction of this count is open";
}

TEST_F(SchemaUpdate, ScriptsOlderThanTheLastRun_AreSkippedAndFilesRunInNameOrder)
{
    // The Update folder does not exist yet at this point, so Update returns false.
    EXPECT_FALSE(TQvrDbaUpdateDatabase(db, dir.file(QStringLiteral("Update"))).Update(0)) << "no folder, nothing ran";

    // Given a 2020 modification time below, this script is older than the 2021-06-01 last run and
    // must be skipped.
    const QString old = script(QStringLiteral("0001_old.sql"), "CREATE TABLE OLD_T (A INTEGER);");
    // Written before 0002 but needs its table, so ORDERED holding one row shows files run by name,
    // not by creation order.
    script(QStringLiteral("0003_b.sql"), "INSERT INTO ORDERED (A) VALUES (2);");
    script(QStringLiteral("0002_a.sql"), "CREATE TABLE ORDERED (A INTEGER);");
    // A file without the .sql ending is not run, even though it holds valid SQL.
    dir.writeFile(QStringLiteral("Update/notes.txt"), "CREATE TABLE TXT (A INTEGER);");
    QFile oldFile(old);
    ASSERT_TRUE(oldFile.open(QIODevice::ReadWrite));
    ASSERT_TRUE(oldFile.setFileTime(QDateTime(QDate(2020, 1, 1), QTime(12, 0)), QFileDevice::FileModificationTime));
    oldFile.close();

    TQvrDbaUpdateDatabase runner(db, dir.file(QStringLiteral("Update")));
    EXPECT_TRUE(runner.Update(dayCount(QDate(2021, 6, 1))));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'OLD_T'")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ORDERED")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'TXT'")), 0);

    // With the last run two days ahead, no file is newer, nothing runs and Update returns false.
    EXPECT_FALSE(runner.Update(dayCount(QDate::currentDate().addDays(2)))) << "nothing modified since then";
}

TEST(SchemaStatement, CreatedObject_TableOfCases)
{
    using Kind = TSchemaCatalog::Kind;
    const struct
    {
        const char *statement;
        std::optional<TSchemaCatalog::Object> object;
    } cases[] = {
        { "-- customers\n\nCREATE TABLE CLIENTES (\n  CLIENTE INTEGER NOT NULL\n);", TSchemaCatalog::Object { Kind::Table, QStringLiteral("CLIENTES") } },
        { "create sequence seq_clientes;", TSchemaCatalog::Object { Kind::Generator, QStringLiteral("SEQ_CLIENTES") } },
        { "CREATE GENERATOR SEQ_X;", TSchemaCatalog::Object { Kind::Generator, QStringLiteral("SEQ_X") } },
        { "CREATE OR ALTER VIEW VWS_PEDIDOS AS SELECT 1 FROM RDB$DATABASE;", TSchemaCatalog::Object { Kind::View, QStringLiteral("VWS_PEDIDOS") } },
        { "CREATE OR ALTER PROCEDURE P_X RETURNS (A INTEGER) AS BEGIN END", TSchemaCatalog::Object { Kind::Procedure, QStringLiteral("P_X") } },
        { "CREATE INDEX IDX_A ON T (A);", TSchemaCatalog::Object { Kind::Index, QStringLiteral("IDX_A") } },
        { "CREATE UNIQUE DESCENDING INDEX IDX_B ON T (B);", TSchemaCatalog::Object { Kind::Index, QStringLiteral("IDX_B") } },
        { "ALTER TABLE T ADD CONSTRAINT FK_T_U FOREIGN KEY (A) REFERENCES U (A);", TSchemaCatalog::Object { Kind::Index, QStringLiteral("FK_T_U") } },
        { "ALTER TABLE T ADD B INTEGER;", TSchemaCatalog::Object { Kind::Column, QStringLiteral("T.B") } },
        { "MERGE INTO T USING RDB$DATABASE ON 1 = 0 WHEN NOT MATCHED THEN INSERT (A) VALUES (1);", std::nullopt },
        { "INSERT INTO FILIAIS (FILIAL) VALUES (1);", std::nullopt },
        { "/* CREATE TABLE X (A INTEGER); */ UPDATE T SET A = 1;", std::nullopt },
    };
    // Names come back upper-case; a foreign-key constraint counts as an index, an added column is
    // named table.column, and a CREATE inside a block comment or any data statement yields no
    // object.
    for (const auto &c : cases) {
        const std::optional<TSchemaCatalog::Object> object = TQvrDbaUpdateDatabase::CreatedObject(QString::fromUtf8(c.statement));
        EXPECT_EQ(object.has_value(), c.object.has_value()) << c.statement;
        if (object && c.object) {
            EXPECT_EQ(object->kind, c.object->kind) << c.statement;
            EXPECT_EQ(object->name, c.object->name) << c.statement;
        }
    }
}

TEST_F(SchemaUpdate, RerunOfWhatExistsAsItShould_IsNoFaultButAMissingObjectIs)
{
    // U references the table NADA, which the scripts never create, so U fails on every run.
    script(QStringLiteral("0001_t.sql"), "CREATE TABLE T (A INTEGER);\nCREATE INDEX IDX_T_A ON T (A);\n"
                                         "CREATE TABLE U (A INTEGER REFERENCES NADA (A));\n");
    TQvrDbaUpdateDatabase first(db, dir.file(QStringLiteral("Update")));
    // The first run creates T and IDX_T_A; only U fails.
    first.Update(0);
    TQvrDbaUpdateDatabase rerun(db, dir.file(QStringLiteral("Update")));
    rerun.Update(0);
    // On the rerun all three statements fail, the first two because their objects already exist.
    EXPECT_EQ(rerun.Failures().size(), 3) << "T and its index exist, U cannot be made";

    TSchemaCatalog expected;
    // The expected catalog is read from this same database, so T and IDX_T_A count as present as
    // they should be.
    ASSERT_TRUE(TSchemaCatalog::Read(db, expected, nullptr));
    // Verify leaves out failures whose object is present as expected; the failed statement for U
    // is still listed.
    const QString problem = rerun.Verify(expected);
    EXPECT_TRUE(problem.startsWith(QStringLiteral("A atualização do banco de dados não foi concluída."))) << qPrintable(problem);
    EXPECT_TRUE(problem.contains(QStringLiteral("Comandos que falharam:\n- CREATE TABLE U (A INTEGER REFERENCES NADA (A));")))
        << qPrintable(problem);
    EXPECT_FALSE(problem.contains(QStringLiteral("CREATE TABLE T"))) << qPrintable(problem);
    EXPECT_FALSE(problem.contains(QStringLiteral("IDX_T_A"))) << qPrintable(problem);
    EXPECT_FALSE(problem.contains(QStringLiteral("Faltam"))) << qPrintable(problem);

    // The same database lacking the index the other one holds.
    ASSERT_TRUE(QSqlQuery(db).exec(QStringLiteral("DROP INDEX IDX_T_A")));
    // The Nada folder is never created, so this runner has no failures and Verify reports only the
    // object missing from the catalog.
    TQvrDbaUpdateDatabase none(db, dir.file(QStringLiteral("Nada")));
    EXPECT_EQ(none.Verify(expected), QStringLiteral("A atualização do banco de dados não foi concluída.\n\n"
                                                    "Faltam no banco de dados:\n- índice IDX_T_A"));
}
