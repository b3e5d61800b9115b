/*
 * Runs TDBConnection against a real Firebird database copied from a template into a temporary
 * program folder. It covers opening by environment, schema scripts with progress, one-shot SQL
 * helpers, transactions with savepoints and statement levels, per-transaction prepared statements,
 * and failed opens. The fixture initialises the ORM client on the folder's store.db, where the
 * tests read and add environment records by id. Free-standing tests cover the price table list and
 * the folder for Firebird's lock files.
 */
#include "DBConnection.h"
#include "DatabaseError.h"
#include "FirebirdDatabase.h"
#include "QVROrmClient.h"
#include "TempProgramDir.h"
#include "UpdateProgress.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

// SetUp must place the template database and scripts before Init. TearDown destroys the connection
// before ReleaseInstance, so the client outlives it.
class ConnectionFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir.copyTemplateDatabase();
        dir.copySchemaScripts();
        ASSERT_TRUE(TQVROrmClient::Init(dir.file(QStringLiteral("store.db")), nullptr));
    }

    void TearDown() override
    {
        connection.reset();
        TQVROrmClient::ReleaseInstance();
    }

    TempProgramDir dir;
    // A fresh connection is made for each test, and Instance() returns it.
    std::unique_ptr<TDBConnection> connection = std::make_unique<TDBConnection>();
};

// Days since 30 December 1899, the double date form that DateUpdateDB holds; 31 December 1899
// would give 1.
double today()
{
    return QDate(1899, 12, 30).daysTo(QDate::currentDate());
}

} // namespace

TEST_F(ConnectionFixture, NewConnection_HasItsInitialValues)
{
    EXPECT_EQ(TDBConnection::Instance(), connection.get());
    EXPECT_FALSE(connection->IsOpen());
    EXPECT_TRUE(connection->MessageError().isEmpty());
    EXPECT_FALSE(connection->MasterUser());
    EXPECT_EQ(connection->EnvironmentID(), 0);
    EXPECT_EQ(connection->HttpPort(), 301);
    EXPECT_EQ(connection->UserID(), -1);
    EXPECT_EQ(connection->SalesManID(), -1);
    EXPECT_EQ(connection->DB_Port(), 3050);
    EXPECT_EQ(connection->CompanyID(), 1);
    EXPECT_EQ(connection->PriceTableDefault(), 1);
    EXPECT_EQ(connection->DateUpdateDB(), 0);
    EXPECT_FALSE(TDBConnection::ExecCMDMain(QStringLiteral("  \r\n"))) << "blank SQL never reaches the database";
}

// Environment 1 opens Dados/QVRREP.FDB and runs the schema scripts through a progress object from
// the factory. It then records today as the update date on both the connection and the stored
// record.
TEST_F(ConnectionFixture, DefaultEnvironment_OpensRunsTheScriptsAndRecordsTheDate)
{
    // The factory hands its object over to the connection, so the count lives in the test and the
    // object only holds a pointer to it.
    class CountingProgress : public TUpdateProgress {
    public:
        explicit CountingProgress(int *statuses)
            : m_statuses(statuses)
        {
        }
        void SetMaximum(int) override { }
        void SetPosition(int) override { }
        void SetStatus(const QString &) override { ++*m_statuses; }

    private:
        int *m_statuses;
    };
    int statuses = 0;
    connection->SetProgressFactory([&statuses] { return std::make_unique<CountingProgress>(&statuses); });

    connection->SetEnvironmentID(1);
    ASSERT_TRUE(connection->IsOpen()) << qPrintable(connection->MessageError());
    EXPECT_EQ(connection->DisplayName(), QStringLiteral("AMBIENTE PADRÃO"));
    EXPECT_EQ(connection->UserName(), QStringLiteral("USUARIO"));
    EXPECT_EQ(connection->DB_Database(), dir.file(QStringLiteral("Dados/QVRREP.FDB")));
    EXPECT_GT(statuses, 0) << "the schema scripts ran with a progress window";
    EXPECT_EQ(connection->DateUpdateDB(), today());

    TSQLSSysEnvironment stored;
    TQVROrmClient::Client()->Retrieve(1, stored);
    EXPECT_EQ(stored.DateUpdateDB, today());

    // The one-value helpers read the first column of the first row. GetCMDStr trims its result. A
    // failing statement or an empty result gives 0 or an empty string instead of an error.
    EXPECT_GT(
        TDBConnection::GetCMDInt32(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0")), 10);
    EXPECT_EQ(TDBConnection::GetCMDStr(QStringLiteral("SELECT '  ação  ' FROM RDB$DATABASE")), QStringLiteral("ação"));
    EXPECT_EQ(TDBConnection::GetCMDInt32(QStringLiteral("SELECT * FROM NO_SUCH_TABLE")), 0);
    EXPECT_EQ(TDBConnection::GetCMDStr(QStringLiteral("SELECT 1 FROM RDB$DATABASE WHERE 1 = 0")), QString());
}

// Outside a transaction each ExecCMDMain commits on its own, so the failing NULL insert leaves the
// 7 stored. CreateDBXQuery hands the executed query to the callback and throws TDatabaseError when
// the statement fails.
TEST_F(ConnectionFixture, ExecCMDMain_CommitsOrRollsBack)
{
    connection->SetEnvironmentID(1);
    ASSERT_TRUE(connection->IsOpen());
    EXPECT_TRUE(TDBConnection::ExecCMDMain(QStringLiteral("CREATE TABLE X_TEST (A INTEGER NOT NULL)")));
    EXPECT_TRUE(TDBConnection::ExecCMDMain(QStringLiteral(" INSERT INTO X_TEST VALUES (7) ")));
    EXPECT_FALSE(TDBConnection::ExecCMDMain(QStringLiteral("INSERT INTO X_TEST VALUES (NULL)")));
    EXPECT_EQ(TDBConnection::GetCMDInt32(QStringLiteral("SELECT SUM(A) FROM X_TEST")), 7);

    int rows = 0;
    connection->CreateDBXQuery(QStringLiteral(" SELECT A FROM X_TEST "), [&rows](QSqlQuery &reader, int) {
        while (reader.next())
            ++rows;
    });
    EXPECT_EQ(rows, 1);
    EXPECT_THROW(
        connection->CreateDBXQuery(QStringLiteral("SELECT nope FROM X_TEST"), [](QSqlQuery &, int) {}), TDatabaseError);

    connection->StartTransaction();
    EXPECT_TRUE(TDBConnection::ExecCMDMain(QStringLiteral("INSERT INTO X_TEST VALUES (8)")));
    connection->RollbackTransaction();
    EXPECT_EQ(TDBConnection::GetCMDInt32(QStringLiteral("SELECT SUM(A) FROM X_TEST")), 7)
        << "inside the caller's transaction the statement goes with the caller's rollback";
}

// A savepoint opens a nested part, which CommitTransaction and RollbackTransaction end first. A
// failure inside it marks the transaction rollback-only. Committing then rolls back to the
// savepoint, returns false and clears the flag, while the outer transaction continues. Totals: 1
// kept, 10 undone, 100 kept and 1000 rolled back on purpose, so 101.
TEST_F(ConnectionFixture, Savepoint_UndoesOnlyItsOwnPartAndKeepsTheTransaction)
{
    connection->SetEnvironmentID(1);
    ASSERT_TRUE(connection->IsOpen());
    ASSERT_TRUE(TDBConnection::ExecCMDMain(QStringLiteral("CREATE TABLE X_TEST (A INTEGER NOT NULL)")));
    EXPECT_FALSE(connection->StartSavepoint()) << "only inside a transaction";

    ASSERT_TRUE(connection->StartTransaction());
    EXPECT_TRUE(TDBConnection::ExecCMDMain(QStringLiteral("INSERT INTO X_TEST VALUES (1)")));
    // A part that fails inside a savepoint: only the savepoint's writes are undone.
    ASSERT_TRUE(connection->StartSavepoint());
    EXPECT_TRUE(TDBConnection::ExecCMDMain(QStringLiteral("INSERT INTO X_TEST VALUES (10)")));
    EXPECT_FALSE(TDBConnection::ExecCMDMain(QStringLiteral("INSERT INTO X_TEST VALUES (NULL)")));
    EXPECT_TRUE(connection->IsRollbackOnly());
    EXPECT_FALSE(connection->CommitTransaction()) << "its part failed: rolled back to the savepoint";
    EXPECT_FALSE(connection->IsRollbackOnly());
    // A savepoint whose parts succeed keeps them; one rolled back on purpose does not.
    ASSERT_TRUE(connection->StartSavepoint());
    EXPECT_TRUE(TDBConnection::ExecCMDMain(QStringLiteral("INSERT INTO X_TEST VALUES (100)")));
    EXPECT_TRUE(connection->CommitTransaction());
    ASSERT_TRUE(connection->StartSavepoint());
    EXPECT_TRUE(TDBConnection::ExecCMDMain(QStringLiteral("INSERT INTO X_TEST VALUES (1000)")));
    connection->RollbackTransaction();
    EXPECT_TRUE(connection->InTransaction());
    EXPECT_TRUE(connection->CommitTransaction());
    EXPECT_FALSE(connection->InTransaction());
    EXPECT_EQ(TDBConnection::GetCMDInt32(QStringLiteral("SELECT SUM(A) FROM X_TEST")), 101);

    // Without a savepoint a failed part still takes the whole transaction with it.
    ASSERT_TRUE(connection->StartTransaction());
    EXPECT_TRUE(TDBConnection::ExecCMDMain(QStringLiteral("INSERT INTO X_TEST VALUES (5)")));
    EXPECT_FALSE(TDBConnection::ExecCMDMain(QStringLiteral("INSERT INTO X_TEST VALUES (NULL)")));
    // Once rollback-only is set StartSavepoint refuses, and the failed commit ends the
    // transaction, so 5 is gone and the sum stays 101.
    EXPECT_FALSE(connection->StartSavepoint()) << "the transaction is already bound to roll back";
    EXPECT_FALSE(connection->CommitTransaction());
    EXPECT_EQ(TDBConnection::GetCMDInt32(QStringLiteral("SELECT SUM(A) FROM X_TEST")), 101);
}

// A statement level marks a part that has no savepoint of its own. If its only write fails, the
// engine has already undone it, so committing or rolling back the level just clears the flag. Once
// a write in it has succeeded, undoing the part can only undo everything: a later failure or an
// explicit rollback leaves rollback-only, which refuses new levels and commits. Totals: 1 and 10
// kept, so 11; the loop's 100 and 1000 are lost both ways.
TEST_F(ConnectionFixture, StatementLevel_ItsFailedWriteIsUndoneAlone_ASucceededOneOnlyWithTheWhole)
{
    connection->SetEnvironmentID(1);
    ASSERT_TRUE(connection->IsOpen());
    ASSERT_TRUE(TDBConnection::ExecCMDMain(QStringLiteral("CREATE TABLE X_TEST (A INTEGER NOT NULL)")));
    EXPECT_FALSE(connection->StartStatementLevel()) << "only inside a transaction";

    ASSERT_TRUE(connection->StartTransaction());
    EXPECT_TRUE(TDBConnection::ExecCMDMain(QStringLiteral("INSERT INTO X_TEST VALUES (1)")));
    // Its one write fails: the engine undid it, the transaction goes on.
    ASSERT_TRUE(connection->StartStatementLevel());
    EXPECT_FALSE(TDBConnection::ExecCMDMain(QStringLiteral("INSERT INTO X_TEST VALUES (NULL)")));
    EXPECT_TRUE(connection->IsRollbackOnly());
    EXPECT_FALSE(connection->CommitTransaction()) << "its part failed";
    EXPECT_FALSE(connection->IsRollbackOnly());
    ASSERT_TRUE(connection->StartStatementLevel());
    EXPECT_FALSE(TDBConnection::ExecCMDMain(QStringLiteral("INSERT INTO X_TEST VALUES (NULL)")));
    connection->RollbackTransaction();
    EXPECT_FALSE(connection->IsRollbackOnly());
    // Its one write succeeds and is kept.
    ASSERT_TRUE(connection->StartStatementLevel());
    EXPECT_TRUE(TDBConnection::ExecCMDMain(QStringLiteral("INSERT INTO X_TEST VALUES (10)")));
    // The first commit closes the level and the second closes the transaction.
    EXPECT_TRUE(connection->CommitTransaction());
    EXPECT_TRUE(connection->CommitTransaction());
    EXPECT_EQ(TDBConnection::GetCMDInt32(QStringLiteral("SELECT SUM(A) FROM X_TEST")), 11);

    // A write that succeeded and is then to be undone (the part failed after it) has no
    // savepoint to go back to: the whole transaction is rolled back, never half kept.
    for (const char *second : { "INSERT INTO X_TEST VALUES (NULL)", "" }) {
        SCOPED_TRACE(second);
        ASSERT_TRUE(connection->StartTransaction());
        EXPECT_TRUE(TDBConnection::ExecCMDMain(QStringLiteral("INSERT INTO X_TEST VALUES (100)")));
        ASSERT_TRUE(connection->StartStatementLevel());
        EXPECT_TRUE(TDBConnection::ExecCMDMain(QStringLiteral("INSERT INTO X_TEST VALUES (1000)")));
        // The empty entry takes the explicit-rollback path instead of a failing write, and both
        // paths must end the same way.
        if (*second) {
            EXPECT_FALSE(TDBConnection::ExecCMDMain(QLatin1String(second)));
            EXPECT_FALSE(connection->CommitTransaction());
        } else {
            connection->RollbackTransaction();
        }
        EXPECT_TRUE(connection->IsRollbackOnly());
        EXPECT_FALSE(connection->StartStatementLevel());
        // This failed commit also ends the transaction.
        EXPECT_FALSE(connection->CommitTransaction());
        EXPECT_FALSE(connection->InTransaction());
        EXPECT_EQ(TDBConnection::GetCMDInt32(QStringLiteral("SELECT SUM(A) FROM X_TEST")), 11);
    }
}

// The statement is prepared inside the current transaction and cached by SQL text, so the same
// text gives the same pointer, which the test never deletes. It is nullptr outside a transaction
// or when preparing fails. Round 1 inserts 1 and 10 and round 2 inserts 2 and 20, for a total of
// 33; the later 100 goes with the rollback.
TEST_F(ConnectionFixture, TransactionStatement_IsPreparedOncePerTransaction)
{
    connection->SetEnvironmentID(1);
    ASSERT_TRUE(connection->IsOpen());
    ASSERT_TRUE(TDBConnection::ExecCMDMain(QStringLiteral("CREATE TABLE X_TEST (A INTEGER NOT NULL)")));
    const QString insert = QStringLiteral("INSERT INTO X_TEST VALUES (?)");
    EXPECT_EQ(connection->TransactionStatement(insert), nullptr) << "outside a transaction";

    for (int round = 1; round <= 2; ++round) {
        // Each transaction prepares its own: one of an ended transaction would run in none.
        ASSERT_TRUE(connection->StartTransaction());
        QSqlQuery *statement = connection->TransactionStatement(insert);
        ASSERT_NE(statement, nullptr);
        EXPECT_EQ(connection->TransactionStatement(insert), statement) << "the same text, the same statement";
        for (int value : { 1, 10 }) {
            statement->bindValue(0, value * round);
            EXPECT_TRUE(statement->exec());
        }
        EXPECT_EQ(connection->TransactionStatement(QStringLiteral("INSERT INTO NO_SUCH_TABLE VALUES (1)")), nullptr);
        EXPECT_TRUE(connection->CommitTransaction());
    }
    EXPECT_EQ(TDBConnection::GetCMDInt32(QStringLiteral("SELECT SUM(A) FROM X_TEST")), 33);

    ASSERT_TRUE(connection->StartTransaction());
    QSqlQuery *statement = connection->TransactionStatement(insert);
    statement->bindValue(0, 100);
    EXPECT_TRUE(statement->exec());
    connection->RollbackTransaction();
    EXPECT_EQ(TDBConnection::GetCMDInt32(QStringLiteral("SELECT SUM(A) FROM X_TEST")), 33) << "rolled back with it";
}

// A failed open still takes the environment's other settings, such as price table 3 from "3,5,7".
// It reports the prefix plus the driver's text naming the file, and it does not create the file.
TEST_F(ConnectionFixture, MissingDatabase_ReportsTheDriverMessage)
{
    TSQLSSysEnvironment env;
    env.DisplayName = QStringLiteral("SEM BANCO");
    env.DB_Database = dir.file(QStringLiteral("Dados/NAO_EXISTE.FDB"));
    env.PriceTable = QStringLiteral("3,5,7");
    // Add returns the new record's id.
    const int id = int(TQVROrmClient::Client()->Add(env));

    connection->SetEnvironmentID(id);
    EXPECT_FALSE(connection->IsOpen());
    EXPECT_TRUE(connection->MessageError().startsWith(QStringLiteral("Falha de Conexão do Banco de Dados!\r\r")));
    EXPECT_TRUE(connection->MessageError().contains(QLatin1String("NAO_EXISTE.FDB")))
        << qPrintable(connection->MessageError());
    EXPECT_EQ(connection->PriceTableDefault(), 3);
    EXPECT_FALSE(QFileInfo::exists(env.DB_Database));

    // Switching back to a good environment clears the failure.
    connection->SetEnvironmentID(1);
    EXPECT_TRUE(connection->IsOpen());
    EXPECT_TRUE(connection->MessageError().isEmpty());
}

// A file of 8192 'z' bytes is not a database, and opening it fails with the same prefix.
TEST_F(ConnectionFixture, FileThatIsNotAFirebirdDatabase_FailsToOpen)
{
    dir.writeFile(QStringLiteral("Dados/LIXO.FDB"), QByteArray(8192, 'z'));
    TSQLSSysEnvironment env;
    env.DB_Database = dir.file(QStringLiteral("Dados/LIXO.FDB"));
    connection->SetEnvironmentID(int(TQVROrmClient::Client()->Add(env)));
    EXPECT_FALSE(connection->IsOpen());
    EXPECT_TRUE(connection->MessageError().startsWith(QStringLiteral("Falha de Conexão do Banco de Dados!\r\r")));
}

// Returns the first comma-separated code, or 1 when the text is empty, when the first item is not
// a number, or when it exceeds int range as 99999999999 does.
TEST(PriceTableDefault, FirstCodeOfTheList)
{
    struct Case {
        const char *text;
        int expected;
    };
    const Case cases[]
        = { { "3,5,7", 3 }, { "12", 12 }, { "", 1 }, { "abc", 1 }, { "x,5", 1 }, { ",5", 1 }, { "99999999999", 1 } };
    for (const Case &c : cases)
        EXPECT_EQ(TDBConnection::PriceTableDefaultOf(QString::fromLatin1(c.text)), c.expected) << c.text;
}

// The engine memory-maps its lock files: they belong on the user's runtime tmpfs, not
// on the data disk, where a full disk kills the process when one must grow.
TEST(FirebirdLocks, LockFolder_TableOfCases)
{
    // Both variables are saved and restored at the end, which is reached even on failure because
    // only EXPECT is used. An empty value counts as unset. FIREBIRD_LOCK wins when set; otherwise
    // a firebird folder under the runtime folder is used if that folder exists, and failing that
    // the fallback.
    const QByteArray savedLock = qgetenv("FIREBIRD_LOCK");
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    QTemporaryDir runtime;
    const QString fallback = runtime.filePath(QStringLiteral("program/Temp/firebird"));
    const struct {
        const char *name;
        QByteArray lock;
        QByteArray runtimeDir;
        QString expected;
    } cases[] = {
        { "runtime folder", {}, runtime.path().toLocal8Bit(), runtime.filePath(QStringLiteral("quivero/firebird")) },
        { "no runtime folder", {}, {}, fallback },
        { "runtime folder that does not exist", {}, runtime.filePath(QStringLiteral("nada")).toLocal8Bit(), fallback },
        { "set by the user", "/var/lock/fb", runtime.path().toLocal8Bit(), QStringLiteral("/var/lock/fb") },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        qputenv("FIREBIRD_LOCK", c.lock);
        qputenv("XDG_RUNTIME_DIR", c.runtimeDir);
        EXPECT_EQ(FirebirdDatabase::LockDirectory(fallback), c.expected);
    }
    qputenv("FIREBIRD_LOCK", QByteArray());
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    // Resolves the folder the same way, creates it, and stores it in FIREBIRD_LOCK.
    FirebirdDatabase::PrepareLockDirectory(fallback);
    EXPECT_EQ(qEnvironmentVariable("FIREBIRD_LOCK"), runtime.filePath(QStringLiteral("quivero/firebird")));
    EXPECT_TRUE(QFileInfo(runtime.filePath(QStringLiteral("quivero/firebird"))).isDir());
    qputenv("FIREBIRD_LOCK", savedLock);
    qputenv("XDG_RUNTIME_DIR", savedRuntime);
}
