/*
 * Tests the environment editor and search forms against a store set up in a temporary program
 * directory. SetUp writes a template database file holding the bytes "template", so a test can
 * tell a copied template by its contents, and opens a store that already holds environment 1,
 * "AMBIENTE PADRÃO". The DialogRecorder answers yes to every dialog, including delete
 * confirmations. Some tests set form fields directly and call save; others type keys and press F2
 * or F3 through helpers.
 */
#include "DBConnection.h"
#include "DialogRecorder.h"
#include "FrmEnvironment.h"
#include "FrmEnvironmentSearch.h"
#include "MemTable.h"
#include "QVROrmClient.h"
#include "TempProgramDir.h"
#include "ui_FrmEnvironment.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

namespace {

class EnvironmentScreens : public ::testing::Test
{
protected:
    // The template must exist before any new environment is saved, since saving copies it into the
    // numbered file; a failed Init stops the test.
    void SetUp() override
    {
        dir.writeFile(QStringLiteral("Dados/QVRREP_NEW.FDB"), "template");
        ASSERT_TRUE(TQVROrmClient::Init(dir.file(QStringLiteral("store.db")), nullptr));
    }
    // Releasing the client lets the next test's Init open a fresh store in its own directory.
    void TearDown() override { TQVROrmClient::ReleaseInstance(); }

    // Sets text directly, with no key events, unlike createThroughTheEditor.
    static void fill(TFrmEnvironment &form, const QString &name, const QString &server, const QString &port,
                     const QString &user)
    {
        Ui::TFrmEnvironment *ui = form.Controls();
        ui->EdtDisplayName->setText(name);
        ui->EdtServerURL->setText(server);
        ui->EdtServerPortNumber->setText(port);
        ui->EdtUserName->setText(user);
    }

    TempProgramDir dir;
    DialogRecorder dialogs;
};

// A missing file gives an empty array, so a comparison fails instead of throwing.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Opens the editor for a new environment, types the required fields and saves
// with F2, as the user does.
void createThroughTheEditor(const QString &name)
{
    TFrmEnvironment form;
    form.show();
    // An ASSERT in a void helper returns from the helper only; the calling test carries on.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // What leaving the empty key field runs: a new record.
    form.LoadOrNew(true, false);
    ASSERT_EQ(form.State(), TStatePersistent::stInsert);
    Ui::TFrmEnvironment *ui = form.Controls();
    QTest::keyClicks(ui->EdtDisplayName, name);
    QTest::keyClicks(ui->EdtServerURL, QStringLiteral("servidor"));
    QTest::keyClicks(ui->EdtServerPortNumber, QStringLiteral("301"));
    QTest::keyClicks(ui->EdtUserName, QStringLiteral("ana"));
    // F2 saves from any editor; after a save the form returns to the empty state.
    QTest::keyClick(ui->EdtUserName, Qt::Key_F2);
    EXPECT_EQ(form.State(), TStatePersistent::stEmpty) << "saved";
}

// Loads an environment by its key and deletes it with F3, confirming.
void deleteThroughTheEditor(qint64 id)
{
    TFrmEnvironment form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // Typing the key and pressing Return loads that environment for update.
    QTest::keyClicks(form.EdtPrimaryKey(), QString::number(id));
    QTest::keyClick(form.EdtPrimaryKey(), Qt::Key_Return);
    ASSERT_EQ(form.State(), TStatePersistent::stUpdate);
    // F3 deletes; the recorder answers the confirmation with yes.
    QTest::keyClick(form.Controls()->EdtDisplayName, Qt::Key_F3);
    EXPECT_EQ(form.State(), TStatePersistent::stEmpty) << "deleted";
}

} // namespace

TEST_F(EnvironmentScreens, NewEnvironment_GetsItsNumberedDatabaseFromTheTemplate)
{
    TFrmEnvironment form;
    form.show();
    form.LoadOrNew(true, false);
    ASSERT_EQ(form.State(), TStatePersistent::stInsert);
    EXPECT_TRUE(form.Controls()->CbkEnabled->isChecked());
    EXPECT_TRUE(form.Controls()->CbkKeepConnected->isChecked());
    EXPECT_EQ(form.Controls()->EdtServerURI->text(), QString()) << "the design-time text is cleared";
    fill(form, QStringLiteral("  filial sul "), QStringLiteral("BackOffice.Example"), QStringLiteral("8080"),
         QStringLiteral("maria"));
    form.Controls()->EdtUserPWS->setText(QStringLiteral("segredo"));
    form.Salvar();
    // On failure the dialog texts are joined with "|" into the message to show what was asked.
    ASSERT_TRUE(dialogs.requests.isEmpty()) << qPrintable(dialogs.texts().join(QLatin1Char('|')));

    TSQLSSysEnvironment saved;
    TQVROrmClient::Client()->Retrieve(2, saved);
    // The name is trimmed and upper-cased, the host lower-cased and the user upper-cased.
    EXPECT_EQ(saved.DisplayName, QStringLiteral("FILIAL SUL"));
    EXPECT_EQ(saved.HttpServer, QStringLiteral("backoffice.example"));
    EXPECT_EQ(saved.HttpPort, 8080);
    EXPECT_EQ(saved.UserName, QStringLiteral("MARIA"));
    EXPECT_EQ(saved.DB_Server, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(saved.DB_Port, 3050);
    // The file is numbered by ID with three digits: ID 2 gives QVRREP002.FDB, ID 1 gives
    // QVRREP001.FDB.
    EXPECT_EQ(saved.DB_Database, dir.file(QStringLiteral("Dados/QVRREP002.FDB")));
    EXPECT_EQ(contents(saved.DB_Database), QByteArray("template"));
    EXPECT_EQ(form.State(), TStatePersistent::stEmpty);
}

TEST_F(EnvironmentScreens, Validation_StopsAtTheFirstMissingField)
{
    // Each case fails on exactly one field. Port 0 and 70000 are both refused with the port
    // message. An empty port with an empty user reports the port, so the port is checked before
    // the user. A single space counts as no user.
    struct Case { const char *name, *server, *port, *user, *message; };
    const Case cases[] = {
        {"", "host", "301", "U", "Descrição Não Informado(a)"},
        {"A", "", "301", "U", "Servidor (URL) Não Informado(a)"},
        {"A", "host", "0", "U", "Nº Porta Não Informado(a)"},
        {"A", "host", "70000", "U", "Nº Porta Não Informado(a)"},
        {"A", "host", "", "", "Nº Porta Não Informado(a)"},
        {"A", "host", "301", " ", "Usuário Não Informado(a)"},
    };
    for (const Case &c : cases) {
        TFrmEnvironment form;
        form.show();
        form.LoadOrNew(true, false);
        fill(form, QString::fromUtf8(c.name), QString::fromUtf8(c.server), QString::fromUtf8(c.port), QString::fromUtf8(c.user));
        EXPECT_FALSE(form.SaveRecord());
        EXPECT_EQ(form.MessageError(), QString::fromUtf8(c.message));
    }
    // None of the failed saves added a record.
    EXPECT_EQ(TQVROrmClient::Client()->Count(), 1);
}

TEST_F(EnvironmentScreens, SavingEnvironmentOneWithBlankPath_UsesItsNumberedFile)
{
    TFrmEnvironment form;
    // Setting the key before show loads environment 1 in the update state.
    form.SetPrimaryKey(qint64(1));
    form.show();
    ASSERT_EQ(form.State(), TStatePersistent::stUpdate);
    EXPECT_EQ(form.Controls()->EdtUserName->text(), QStringLiteral("USUARIO"));
    EXPECT_EQ(form.Controls()->EdtDisplayName->text(), QStringLiteral("AMBIENTE PADRÃO"));
    // A blank path is replaced on save by the file numbered after the environment's ID.
    form.Controls()->EdtDBDatabase->clear();
    ASSERT_TRUE(form.SaveRecord());
    TSQLSSysEnvironment saved;
    TQVROrmClient::Client()->Retrieve(1, saved);
    EXPECT_EQ(saved.DB_Database, dir.file(QStringLiteral("Dados/QVRREP001.FDB")));
}

TEST_F(EnvironmentScreens, DeletingTheOnlyEnvironment_IsRefused)
{
    TFrmEnvironment form;
    form.SetPrimaryKey(qint64(1));
    form.show();
    // With one environment the delete is refused; after a second is added, the same form deletes
    // and the count returns to 1.
    EXPECT_FALSE(form.DeleteRecord());
    EXPECT_TRUE(form.MessageError().startsWith(QStringLiteral("Atenção!\n\nDeve ser mantida ao menos uma configuração")));
    EXPECT_EQ(TQVROrmClient::Client()->Count(), 1);

    TSQLSSysEnvironment other;
    other.DisplayName = QStringLiteral("OUTRO");
    TQVROrmClient::Client()->Add(other);
    EXPECT_TRUE(form.DeleteRecord());
    EXPECT_EQ(TQVROrmClient::Client()->Count(), 1);
}

TEST_F(EnvironmentScreens, EditingTheEnvironmentInUse_ReopensTheConnection)
{
    // The connection needs a real database, so the written template is replaced by a copy of one.
    // QFile::copy does not overwrite, so the target is removed first.
    QFile::remove(dir.file(QStringLiteral("Dados/QVRREP_NEW.FDB")));
    dir.copyTemplateDatabase();
    QFile::remove(dir.file(QStringLiteral("Dados/QVRREP.FDB")));
    QFile::copy(dir.file(QStringLiteral("Dados/QVRREP_NEW.FDB")), dir.file(QStringLiteral("Dados/QVRREP.FDB")));
    TDBConnection connection;
    connection.SetEnvironmentID(1);
    ASSERT_TRUE(connection.IsOpen());

    TFrmEnvironment form;
    form.SetPrimaryKey(qint64(1));
    form.show();
    form.Controls()->EdtDisplayName->setText(QStringLiteral("MATRIZ"));
    ASSERT_TRUE(form.SaveRecord());
    // After the save the open connection shows the new name and is still open.
    EXPECT_EQ(connection.DisplayName(), QStringLiteral("MATRIZ"));
    EXPECT_TRUE(connection.IsOpen());
}

TEST_F(EnvironmentScreens, Search_ListsByDescription)
{
    TSQLSSysEnvironment other;
    other.DisplayName = QStringLiteral("FILIAL NORTE");
    other.HttpServer = QStringLiteral("norte");
    TQVROrmClient::Client()->Add(other);

    TFrmEnvironmentSearch list;
    list.SetIsLoadData(true);
    list.show();
    EXPECT_EQ(list.windowTitle(), QStringLiteral("Consultar Ambiente de Trabalho"));
    EXPECT_EQ(list.DataSet()->RecordCount(), 2);
    // The lower-case "padr" finds the upper-case description, and column 1 of the result holds it.
    list.EdtSearch()->setText(QStringLiteral("padr"));
    list.SetExecuteSearch();
    ASSERT_EQ(list.DataSet()->RecordCount(), 1);
    EXPECT_EQ(list.DataSet()->ValueAt(0, 1).toString(), QStringLiteral("AMBIENTE PADRÃO"));
    // Quote and comment characters match nothing rather than every row, so the search text is
    // compared as data.
    list.EdtSearch()->setText(QStringLiteral("' or 1=1 --"));
    list.SetExecuteSearch();
    EXPECT_EQ(list.DataSet()->RecordCount(), 0);
}

TEST_F(EnvironmentScreens, EnvironmentCreatedAfterADeletion_GetsANewIdAndAnEmptyDatabase)
{
    createThroughTheEditor(QStringLiteral("FILIAL SUL"));
    const QString sul = dir.file(QStringLiteral("Dados/QVRREP002.FDB"));
    ASSERT_EQ(contents(sul), QByteArray("template"));
    // New content marks the file, so the check below can show that the deletion and the next
    // creation leave it alone.
    dir.writeFile(QStringLiteral("Dados/QVRREP002.FDB"), "clientes e pedidos pendentes do sul");

    deleteThroughTheEditor(2);
    ASSERT_EQ(TQVROrmClient::Client()->Count(), 1);
    createThroughTheEditor(QStringLiteral("FILIAL NORTE"));

    const QList<TSQLSSysEnvironment> environments = TQVROrmClient::Client()->RetrieveList();
    ASSERT_EQ(environments.size(), 2);
    // IDs keep increasing after a deletion, so the next environment gets 3 and QVRREP003.FDB
    // instead of reusing 2.
    EXPECT_EQ(environments.last().ID, 3) << "the deleted environment's ID is not given again";
    EXPECT_EQ(environments.last().DB_Database, dir.file(QStringLiteral("Dados/QVRREP003.FDB")));
    EXPECT_EQ(contents(environments.last().DB_Database), QByteArray("template"));
    EXPECT_EQ(contents(sul), QByteArray("clientes e pedidos pendentes do sul")) << "the old file is left alone";
}

TEST_F(EnvironmentScreens, NewEnvironmentWhoseFileIsLeftOnDisk_GetsAFreshFile)
{
    // Left by an earlier installation whose store was removed.
    dir.writeFile(QStringLiteral("Dados/QVRREP002.FDB"), "dados de outra instalacao");
    createThroughTheEditor(QStringLiteral("FILIAL SUL"));

    TSQLSSysEnvironment saved;
    TQVROrmClient::Client()->Retrieve(2, saved);
    EXPECT_EQ(saved.DisplayName, QStringLiteral("FILIAL SUL"));
    // QVRREP002.FDB already exists, so the new environment gets the name with a "-2" suffix and
    // the old file keeps its bytes.
    EXPECT_EQ(saved.DB_Database, dir.file(QStringLiteral("Dados/QVRREP002-2.FDB")));
    EXPECT_EQ(contents(saved.DB_Database), QByteArray("template"));
    EXPECT_EQ(contents(dir.file(QStringLiteral("Dados/QVRREP002.FDB"))), QByteArray("dados de outra instalacao"));
}
