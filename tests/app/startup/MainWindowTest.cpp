#include "DBConnection.h"
#include "DialogRecorder.h"
#include "DmoImages.h"
#include "FrmQuiveroRepresentantes.h"
#include "QVROrmClient.h"
#include "TempProgramDir.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTest>
#include <QToolButton>

namespace {

class MainWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir.copyTemplateDatabase();
        ASSERT_TRUE(TQVROrmClient::Init(dir.file(QStringLiteral("store.db")), nullptr));
        connection.SetEnvironmentID(1);
        ASSERT_TRUE(connection.IsOpen());
        window = std::make_unique<TFrmQuiveroRepresentantes>();
    }

    void TearDown() override
    {
        window.reset();
        TQVROrmClient::ReleaseInstance();
    }

    QString label(const char *name) const { return window->findChild<QLabel *>(QString::fromLatin1(name))->text(); }

    TempProgramDir dir;
    TdmoImages images;
    TDBConnection connection;
    std::unique_ptr<TFrmQuiveroRepresentantes> window;
};

} // namespace

TEST_F(MainWindow, Show_IsMaximisedWithHeaderFooterAndImagesFolder)
{
    window->show();
    EXPECT_TRUE(window->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Quivero Daduzeze"));
    EXPECT_EQ(label("LabEnvironmentName"), QStringLiteral("AMBIENTE PADRÃO"));
    EXPECT_EQ(label("LabUserName"), QStringLiteral("USUARIO"));
    EXPECT_EQ(label("LabAppVersion"), QStringLiteral("Versão: 1.1.45"));
    EXPECT_EQ(label("Label2"), QStringLiteral("Quivero Representante"));
    EXPECT_TRUE(QFileInfo(dir.file(QStringLiteral("Imagens"))).isDir());
}

TEST_F(MainWindow, SideMenu_HasEveryItemAndOnlyTheAvailableOnesEnabled)
{
    struct Item { const char *handler; const char *caption; bool enabled; };
    const Item items[] = {
        {"CtbBarraLateralCategories0Items0Click", "Novo Cliente <C>", false},
        {"CtbBarraLateralCategories0Items1Click", "Novo Pedido <P>", false},
        {"CtbBarraLateralCategories1Items0Click", "Clientes", true},
        {"CtbBarraLateralCategories2Items1Click", "Produtos", true},
        {"CtbBarraLateralCategories2Items2Click", "Condições de Pagamentos", true},
        {"CtbBarraLateralCategories2Items3Click", "Tipos de Cobrança", true},
        {"CtbBarraLateralCategories1Items4Click", "Pedidos", false},
        {"CtbBarraLateralCategories2Items0Click", "Sincronizar Dados e Enviar Pedidos", true},
        {"CtbBarraLateralCategories3Items0Click", "e-Mail", false},
        {"CtbBarraLateralCategories3Items1Click", "Ambiente de Trabalho", true},
        {"CtbBarraLateralCategories3Items2Click", "Selecionar Ambiente", true},
        {"CtbBarraLateralCategories4Items0Click", "Atualizar Versão do Sistema", true},
        {"CtbBarraLateralCategories4Items1Click", "Finalizar", true},
    };
    window->show();
    for (const Item &item : items) {
        QToolButton *button = window->MenuItem(QString::fromLatin1(item.handler));
        ASSERT_NE(button, nullptr) << item.handler;
        EXPECT_EQ(button->text(), QString::fromUtf8(item.caption));
        EXPECT_EQ(button->isEnabled(), item.enabled) << item.caption;
        EXPECT_TRUE(button->isVisible()) << item.caption;
    }
}

TEST_F(MainWindow, Keys_CAndPAreShortcutsOtherKeysPassOn)
{
    struct Case { const char *text; bool used; };
    const Case cases[] = {{"c", true}, {"C", true}, {"p", true}, {"P", true}, {"x", false}, {"1", false}, {"", false}, {"cc", false}};
    for (const Case &c : cases)
        EXPECT_EQ(window->FormKeyPress(QString::fromLatin1(c.text)), c.used) << c.text;
}

TEST_F(MainWindow, CloseConfirmation_NoKeepsTheWindowYesCloses)
{
    window->show();
    DialogRecorder dialogs(false);
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Deseja Finalizar o Sistema?")});

    dialogs.answer = true;
    window->MenuItem(QStringLiteral("CtbBarraLateralCategories4Items1Click"))->click();
    EXPECT_FALSE(window->isVisible());
}

TEST_F(MainWindow, UpdateHandOver_StartsTheUpdaterWithoutTheCloseQuestion)
{
    const QString argumentsFile = dir.file(QStringLiteral("updater-args.txt"));
    dir.writeFile(QStringLiteral("QVRPlenixClientUpdate"),
                  "#!/bin/sh\nprintf '%s|' \"$@\" > '" + argumentsFile.toUtf8() + "'\n");
    QFile::setPermissions(dir.file(QStringLiteral("QVRPlenixClientUpdate")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    window->show();

    DialogRecorder refuse(false);
    window->AtualizarVersao();
    EXPECT_EQ(refuse.texts(), QStringList{QStringLiteral("Deseja Atualizar a Aplicação?")});
    QTest::qWait(200);
    EXPECT_FALSE(QFileInfo::exists(argumentsFile));

    DialogRecorder accept(true);
    window->AtualizarVersao();
    EXPECT_EQ(accept.texts(), QStringList{QStringLiteral("Deseja Atualizar a Aplicação?")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo(argumentsFile).size() > 0; }, 5000));
    QFile file(argumentsFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString programName = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    EXPECT_EQ(QString::fromUtf8(file.readAll()), programName + QStringLiteral("||"));
    EXPECT_TRUE(window->isVisible()) << "the hand-over ends the event loop, it does not close the window";
}
