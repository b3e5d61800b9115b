/*
 * Tests the environment chooser against a fresh store in a temporary program directory, which the
 * fixture opens in SetUp and releases in TearDown. The tests count on that store holding one
 * environment, ID 1, named "AMBIENTE PADRÃO". Tests either drive the form directly or go through
 * the static ShowForm, which blocks in a modal loop; whenShown queues the user's actions to run
 * inside that loop.
 */
#include "DialogRecorder.h"
#include "FrmAmbienteTrabalhoSelecao.h"
#include "QVROrmClient.h"
#include "TempProgramDir.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

class Chooser : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(TQVROrmClient::Init(dir.file(QStringLiteral("store.db")), nullptr)); }
    void TearDown() override { TQVROrmClient::ReleaseInstance(); }

    void addEnvironment(const QString &name)
    {
        TSQLSSysEnvironment env;
        env.DisplayName = name;
        TQVROrmClient::Client()->Add(env);
    }

    // Runs `action` on the chooser once it is shown modally.
    static void whenShown(const std::function<void(QWidget *)> &action)
    {
        // A zero-delay timer fires only once the event loop runs, which here is inside ShowForm's
        // modal loop, so the chooser is already the active modal widget. A failing ASSERT returns
        // only from this lambda.
        QTimer::singleShot(0, qApp, [action] {
            QWidget *modal = QApplication::activeModalWidget();
            ASSERT_NE(modal, nullptr);
            action(modal);
        });
    }

    TempProgramDir dir;
};

} // namespace

TEST_F(Chooser, ThreeEnvironments_ListsAllAndSelectsTheFirst)
{
    addEnvironment(QStringLiteral("FILIAL SUL"));
    addEnvironment(QStringLiteral("TESTE"));
    TFrmAmbienteTrabalhoSelecao form;
    auto *list = form.findChild<QComboBox *>(QStringLiteral("CmbAmbiente"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 3);
    // Items read "name=ID": the store's own environment is first, and the two added here get IDs 2
    // and 3 in the order they were added.
    EXPECT_EQ(list->itemText(0), QStringLiteral("AMBIENTE PADRÃO=1"));
    EXPECT_EQ(list->itemText(2), QStringLiteral("TESTE=3"));
    EXPECT_EQ(list->currentIndex(), 0);
    EXPECT_EQ(form.EnvironmentID(), 1);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Selecionar Ambiente de Trabalho"));

    // Changing the selection alone changes EnvironmentID, with no confirmation.
    list->setCurrentIndex(2);
    EXPECT_EQ(form.EnvironmentID(), 3);
    auto *settings = form.findChild<QPushButton *>(QStringLiteral("BtnAmbiente"));
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->isVisibleTo(&form));
    EXPECT_TRUE(settings->isEnabled());
    EXPECT_EQ(settings->text(), QStringLiteral("Configuração do Ambiente"));
}

TEST_F(Chooser, EmptyList_ConfirmWarnsAndStaysOpen)
{
    // Deleting the only environment leaves the list empty, so Confirmar has nothing selected.
    TQVROrmClient::Client()->Delete(1);
    DialogRecorder dialogs;
    TFrmAmbienteTrabalhoSelecao form;
    form.show();
    form.Confirmar();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Nenhuma opção foi Selecionada")});
    EXPECT_EQ(dialogs.requests.first().kind, TQvrDialogs::Kind::Warning);
    EXPECT_TRUE(form.isVisible());
    // The dialog was never accepted, so its result stays Rejected.
    EXPECT_EQ(form.result(), QDialog::Rejected);
}

TEST_F(Chooser, ShowForm_FecharReturnsFalseAndMinusOne)
{
    whenShown([](QWidget *modal) { modal->findChild<QPushButton *>(QStringLiteral("BtnFechar"))->click(); });
    // The 99 proves that ShowForm itself wrote the -1.
    int id = 99;
    EXPECT_FALSE(TFrmAmbienteTrabalhoSelecao::ShowForm(nullptr, id));
    EXPECT_EQ(id, -1);
}

TEST_F(Chooser, ShowForm_EnterConfirmsTheSelectedEnvironment)
{
    addEnvironment(QStringLiteral("SEGUNDO"));
    whenShown([](QWidget *modal) {
        auto *list = modal->findChild<QComboBox *>(QStringLiteral("CmbAmbiente"));
        list->setCurrentIndex(1);
        // Return on the list confirms; index 1 is "SEGUNDO", whose ID is 2.
        QTest::keyClick(list, Qt::Key_Return);
    });
    int id = -1;
    EXPECT_TRUE(TFrmAmbienteTrabalhoSelecao::ShowForm(nullptr, id));
    EXPECT_EQ(id, 2);
}
