// A schema update cut short never leaves the database without an object for good:
// what is missing is told, the environment is not opened, and the next start
// completes the schema.
#include "DBConnection.h"
#include "FirebirdDatabase.h"
#include "QVROrmClient.h"
#include "QvrDateTime.h"
#include "SchemaCatalog.h"
#include "TempProgramDir.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <ibase.h>

#include <cstdint>

// Readable texts in failure messages.
inline void PrintTo(const QString &value, std::ostream *out)
{
    *out << '"' << value.toStdString() << '"';
}

namespace {

// Runs statements on the database file outside the program, as an administrator would.
QString execute(const QString &database, const QStringList &statements)
{
    // Stays empty while every statement commits; the first failure's text is kept and the
    // statements after it are skipped.
    QString error;
    {
        // The handle lives in an inner block so it is gone before removeDatabase below, which Qt
        // needs to drop the named connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("outside"));
        db.setDatabaseName(database);
        db.setUserName(QStringLiteral("SYSDBA"));
        db.setConnectOptions(QStringLiteral("ISC_DPB_SQL_DIALECT=3"));
        if (!db.open()) {
            error = db.lastError().text();
        } else {
            for (const QString &sql : statements) {
                // Each statement gets its own transaction, so those before a failing one stay
                // committed and only the failing one is rolled back.
                db.transaction();
                QSqlQuery query(db);
                if (!query.exec(sql)) {
                    error = query.lastError().text();
                    db.rollback();
                    break;
                }
                // The query's result is released before the commit.
                query.finish();
                if (!FirebirdDatabase::Commit(db, &error))
                    break;
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("outside"));
    return error;
}

// The statement of a script that starts with `start`, comments left out.
QString scriptStatement(const QString &script, const QString &start)
{
    QFile file(script);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // Anchored at the start: only whole "--" comment lines and blanks before the statement are
    // stripped, so its first words can be compared with `start`.
    static const QRegularExpression comment(QStringLiteral("^(\\s*--[^\\n]*\\n)*\\s*"));
    // Pieces are the text between semicolons, without the ';'; the first piece starting with
    // `start` is returned, or an empty string if none does or the file cannot be opened.
    for (QString piece : QString::fromUtf8(file.readAll()).split(QLatin1Char(';'))) {
        piece.remove(comment);
        if (piece.startsWith(start))
            return piece;
    }
    return QString();
}

// The engine's transaction that a killed process had prepared is rolled back, which
// leaves what a kill in the middle of the commit leaves.
QString rollBackInLimbo(const QString &database, qint64 transaction)
{
    // Reconnecting to a transaction by its number is done through the engine's C API with
    // isc_reconnect_transaction.
    ISC_STATUS_ARRAY status = {};
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    const QByteArray path = database.toLocal8Bit();
    const char user[] = "SYSDBA";
    QByteArray dpb;
    // The attach parameters are a version byte followed by one item: the user-name tag, its length
    // (6, sizeof minus the terminating zero) and its bytes.
    dpb.append(char(isc_dpb_version1)).append(char(isc_dpb_user_name)).append(char(sizeof user - 1)).append(user);
    // The transaction number is handed over as the four bytes of a 32-bit copy.
    const std::int32_t id = std::int32_t(transaction);
    // The calls run in order and the first that fails stops the chain, leaving its error in
    // `status`.
    if (isc_attach_database(status, 0, path.constData(), &db, short(dpb.size()), dpb.constData())
        || isc_reconnect_transaction(status, &db, &tr, sizeof id, reinterpret_cast<const ISC_SCHAR *>(&id))
        || isc_rollback_transaction(status, &tr)) {
        char text[512];
        const ISC_STATUS *cursor = status;
        QString error;
        // Each call writes one message and moves `cursor` along the status vector; it returns 0
        // when no message is left.
        while (fb_interpret(text, sizeof text, &cursor) > 0)
            error += QString::fromUtf8(text) + QLatin1Char(' ');
        // The detach only happens when the attach had succeeded and set the handle.
        if (db)
            isc_detach_database(status, &db);
        // An empty result means success to the caller, so a failure without message text still
        // returns something.
        return error.isEmpty() ? QStringLiteral("failed") : error;
    }
    isc_detach_database(status, &db);
    return QString();
}

class SchemaInterrupted : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir.copyTemplateDatabase();
        dir.copySchemaScripts();
        // Installed scripts are older than any update; a start runs them only while
        // the update is not recorded.
        const QDateTime old = QDateTime::currentDateTime().addDays(-30);
        // Every file in Update gets a modification time 30 days back, so only an unrecorded update
        // makes a start run them.
        for (const QString &name : QDir(dir.file(QStringLiteral("Update"))).entryList(QDir::Files)) {
            QFile script(dir.file(QStringLiteral("Update/") + name));
            ASSERT_TRUE(script.open(QIODevice::ReadWrite));
            script.setFileTime(old, QFileDevice::FileModificationTime);
        }
        // The database of environment 1, which each start opens and updates.
        database = dir.file(QStringLiteral("Dados/QVRREP.FDB"));
    }

    // The ORM client is released so the next test's Init starts fresh.
    void TearDown() override { TQVROrmClient::ReleaseInstance(); }

    // A start of the program on environment 1, whose database is `database`.
    void start(TDBConnection &connection)
    {
        // The tests check IsOpen and MessageError right after SetEnvironmentID, so setting the
        // environment is where opening and the schema update show their result.
        ASSERT_TRUE(TQVROrmClient::Init(dir.file(QStringLiteral("store.db")), nullptr));
        connection.SetEnvironmentID(1);
    }

    // Gives environment 1's recorded update date; the tests compare it with 0 for none recorded
    // and with today after a completed update.
    double recordedUpdate()
    {
        TSQLSSysEnvironment environment;
        TQVROrmClient::Client()->Retrieve(1, environment);
        return environment.DateUpdateDB;
    }

    // Compares the template's catalog with the environment database; a failed read is reported but
    // MissingOf is still called.
    QList<TSchemaCatalog::Object> missingObjects()
    {
        TSchemaCatalog expected;
        TSchemaCatalog actual;
        QString error;
        EXPECT_TRUE(
            TSchemaCatalog::ReadFile(dir.file(QStringLiteral("Dados/QVRREP_NEW.FDB")), QString(), expected, &error))
            << qPrintable(error);
        EXPECT_TRUE(TSchemaCatalog::ReadFile(database, QString(), actual, &error)) << qPrintable(error);
        return actual.MissingOf(expected);
    }

    TempProgramDir dir;
    QString database;
};

} // namespace

TEST_F(SchemaInterrupted, KilledInTheMiddleOfCommittingANewTable_NextStartCompletesTheSchema)
{
    // A fresh empty database, so every script has to run.
    ASSERT_TRUE(FirebirdDatabase::Create(database, QStringLiteral("SYSDBA"), QStringLiteral("x")));
    const QString target = QStringLiteral("CREATE TABLE PEDIDOS_ITENS_GRADE");
    QProcess child;
    // The child runs the update and kills itself in the middle of committing the statement that
    // starts with `target`.
    child.start(QCoreApplication::applicationDirPath() + QStringLiteral("/schema_update_child"),
        { database, dir.file(QStringLiteral("Update")), target });
    ASSERT_TRUE(child.waitForFinished(120000));
    // The child ends by SIGKILL, so a normal exit means the statement was not reached; its stderr
    // then says why.
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAllStandardError().toStdString();
    bool numbered = false;
    // The child printed only the prepared transaction's number on stdout.
    const qint64 transaction = child.readAllStandardOutput().trimmed().toLongLong(&numbered);
    ASSERT_TRUE(numbered);
    // Rolling back the prepared transaction leaves the database as a kill in the middle of the
    // commit would.
    ASSERT_EQ(rollBackInLimbo(database, transaction), QString());

    // The table is missing, and trying its statement again fails as after a real kill.
    QFile::copy(database, dir.file(QStringLiteral("probe.fdb")));
    const QString statement = scriptStatement(dir.file(QStringLiteral("Update/0004_pedidos.sql")), target);
    ASSERT_FALSE(statement.isEmpty());
    EXPECT_TRUE(
        execute(dir.file(QStringLiteral("probe.fdb")), { statement }).contains(QLatin1String("cannot create index")));
    EXPECT_TRUE(missingObjects().contains(
        TSchemaCatalog::Object { TSchemaCatalog::Kind::Table, QStringLiteral("PEDIDOS_ITENS_GRADE") }));

    TDBConnection connection;
    start(connection);
    // This start must finish the schema even though the table is missing.
    ASSERT_TRUE(connection.IsOpen()) << qPrintable(connection.MessageError());
    EXPECT_EQ(TDBConnection::GetCMDInt32(QStringLiteral("SELECT COUNT(*) FROM PEDIDOS_ITENS_GRADE")), 0);
    EXPECT_EQ(TDBConnection::GetCMDInt32(QStringLiteral(
                  "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'QVR_NUMERO_TABELA_LIVRE'")),
        0)
        << "the table made to free the number is gone";
    // The connection is released before the database file is read again.
    connection.ReleaseInstance();
    EXPECT_TRUE(missingObjects().isEmpty());
    EXPECT_EQ(recordedUpdate(), TQvrDateTime::Today());
}

TEST_F(SchemaInterrupted, ObjectThatCannotBeMade_IsToldTheEnvironmentStaysClosedAndTheNextStartRetries)
{
    // The table is gone and an index of another table holds the name of its key, so
    // making it again fails ("... already exists") while the table does not exist.
    ASSERT_TRUE(QFile::copy(dir.file(QStringLiteral("Dados/QVRREP_NEW.FDB")), database));
    // OBSTACULO's primary key takes the name PK_PEDIDOS_EVENTOS, so recreating the dropped table
    // fails.
    ASSERT_EQ(execute(database,
                  { QStringLiteral("DROP TABLE PEDIDOS_EVENTOS"),
                      QStringLiteral("CREATE TABLE OBSTACULO (X INTEGER NOT NULL, "
                                     "CONSTRAINT PK_PEDIDOS_EVENTOS PRIMARY KEY (X))") }),
        QString());
    {
        // The block ends the connection before the ORM client is released below.
        TDBConnection connection;
        start(connection);
        EXPECT_FALSE(connection.IsOpen());
        const QString message = connection.MessageError();
        EXPECT_TRUE(message.startsWith(QStringLiteral("A atualização do banco de dados não foi concluída.")))
            << qPrintable(message);
        // Missing objects are listed one per line as "- kind NAME", and failed statements as "- "
        // followed by the statement text.
        EXPECT_TRUE(message.contains(QStringLiteral("\n- tabela PEDIDOS_EVENTOS\n"))) << qPrintable(message);
        EXPECT_TRUE(message.contains(QStringLiteral("\n- índice FK_PEDIDOS_EVENTOS_PEDIDO"))) << qPrintable(message);
        EXPECT_TRUE(message.contains(QStringLiteral("- CREATE TABLE PEDIDOS_EVENTOS ("))) << qPrintable(message);
        EXPECT_FALSE(message.contains(QStringLiteral("CREATE TABLE PEDIDOS (")))
            << "a statement whose object is there as it should be is no fault";
        EXPECT_TRUE(message.contains(QStringLiteral("próxima vez em que o sistema for iniciado")))
            << qPrintable(message);
        // With no date recorded, the next start runs the scripts again.
        EXPECT_EQ(recordedUpdate(), 0) << "not recorded";
    }
    TQVROrmClient::ReleaseInstance();

    // With the obstacle gone, the retried scripts can create the table and its key.
    ASSERT_EQ(execute(database, { QStringLiteral("DROP TABLE OBSTACULO") }), QString());
    TDBConnection connection;
    start(connection);
    ASSERT_TRUE(connection.IsOpen()) << qPrintable(connection.MessageError());
    connection.ReleaseInstance();
    EXPECT_TRUE(missingObjects().isEmpty());
    EXPECT_EQ(recordedUpdate(), TQvrDateTime::Today());
}

TEST_F(SchemaInterrupted, DiskWithLessFreeSpaceThanTheUpdateNeeds_RunsNothingAndSaysWhy)
{
    ASSERT_TRUE(FirebirdDatabase::Create(database, QStringLiteral("SYSDBA"), QStringLiteral("x")));
    // The minimum free space is set far above any disk, so the check refuses before the update
    // starts.
    dir.writeFile(QStringLiteral("QuiveroRepresentantes.conf"), "[Disk]\nSchemaUpdateMinFreeMB=999999999\n");
    {
        TDBConnection connection;
        start(connection);
        EXPECT_FALSE(connection.IsOpen());
        EXPECT_TRUE(connection.MessageError().startsWith(
            QStringLiteral("Espaço em disco insuficiente para a atualização do banco de dados.")))
            << qPrintable(connection.MessageError());
        EXPECT_TRUE(connection.MessageError().contains(QStringLiteral("são necessários pelo menos 999999999 MB")));
        EXPECT_EQ(recordedUpdate(), 0);
    }
    // CLIENTES still missing shows that no script ran before the refusal.
    EXPECT_TRUE(
        missingObjects().contains(TSchemaCatalog::Object { TSchemaCatalog::Kind::Table, QStringLiteral("CLIENTES") }))
        << "no script ran";
}
