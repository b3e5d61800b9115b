/*
 * Tests the environment editor and its search list against a fresh store and a temporary program
 * directory. Its Dados folder holds a template database whose contents are the word "template", so
 * a copy made from it can be told from any other file. Helper functions drive the forms by
 * keyboard as a user would. The tests check the saved records, the numbered database files copied
 * from the template, and the dialogs recorded instead of shown. The last test runs the
 * environment_save_child program and kills it while it copies.
 */
#include "DBConnection.h"
#include "DialogRecorder.h"
#include "FrmEnvironment.h"
#include "FrmEnvironmentSearch.h"
#include "MemTable.h"
#include "NextModal.h"
#include "QVROrmClient.h"
#include "QvrDateTime.h"
#include "TempProgramDir.h"
#include "ui_FrmEnvironment.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QElapsedTimer>
#include <QProcess>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class EnvironmentScreens : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir.writeFile(QStringLiteral("Dados/QVRREP_NEW.FDB"), "template");
        ASSERT_TRUE(TQVROrmClient::Init(dir.file(QStringLiteral("store.db")), nullptr));
    }
    void TearDown() override { TQVROrmClient::ReleaseInstance(); }

    // Sets the four required fields with setText, without keys or focus changes; the password and
    // URI fields keep what the form put there.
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
    // Records each dialog request instead of showing it; its answer field is the reply to
    // questions.
    DialogRecorder dialogs;
};

// Gives an empty array when the file cannot be opened, so a missing file never compares equal to
// "template".
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Types into the focused field, then Enter moves on, as the user fills a screen.
void typeAndEnter(const QString &fieldName, const QString &text)
{
    // Checking the focused field's name first makes each Enter also check that the previous Enter
    // moved focus to the expected field. A failing ASSERT returns only from this helper.
    QWidget *focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    ASSERT_EQ(focus->objectName(), fieldName);
    QTest::keyClicks(focus, text);
    QTest::keyClick(focus, Qt::Key_Return);
}

// In a freshly opened editor: leave the empty key field with Tab (a new environment), fill it by keys.
void typeNewEnvironment(TFrmEnvironment *form, const QString &port)
{
    ASSERT_NE(form, nullptr);
    // A window opened over another counts as active for qWaitForWindowActive before it has the keyboard.
    ASSERT_TRUE(QTest::qWaitFor([form] { return QApplication::activeWindow() == form; }));
    ASSERT_EQ(QApplication::focusWidget(), form->EdtPrimaryKey());
    QTest::keyClick(form->EdtPrimaryKey(), Qt::Key_Tab);
    ASSERT_EQ(form->State(), TStatePersistent::stInsert);
    typeAndEnter(QStringLiteral("EdtDisplayName"), QStringLiteral("filial sul"));
    typeAndEnter(QStringLiteral("EdtServerURL"), QStringLiteral("BackOffice.Example"));
    // The URI field is only passed over with Enter, left empty.
    typeAndEnter(QStringLiteral("EdtServerURI"), QString());
    typeAndEnter(QStringLiteral("EdtServerPortNumber"), port);
    typeAndEnter(QStringLiteral("EdtUserName"), QStringLiteral("maria"));
    typeAndEnter(QStringLiteral("EdtUserPWS"), QStringLiteral("segredo"));
}

// Where a click opens a date field's calendar.
QPoint calendarButton(QDateEdit *edit)
{
    // Describes the date edit as an editable, framed combo box so that the style reports where its
    // arrow lies; clicking there opens the calendar.
    QStyleOptionComboBox option;
    option.initFrom(edit);
    option.editable = true;
    option.frame = true;
    option.subControls = QStyle::SC_All;
    return edit->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, edit).center();
}

// Opens the editor for a new environment, types the required fields and saves
// with F2, as the user does.
void createThroughTheEditor(const QString &name)
{
    TFrmEnvironment form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // Leaving the empty key field starts a new record.
    QTest::keyClick(form.EdtPrimaryKey(), Qt::Key_Tab);
    ASSERT_EQ(form.State(), TStatePersistent::stInsert);
    Ui::TFrmEnvironment *ui = form.Controls();
    QTest::keyClicks(ui->EdtDisplayName, name);
    QTest::keyClicks(ui->EdtServerURL, QStringLiteral("servidor"));
    QTest::keyClicks(ui->EdtServerPortNumber, QStringLiteral("301"));
    QTest::keyClicks(ui->EdtUserName, QStringLiteral("ana"));
    QTest::keyClick(ui->EdtUserName, Qt::Key_F2);
    // A successful F2 save clears the form back to stEmpty.
    EXPECT_EQ(form.State(), TStatePersistent::stEmpty) << "saved";
}

// Loads an environment by its key and deletes it with F3, confirming.
void deleteThroughTheEditor(qint64 id)
{
    TFrmEnvironment form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // Typing an existing key and pressing Return loads that record for editing.
    QTest::keyClicks(form.EdtPrimaryKey(), QString::number(id));
    QTest::keyClick(form.EdtPrimaryKey(), Qt::Key_Return);
    ASSERT_EQ(form.State(), TStatePersistent::stUpdate);
    // F3 deletes after a confirmation question, which the recorder answers.
    QTest::keyClick(form.Controls()->EdtDisplayName, Qt::Key_F3);
    EXPECT_EQ(form.State(), TStatePersistent::stEmpty) << "deleted";
}

} // namespace

TEST_F(EnvironmentScreens, NewEnvironment_GetsItsNumberedDatabaseFromTheTemplate)
{
    TFrmEnvironment form;
    form.show();
    // Starts a new record directly instead of leaving the key field with Tab.
    form.LoadOrNew(true, false);
    ASSERT_EQ(form.State(), TStatePersistent::stInsert);
    EXPECT_TRUE(form.Controls()->CbkEnabled->isChecked());
    EXPECT_TRUE(form.Controls()->CbkKeepConnected->isChecked());
    EXPECT_EQ(form.Controls()->EdtServerURI->text(), QString()) << "the design-time text is cleared";
    // The stray spaces and lower case check that the saved name is trimmed and upper-cased.
    fill(form, QStringLiteral("  filial sul "), QStringLiteral("BackOffice.Example"), QStringLiteral("8080"),
         QStringLiteral("maria"));
    form.Controls()->EdtUserPWS->setText(QStringLiteral("segredo"));
    form.Salvar();
    ASSERT_TRUE(dialogs.requests.isEmpty()) << qPrintable(dialogs.texts().join(QLatin1Char('|')));

    TSQLSSysEnvironment saved;
    // The store starts with ID 1, so the first new environment gets ID 2.
    TQVROrmClient::Client()->Retrieve(2, saved);
    EXPECT_EQ(saved.DisplayName, QStringLiteral("FILIAL SUL"));
    EXPECT_EQ(saved.HttpServer, QStringLiteral("backoffice.example"));
    EXPECT_EQ(saved.HttpPort, 8080);
    EXPECT_EQ(saved.UserName, QStringLiteral("MARIA"));
    EXPECT_EQ(saved.DB_Server, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(saved.DB_Port, 3050);
    // The database file is named from the ID padded to three digits, 2 giving QVRREP002.FDB, and
    // is a copy of the template.
    EXPECT_EQ(saved.DB_Database, dir.file(QStringLiteral("Dados/QVRREP002.FDB")));
    EXPECT_EQ(contents(saved.DB_Database), QByteArray("template"));
    EXPECT_EQ(form.State(), TStatePersistent::stEmpty);
}

TEST_F(EnvironmentScreens, Validation_StopsAtTheFirstMissingField)
{
    struct Case { const char *name, *server, *port, *user, *message; };
    // Each case leaves one field at fault, and the fields are checked in the order name, server,
    // port, user. Port "0" counts as missing while 70000 is invalid. The empty port with an empty
    // user shows that only the first fault is reported, and the user " " shows that blanks count
    // as missing.
    const Case cases[] = {
        {"", "host", "301", "U", "Descrição Não Informado(a)"},
        {"A", "", "301", "U", "Servidor (URL) Não Informado(a)"},
        {"A", "host", "0", "U", "Nº Porta Não Informado(a)"},
        {"A", "host", "70000", "U", "Nº Porta é inválido(a)."},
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
    // No case saved anything, so only the store's own environment remains.
    EXPECT_EQ(TQVROrmClient::Client()->Count(), 1);
}

TEST_F(EnvironmentScreens, SavingEnvironmentOneWithBlankPath_UsesItsNumberedFile)
{
    TFrmEnvironment form;
    form.SetPrimaryKey(qint64(1));
    form.show();
    ASSERT_EQ(form.State(), TStatePersistent::stUpdate);
    EXPECT_EQ(form.Controls()->EdtUserName->text(), QStringLiteral("USUARIO"));
    EXPECT_EQ(form.Controls()->EdtDisplayName->text(), QStringLiteral("AMBIENTE PADRÃO"));
    // A blank path on saving environment 1 is replaced by its numbered file, QVRREP001.FDB.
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
    // The refusal holds while environment 1 is the only one.
    EXPECT_FALSE(form.DeleteRecord());
    EXPECT_TRUE(form.MessageError().startsWith(QStringLiteral("Atenção!\n\nDeve ser mantida ao menos uma configuração")));
    EXPECT_EQ(TQVROrmClient::Client()->Count(), 1);

    TSQLSSysEnvironment other;
    other.DisplayName = QStringLiteral("OUTRO");
    TQVROrmClient::Client()->Add(other);
    // With a second environment added, the same form may now delete environment 1, leaving only
    // the new one.
    EXPECT_TRUE(form.DeleteRecord());
    EXPECT_EQ(TQVROrmClient::Client()->Count(), 1);
}

TEST_F(EnvironmentScreens, EditingTheEnvironmentInUse_ReopensTheConnection)
{
    QFile::remove(dir.file(QStringLiteral("Dados/QVRREP_NEW.FDB")));
    // Replaces the plain-text template with a real database, then copies it to QVRREP.FDB, which
    // the connection to environment 1 opens here.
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
    // Saving the environment the connection uses updates the connection's name and leaves it open.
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
    // "padr" finds "AMBIENTE PADRÃO" regardless of case; column 1 holds the description.
    list.EdtSearch()->setText(QStringLiteral("padr"));
    list.SetExecuteSearch();
    ASSERT_EQ(list.DataSet()->RecordCount(), 1);
    EXPECT_EQ(list.DataSet()->ValueAt(0, 1).toString(), QStringLiteral("AMBIENTE PADRÃO"));
    // This text finds no rows, so the search text is matched as a value and not run as part of the
    // query.
    list.EdtSearch()->setText(QStringLiteral("' or 1=1 --"));
    list.SetExecuteSearch();
    EXPECT_EQ(list.DataSet()->RecordCount(), 0);
}

TEST_F(EnvironmentScreens, F1AndConsultar_DoNotLoopBackIntoEachOther)
{
    TFrmEnvironment form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // Key and button used to call each other until the stack overflowed.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    QTest::mouseClick(form.Button(QStringLiteral("BtnConsultar")), Qt::LeftButton);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.State(), TStatePersistent::stEmpty);
}

TEST_F(EnvironmentScreens, InserirInTheList_NewEnvironmentTypedAndSavedByKeyboard)
{
    TFrmEnvironmentSearch list;
    list.SetIsLoadData(true);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&list));
    ASSERT_EQ(list.DataSet()->RecordCount(), 1);

    bool closedBySaving = false;
    NextModal editor([&](QWidget *window) {
        typeNewEnvironment(qobject_cast<TFrmEnvironment *>(window), QStringLiteral("8080"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        // A successful save closes the editor itself, so a window still visible means F2 did not
        // save.
        closedBySaving = !window->isVisible();
        // Closing in every case ends the editor's modal loop, so the click below returns even if
        // saving failed.
        window->close();
    });
    QTest::mouseClick(list.BtnInsertRegister(), Qt::LeftButton);
    ASSERT_TRUE(editor.seen);
    EXPECT_TRUE(closedBySaving);
    EXPECT_TRUE(dialogs.requests.isEmpty()) << qPrintable(dialogs.texts().join(QLatin1Char('|')));
    // After the editor closes, the list searches again and shows the new row second.
    ASSERT_EQ(list.DataSet()->RecordCount(), 2) << "the list searches again after the editor";
    EXPECT_EQ(list.DataSet()->ValueAt(1, 1).toString(), QStringLiteral("FILIAL SUL"));
    TSQLSSysEnvironment saved;
    TQVROrmClient::Client()->Retrieve(2, saved);
    EXPECT_EQ(saved.HttpServer, QStringLiteral("backoffice.example"));
    EXPECT_EQ(saved.HttpPort, 8080);
    EXPECT_EQ(saved.UserName, QStringLiteral("MARIA"));
}

TEST_F(EnvironmentScreens, PortAboveTheLastOne_IsInvalidNotMissing)
{
    TFrmEnvironment form;
    form.show();
    // Typed by keys, 70000 passes the field's input filter and is rejected only when saving.
    typeNewEnvironment(&form, QStringLiteral("70000"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Nº Porta é inválido(a).")});
    EXPECT_EQ(form.State(), TStatePersistent::stInsert) << "the input stays for correcting";
    EXPECT_EQ(TQVROrmClient::Client()->Count(), 1);
}

TEST_F(EnvironmentScreens, ListKeys_EscAndF4CloseEnterOpensTheCurrentRow)
{
    TSQLSSysEnvironment other;
    other.DisplayName = QStringLiteral("FILIAL NORTE");
    TQVROrmClient::Client()->Add(other);

    // Esc and F4 each close the list, and each is tried on a fresh list.
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_F4}) {
        TFrmEnvironmentSearch list;
        list.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&list));
        QTest::keyClick(QApplication::focusWidget(), key);
        EXPECT_FALSE(list.isVisible()) << key;
    }

    TFrmEnvironmentSearch list;
    list.SetIsLoadData(true);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&list));
    ASSERT_EQ(QApplication::focusWidget(), list.EdtSearch());
    // Tab walks from the search field to the grid; five presses bound the walk so a wrong focus
    // order fails the assert below instead of looping.
    for (int tabs = 0; tabs < 5 && QApplication::focusWidget() != list.Grid(); ++tabs)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), list.Grid());
    // Tab leaves the grid instead of moving between its cells, and Shift+Tab comes back.
    QTest::keyClick(list.Grid(), Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), list.Grid()) << "Tab leaves the grid instead of walking its cells";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), list.Grid());
    // Ctrl+End moves to the last row, which is environment 2.
    QTest::keyClick(list.Grid(), Qt::Key_End, Qt::ControlModifier);

    QString openedKey;
    TStatePersistent openedState = TStatePersistent::stEmpty;
    NextModal editor([&](QWidget *window) {
        auto *form = qobject_cast<TFrmEnvironment *>(window);
        if (form) {
            // The key field shows the row's ID, and the editor has already loaded that record for
            // editing.
            openedKey = form->EdtPrimaryKey()->text();
            openedState = form->State();
        }
        window->close();
    });
    QTest::keyClick(list.Grid(), Qt::Key_Return);
    ASSERT_TRUE(editor.seen);
    EXPECT_EQ(openedKey, QStringLiteral("2"));
    EXPECT_EQ(openedState, TStatePersistent::stUpdate);
    // Opening the editor from the list leaves the list open.
    EXPECT_TRUE(list.isVisible());
}

TEST_F(EnvironmentScreens, EditorFields_KeyTakesDigitsOnlyAndThePasswordShowsStars)
{
    TFrmEnvironment form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // The key field keeps only digits, so "a1b" becomes "1".
    QTest::keyClicks(form.EdtPrimaryKey(), QStringLiteral("a1b"));
    EXPECT_EQ(form.EdtPrimaryKey()->text(), QStringLiteral("1"));
    QTest::keyClick(form.EdtPrimaryKey(), Qt::Key_Return);
    ASSERT_EQ(form.State(), TStatePersistent::stUpdate);

    QLineEdit *port = form.Controls()->EdtServerPortNumber;
    port->selectAll();
    // The port field drops the sign and the letter, leaving "80".
    QTest::keyClicks(port, QStringLiteral("+8a0"));
    EXPECT_EQ(port->text(), QStringLiteral("80"));

    QLineEdit *password = form.Controls()->EdtUserPWS;
    QTest::keyClicks(password, QStringLiteral("abc"));
    // The password is upper-cased and displayed as one star per character.
    EXPECT_EQ(password->text(), QStringLiteral("ABC"));
    EXPECT_EQ(password->displayText(), QStringLiteral("***"));
}

TEST_F(EnvironmentScreens, DateCalendar_OpensOnTheCurrentMonthWhenEmptyElseOnTheDate)
{
    TSQLSSysEnvironment stored;
    TQVROrmClient::Client()->Retrieve(1, stored);
    // Gives environment 1 a stored date to open the calendar on.
    stored.DateUpdateDB = TQvrDateTime::FromQDate(QDate(2024, 3, 10));
    ASSERT_TRUE(TQVROrmClient::Client()->Update(stored));

    const QDate today = QDate::currentDate();
    struct Case { const char *key; int year, month; };
    // An empty key left with Tab starts a new record with no date, so the calendar shows the
    // current month; key "1" loads March 2024.
    const Case cases[] = {{"", today.year(), today.month()}, {"1", 2024, 3}};
    for (const Case &c : cases) {
        TFrmEnvironment form;
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        QTest::keyClicks(form.EdtPrimaryKey(), QLatin1String(c.key));
        QTest::keyClick(form.EdtPrimaryKey(), Qt::Key_Tab);
        auto *date = form.findChild<QDateEdit *>(QStringLiteral("EdtDateUpdateDB"));
        ASSERT_NE(date, nullptr);
        QTest::mouseClick(date, Qt::LeftButton, {}, calendarButton(date));
        QCalendarWidget *calendar = date->calendarWidget();
        ASSERT_TRUE(calendar && calendar->isVisible()) << c.key;
        EXPECT_EQ(calendar->yearShown(), c.year) << c.key;
        EXPECT_EQ(calendar->monthShown(), c.month) << c.key;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_FALSE(calendar->isVisible());
        // Closing the calendar with Escape sets no date: the new record's field stays empty, while
        // the loaded one keeps its date.
        EXPECT_EQ(date->text().trimmed().isEmpty(), QLatin1String(c.key).isEmpty()) << "opening chose no date";
    }

    // Enter in the calendar of an empty field takes today.
    TFrmEnvironment form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    auto *date = form.findChild<QDateEdit *>(QStringLiteral("EdtDateUpdateDB"));
    ASSERT_NE(date, nullptr);
    QTest::mouseClick(date, Qt::LeftButton, {}, calendarButton(date));
    ASSERT_TRUE(date->calendarWidget()->isVisible());
    // Here the field is empty and no record was started; Return in its calendar takes today's
    // date.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(date->calendarWidget()->isVisible());
    EXPECT_EQ(date->date(), today);
}

TEST_F(EnvironmentScreens, EnvironmentCreatedAfterADeletion_GetsANewIdAndAnEmptyDatabase)
{
    createThroughTheEditor(QStringLiteral("FILIAL SUL"));
    const QString sul = dir.file(QStringLiteral("Dados/QVRREP002.FDB"));
    ASSERT_EQ(contents(sul), QByteArray("template"));
    // Puts data in the first new environment's file so that the test can tell whether the file is
    // later reused or removed.
    dir.writeFile(QStringLiteral("Dados/QVRREP002.FDB"), "clientes e pedidos pendentes do sul");

    deleteThroughTheEditor(2);
    ASSERT_EQ(TQVROrmClient::Client()->Count(), 1);
    createThroughTheEditor(QStringLiteral("FILIAL NORTE"));

    const QList<TSQLSSysEnvironment> environments = TQVROrmClient::Client()->RetrieveList();
    ASSERT_EQ(environments.size(), 2);
    // IDs are not reused: after 2 is deleted, the next new environment gets 3 and its own file,
    // QVRREP003.FDB.
    EXPECT_EQ(environments.last().ID, 3) << "the deleted environment's ID is not given again";
    EXPECT_EQ(environments.last().DB_Database, dir.file(QStringLiteral("Dados/QVRREP003.FDB")));
    EXPECT_EQ(contents(environments.last().DB_Database), QByteArray("template"));
    // Deleting an environment leaves its database file on disk.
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
    // The numbered name is taken by the left file, so "-2" is added before the extension and the
    // left file keeps its contents.
    EXPECT_EQ(saved.DB_Database, dir.file(QStringLiteral("Dados/QVRREP002-2.FDB")));
    EXPECT_EQ(contents(saved.DB_Database), QByteArray("template"));
    EXPECT_EQ(contents(dir.file(QStringLiteral("Dados/QVRREP002.FDB"))), QByteArray("dados de outra instalacao"));
}

// The editor closes as every maintenance form does: a change is never dropped without the question.
TEST_F(EnvironmentScreens, ChangedServerThenF4_AsksAndNoKeepsTheChange)
{
    TFrmEnvironment form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QTest::keyClicks(form.EdtPrimaryKey(), QStringLiteral("1"));
    QTest::keyClick(form.EdtPrimaryKey(), Qt::Key_Return);
    ASSERT_EQ(form.State(), TStatePersistent::stUpdate);
    const QString stored = form.Controls()->EdtServerURL->text();
    QTest::mouseClick(form.Controls()->EdtServerURL, Qt::LeftButton);
    QTest::keyClick(form.Controls()->EdtServerURL, Qt::Key_End);
    QTest::keyClicks(form.Controls()->EdtServerURL, QStringLiteral("x"));
    // With the answer No, F4 keeps the form open and the typed change in place.
    dialogs.answer = false;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
    EXPECT_EQ(dialogs.texts(),
        QStringList{QStringLiteral("A(s) alteração(ões) do(a) \"Ambiente de Trabalho\" não foram salvos. Deseja Finalizar ?")});
    ASSERT_TRUE(form.isVisible());
    EXPECT_EQ(form.Controls()->EdtServerURL->text(), stored + QStringLiteral("x"));

    // With the answer Yes, F4 closes the form without saving, so the store keeps the old server.
    dialogs.answer = true;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
    EXPECT_FALSE(form.isVisible());
    TSQLSSysEnvironment environment;
    TQVROrmClient::Client()->Retrieve(1, environment);
    EXPECT_EQ(environment.HttpServer, stored) << "Yes closes without saving";
}

TEST_F(EnvironmentScreens, KilledWhileTheNewDatabaseIsCopied_LeavesNoEnvironmentWithoutItsFile)
{
    // The template is a pipe: the saving program stops in the copy, reading it, and is
    // killed there, after the editor has done everything it does before the copy.
    const QByteArray pipe = QFile::encodeName(dir.file(QStringLiteral("Dados/QVRREP_NEW.FDB")));
    ASSERT_TRUE(QFile::remove(QString::fromLocal8Bit(pipe)));
    // With a named pipe in place of the template, copying it blocks the child on its first read
    // until a writer appears.
    ASSERT_EQ(::mkfifo(pipe.constData(), 0600), 0);
    // Closing the store here lets the child open it with no other client.
    TQVROrmClient::ReleaseInstance(); // the saving program holds the store alone
    QProcess child;
    child.start(QCoreApplication::applicationDirPath() + QStringLiteral("/environment_save_child"), { dir.path() });
    ASSERT_TRUE(child.waitForStarted());
    // Opening the pipe for writing succeeds only once the child has it open for reading.
    int writer = -1;
    QElapsedTimer waited;
    waited.start();
    // A non-blocking open for writing fails with ENXIO until a reader has the pipe open, so
    // success shows the child is inside the copy.
    while ((writer = ::open(pipe.constData(), O_WRONLY | O_NONBLOCK)) < 0) {
        ASSERT_EQ(errno, ENXIO);
        // Waits 5 ms per try; if the child exits instead, its error output, which includes any
        // dialog text, is shown. The elapsed-time check gives up after 60 s.
        ASSERT_FALSE(child.waitForFinished(5)) << child.readAllStandardError().toStdString();
        ASSERT_LT(waited.elapsed(), 60000);
    }
    ::kill(pid_t(child.processId()), SIGKILL);
    child.waitForFinished();
    ::close(writer);

    // Reopens the store the killed child was writing to.
    ASSERT_TRUE(TQVROrmClient::Init(dir.file(QStringLiteral("store.db")), nullptr));
    const QList<TSQLSSysEnvironment> environments = TQVROrmClient::Client()->RetrieveList();
    for (const TSQLSSysEnvironment &environment : environments)
        EXPECT_TRUE(QFileInfo(environment.DB_Database).isFile())
            << qPrintable(environment.DisplayName) << " names \"" << qPrintable(environment.DB_Database) << '"';
    // Only the store's own environment remains: the environment whose copy was cut off was not
    // saved.
    EXPECT_EQ(environments.size(), 1) << "the new environment is not seen half-made";
}
