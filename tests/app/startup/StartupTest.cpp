/*
 * Drives TQvrStartup in this process against a temporary program directory that holds the template
 * database and the schema scripts. Each test then checks the Outcome that Start returns, the exit
 * code for that outcome, the dialogs it asks for and what it leaves on disk. The constructor takes
 * the environment chooser as a callback: returning false stands for a closed chooser, and writing
 * 1 into the id and returning true picks environment 1. Several tests first break something
 * through TQVROrmClient or TDBConnection. They release it again before Start, so the startup opens
 * the store and the database by itself.
 */
#include "DBConnection.h"
#include "DbaListConfiguracoes.h"
#include "DialogRecorder.h"
#include "FrmQuiveroRepresentantes.h"
#include "QVROrmClient.h"
#include "QvrStartup.h"
#include "TempProgramDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>

namespace {

// Reads the whole file for a byte comparison. A missing or unreadable file gives an empty array
// instead of failing here, so the comparison that follows is what fails.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every test starts from a fresh directory. The recorder in dialogs lives for the whole test, so
// its requests count every dialog that any startup in the test asked for.
class Startup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir.copyTemplateDatabase();
        dir.copySchemaScripts();
    }

    TempProgramDir dir;
    DialogRecorder dialogs;
};

} // namespace

TEST_F(Startup, ChooserClosed_EndsSilentlyBeforeAnyDatabaseObject)
{
    // The id is left untouched because a closed chooser chooses nothing.
    TQvrStartup startup([](int &) { return false; });
    EXPECT_EQ(startup.Start(), TQvrStartup::Outcome::ChooserClosed);
    EXPECT_EQ(TQvrStartup::ExitCode(TQvrStartup::Outcome::ChooserClosed), 0);
    EXPECT_TRUE(dialogs.requests.isEmpty());
    EXPECT_EQ(startup.Connection(), nullptr);
    EXPECT_EQ(startup.MainWindow(), nullptr);
    // These files and folders are checked after the chooser was closed, so Start must create them
    // before it opens the chooser.
    EXPECT_TRUE(QFileInfo::exists(TQVROrmClient::StoreFilePath()));
    EXPECT_TRUE(QFileInfo::exists(dir.file(QStringLiteral("Dados/QVRREP.FDB"))));
    EXPECT_TRUE(QFileInfo::exists(dir.file(QStringLiteral("QuiveroRepresentantes.conf"))));
    for (const char *folder : {"Data", "Log", "B2B/Files", "Temp"})
        EXPECT_TRUE(QFileInfo(dir.file(QString::fromLatin1(folder))).isDir()) << folder;
}

TEST_F(Startup, ChosenEnvironment_OpensTheDatabaseAndShowsTheMainWindow)
{
    // An update file with a _New companion, which Start is expected to move over the old one.
    dir.writeFile(QStringLiteral("QVRPlenixClientUpdate"), "old");
    dir.writeFile(QStringLiteral("QVRPlenixClientUpdate_New"), "new");
    TQvrStartup startup([](int &id) {
        id = 1;
        return true;
    });
    // On failure, the recorded dialog texts are printed so the reason shows in the test output.
    ASSERT_EQ(startup.Start(), TQvrStartup::Outcome::Ready) << qPrintable(dialogs.texts().join(QLatin1Char('\n')));
    EXPECT_TRUE(dialogs.requests.isEmpty());
    ASSERT_NE(startup.MainWindow(), nullptr);
    EXPECT_TRUE(startup.MainWindow()->isVisible());
    EXPECT_TRUE(startup.Connection()->IsOpen());
    EXPECT_TRUE(startup.Connection()->MasterUser());
    EXPECT_TRUE(TDbaListConfiguracoes::Exists());
    // findChild returns nullptr if the label's objectName changes, and then this line crashes
    // instead of failing.
    EXPECT_EQ(startup.MainWindow()->findChild<QLabel *>(QStringLiteral("LabEnvironmentName"))->text(),
              QStringLiteral("AMBIENTE PADRÃO"));
    EXPECT_EQ(contents(dir.file(QStringLiteral("QVRPlenixClientUpdate"))), QByteArray("new"));
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("QVRPlenixClientUpdate_New"))));
    // PEDIDOS among the system relations shows that the schema scripts ran on the opened database.
    EXPECT_GT(TDBConnection::GetCMDInt32(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'PEDIDOS'")), 0);
}

TEST_F(Startup, MissingDatabase_ShowsOneErrorAndEnds)
{
    // Once this file is gone, Start asks whether to make the database from the template. The
    // recorder answers no, so the only other dialog is the connection error.
    QFile::remove(dir.file(QStringLiteral("Dados/QVRREP_NEW.FDB")));
    dialogs.answer = false; // not made from the template
    TQvrStartup startup([](int &id) {
        id = 1;
        return true;
    });
    EXPECT_EQ(startup.Start(), TQvrStartup::Outcome::DatabaseFailed);
    // A failed database gives 1, while a closed chooser gives 0.
    EXPECT_EQ(TQvrStartup::ExitCode(TQvrStartup::Outcome::DatabaseFailed), 1);
    ASSERT_EQ(dialogs.requests.size(), 2);
    EXPECT_EQ(dialogs.requests.first().kind, TQvrDialogs::Kind::Question);
    EXPECT_EQ(dialogs.requests.last().kind, TQvrDialogs::Kind::Error);
    EXPECT_TRUE(dialogs.requests.last().text.startsWith(QStringLiteral("Falha de Conexão do Banco de Dados!")));
    EXPECT_EQ(startup.MainWindow(), nullptr);
}

// An environment whose creation was cut short: its file missing, or no file named.
TEST_F(Startup, EnvironmentWithoutItsDatabaseFile_OffersToMakeItFromTheTemplate)
{
    // The two cases differ in the path stored for environment 1. In the first, the stored path is
    // a file that is deleted below, and that same path is made again. In the second, no path is
    // stored, and Start makes Dados/QVRREP001.FDB.
    const struct
    {
        const char *name;
        QString storedPath;
        QString madePath;
    } cases[] = {
        { "file missing", dir.file(QStringLiteral("Dados/QVRREP.FDB")), dir.file(QStringLiteral("Dados/QVRREP.FDB")) },
        { "no file named", QString(), dir.file(QStringLiteral("Dados/QVRREP001.FDB")) },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The store is opened only to write the path, then released before Start opens its own
        // instance.
        ASSERT_TRUE(TQVROrmClient::Init(nullptr));
        ASSERT_TRUE(TQVROrmClient::Client()->UpdateField(1, QStringLiteral("DB_Database"), c.storedPath));
        TQVROrmClient::ReleaseInstance();
        QFile::remove(dir.file(QStringLiteral("Dados/QVRREP.FDB")));
        // The recorder belongs to the fixture, so each case clears what the previous one recorded.
        dialogs.requests.clear();
        {
            TQvrStartup startup([](int &id) {
                id = 1;
                return true;
            });
            ASSERT_EQ(startup.Start(), TQvrStartup::Outcome::Ready) << qPrintable(dialogs.texts().join(QLatin1Char('\n')));
            ASSERT_EQ(dialogs.requests.size(), 1);
            EXPECT_EQ(dialogs.requests.first().kind, TQvrDialogs::Kind::Question);
            // The question shows the path with native separators, so the expected text is built
            // the same way.
            EXPECT_EQ(dialogs.requests.first().text,
                      QStringLiteral("O banco de dados deste ambiente de trabalho não foi encontrado:\n\n%1\n\n"
                                     "Deseja criá-lo a partir do banco de dados modelo?")
                          .arg(QDir::toNativeSeparators(c.madePath)));
            EXPECT_EQ(startup.Connection()->DB_Database(), c.madePath);
            EXPECT_GT(TDBConnection::GetCMDInt32(
                          QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'PEDIDOS'")),
                      0);
            // Reading the record back shows that Start stored the path it made.
            TSQLSSysEnvironment stored;
            TQVROrmClient::Client()->Retrieve(1, stored);
            EXPECT_EQ(stored.DB_Database, c.madePath);
        }
        // This runs after the inner block has destroyed the startup and its connection, and
        // removes the made database so no case leaves it behind.
        QFile::remove(c.madePath);
    }
}

TEST_F(Startup, SchemaUpdateThatCannotComplete_IsToldAndTheProgramEnds)
{
    // The REFERENCES clause points at a table NADA, and the test expects running this script to
    // fail.
    dir.writeFile(QStringLiteral("Update/0099_quebrado.sql"), "CREATE TABLE QUEBRADO (A INTEGER REFERENCES NADA (A));");
    TQvrStartup startup([](int &id) {
        id = 1;
        return true;
    });
    EXPECT_EQ(startup.Start(), TQvrStartup::Outcome::DatabaseFailed);
    ASSERT_EQ(dialogs.requests.size(), 1);
    EXPECT_EQ(dialogs.requests.first().kind, TQvrDialogs::Kind::Error);
    EXPECT_TRUE(dialogs.requests.first().text.startsWith(QStringLiteral("A atualização do banco de dados não foi concluída.")))
        << qPrintable(dialogs.requests.first().text);
    // The error lists the failed statement after a "- ".
    EXPECT_TRUE(dialogs.requests.first().text.contains(QStringLiteral("- CREATE TABLE QUEBRADO")));
    EXPECT_EQ(startup.MainWindow(), nullptr);
    TSQLSSysEnvironment stored;
    TQVROrmClient::Client()->Retrieve(1, stored);
    // DateUpdateDB stays 0 after a failed update.
    EXPECT_EQ(stored.DateUpdateDB, 0) << "the next start tries again";
}

TEST_F(Startup, StoreThatIsNotSQLite_IsReportedAndEnds)
{
    // Any call to the chooser records a failure without aborting the test, so the outcome is still
    // checked.
    TQvrStartup startup([](int &) {
        ADD_FAILURE() << "the chooser must not open without a store";
        return false;
    });
    // Fills the store file with 2048 '#' bytes, which SQLite cannot open as a database.
    dir.writeFile(QFileInfo(TQVROrmClient::StoreFilePath()).fileName(), QByteArray(2048, '#'));
    EXPECT_EQ(startup.Start(), TQvrStartup::Outcome::StoreFailed);
    ASSERT_EQ(dialogs.requests.size(), 1);
    EXPECT_EQ(dialogs.requests.first().kind, TQvrDialogs::Kind::Error);
}

TEST_F(Startup, ConfigurationThatCannotBeRead_IsShownThroughTheErrorBoxAndEnds)
{
    // A database whose settings table lost a column, and no scripts to bring it back.
    QDir(dir.file(QStringLiteral("Update"))).removeRecursively();
    ASSERT_TRUE(TQVROrmClient::Init(nullptr));
    {
        // The connection sits in its own block so it is closed before the store is released and
        // Start runs.
        TDBConnection connection;
        connection.SetEnvironmentID(1);
        ASSERT_TRUE(connection.IsOpen()) << qPrintable(connection.MessageError());
        ASSERT_TRUE(TDBConnection::ExecCMDMain(QStringLiteral("ALTER TABLE CONFIGURACOES DROP VALORES")));
    }
    TQVROrmClient::ReleaseInstance();

    TQvrStartup startup([](int &id) {
        id = 1;
        return true;
    });
    EXPECT_EQ(startup.Start(), TQvrStartup::Outcome::DatabaseFailed);
    ASSERT_EQ(dialogs.requests.size(), 1);
    EXPECT_EQ(dialogs.requests.first().kind, TQvrDialogs::Kind::Error);
    // The error names the missing column.
    EXPECT_TRUE(dialogs.requests.first().text.contains(QStringLiteral("VALORES")))
        << qPrintable(dialogs.texts().first());
    EXPECT_EQ(startup.MainWindow(), nullptr);
    // A failed read leaves no settings list behind.
    EXPECT_FALSE(TDbaListConfiguracoes::Exists());
}

TEST_F(Startup, ReasonLeftByAFailedUpdate_IsShownOnceAtTheStart)
{
    const QString reason = QStringLiteral("A atualização não foi concluída: o pacote está corrompido.");
    // The file ends with a newline, yet the text shown must equal the reason without it.
    dir.writeFile(QStringLiteral("update/failure.txt"), reason.toUtf8() + '\n');
    {
        TQvrStartup startup([](int &id) {
            id = 1;
            return true;
        });
        ASSERT_EQ(startup.Start(), TQvrStartup::Outcome::Ready);
    }
    ASSERT_EQ(dialogs.requests.size(), 1);
    EXPECT_EQ(dialogs.requests.first().kind, TQvrDialogs::Kind::Warning);
    EXPECT_EQ(dialogs.requests.first().text, reason);
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("update/failure.txt"))));

    // A later start with a closed chooser adds no dialog, because the file was removed after the
    // first warning.
    TQvrStartup next([](int &) { return false; });
    EXPECT_EQ(next.Start(), TQvrStartup::Outcome::ChooserClosed);
    EXPECT_EQ(dialogs.requests.size(), 1);
}
