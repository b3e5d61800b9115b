// The program's application object: its error box and its language. This test
// runs under that object (its own main below) as the program does.
#include "DialogRecorder.h"
#include "MainWindowFixture.h"
#include "NextModal.h"
#include "QvrApplication.h"

#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// The side-menu item whose click opens the client lookup; it is used before and after switching
// environments.
const QString kClientes = QStringLiteral("CtbBarraLateralCategories1Items0Click");

// Two environments exist: index 0 is the default, which works, and index 1 points to a database
// file that does not exist.
class MainWindowApp : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        openDefaultEnvironment();
        TSQLSSysEnvironment broken;
        broken.DisplayName = QStringLiteral("SEM BANCO");
        broken.Enabled = true;
        broken.DB_Database = dir.file(QStringLiteral("Dados/NAOEXISTE.FDB"));
        // The second environment must be stored before the window is created, which is why the
        // window is built only afterwards.
        ASSERT_EQ(TQVROrmClient::Client()->Add(broken), 2);
        window = std::make_unique<TFrmQuiveroRepresentantes>();
        showAndActivate();
    }
};

} // namespace

TEST_F(MainWindowApp, LookupAfterChoosingAnEnvironmentWithoutDatabase_ShowsTheErrorAndGoesOn)
{
    // Index 1 selects the environment without a database, so the connection stays closed.
    chooseEnvironment(1);
    ASSERT_FALSE(connection.IsOpen());

    // Records every dialog the program asks for from here on.
    DialogRecorder dialogs;
    // Should the lookup open after all, it is closed so that the test goes on.
    NextModal lookup([](QWidget *form) { QTest::keyClick(form, Qt::Key_F4); });
    QTest::mouseClick(window->MenuItem(kClientes), Qt::LeftButton);

    // Exactly one dialog: the failed read must not add a second error on top of it.
    ASSERT_EQ(dialogs.requests.size(), 1);
    EXPECT_EQ(dialogs.requests.first().kind, TQvrDialogs::Kind::Error);
    // The read fails without a text of its own; the connection tells why.
    EXPECT_TRUE(dialogs.requests.first().text.startsWith(QStringLiteral("Falha de Conexão do Banco de Dados!")))
        << qPrintable(dialogs.requests.first().text);
    EXPECT_TRUE(window->isVisible());
    // The error must not have ended the program's event loop.
    EXPECT_TRUE(eventLoopRuns());

    // And the program is still usable: back to the working environment, the lookup opens.
    chooseEnvironment(0);
    // The failed environment left nothing behind: the default connects again.
    EXPECT_TRUE(connection.IsOpen());
    EXPECT_EQ(window->findChild<QLabel *>(QStringLiteral("LabEnvironmentName"))->text(),
              QStringLiteral("AMBIENTE PADRÃO"));
    // The lookup is closed with F4; seen shows that it really opened.
    NextModal reopened([](QWidget *form) { QTest::keyClick(form, Qt::Key_F4); });
    QTest::mouseClick(window->MenuItem(kClientes), Qt::LeftButton);
    EXPECT_TRUE(reopened.seen);
    // Reopening adds no dialog; on failure the recorded texts are printed.
    EXPECT_EQ(dialogs.requests.size(), 1) << qPrintable(dialogs.texts().join(QLatin1Char('\n')));
}

// An exception that leaves a slot during key handling is turned into the error box. A standard
// exception shows its own text, and any other thrown value, such as an int, shows a fixed message.
TEST(Application, ExceptionOfAnyKindFromAKeyPress_IsShownAndTheLoopGoesOn)
{
    struct Case
    {
        std::function<void()> fail;
        QString shown;
    };
    const Case cases[] = {
        {[] { throw std::runtime_error("Falha de leitura: tabela não encontrada."); },
         QStringLiteral("Falha de leitura: tabela não encontrada.")},
        {[] { throw 42; }, QStringLiteral("Erro inesperado.")},
    };
    for (const Case &c : cases) {
        // A new button for each case, so that no case inherits an earlier connection.
        QPushButton button(QStringLiteral("Executar"));
        QObject::connect(&button, &QPushButton::clicked, &button, c.fail);
        button.show();
        // The key only reaches the button once its window is active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&button));
        // A new recorder for each case, so that the comparison sees only this case's dialog.
        DialogRecorder dialogs;
        // Space on a focused push button clicks it, which runs the throwing slot.
        QTest::keyClick(&button, Qt::Key_Space);
        EXPECT_EQ(dialogs.texts(), QStringList{c.shown});
        EXPECT_EQ(dialogs.requests.value(0).kind, TQvrDialogs::Kind::Error);
        EXPECT_TRUE(eventLoopRuns());
    }
}

// Qt's own widgets must use Brazilian Portuguese texts and number formats, which the application
// object sets up before any test runs.
TEST(Application, QtOwnDialogs_SpeakBrazilianPortuguese)
{
    QDialogButtonBox buttons(QDialogButtonBox::Open | QDialogButtonBox::Cancel | QDialogButtonBox::Yes);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancelar"));
    EXPECT_EQ(buttons.button(QDialogButtonBox::Open)->text(), QStringLiteral("Abrir"));

    QFileDialog files;
    // Only the non-native dialog is built from Qt widgets, so only it has the lookInLabel child.
    files.setOption(QFileDialog::DontUseNativeDialog);
    auto *lookIn = files.findChild<QLabel *>(QStringLiteral("lookInLabel"));
    ASSERT_NE(lookIn, nullptr);
    EXPECT_EQ(lookIn->text(), QStringLiteral("Procurar em:"));

    QCalendarWidget calendar;
    EXPECT_EQ(calendar.locale(), QLocale(QLocale::Portuguese, QLocale::Brazil));
    // A dot groups the thousands and a comma separates the decimals: 1234.5 becomes "1.234,50".
    EXPECT_EQ(QLocale().toString(1234.5, 'f', 2), QStringLiteral("1.234,50"));
}

int main(int argc, char **argv)
{
    // Tests run offscreen unless the caller already chose a platform; the variable must be set
    // before the application object is created.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir firebirdLocks;
    // The database engine's lock files go into a temporary folder that is removed when main
    // returns; the hand-over test reads this variable.
    qputenv("FIREBIRD_LOCK", firebirdLocks.path().toLocal8Bit());
    // The application object is created before the tests run, so every test runs under its error
    // box and its language, as the program does.
    TQvrApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
