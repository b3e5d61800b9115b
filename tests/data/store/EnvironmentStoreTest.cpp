/*
 * Exercises the environment store of TQVROrmClient against a SQLite file in a fresh temporary
 * program folder for each test. The fixture's init calls the static Init and keeps its error text,
 * store() dereferences the process-wide Client(), and TearDown releases that instance so each test
 * starts without one. The tests cover the default row on first start, migration from the legacy
 * ini file and the table's column layout. They also cover adding, updating, listing and deleting,
 * IDs that are never given again, the upgrade of an older table, the naming of new database files,
 * the journal settings, and adding an environment together with a template copy.
 */
#include "QVROrmClient.h"
#include "TempProgramDir.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

class EnvironmentStore : public ::testing::Test
{
protected:
    // Client() is one instance for the whole process, so it is released after each test and the
    // next test's Init opens its own file.
    void TearDown() override { TQVROrmClient::ReleaseInstance(); }

    QString storeFile() const { return dir.file(QStringLiteral("QuiveroRepresentantes.db")); }

    // Returns Init's result and keeps its error text in lastError, for failure messages and for
    // the test that checks the message.
    bool init()
    {
        QString error;
        const bool ok = TQVROrmClient::Init(storeFile(), &error);
        lastError = error;
        return ok;
    }

    // Valid only after a successful init, because Client() is null after a failed Init, as
    // FileThatIsNotSQLite checks.
    TQVROrmClient &store() { return *TQVROrmClient::Client(); }

    // Raw rows as the file holds them (the store must be released first: it locks the file).
    QList<QSqlRecord> rawRows()
    {
        // Because the client is released here, any store() call made after rawRows needs a new
        // init.
        TQVROrmClient::ReleaseInstance();
        QList<QSqlRecord> rows;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
            db.setDatabaseName(storeFile());
            EXPECT_TRUE(db.open());
            QSqlQuery q(db);
            EXPECT_TRUE(q.exec(QStringLiteral("SELECT * FROM SSysEnvironment ORDER BY ID")));
            while (q.next())
                rows << q.record();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("raw"));
        return rows;
    }

    TempProgramDir dir;
    QString lastError;
};

} // namespace

// The template under Dados/QVRREP_NEW.FDB is copied byte for byte to Dados/QVRREP.FDB, and that
// path goes into the default row's DB_Database.
TEST_F(EnvironmentStore, FirstStartWithoutLegacyFile_CreatesDefaultEnvironmentAndCopiesTemplate)
{
    dir.writeFile(QStringLiteral("Dados/QVRREP_NEW.FDB"), "template-bytes");
    ASSERT_TRUE(init()) << qPrintable(lastError);

    ASSERT_EQ(store().Count(), 1);
    TSQLSSysEnvironment env;
    store().Retrieve(1, env);
    EXPECT_EQ(env.ID, 1);
    EXPECT_EQ(env.DisplayName, QStringLiteral("AMBIENTE PADRÃO"));
    EXPECT_EQ(env.HttpServer, QStringLiteral("localhost"));
    EXPECT_EQ(env.HttpPort, 301);
    EXPECT_EQ(env.UserID, -1);
    EXPECT_EQ(env.UserName, QStringLiteral("USUARIO"));
    EXPECT_EQ(env.CompanyID, 1);
    EXPECT_EQ(env.DB_Server, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(env.DB_Port, 3050);
    EXPECT_TRUE(env.Enabled);
    EXPECT_FALSE(env.KeepConnected);
    EXPECT_EQ(env.DateLastSync, 0);
    EXPECT_EQ(env.DB_Database, dir.file(QStringLiteral("Dados/QVRREP.FDB")));

    QFile copied(env.DB_Database);
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), QByteArray("template-bytes"));
}

TEST_F(EnvironmentStore, Table_HasTheColumnsInOrderWithTheirEncodings)
{
    // The raw read comes right after the first start, so its single row is the default one.
    ASSERT_TRUE(init());
    const QList<QSqlRecord> rows = rawRows();
    ASSERT_EQ(rows.size(), 1);
    const QSqlRecord &row = rows.first();
    // Lists the 21 columns in the order the file must hold them; the upgrade test checks the same
    // count.
    const QStringList expected = {
        QStringLiteral("ID"), QStringLiteral("Created"), QStringLiteral("Modified"), QStringLiteral("Enabled"),
        QStringLiteral("DisplayName"), QStringLiteral("HttpServer"), QStringLiteral("HttpUri"), QStringLiteral("HttpPort"),
        QStringLiteral("UserID"), QStringLiteral("UserName"), QStringLiteral("UserPWS"), QStringLiteral("DateLastSync"),
        QStringLiteral("SalesManID"), QStringLiteral("PriceTable"), QStringLiteral("CompanyID"), QStringLiteral("DB_Server"),
        QStringLiteral("DB_Port"), QStringLiteral("DB_Database"), QStringLiteral("KeepConnected"),
        QStringLiteral("DateUpdateDB"), QStringLiteral("DescMax")};
    ASSERT_EQ(row.count(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(row.fieldName(i), expected.at(i));
    EXPECT_EQ(row.value(QStringLiteral("Enabled")).toInt(), 1);
    // Created is an integer above the given bound, and it equals Modified on a row that was never
    // updated.
    EXPECT_GT(row.value(QStringLiteral("Created")).toLongLong(), 1600000000000LL);
    EXPECT_EQ(row.value(QStringLiteral("Created")), row.value(QStringLiteral("Modified")));

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("idx"));
    db.setDatabaseName(storeFile());
    ASSERT_TRUE(db.open());
    QSqlQuery q(db);
    // The one index on the table is checked through its stored SQL, which must name the Enabled
    // column.
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT sql FROM sqlite_master WHERE type='index' AND tbl_name='SSysEnvironment'")));
    ASSERT_TRUE(q.next());
    EXPECT_TRUE(q.value(0).toString().contains(QLatin1String("(Enabled)")));
    // The query and handle are released and the connection is closed before removeDatabase, which
    // expects no copies still in use.
    q = QSqlQuery();
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("idx"));
}

// The ini uses CRLF line ends and a DB entry of the form server/port:path with a trailing space.
// The path comes back trimmed and split from the server and the port.
TEST_F(EnvironmentStore, LegacyFile_IsMigratedOnceWithoutHostPrefixAndWithoutDefaultRow)
{
    dir.writeFile(QStringLiteral("Dados/QVRREP_NEW.FDB"), "template");
    dir.writeFile(QStringLiteral("QuiveroRepresentantes.ini"),
                  "[LoginServidor]\r\nServidor=backoffice.example\r\nPorta=abc\r\nCodigoUsuario=17\r\n"
                  "Usuario=MARIA\r\nDataUpdate=25/12/2023 10:30:00\r\nRepresentante=44\r\nEmpresa=2\r\n"
                  "[Local]\r\nDB=127.0.0.1/3050:/srv/dados/REP.FDB \r\n");
    ASSERT_TRUE(init());

    ASSERT_EQ(store().Count(), 1);
    TSQLSSysEnvironment env;
    store().Retrieve(1, env);
    // The migrated row keeps the default display name, since the ini provides none.
    EXPECT_EQ(env.DisplayName, QStringLiteral("AMBIENTE PADRÃO"));
    EXPECT_EQ(env.HttpServer, QStringLiteral("backoffice.example"));
    EXPECT_EQ(env.HttpPort, 301) << "a port that is not a number falls back to 301";
    EXPECT_EQ(env.UserID, 17);
    EXPECT_EQ(env.UserName, QStringLiteral("MARIA"));
    EXPECT_EQ(env.SalesManID, 44);
    EXPECT_EQ(env.PriceTable, QStringLiteral("1")) << "missing Tabelas gives 1";
    EXPECT_EQ(env.CompanyID, 2);
    EXPECT_EQ(env.DB_Database, QStringLiteral("/srv/dados/REP.FDB"));
    EXPECT_EQ(env.DB_Server, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(env.DB_Port, 3050);
    // DataUpdate, written as day/month/year hour:minute:second, becomes a day count plus a
    // fraction of a day: 10.5 / 24 for 10:30.
    EXPECT_DOUBLE_EQ(env.DateLastSync, QDate(1899, 12, 30).daysTo(QDate(2023, 12, 25)) + 10.5 / 24);
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("Dados/QVRREP.FDB")))) << "migration copies no file";
}

TEST_F(EnvironmentStore, LegacyFileWithBlankDatabase_UsesTheDefaultPath)
{
    // Uses plain LF line ends. DB has a server and port but an empty path, so the default path is
    // used. Tabelas is kept as the text list, and with no CodigoUsuario UserID stays -1.
    dir.writeFile(QStringLiteral("QuiveroRepresentantes.ini"), "[Local]\nDB=127.0.0.1/3050:\n[LoginServidor]\nTabelas=3,5,7\n");
    ASSERT_TRUE(init());
    TSQLSSysEnvironment env;
    store().Retrieve(1, env);
    EXPECT_EQ(env.DB_Database, dir.file(QStringLiteral("Dados/QVRREP.FDB")));
    EXPECT_EQ(env.PriceTable, QStringLiteral("3,5,7"));
    EXPECT_EQ(env.UserID, -1);
}

TEST_F(EnvironmentStore, LegacyFileWithExistingRowOne_IsIgnored)
{
    ASSERT_TRUE(init());
    TQVROrmClient::ReleaseInstance();
    // The ini written after the first start is not read, because row 1 already exists, so
    // HttpServer keeps the default localhost.
    dir.writeFile(QStringLiteral("QuiveroRepresentantes.ini"), "[LoginServidor]\nServidor=other\n");
    ASSERT_TRUE(init());
    ASSERT_EQ(store().Count(), 1);
    TSQLSSysEnvironment env;
    store().Retrieve(1, env);
    EXPECT_EQ(env.HttpServer, QStringLiteral("localhost"));
}

TEST_F(EnvironmentStore, AllRowsDeleted_NextStartAddsTheMigratedOrDefaultRow)
{
    // A table that is empty at startup gets a row again: first the default one, then, once the ini
    // exists, the migrated one.
    ASSERT_TRUE(init());
    ASSERT_TRUE(store().Delete(1));
    EXPECT_EQ(store().Count(), 0);
    TQVROrmClient::ReleaseInstance();
    ASSERT_TRUE(init());
    EXPECT_EQ(store().Count(), 1);

    // The ID of the re-added row is taken from the list instead of being assumed, since deleted
    // IDs are not given again.
    ASSERT_TRUE(store().Delete(store().RetrieveList().first().ID));
    TQVROrmClient::ReleaseInstance();
    dir.writeFile(QStringLiteral("QuiveroRepresentantes.ini"), "[LoginServidor]\nServidor=legacy-host\n");
    ASSERT_TRUE(init());
    const QList<TSQLSSysEnvironment> rows = store().RetrieveList();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().HttpServer, QStringLiteral("legacy-host"));
}

TEST_F(EnvironmentStore, Operations_AddUpdateFieldListAndDelete)
{
    ASSERT_TRUE(init());
    TSQLSSysEnvironment second;
    second.DisplayName = QStringLiteral("FILIAL SUL");
    second.HttpPort = 8080;
    second.DescMax = 12.5;
    second.DateLastSync = 45000.25;
    // Add returns the new ID, 2 after the default row.
    const TQVRObjectID id = store().Add(second);
    EXPECT_EQ(id, 2);
    EXPECT_EQ(store().Count(), 2);

    // A date string written to DateUpdateDB is stored as the day count checked below.
    EXPECT_TRUE(store().UpdateField(id, QStringLiteral("DateUpdateDB"), QStringLiteral("2026-12-13")));
    // A field name is accepted only when it is exactly one of the table's columns, so text that
    // would extend the SET clause is refused.
    EXPECT_FALSE(store().UpdateField(id, QStringLiteral("ID=0,DisplayName"), QStringLiteral("x")))
        << "only the table's own columns can be named";
    // There is no row with ID 99, so nothing changes and false comes back.
    EXPECT_FALSE(store().UpdateField(99, QStringLiteral("DisplayName"), QStringLiteral("x")));

    TSQLSSysEnvironment read;
    store().Retrieve(id, read);
    EXPECT_EQ(read.DisplayName, QStringLiteral("FILIAL SUL"));
    EXPECT_EQ(read.HttpPort, 8080);
    EXPECT_DOUBLE_EQ(read.DescMax, 12.5);
    EXPECT_DOUBLE_EQ(read.DateLastSync, 45000.25);
    EXPECT_DOUBLE_EQ(read.DateUpdateDB, QDate(1899, 12, 30).daysTo(QDate(2026, 12, 13)));

    read.HttpServer = QStringLiteral("changed");
    EXPECT_TRUE(store().Update(read));
    TSQLSSysEnvironment none;
    none.ID = 77;
    // Update with an ID that is not in the table returns false rather than adding a row.
    EXPECT_FALSE(store().Update(none));

    struct Case { QString pattern; int expected; };
    // A null pattern lists every row, and the other patterns match with LIKE wildcards. The
    // patterns with quotes and SQL only match as literal text: they find nothing and leave both
    // rows in place, as the Count below confirms.
    const Case cases[] = {
        {QString(), 2},
        {QStringLiteral("%SUL%"), 1},
        {QStringLiteral("AMBIENTE%"), 1},
        {QStringLiteral("' OR 1=1 --"), 0},
        {QStringLiteral("%'; DROP TABLE SSysEnvironment; --"), 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(store().RetrieveList(c.pattern).size(), c.expected) << qPrintable(c.pattern);
    EXPECT_EQ(store().Count(), 2);
    // Index 1 of the unfiltered list is the environment added with ID 2.
    EXPECT_EQ(store().RetrieveList().at(1).HttpServer, QStringLiteral("changed"));

    TSQLSSysEnvironment missing;
    // Retrieve with a missing ID leaves the object's ID at 0.
    store().Retrieve(42, missing);
    EXPECT_EQ(missing.ID, 0);
    EXPECT_TRUE(store().Delete(id));
    // A second Delete of the same ID returns false.
    EXPECT_FALSE(store().Delete(id));
}

TEST_F(EnvironmentStore, FileThatIsNotSQLite_FailsWithAMessage)
{
    // The store path holds 4096 bytes of x. Init rejects it with a message that starts with the
    // given text and leaves no client.
    dir.writeFile(QStringLiteral("QuiveroRepresentantes.db"), QByteArray(4096, 'x'));
    EXPECT_FALSE(init());
    EXPECT_TRUE(lastError.startsWith(QStringLiteral("Não foi possível abrir o arquivo de ambientes"))) << qPrintable(lastError);
    EXPECT_EQ(TQVROrmClient::Client(), nullptr);
}

TEST_F(EnvironmentStore, FolderThatDoesNotExist_FailsWithAMessage)
{
    QString error;
    // Init doesn't succeed for a file inside a folder that doesn't exist, and it still fills in
    // the error text.
    EXPECT_FALSE(TQVROrmClient::Init(dir.file(QStringLiteral("missing/folder/x.db")), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(EnvironmentStore, NoCredentialStore_PasswordIsNotRememberedAndNothingFails)
{
    ASSERT_TRUE(init());
    // Without a credential store the password is dropped. It reads back empty, Update still
    // succeeds, and the raw column stays empty in every row.
    TSQLSSysEnvironment env;
    env.DisplayName = QStringLiteral("SEM COFRE");
    env.UserPWS = QStringLiteral("segredo");
    const TQVRObjectID id = store().Add(env);
    ASSERT_GT(id, 0);
    TSQLSSysEnvironment read;
    store().Retrieve(id, read);
    EXPECT_EQ(read.DisplayName, QStringLiteral("SEM COFRE"));
    EXPECT_TRUE(read.UserPWS.isEmpty());
    EXPECT_TRUE(store().Update(read));
    for (const QSqlRecord &row : rawRows())
        EXPECT_TRUE(row.value(QStringLiteral("UserPWS")).toString().isEmpty());
}

TEST_F(EnvironmentStore, DeletedEnvironment_ItsIdIsNeverGivenAgain)
{
    ASSERT_TRUE(init());
    TSQLSSysEnvironment second;
    second.DisplayName = QStringLiteral("FILIAL SUL");
    // IDs keep rising past deleted ones: 2 is deleted, and the next Add gets 3.
    ASSERT_EQ(store().Add(second), 2);
    ASSERT_TRUE(store().Delete(2));
    TSQLSSysEnvironment third;
    third.DisplayName = QStringLiteral("FILIAL NORTE");
    EXPECT_EQ(store().Add(third), 3);

    // Not after a restart either.
    ASSERT_TRUE(store().Delete(3));
    // After 3 is deleted and the store is reopened, Add gives 4, so the highest ID ever used
    // survives a restart.
    TQVROrmClient::ReleaseInstance();
    ASSERT_TRUE(init());
    EXPECT_EQ(store().Add(third), 4);
}

TEST_F(EnvironmentStore, StoreWithReusableIds_IsUpgradedKeepingItsRowsAndIds)
{
    // A store as it was created before IDs were kept unique.
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("old"));
        db.setDatabaseName(storeFile());
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        // The older layout declares ID as INTEGER PRIMARY KEY without AUTOINCREMENT and keeps
        // DateLastSync and DateUpdateDB as text.
        ASSERT_TRUE(q.exec(QStringLiteral(
            "CREATE TABLE SSysEnvironment (ID INTEGER PRIMARY KEY, Created INTEGER, Modified INTEGER, Enabled INTEGER,"
            " DisplayName TEXT, HttpServer TEXT, HttpUri TEXT, HttpPort INTEGER, UserID INTEGER, UserName TEXT,"
            " UserPWS TEXT, DateLastSync TEXT, SalesManID INTEGER, PriceTable TEXT, CompanyID INTEGER, DB_Server TEXT,"
            " DB_Port INTEGER, DB_Database TEXT, KeepConnected INTEGER, DateUpdateDB TEXT, DescMax REAL)")));
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE INDEX IndexSSysEnvironmentEnabled ON SSysEnvironment(Enabled)")));
        ASSERT_TRUE(q.exec(QStringLiteral(
            "INSERT INTO SSysEnvironment VALUES (1, 11, 12, 1, 'MATRIZ', 'matriz', '/x', 301, 7, 'ANA', '', "
            "'2024-05-06T07:08:09', 3, '1,2', 1, '127.0.0.1', 3050, '/dados/m.fdb', 0, '2024-05-06', 10.5)")));
        // Row 5 sets only three columns, which leaves a gap in the IDs and NULLs in the other
        // columns.
        ASSERT_TRUE(q.exec(QStringLiteral(
            "INSERT INTO SSysEnvironment (ID, DisplayName, DB_Database) VALUES (5, 'FILIAL', '/dados/f.fdb')")));
        // The handles are released before removeDatabase, as in the other raw reads.
        q = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("old"));

    // Init must open the older table, keep both rows with their IDs and values, and read the text
    // in DateUpdateDB as a day count.
    ASSERT_TRUE(init()) << qPrintable(lastError);
    const QList<TSQLSSysEnvironment> rows = store().RetrieveList();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0).ID, 1);
    EXPECT_EQ(rows.at(0).Created, 11);
    EXPECT_EQ(rows.at(0).DisplayName, QStringLiteral("MATRIZ"));
    EXPECT_EQ(rows.at(0).HttpUri, QStringLiteral("/x"));
    EXPECT_EQ(rows.at(0).UserID, 7);
    EXPECT_EQ(rows.at(0).PriceTable, QStringLiteral("1,2"));
    EXPECT_EQ(rows.at(0).DB_Database, QStringLiteral("/dados/m.fdb"));
    EXPECT_DOUBLE_EQ(rows.at(0).DescMax, 10.5);
    EXPECT_DOUBLE_EQ(rows.at(0).DateUpdateDB, QDate(1899, 12, 30).daysTo(QDate(2024, 5, 6)));
    EXPECT_EQ(rows.at(1).ID, 5);
    EXPECT_EQ(rows.at(1).DB_Database, QStringLiteral("/dados/f.fdb"));

    // Deleting the highest ID, 5, and then adding gives 6, so after the upgrade IDs are no longer
    // reused.
    ASSERT_TRUE(store().Delete(5));
    TSQLSSysEnvironment next;
    next.DisplayName = QStringLiteral("NOVO");
    EXPECT_EQ(store().Add(next), 6) << "the deleted environment's ID stays unused";

    TQVROrmClient::ReleaseInstance();
    // A second init must accept the table it has already upgraded and keep its 21 columns in
    // order.
    ASSERT_TRUE(init()) << "an upgraded store opens as it is";
    EXPECT_EQ(store().Count(), 2);
    const QList<QSqlRecord> raw = rawRows();
    ASSERT_EQ(raw.size(), 2);
    EXPECT_EQ(raw.first().count(), 21) << "the columns are kept in their order";
}

TEST_F(EnvironmentStore, NewEnvironmentDatabase_NeverTakesOverAFileLeftBehind)
{
    ASSERT_TRUE(init());
    TSQLSSysEnvironment other;
    other.DisplayName = QStringLiteral("OUTRO");
    // Environment 2 names QVRREP005 even though its ID is 2, and environment 3 names QVRREP003.
    // Neither file is created here.
    other.DB_Database = dir.file(QStringLiteral("Dados/QVRREP005.FDB"));
    ASSERT_EQ(store().Add(other), 2);
    TSQLSSysEnvironment fresh;
    fresh.DisplayName = QStringLiteral("NOVO");
    fresh.DB_Database = dir.file(QStringLiteral("Dados/QVRREP003.FDB"));
    ASSERT_EQ(store().Add(fresh), 3);

    struct Case {
        const char *situation;
        TQVRObjectID id;
        QStringList onDisk;
        QString expected;
    };
    // The name is QVRREP plus the ID padded to three digits: 7 gives 007, and 1234 stays 1234.
    // When that file exists on disk, or another environment's DB_Database names it, the suffixes
    // -2, -3 and so on are tried. The environment's own path counts as free, so 3 keeps QVRREP003.
    const Case cases[] = {
        { "free name", 7, {}, QStringLiteral("Dados/QVRREP007.FDB") },
        { "file left on disk", 7, { QStringLiteral("Dados/QVRREP007.FDB") }, QStringLiteral("Dados/QVRREP007-2.FDB") },
        { "both names on disk", 7, { QStringLiteral("Dados/QVRREP007.FDB"), QStringLiteral("Dados/QVRREP007-2.FDB") },
            QStringLiteral("Dados/QVRREP007-3.FDB") },
        { "named by another environment, not on disk", 5, {}, QStringLiteral("Dados/QVRREP005-2.FDB") },
        { "named by the environment itself", 3, {}, QStringLiteral("Dados/QVRREP003.FDB") },
        { "ID of four digits", 1234, {}, QStringLiteral("Dados/QVRREP1234.FDB") },
    };
    // The files written for a case are checked unchanged and then removed, so every case starts
    // with none of them on disk.
    for (const Case &c : cases) {
        for (const QString &file : c.onDisk)
            dir.writeFile(file, "dados antigos");
        EXPECT_EQ(store().NewDatabasePath(c.id), dir.file(c.expected)) << c.situation;
        for (const QString &file : c.onDisk) {
            QFile kept(dir.file(file));
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly)) << c.situation;
            EXPECT_EQ(kept.readAll(), QByteArray("dados antigos")) << "left as it was";
            kept.close();
            kept.remove();
        }
    }
}

TEST_F(EnvironmentStore, StoreFile_IsWrittenThroughAWriteAheadLogWithNormalSync)
{
    ASSERT_TRUE(init()) << qPrintable(lastError);
    // Passing false returns the store's named connection as it is, without opening it.
    const QSqlDatabase db = QSqlDatabase::database(QStringLiteral("qvr_environment_store"), false);
    const struct
    {
        const char *pragma;
        QVariant value;
    } cases[] = {
        { "PRAGMA journal_mode", QStringLiteral("wal") },
        { "PRAGMA synchronous", 1 }, // NORMAL
        { "PRAGMA locking_mode", QStringLiteral("exclusive") },
    };
    for (const auto &c : cases) {
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec(QString::fromLatin1(c.pragma)) && query.next()) << c.pragma;
        EXPECT_EQ(query.value(0).toString(), c.value.toString()) << c.pragma;
    }
    // The mode is kept in the file: a store opened again is still in it.
    TQVROrmClient::ReleaseInstance();
    {
        // After the release a separate connection can open the file, and WAL mode, which SQLite
        // keeps in the file itself, is still reported.
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        raw.setDatabaseName(storeFile());
        ASSERT_TRUE(raw.open());
        QSqlQuery query(raw);
        ASSERT_TRUE(query.exec(QStringLiteral("PRAGMA journal_mode")) && query.next());
        EXPECT_EQ(query.value(0).toString(), QStringLiteral("wal"));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
}

TEST_F(EnvironmentStore, NewEnvironmentWithItsDatabase_IsAddedWithTheFileOrNotAtAll)
{
    dir.writeFile(QStringLiteral("Dados/QVRREP_NEW.FDB"), "template-bytes");
    ASSERT_TRUE(init()) << qPrintable(lastError);
    TSQLSSysEnvironment fresh;
    fresh.DisplayName = QStringLiteral("FILIAL SUL");
    // AddWithDatabase picks the path with the same naming as NewDatabasePath, copies the template
    // there and writes the path back into the object it was given.
    const TQVRObjectID id = store().AddWithDatabase(fresh);
    ASSERT_EQ(id, 2) << qPrintable(store().LastError());
    TSQLSSysEnvironment saved;
    store().Retrieve(id, saved);
    EXPECT_EQ(saved.DB_Database, dir.file(QStringLiteral("Dados/QVRREP002.FDB")));
    EXPECT_EQ(fresh.DB_Database, saved.DB_Database);
    QFile copied(saved.DB_Database);
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), QByteArray("template-bytes"));
    EXPECT_FALSE(QFileInfo::exists(saved.DB_Database + QStringLiteral(".tmp")));

    // Without a template nothing is added, and no file is left behind.
    ASSERT_TRUE(QFile::remove(dir.file(QStringLiteral("Dados/QVRREP_NEW.FDB"))));
    TSQLSSysEnvironment other;
    other.DisplayName = QStringLiteral("FILIAL NORTE");
    // With the template gone, the call returns 0 or less and sets LastError. The count stays at 2,
    // and QVRREP003, the file the next ID would get, is not created.
    EXPECT_LE(store().AddWithDatabase(other), 0);
    EXPECT_FALSE(store().LastError().isEmpty());
    EXPECT_EQ(store().Count(), 2);
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("Dados/QVRREP003.FDB"))));
}
