// The program's application object: its error box and its language. This test
// runs under that object (its own main below) as the program does.
#include "DBConnection.h"
#include "DialogRecorder.h"
#include "DmoImages.h"
#include "FrmQuiveroRepresentantes.h"
#include "NextModal.h"
#include "QVROrmClient.h"
#include "QvrApplication.h"
#include "TempProgramDir.h"

#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

const QString kSelecionarAmbiente = QStringLiteral("CtbBarraLateralCategories3Items2Click");
const QString kClientes = QStringLiteral("CtbBarraLateralCategories1Items0Click");

// True while the event loop still runs: a program whose loop was ended cannot run one.
bool eventLoopRuns()
{
    QEventLoop loop;
    QTimer::singleShot(10, &loop, [&loop] { loop.exit(7); });
    return loop.exec() == 7;
}

class MainWindowApp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir.copyTemplateDatabase();
        ASSERT_TRUE(TQVROrmClient::Init(dir.file(QStringLiteral("store.db")), nullptr));
        TSQLSSysEnvironment broken;
        broken.DisplayName = QStringLiteral("SEM BANCO");
        broken.Enabled = true;
        broken.DB_Database = dir.file(QStringLiteral("Dados/NAOEXISTE.FDB"));
        ASSERT_EQ(TQVROrmClient::Client()->Add(broken), 2);
        connection.SetEnvironmentID(1);
        ASSERT_TRUE(connection.IsOpen());
        window = std::make_unique<TFrmQuiveroRepresentantes>();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    void TearDown() override
    {
        window.reset();
        TQVROrmClient::ReleaseInstance();
    }

    // Clicks "Selecionar Ambiente" and picks the list's item at `index` with the keyboard.
    void chooseEnvironment(int index)
    {
        NextModal chooser([index](QWidget *form) {
            auto *list = form->findChild<QComboBox *>(QStringLiteral("CmbAmbiente"));
            ASSERT_NE(list, nullptr);
            list->setFocus();
            for (int i = 0; i < index; ++i)
                QTest::keyClick(list, Qt::Key_Down);
            QTest::keyClick(list, Qt::Key_Return);
        });
        QTest::mouseClick(window->MenuItem(kSelecionarAmbiente), Qt::LeftButton);
        ASSERT_TRUE(chooser.seen);
    }

    TempProgramDir dir;
    TdmoImages images;
    TDBConnection connection;
    std::unique_ptr<TFrmQuiveroRepresentantes> window;
};

} // namespace

TEST_F(MainWindowApp, LookupAfterChoosingAnEnvironmentWithoutDatabase_ShowsTheErrorAndGoesOn)
{
    chooseEnvironment(1);
    ASSERT_FALSE(connection.IsOpen());

    DialogRecorder dialogs;
    // Should the lookup open after all, it is closed so that the test goes on.
    NextModal lookup([](QWidget *form) { QTest::keyClick(form, Qt::Key_F4); });
    QTest::mouseClick(window->MenuItem(kClientes), Qt::LeftButton);

    ASSERT_EQ(dialogs.requests.size(), 1);
    EXPECT_EQ(dialogs.requests.first().kind, TQvrDialogs::Kind::Error);
    // The read fails without a text of its own; the connection tells why.
    EXPECT_TRUE(dialogs.requests.first().text.startsWith(QStringLiteral("Falha de Conexão do Banco de Dados!")))
        << qPrintable(dialogs.requests.first().text);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(eventLoopRuns());

    // And the program is still usable: back to the working environment, the lookup opens.
    chooseEnvironment(0);
    EXPECT_TRUE(connection.IsOpen());
    EXPECT_EQ(window->findChild<QLabel *>(QStringLiteral("LabEnvironmentName"))->text(),
              QStringLiteral("AMBIENTE PADRÃO"));
    NextModal reopened([](QWidget *form) { QTest::keyClick(form, Qt::Key_F4); });
    QTest::mouseClick(window->MenuItem(kClientes), Qt::LeftButton);
    EXPECT_TRUE(reopened.seen);
    EXPECT_EQ(dialogs.requests.size(), 1) << qPrintable(dialogs.texts().join(QLatin1Char('\n')));
}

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
        QPushButton button(QStringLiteral("Executar"));
        QObject::connect(&button, &QPushButton::clicked, &button, c.fail);
        button.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&button));
        DialogRecorder dialogs;
        QTest::keyClick(&button, Qt::Key_Space);
        EXPECT_EQ(dialogs.texts(), QStringList{c.shown});
        EXPECT_EQ(dialogs.requests.value(0).kind, TQvrDialogs::Kind::Error);
        EXPECT_TRUE(eventLoopRuns());
    }
}

TEST(Application, QtOwnDialogs_SpeakBrazilianPortuguese)
{
    QDialogButtonBox buttons(QDialogButtonBox::Open | QDialogButtonBox::Cancel | QDialogButtonBox::Yes);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancelar"));
    EXPECT_EQ(buttons.button(QDialogButtonBox::Open)->text(), QStringLiteral("Abrir"));

    QFileDialog files;
    files.setOption(QFileDialog::DontUseNativeDialog);
    auto *lookIn = files.findChild<QLabel *>(QStringLiteral("lookInLabel"));
    ASSERT_NE(lookIn, nullptr);
    EXPECT_EQ(lookIn->text(), QStringLiteral("Procurar em:"));

    QCalendarWidget calendar;
    EXPECT_EQ(calendar.locale(), QLocale(QLocale::Portuguese, QLocale::Brazil));
    EXPECT_EQ(QLocale().toString(1234.5, 'f', 2), QStringLiteral("1.234,50"));
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir firebirdLocks;
    qputenv("FIREBIRD_LOCK", firebirdLocks.path().toLocal8Bit());
    TQvrApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
