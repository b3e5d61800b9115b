/*
 * Drives the form framework's base classes through small subclasses, with real keys and clicks
 * sent by QTest to shown windows. SampleCadastro treats key 5 as the only stored record and counts
 * the saves, deletes and consults the base asks for. SampleConsulta lists three products from an
 * in-memory table, and SampleSearch counts the searches its timer starts. A DialogRecorder stands
 * in for every question and message: the tests read the texts it recorded and set its answer. Most
 * tests follow the maintenance state from stEmpty through stInsert or stUpdate and back to
 * stEmpty. The rest cover static helpers, window sizing, filter building, timed search and date
 * typing.
 */
#include "DialogRecorder.h"
#include "FrmFormBaseCadastro.h"
#include "FrmFormBaseConsultas.h"
#include "FrmFormBaseSearch.h"
#include "MemField.h"
#include "MemTable.h"
#include "QvrDateEdit.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// A maintenance screen whose key 5 exists.
class SampleCadastro : public TFrmFormBaseCadastro
{
public:
    // Puts the controls into PanMaster() through MasterLayout() and only then calls Initialize(),
    // as each sample here does. The password edit, check box and combo box give later tests a
    // masked echo, a mouse-set flag and a mouse-picked list item.
    SampleCadastro()
    {
        setWindowTitle(QStringLiteral("Cliente"));
        m_name = new QLineEdit(PanMaster());
        m_name->setObjectName(QStringLiteral("EdtNome"));
        MasterLayout()->addWidget(m_name);
        m_secret = new QLineEdit(PanMaster());
        m_secret->setObjectName(QStringLiteral("EdtSenha"));
        m_secret->setEchoMode(QLineEdit::Password);
        MasterLayout()->addWidget(m_secret);
        m_flag = new QCheckBox(QStringLiteral("Ativo"), PanMaster());
        MasterLayout()->addWidget(m_flag);
        m_list = new QComboBox(PanMaster());
        m_list->addItems({QStringLiteral("A"), QStringLiteral("B")});
        MasterLayout()->addWidget(m_list);
        Initialize();
    }

    // When false, SaveRecord fails and sets a message, which lets a test see a failed save.
    bool saveResult = true;
    // Counters of how often the base called each hook. The tests compare them to the number of
    // keys or clicks sent.
    int saves = 0;
    int deletes = 0;
    int consults = 0;
    QLineEdit *m_name;
    QLineEdit *m_secret;
    QCheckBox *m_flag;
    QComboBox *m_list;

protected:
    // Screens open their lookup here and may keep the base's part.
    void Consult() override
    {
        // Counts the call and still runs the base's own Consult.
        ++consults;
        TFrmFormBaseCadastro::Consult();
    }
    bool LoadRecord() override
    {
        // Only the key "5" loads, after trimming blanks. Any other key, such as "9", sets
        // FMessageError and fails; the tests expect that text as a message and the state left at
        // stEmpty.
        if (EdtPrimaryKey()->text().trimmed() == QLatin1String("5"))
            return true;
        FMessageError = QStringLiteral("Registro não cadastrado(a).");
        return false;
    }
    // Writes a fixed name, so a test can tell a loaded record was shown.
    void ShowRecord() override { m_name->setText(QStringLiteral("JOSÉ")); }
    bool SaveRecord() override
    {
        // Counts every call, failed ones included.
        ++saves;
        if (!saveResult)
            FMessageError = QStringLiteral("Nome não informado(a).");
        return saveResult;
    }
    bool DeleteRecord() override
    {
        // Always succeeds, so the state after a delete depends on the base alone.
        ++deletes;
        return true;
    }
};

class SampleConsulta : public TFrmFormBaseConsultas
{
public:
    // Three rows with codes 12, 3 and 7. One description contains "12" and another an apostrophe,
    // so the filter tests can cover a match in both fields and quote doubling. SetLista is called
    // before Initialize.
    SampleConsulta()
    {
        setWindowTitle(QStringLiteral("Produtos"));
        auto table = std::make_shared<TMemTable>();
        table->AddField(QStringLiteral("CODIGO"), TFieldType::Integer)->SetDisplayLabel(QStringLiteral("Código"));
        table->AddField(QStringLiteral("DESCRICAO"), TFieldType::String, 60)->SetDisplayLabel(QStringLiteral("Descrição"));
        table->AddField(QStringLiteral("VALOR"), TFieldType::Float)->SetDisplayLabel(QStringLiteral("Valor"));
        table->CreateDataSet();
        table->AppendRecord({12, QStringLiteral("CAMISA"), 10.0});
        table->AppendRecord({3, QStringLiteral("CALÇA 12"), 12.0});
        table->AppendRecord({7, QStringLiteral("SAIA D'ÁGUA"), 7.5});
        SetLista(table);
        Initialize();
    }
    int selected = 0;

protected:
    bool SelectRecord() override
    {
        // Reads CODIGO of the current record of the list, which is the row chosen in the grid.
        selected = Lista()->FieldByName(QStringLiteral("CODIGO"))->Value().toInt();
        return true;
    }
};

class SampleSearch : public TFrmFormBaseSearch
{
public:
    SampleSearch() { Initialize(); }
    int searches = 0;
    // Counts each search the base starts, so the test can wait for exactly one.
    void SetExecuteSearch() override { ++searches; }
};

} // namespace

TEST(FormBase, AdjustToScreen_SizeByDesktop)
{
    struct Case { QSize desktop, expected; };
    // Each case maps a desktop size to the expected window size. 1024x768 gives 1000x744, while
    // 800x600 and 1024x600 fall back to the 640x480 passed as the second argument.
    const Case cases[] = {
        {QSize(1024, 768), QSize(1000, 744)},
        {QSize(1920, 1080), QSize(1680, 960)},
        {QSize(1280, 800), QSize(1256, 776)},
        {QSize(1366, 768), QSize(1126, 648)},
        {QSize(800, 600), QSize(640, 480)},
        {QSize(1024, 600), QSize(640, 480)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TFrmFormBase::AdjustedSize(c.desktop, QSize(640, 480)), c.expected) << c.desktop.width() << "x" << c.desktop.height();
}

TEST(FormBase, Helpers)
{
    // Blanks around a number are ignored (" 42 " gives 42). A string that is not a whole number
    // ("4x") gives 0.
    EXPECT_EQ(TFrmFormBase::ToIntDef(QStringLiteral(" 42 ")), 42);
    EXPECT_EQ(TFrmFormBase::ToIntDef(QStringLiteral("4x")), 0);
    EXPECT_EQ(TFrmFormBase::FirstDayOfMonth(QDate(2024, 2, 17)), QDate(2024, 2, 1));
    // February of a leap year ends on the 29th.
    EXPECT_EQ(TFrmFormBase::LastDayOfMonth(QDate(2024, 2, 17)), QDate(2024, 2, 29));
    // Person code 0 maps to "F" and 1 to "J".
    EXPECT_EQ(TFrmFormBase::PessoaCode(0), QStringLiteral("F"));
    EXPECT_EQ(TFrmFormBase::PessoaCode(1), QStringLiteral("J"));
}

TEST(FormBaseCadastro, NewRecord_SaveEnabledDeleteDisabled)
{
    SampleCadastro form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // Before any record, the status bar shows the shortcut captions, Consultar is on and Salvar is
    // off.
    EXPECT_EQ(form.StatusPanel(1), QStringLiteral("Consulta (F1)"));
    EXPECT_EQ(form.StatusPanel(4), QStringLiteral("Salvar (F2)"));
    EXPECT_TRUE(form.Button(QStringLiteral("BtnConsultar"))->isEnabled());
    EXPECT_FALSE(form.Button(QStringLiteral("BtnSalvar"))->isEnabled());

    // With an empty key, LoadOrNew starts a new record. Salvar turns on, Excluir stays off and the
    // key field is locked.
    form.LoadOrNew(true, false);
    EXPECT_EQ(form.State(), TStatePersistent::stInsert);
    EXPECT_TRUE(form.Button(QStringLiteral("BtnSalvar"))->isEnabled());
    EXPECT_FALSE(form.Button(QStringLiteral("BtnExcluir"))->isEnabled());
    EXPECT_FALSE(form.EdtPrimaryKey()->isEnabled());

    DialogRecorder dialogs;
    // F3 for a record not yet saved must neither delete nor ask.
    QTest::keyClick(form.m_name, Qt::Key_F3);
    EXPECT_EQ(form.deletes, 0);
    EXPECT_TRUE(dialogs.requests.isEmpty()) << "F3 does nothing for a new record";

    // F2 saves once and a successful save returns the form to stEmpty.
    QTest::keyClick(form.m_name, Qt::Key_F2);
    EXPECT_EQ(form.saves, 1);
    EXPECT_EQ(form.State(), TStatePersistent::stEmpty);
}

TEST(FormBaseCadastro, LoadedRecord_TypingThenEscAsksAndNoKeepsIt)
{
    SampleCadastro form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // Key 5 exists, so LoadOrNew loads it, enters stUpdate and shows the fixed name.
    form.EdtPrimaryKey()->setText(QStringLiteral("5"));
    form.LoadOrNew(true, false);
    ASSERT_EQ(form.State(), TStatePersistent::stUpdate);
    EXPECT_TRUE(form.Button(QStringLiteral("BtnExcluir"))->isEnabled());
    EXPECT_EQ(form.m_name->text(), QStringLiteral("JOSÉ"));

    // Answers No to every question, so a question that is asked can be seen not to discard
    // anything.
    DialogRecorder dialogs(false);
    QTest::keyClick(form.m_name, Qt::Key_Escape);
    EXPECT_TRUE(dialogs.requests.isEmpty()) << "nothing typed, nothing to ask";
    EXPECT_EQ(form.State(), TStatePersistent::stEmpty);

    // The previous ESC emptied the form, so the record is loaded again before typing.
    form.EdtPrimaryKey()->setText(QStringLiteral("5"));
    form.LoadOrNew(true, false);
    QTest::keyClicks(form.m_name, QStringLiteral("X"));
    QTest::keyClick(form.m_name, Qt::Key_Escape);
    // Typing one character is a change, so ESC now asks this question, with the window title in
    // quotes.
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("A(s) alteração(ões) do(a) \"Cliente\" não foram salvos. Deseja Finalizar ?")});
    EXPECT_EQ(form.State(), TStatePersistent::stUpdate) << "No keeps the record on screen";

    // Changing the answer affects only later questions; the delete question below gets Yes.
    dialogs.answer = true;
    QTest::keyClick(form.m_name, Qt::Key_F3);
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Excluir o(a) \"Cliente\""));
    EXPECT_EQ(form.deletes, 1);
    EXPECT_EQ(form.State(), TStatePersistent::stEmpty);
}

TEST(FormBaseCadastro, MissingKeyAndFailedSave_ShowTheMessage)
{
    SampleCadastro form;
    form.show();
    DialogRecorder dialogs;
    // Key 9 does not exist, so its message is shown and the form stays empty.
    form.EdtPrimaryKey()->setText(QStringLiteral("9"));
    form.LoadOrNew(true, false);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Registro não cadastrado(a).")});
    EXPECT_EQ(form.State(), TStatePersistent::stEmpty);

    // An empty key starts a new record. The failing save then shows the record's message and keeps
    // stInsert, so nothing typed is lost.
    form.EdtPrimaryKey()->clear();
    form.LoadOrNew(true, false);
    form.saveResult = false;
    form.Salvar();
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Nome não informado(a)."));
    EXPECT_EQ(form.State(), TStatePersistent::stInsert);
}

TEST(FormBaseCadastro, PrimaryKeyGivenBeforeShowing_LoadsAndCloseAfterSave)
{
    SampleCadastro form;
    // A key set before showing is loaded when the window shows. With CloseForm set, a successful
    // save hides the window.
    form.SetPrimaryKey(qint64(5));
    form.SetCloseForm(true);
    form.show();
    EXPECT_EQ(form.State(), TStatePersistent::stUpdate);
    form.Salvar();
    EXPECT_FALSE(form.isVisible());
}

// Each key sits on one action with its toolbar button: key and click run the action once.
TEST(FormBaseCadastro, KeysAndButtons_RunTheirActionOnce)
{
    // Each case names a key, the objectName of its action and whether record 5 must be loaded
    // first. Salvar, Excluir and Retornar need a loaded record.
    struct Case { Qt::Key key; const char *action; bool loaded; };
    const Case cases[] = {
        {Qt::Key_F1, "ActConsultar", false},
        {Qt::Key_F2, "ActSalvar", true},
        {Qt::Key_F3, "ActExcluir", true},
        {Qt::Key_Escape, "ActRetornar", true},
        {Qt::Key_F4, "ActFechar", false},
    };
    DialogRecorder dialogs;
    for (const Case &c : cases) {
        SampleCadastro form;
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        // Finds the action and toolbar by objectName, so renaming either object breaks this test.
        auto *action = form.findChild<QAction *>(QLatin1String(c.action));
        auto *toolbar = form.findChild<QToolBar *>(QStringLiteral("TlbBarraSuperior"));
        ASSERT_NE(action, nullptr) << c.action;
        ASSERT_NE(toolbar, nullptr);
        QSignalSpy triggered(action, &QAction::triggered);
        // Reshows and reloads before each trigger, because F4 hides the form and the other actions
        // may leave stEmpty. Key and click therefore start from the same state. The record is
        // loaded as a user loads it: typing 5 and leaving with Tab.
        const auto prepare = [&] {
            form.show();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
            if (c.loaded) {
                QTest::keyClick(form.EdtPrimaryKey(), Qt::Key_5);
                QTest::keyClick(form.EdtPrimaryKey(), Qt::Key_Tab);
                ASSERT_EQ(form.State(), TStatePersistent::stUpdate) << c.action;
            }
        };
        prepare();
        // The key goes to whatever has the focus, as a user's key would, not to the action
        // directly.
        QTest::keyClick(QApplication::focusWidget(), c.key);
        EXPECT_EQ(triggered.count(), 1) << c.action << " by its key";
        prepare();
        // Clicks the toolbar's own button for the action. The same spy must now count 2, so a key
        // that also ran through the button would show up as 3.
        QTest::mouseClick(toolbar->widgetForAction(action), Qt::LeftButton);
        EXPECT_EQ(triggered.count(), 2) << c.action << " by its button";
        if (c.key == Qt::Key_F1) {
            // Each runnable action reached its hook once per trigger, so twice in all.
            EXPECT_EQ(form.consults, 2);
        } else if (c.key == Qt::Key_F2) {
            EXPECT_EQ(form.saves, 2);
        } else if (c.key == Qt::Key_F3) {
            EXPECT_EQ(form.deletes, 2);
        } else if (c.key == Qt::Key_F4) {
            EXPECT_FALSE(form.isVisible());
        }
    }
}

// ESC with nothing loaded (its button off) still returns: a window opened to close after use closes.
TEST(FormBaseCadastro, EscWithNothingLoaded_ClosesOnlyAWindowOpenedToClose)
{
    // Runs once for a form marked to close after use and once for one that is not.
    for (const bool closeForm : {true, false}) {
        SampleCadastro form;
        form.SetCloseForm(closeForm);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        // With nothing loaded the Retornar button is off, yet ESC still runs the return.
        ASSERT_FALSE(form.Button(QStringLiteral("BtnRetornar"))->isEnabled());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_EQ(form.isVisible(), !closeForm) << closeForm;
        EXPECT_EQ(form.State(), TStatePersistent::stEmpty);
    }
}

// F4, "Fechar" and the title bar ask as ESC does when something was typed; No keeps it all.
TEST(FormBaseCadastro, ClosingWithUnsavedChanges_AsksAndNoKeepsTheWindowAndTheText)
{
    // Crosses three ways of closing with three record states, nine combinations in all.
    enum class Way { F4, Fechar, TitleBar };
    enum class Record { LoadedTyped, NewTyped, LoadedUntouched };
    const QString question = QStringLiteral("A(s) alteração(ões) do(a) \"Cliente\" não foram salvos. Deseja Finalizar ?");
    for (const Way way : {Way::F4, Way::Fechar, Way::TitleBar}) {
        for (const Record record : {Record::LoadedTyped, Record::NewTyped, Record::LoadedUntouched}) {
            SampleCadastro form;
            form.show();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
            // NewTyped leaves the key empty, so Tab alone starts a new record. The other two load
            // key 5.
            if (record != Record::NewTyped)
                QTest::keyClick(form.EdtPrimaryKey(), Qt::Key_5);
            QTest::keyClick(form.EdtPrimaryKey(), Qt::Key_Tab);
            ASSERT_NE(form.State(), TStatePersistent::stEmpty);
            if (record != Record::LoadedUntouched)
                QTest::keyClicks(form.m_name, QStringLiteral("X"));
            // Keeps the text as typed, to prove that answering No leaves it untouched.
            const QString typed = form.m_name->text();
            const auto closeWindow = [&] {
                switch (way) {
                case Way::F4:
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
                    break;
                case Way::Fechar:
                    QTest::mouseClick(form.Button(QStringLiteral("BtnFechar")), Qt::LeftButton);
                    break;
                case Way::TitleBar:
                    // Closes through the native window, as the title bar's close button does.
                    form.windowHandle()->close();
                    break;
                }
            };
            const QString label = QStringLiteral("way %1 record %2").arg(int(way)).arg(int(record));

            DialogRecorder no(false);
            closeWindow();
            // An untouched loaded record closes without any question.
            if (record == Record::LoadedUntouched) {
                EXPECT_TRUE(no.requests.isEmpty()) << qPrintable(label);
                EXPECT_FALSE(form.isVisible()) << "nothing typed closes at once " << qPrintable(label);
                continue;
            }
            // The question is asked once; No keeps the window, its text and its state.
            EXPECT_EQ(no.texts(), QStringList{question}) << qPrintable(label);
            EXPECT_TRUE(form.isVisible()) << qPrintable(label);
            EXPECT_EQ(form.m_name->text(), typed) << qPrintable(label);
            EXPECT_NE(form.State(), TStatePersistent::stEmpty) << qPrintable(label);

            DialogRecorder yes(true);
            // Reactivates the form and puts the focus back in the name field, so
            // QApplication::focusWidget() is a field of this form when F4 is sent.
            form.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
            form.m_name->setFocus();
            closeWindow();
            EXPECT_EQ(yes.texts(), QStringList{question}) << qPrintable(label);
            EXPECT_FALSE(form.isVisible()) << qPrintable(label);
            // Yes closes the window without calling SaveRecord.
            EXPECT_EQ(form.saves, 0) << "Yes closes without saving " << qPrintable(label);
        }
    }
}

// A choice made with the mouse is a change as much as a typed one.
TEST(FormBaseCadastro, CheckBoxOrListChosenWithTheMouse_AsksOnClosing)
{
    for (const bool checkBox : {true, false}) {
        SampleCadastro form;
        QCheckBox *flag = form.m_flag;
        QComboBox *list = form.m_list;
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        QTest::keyClick(form.EdtPrimaryKey(), Qt::Key_5);
        QTest::keyClick(form.EdtPrimaryKey(), Qt::Key_Tab);
        ASSERT_EQ(form.State(), TStatePersistent::stUpdate);
        if (checkBox) {
            // Clicks six pixels from the left edge, where the check box's indicator is drawn,
            // rather than at its center.
            QTest::mouseClick(flag, Qt::LeftButton, {}, QPoint(6, flag->height() / 2));
            ASSERT_TRUE(flag->isChecked());
        } else {
            QTest::mouseClick(list, Qt::LeftButton);
            QAbstractItemView *popup = list->view();
            ASSERT_TRUE(QTest::qWaitFor([popup] { return popup->isVisible(); }));
            // The list takes no click in the moment after it opens.
            QTest::qWait(QApplication::doubleClickInterval() + 100);
            // Clicks the second row ("B") inside the open popup. This is a mouse choice, not a
            // key.
            QTest::mouseClick(popup->viewport(), Qt::LeftButton, {}, popup->visualRect(popup->model()->index(1, 0)).center());
            ASSERT_EQ(list->currentIndex(), 1);
        }
        DialogRecorder no(false);
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
        // A change made only with the mouse still raises the question once on F4.
        EXPECT_EQ(no.requests.size(), 1) << checkBox;
        EXPECT_TRUE(form.isVisible()) << checkBox;
        // Hides rather than closes, because closing would ask about the change again.
        form.hide();
    }
}

TEST(FormBaseCadastro, ConsultarOutsideTheEmptyState_DoesNothing)
{
    SampleCadastro form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QTest::keyClick(form.EdtPrimaryKey(), Qt::Key_5);
    // Return in the key field loads record 5 just as Tab does.
    QTest::keyClick(form.EdtPrimaryKey(), Qt::Key_Return);
    ASSERT_EQ(form.State(), TStatePersistent::stUpdate);
    // F1 is ignored outside stEmpty, and its button is off.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    EXPECT_EQ(form.consults, 0);
    EXPECT_FALSE(form.Button(QStringLiteral("BtnConsultar"))->isEnabled());
}

// Leaving the key field as the user does, without typing in it, starts a new record.
TEST(FormBaseCadastro, LeavingTheUntouchedEmptyKeyField_StartsANewRecordThatSaves)
{
    // Tab, Return and a mouse click on the next field are the three ways of leaving the key field.
    enum class Leave { Tab, Enter, Click };
    for (const Leave leave : {Leave::Tab, Leave::Enter, Leave::Click}) {
        SampleCadastro form;
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        ASSERT_EQ(QApplication::focusWidget(), form.EdtPrimaryKey());
        switch (leave) {
        case Leave::Tab:
            QTest::keyClick(form.EdtPrimaryKey(), Qt::Key_Tab);
            break;
        case Leave::Enter:
            QTest::keyClick(form.EdtPrimaryKey(), Qt::Key_Return);
            break;
        case Leave::Click:
            QTest::mouseClick(form.m_name, Qt::LeftButton);
            break;
        }
        // Each way leaves the focus on the name field, with a new record open and Salvar on.
        EXPECT_EQ(QApplication::focusWidget(), form.m_name) << int(leave);
        ASSERT_EQ(form.State(), TStatePersistent::stInsert) << int(leave);
        EXPECT_TRUE(form.Button(QStringLiteral("BtnSalvar"))->isEnabled());
        QTest::keyClicks(form.m_name, QStringLiteral("ANA"));
        // Typing then F2 saves once, so the new record is a real one and not a placeholder state.
        QTest::keyClick(form.m_name, Qt::Key_F2);
        EXPECT_EQ(form.saves, 1) << int(leave);
    }
}

TEST(FormBaseCadastro, LeavingAKeyThatIsMissing_ShowsTheMessageOnce)
{
    SampleCadastro form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    DialogRecorder dialogs;
    QTest::keyClick(form.EdtPrimaryKey(), Qt::Key_9);
    // Key 9 does not exist: Return loads nothing.
    QTest::keyClick(form.EdtPrimaryKey(), Qt::Key_Return);
    // Exactly one message, even though pressing Return and losing the focus could each try to
    // load.
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Registro não cadastrado(a).")});
    EXPECT_EQ(form.State(), TStatePersistent::stEmpty);
    EXPECT_EQ(QApplication::focusWidget(), form.EdtPrimaryKey()) << "back in the key field to try again";
}

TEST(FormBase, PasswordFields_ShowAStarPerCharacter)
{
    SampleCadastro form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // Typed in lowercase, the text is kept in uppercase and each character is shown as a star.
    QTest::keyClicks(form.m_secret, QStringLiteral("abc"));
    EXPECT_EQ(form.m_secret->text(), QStringLiteral("ABC"));
    EXPECT_EQ(form.m_secret->displayText(), QStringLiteral("***"));
}

TEST(FormBaseConsultas, GetFilter_ByFieldType)
{
    SampleConsulta form;
    struct Case { const char *text; const char *filter; };
    // "12" fits the Integer CODIGO and the String DESCRICAO, so both are joined with or. "0" gives
    // only the DESCRICAO clause. An apostrophe is doubled inside the quotes. Empty text gives an
    // empty filter. The Float VALOR never appears.
    const Case cases[] = {
        {"12", "(CODIGO = 12) or (DESCRICAO like '%12%')"},
        {"0", "(DESCRICAO like '%0%')"},
        {"D'Á", "(DESCRICAO like '%D''Á%')"},
        {"", ""},
    };
    for (const Case &c : cases) {
        form.EdtBusca()->setText(QString::fromUtf8(c.text));
        EXPECT_EQ(form.GetFilter(), QString::fromUtf8(c.filter)) << c.text;
    }
}

TEST(FormBaseConsultas, SearchSortAndChoose)
{
    SampleConsulta form;
    form.show();
    // One sort order per field, so three.
    EXPECT_EQ(form.CmbOrdem()->count(), 3);
    form.EdtBusca()->setText(QStringLiteral("12"));
    QTest::keyClick(form.EdtBusca(), Qt::Key_Return);
    // "12" matches code 12 and "CALÇA 12", two rows. ESC clears the text and restores all three.
    EXPECT_EQ(form.Lista()->RecordCount(), 2);
    QTest::keyClick(form.EdtBusca(), Qt::Key_Escape);
    EXPECT_EQ(form.EdtBusca()->text(), QString());
    EXPECT_EQ(form.Lista()->RecordCount(), 3);

    // Sorting by CODIGO selects column 0, colors that column's title and sets the order combo to
    // match. The current record becomes the lowest code, 3.
    form.SortBy(QStringLiteral("CODIGO"));
    EXPECT_EQ(form.IndexColumn(), 0);
    EXPECT_EQ(form.TitleColour(0), QColor(0x80, 0x80, 0x00));
    EXPECT_EQ(form.CmbOrdem()->currentIndex(), 0);
    EXPECT_EQ(form.Lista()->FieldByName(QStringLiteral("CODIGO"))->Value().toInt(), 3);

    form.DbgConsultas()->setFocus();
    // After the sort the rows are 3, 7, 12, so row 2 is code 12. Return on the grid chooses it and
    // accepts the dialog.
    form.DbgConsultas()->selectRow(2);
    QTest::keyClick(form.DbgConsultas(), Qt::Key_Return);
    EXPECT_EQ(form.selected, 12);
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST(FormBaseSearch, BlanksDoNotSearchTextSearchesAfterThePause)
{
    SampleSearch form;
    form.show();
    // Text of only blanks starts no search timer.
    form.EdtSearch()->setText(QStringLiteral("   "));
    EXPECT_FALSE(form.TmrSearch()->isActive());
    form.EdtSearch()->setText(QStringLiteral("SUL"));
    // Real text starts a 400 ms wait; the search runs only after that pause.
    EXPECT_TRUE(form.TmrSearch()->isActive());
    EXPECT_EQ(form.TmrSearch()->interval(), 400);
    // The search ran once and the timer stopped after firing.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.searches == 1; }, 3000));
    EXPECT_FALSE(form.TmrSearch()->isActive());
}

TEST(DateEdit, TypedDigitsFillDayMonthAndYear_AlsoInAnEmptyField)
{
    struct Case
    {
        QDate start; // invalid: empty
        const char *typed;
        QDate expected;
    };
    const Case cases[] = {
        {QDate(), "24122026", QDate(2026, 12, 24)},
        {QDate(2026, 3, 5), "01022027", QDate(2027, 2, 1)},
        {QDate(2026, 3, 5), "", QDate(2026, 3, 5)},
        // A day the month shown does not have.
        {QDate(2027, 2, 10), "30032027", QDate(2027, 3, 30)},
        {QDate(2026, 3, 5), "15", QDate(2026, 3, 15)},
    };
    QWidget window;
    auto *before = new QLineEdit(&window);
    auto *date = new TQvrDateEdit(&window);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(before);
    layout->addWidget(date);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    for (const Case &c : cases) {
        if (c.start.isValid())
            date->setDate(c.start);
        else
            date->Clear();
        // The cursor was left in the year, as after earlier typing.
        date->setSelectedSection(QDateTimeEdit::YearSection);
        before->setFocus();
        // Entering by Tab from the edit before, as a user does, must put the cursor in the day
        // even if the year was selected last.
        QTest::keyClick(before, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), date);
        QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(c.typed));
        EXPECT_EQ(date->date(), c.expected) << c.typed;
    }
}

TEST(DateEdit, TabAndShiftTab_LeaveTheFieldFromAnyPartOfTheDate)
{
    QWidget window;
    auto *before = new QLineEdit(&window);
    auto *date = new TQvrDateEdit(&window);
    auto *after = new QLineEdit(&window);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(before);
    layout->addWidget(date);
    layout->addWidget(after);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    for (const QDateTimeEdit::Section section :
         {QDateTimeEdit::DaySection, QDateTimeEdit::MonthSection, QDateTimeEdit::YearSection}) {
        before->setFocus();
        QTest::keyClick(before, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), date);
        date->setSelectedSection(section);
        // Tab leaves the field from any section instead of moving to the next section; Shift+Tab
        // does the same backwards.
        QTest::keyClick(date, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), after) << section;
        QTest::keyClick(after, Qt::Key_Tab, Qt::ShiftModifier);
        ASSERT_EQ(QApplication::focusWidget(), date) << section;
        date->setSelectedSection(section);
        QTest::keyClick(date, Qt::Key_Tab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), before) << section;
    }
}
