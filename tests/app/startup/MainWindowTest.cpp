/*
 * Checks the main window that the fixture builds over the default environment of a temporary
 * program directory. Most tests click a side-menu item or call a window method, then check the
 * screen that opens through a NextModal callback, which reads it and closes it so the click
 * returns. Questions and errors are caught by a DialogRecorder, whose answer decides the branch
 * taken. Layout checks compare grabbed images or widths against size hints. The update tests put a
 * file where the updater is expected and look at what the program starts or leaves open.
 */
#include "ChildDescriptors.h"
#include "DialogRecorder.h"
#include "MainWindowFixture.h"
#include "QVRIOUtils.h"
#include "QvrSettings.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include <algorithm>

namespace {

// The same thirteen handlers as the item table in the side-menu test, in the same order; the
// layout test walks them all.
const char *const kAllItems[] = {
    "CtbBarraLateralCategories0Items0Click", "CtbBarraLateralCategories0Items1Click",
    "CtbBarraLateralCategories1Items0Click", "CtbBarraLateralCategories2Items1Click",
    "CtbBarraLateralCategories2Items2Click", "CtbBarraLateralCategories2Items3Click",
    "CtbBarraLateralCategories1Items4Click", "CtbBarraLateralCategories2Items0Click",
    "CtbBarraLateralCategories3Items0Click", "CtbBarraLateralCategories3Items1Click",
    "CtbBarraLateralCategories3Items2Click", "CtbBarraLateralCategories4Items0Click",
    "CtbBarraLateralCategories4Items1Click",
};

// The first column, from the left, where the button paints its caption. The
// same probe letter stands in for every caption, so only the layout counts.
int captionStart(QToolButton *button)
{
    // Paints the button once with the probe letter and once with no text; the first column where
    // the two grabs differ is where the caption begins. For example, if column 36 is the leftmost
    // that differs, the result is 36. The real caption is put back before returning.
    const QString caption = button->text();
    button->setText(QStringLiteral("H"));
    const QImage withCaption = button->grab().toImage();
    button->setText(QString());
    const QImage withoutCaption = button->grab().toImage();
    button->setText(caption);
    // Columns are the outer loop, so the leftmost differing column wins, not the topmost pixel.
    for (int x = 0; x < withCaption.width(); ++x) {
        for (int y = 0; y < withCaption.height(); ++y) {
            if (withCaption.pixel(x, y) != withoutCaption.pixel(x, y))
                return x;
        }
    }
    // Both grabs are identical, so the button paints no caption at all.
    return -1;
}

class MainWindow : public MainWindowFixture
{
protected:
    // The window is built but not shown; each test shows it itself, and only some need it active.
    void SetUp() override
    {
        openDefaultEnvironment();
        window = std::make_unique<TFrmQuiveroRepresentantes>();
    }

    // Reads the text of the QLabel child with that object name; the label must exist.
    QString label(const char *name) const { return window->findChild<QLabel *>(QString::fromLatin1(name))->text(); }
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
    // The window creates the images folder inside the program directory when it starts.
    EXPECT_TRUE(QFileInfo(dir.file(QStringLiteral("Imagens"))).isDir());
}

// After show, every one of the thirteen items must exist, carry its caption, be enabled and be
// visible.
TEST_F(MainWindow, SideMenu_HasEveryItemAndOnlyTheAvailableOnesEnabled)
{
    struct Item { const char *handler; const char *caption; bool enabled; };
    const Item items[] = {
        {"CtbBarraLateralCategories0Items0Click", "Novo Cliente <C>", true},
        {"CtbBarraLateralCategories0Items1Click", "Novo Pedido <P>", true},
        {"CtbBarraLateralCategories1Items0Click", "Clientes", true},
        {"CtbBarraLateralCategories2Items1Click", "Produtos", true},
        {"CtbBarraLateralCategories2Items2Click", "Condições de Pagamentos", true},
        {"CtbBarraLateralCategories2Items3Click", "Tipos de Cobrança", true},
        {"CtbBarraLateralCategories1Items4Click", "Pedidos", true},
        {"CtbBarraLateralCategories2Items0Click", "Sincronizar Dados e Enviar Pedidos", true},
        {"CtbBarraLateralCategories3Items0Click", "e-Mail", true},
        {"CtbBarraLateralCategories3Items1Click", "Ambiente de Trabalho", true},
        {"CtbBarraLateralCategories3Items2Click", "Selecionar Ambiente", true},
        {"CtbBarraLateralCategories4Items0Click", "Atualizar Versão do Sistema", true},
        {"CtbBarraLateralCategories4Items1Click", "Finalizar", true},
    };
    window->show();
    for (const Item &item : items) {
        QToolButton *button = window->MenuItem(QString::fromLatin1(item.handler));
        ASSERT_NE(button, nullptr) << item.handler;
        // The captions are decoded from UTF-8 because several carry accents.
        EXPECT_EQ(button->text(), QString::fromUtf8(item.caption));
        EXPECT_EQ(button->isEnabled(), item.enabled) << item.caption;
        EXPECT_TRUE(button->isVisible()) << item.caption;
    }
}

TEST_F(MainWindow, Keys_CAndPAreShortcutsOtherKeysPassOn)
{
    struct Case { const char *text; bool used; };
    // Only the four single letters count; an empty text and a doubled letter are both refused.
    const Case cases[] = {{"c", true}, {"C", true}, {"p", true}, {"P", true}, {"x", false}, {"1", false}, {"", false}, {"cc", false}};
    // A new NextModal is made for each case, before the call, so that each case's screen is closed
    // by its own handler.
    for (const Case &c : cases) {
        // A key that opens its screen returns once the screen is closed.
        NextModal closeScreen([](QWidget *screen) { screen->close(); }, 2000);
        EXPECT_EQ(window->FormKeyPress(QString::fromLatin1(c.text)), c.used) << c.text;
    }
}

TEST_F(MainWindow, PedidosItem_OpensTheOrdersList)
{
    showAndActivate();
    QString caption;
    // The caption is read inside the callback, before the screen is closed.
    NextModal list([&](QWidget *screen) {
        caption = screen->windowTitle();
        screen->close();
    });
    // The click returns only after the modal screen has been closed by the callback above.
    QTest::mouseClick(window->MenuItem(QStringLiteral("CtbBarraLateralCategories1Items4Click")), Qt::LeftButton);
    ASSERT_TRUE(list.seen);
    EXPECT_EQ(caption, QStringLiteral("Relatório de Pedidos"));
}

TEST_F(MainWindow, EMailItem_OpensTheAccountSettings)
{
    showAndActivate();
    QString caption;
    NextModal settings([&](QWidget *screen) {
        caption = screen->windowTitle();
        screen->close();
    });
    QTest::mouseClick(window->MenuItem(QStringLiteral("CtbBarraLateralCategories3Items0Click")), Qt::LeftButton);
    ASSERT_TRUE(settings.seen);
    EXPECT_EQ(caption, QStringLiteral("Configuração de e-mail"));
}

TEST_F(MainWindow, SideMenu_EnterOnTheFocusedItemOpensItsScreen)
{
    showAndActivate();
    QToolButton *item = window->MenuItem(QStringLiteral("CtbBarraLateralCategories3Items0Click"));
    item->setFocus();
    QString caption;
    NextModal settings([&](QWidget *screen) {
        caption = screen->windowTitle();
        screen->close();
    });
    // Return on the focused item must act as a click and open the same e-mail settings screen.
    QTest::keyClick(item, Qt::Key_Return);
    ASSERT_TRUE(settings.seen);
    EXPECT_EQ(caption, QStringLiteral("Configuração de e-mail"));
}

TEST_F(MainWindow, CloseConfirmation_NoKeepsTheWindowYesCloses)
{
    window->show();
    // Every question is answered "no", so close() is refused and the window stays shown.
    DialogRecorder dialogs(false);
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Deseja Finalizar o Sistema?")});

    // Changing the answer on the same recorder lets the menu's "Finalizar" item close the window
    // without a new recorder.
    dialogs.answer = true;
    window->MenuItem(QStringLiteral("CtbBarraLateralCategories4Items1Click"))->click();
    EXPECT_FALSE(window->isVisible());
}

TEST_F(MainWindow, SideMenu_EveryCaptionFitsAndStartsAtTheSamePlace)
{
    showAndActivate();
    int start = -1;
    for (const char *handler : kAllItems) {
        QToolButton *item = window->MenuItem(QString::fromLatin1(handler));
        ASSERT_NE(item, nullptr) << handler;
        // A width below the size hint means the caption is cut off.
        EXPECT_GE(item->width(), item->sizeHint().width()) << qPrintable(item->text()) << " is cut";
        EXPECT_EQ(item->icon().pixmap(item->iconSize()).size(), QSize(24, 24)) << qPrintable(item->text());
        const int itemStart = captionStart(item);
        // Past column 24 the caption clears the 24-pixel icon.
        EXPECT_GT(itemStart, 24) << qPrintable(item->text());
        // The first item's start is the reference that every later item must match.
        if (start < 0)
            start = itemStart;
        EXPECT_EQ(itemStart, start) << qPrintable(item->text());
    }
}

// The "Outros" header toggles its items; its image must differ while collapsed and match the first
// grab again once it is expanded.
TEST_F(MainWindow, CategoryClicked_CollapsesItsItemsAndItsHeaderShowsIt)
{
    showAndActivate();
    auto *header = window->findChild<QToolButton *>(QStringLiteral("CtbBarraLateralCategories4"));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->text(), QStringLiteral("Outros"));
    QToolButton *finalizar = window->MenuItem(QStringLiteral("CtbBarraLateralCategories4Items1Click"));
    const QImage expanded = header->grab().toImage();

    QTest::mouseClick(header, Qt::LeftButton);
    EXPECT_FALSE(finalizar->isVisible());
    EXPECT_NE(header->grab().toImage(), expanded) << "a collapsed category looks like an expanded one";

    QTest::mouseClick(header, Qt::LeftButton);
    EXPECT_TRUE(finalizar->isVisible());
    EXPECT_EQ(header->grab().toImage(), expanded);
}

TEST_F(MainWindow, Footer_ShowsTheDeployersCompanyLineFromTheSettings)
{
    // Without a settings file the footer line is empty.
    EXPECT_EQ(label("Label1"), QString()) << "nothing is shown before the deployer sets it";

    const QString line = QStringLiteral("Confecções Aurora Ltda | Rua das Flores, 120 - Centro | Maringá - PR | "
                                        "(44) 3025-1000 | contato@aurora.ind.br");
    // The settings are read when the window is built, so a new window replaces the one from SetUp
    // after the file is written.
    dir.writeFile(QStringLiteral("QuiveroRepresentantes.conf"), "[Footer]\nCompanyLine=" + line.toUtf8() + "\n");
    window = std::make_unique<TFrmQuiveroRepresentantes>();
    showAndActivate();
    EXPECT_EQ(label("Label1"), line);
}

TEST_F(MainWindow, LongEnvironmentAndUserNames_KeepTheWindowMaximisedOnTheScreen)
{
    TSQLSSysEnvironment wide;
    wide.DisplayName = QStringLiteral("REPRESENTAÇÃO COMERCIAL NORTE E NORDESTE");
    // Fifty-eight wide letters make the user name longer than the screen can show.
    wide.UserName =
        QStringLiteral("MARIA APARECIDA DOS SANTOS OLIVEIRA FERREIRA DE ALBUQUERQUE ") + QString(58, QLatin1Char('W'));
    wide.Enabled = true;
    wide.DB_Database = dir.file(QStringLiteral("Dados/QVRREP.FDB"));
    // The environment must be in the store before the window is shown, so that the chooser lists
    // it at index 1.
    ASSERT_EQ(TQVROrmClient::Client()->Add(wide), 2);
    showAndActivate();
    const QRect screen = window->screen()->availableGeometry();
    ASSERT_EQ(window->frameGeometry().width(), screen.width());

    chooseEnvironment(1);
    // Lets the layout settle before the widths are measured.
    QApplication::processEvents();
    auto *environment = window->findChild<QLabel *>(QStringLiteral("LabEnvironmentName"));
    auto *user = window->findChild<QLabel *>(QStringLiteral("LabUserName"));
    EXPECT_EQ(environment->text(), wide.DisplayName);
    EXPECT_EQ(environment->toolTip(), wide.DisplayName);
    EXPECT_EQ(user->toolTip(), wide.UserName);
    // Narrower than its size hint means the name is elided; the full name stays available in the
    // tooltip.
    EXPECT_LT(user->width(), user->sizeHint().width()) << "the user name is shortened on screen";
    EXPECT_LE(window->frameGeometry().width(), screen.width());
    EXPECT_TRUE(window->windowState() & Qt::WindowMaximized);

    chooseEnvironment(0);
    QApplication::processEvents();
    EXPECT_EQ(environment->text(), QStringLiteral("AMBIENTE PADRÃO"));
    // Switching back restores the full maximised width.
    EXPECT_EQ(window->frameGeometry().width(), screen.width());
    EXPECT_TRUE(window->windowState() & Qt::WindowMaximized);
}

TEST_F(MainWindow, UpdateWithoutUpdater_SaysSoAndStays)
{
    showAndActivate();
    // With no updater in the program directory, answering "yes" yields the question and then an
    // error that names the missing path with native separators.
    DialogRecorder dialogs(true);
    QTest::mouseClick(window->MenuItem(QStringLiteral("CtbBarraLateralCategories4Items0Click")), Qt::LeftButton);
    const QString updater = QDir::toNativeSeparators(TQVRIOUtils::AppDir() + TQVRIOUtils::UpdaterFileName());
    EXPECT_EQ(dialogs.texts(),
              (QStringList{QStringLiteral("Deseja Atualizar a Aplicação?"),
                           QStringLiteral("O atualizador do sistema não foi encontrado:\n") + updater
                               + QStringLiteral("\n\nA atualização não foi iniciada.")}));
    EXPECT_EQ(dialogs.requests.value(1).kind, TQvrDialogs::Kind::Error);
    EXPECT_TRUE(window->isVisible());
    // The error must not end the event loop.
    EXPECT_TRUE(eventLoopRuns()) << "the program ended";
}

TEST_F(MainWindow, UpdateHandOver_StartsTheUpdaterWithoutTheCloseQuestion)
{
    const QString argumentsFile = dir.file(QStringLiteral("updater-args.txt"));
    // A shell script put at the updater's path writes each argument followed by '|' into the
    // arguments file.
    dir.writeFile(QStringLiteral("QVRPlenixClientUpdate"),
                  "#!/bin/sh\nprintf '%s|' \"$@\" > '" + argumentsFile.toUtf8() + "'\n");
    QFile::setPermissions(dir.file(QStringLiteral("QVRPlenixClientUpdate")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    window->show();

    // When the answer is refused, no updater may be started; the 200 ms wait gives a started
    // script time to write.
    DialogRecorder refuse(false);
    window->AtualizarVersao();
    EXPECT_EQ(refuse.texts(), QStringList{QStringLiteral("Deseja Atualizar a Aplicação?")});
    QTest::qWait(200);
    EXPECT_FALSE(QFileInfo::exists(argumentsFile));

    DialogRecorder accept(true);
    window->AtualizarVersao();
    EXPECT_EQ(accept.texts(), QStringList{QStringLiteral("Deseja Atualizar a Aplicação?")});
    // The script runs on its own, so the test polls for up to five seconds until the file has
    // content.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo(argumentsFile).size() > 0; }, 5000));
    QFile file(argumentsFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // completeBaseName drops the extension; the expected content starts with the program's own
    // name.
    const QString programName = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    EXPECT_EQ(QString::fromUtf8(file.readAll()), programName + QStringLiteral("||"));
    EXPECT_TRUE(window->isVisible()) << "the hand-over ends the event loop, it does not close the window";
}

TEST_F(MainWindow, UpdateHandOver_ClosesTheDatabaseAndTheUpdaterInheritsNoOpenFile)
{
    const QString record = dir.file(QStringLiteral("updater-fds.txt"));
    // Install puts a program at the updater's path that writes the files it inherited into the
    // record file.
    ChildDescriptors::Install(dir.file(QStringLiteral("QVRPlenixClientUpdate")), record);
    // Canonical paths resolve links, so they compare equal to the targets listed for open
    // descriptors.
    const QString database = QFileInfo(connection.DB_Database()).canonicalFilePath();
    const QString lockFolder = QFileInfo(qEnvironmentVariable("FIREBIRD_LOCK")).canonicalFilePath();
    const QString store = QFileInfo(dir.file(QStringLiteral("store.db"))).canonicalFilePath();
    // True when any listed target begins with the prefix.
    auto within = [](const QStringList &targets, const QString &prefix) {
        return std::any_of(targets.cbegin(), targets.cend(), [&](const QString &t) { return t.startsWith(prefix); });
    };
    // What the engine and SQLite hold while the program runs.
    const QStringList own = ChildDescriptors::Own();
    ASSERT_TRUE(within(own, database)) << qPrintable(own.join(QLatin1Char('\n')));
    ASSERT_FALSE(lockFolder.isEmpty());
    // The trailing slash counts only entries inside the lock folder, not a sibling folder whose
    // name merely starts the same way.
    ASSERT_TRUE(within(own, lockFolder + QLatin1Char('/'))) << qPrintable(own.join(QLatin1Char('\n')));
    ASSERT_TRUE(within(own, store)) << qPrintable(own.join(QLatin1Char('\n')));

    window->show();
    DialogRecorder accept(true);
    window->AtualizarVersao();
    EXPECT_EQ(accept.texts(), QStringList{QStringLiteral("Deseja Atualizar a Aplicação?")});
    // After accepting, the connection is closed and this process no longer holds the database
    // file.
    EXPECT_FALSE(connection.IsOpen());
    EXPECT_FALSE(within(ChildDescriptors::Own(), database)) << "the database is closed before the hand-over";

    // Wait returns what the updater recorded; a non-empty list shows that it really ran.
    const QStringList inherited = ChildDescriptors::Wait(record);
    ASSERT_FALSE(inherited.isEmpty());
    // The updater must inherit neither the database, the engine's lock files nor the store.
    for (const QString &prefix : QStringList{database, lockFolder + QLatin1Char('/'), store})
        EXPECT_FALSE(within(inherited, prefix)) << qPrintable(prefix) << " in\n" << qPrintable(inherited.join(QLatin1Char('\n')));
}

TEST_F(MainWindow, UpdaterThatCannotStart_LeavesTheDatabaseOpen)
{
    // A file that is no program: the updater exists but cannot be started.
    dir.writeFile(QStringLiteral("QVRPlenixClientUpdate"), "not a program");
    showAndActivate();
    DialogRecorder dialogs(true);
    QTest::mouseClick(window->MenuItem(QStringLiteral("CtbBarraLateralCategories4Items0Click")), Qt::LeftButton);
    ASSERT_EQ(dialogs.requests.size(), 2);
    EXPECT_TRUE(dialogs.texts().value(1).startsWith(QStringLiteral("Não foi possível iniciar o atualizador do sistema")));
    EXPECT_TRUE(connection.IsOpen());
    // A query against the engine's system table shows that the connection still answers queries,
    // not only that it reports itself open.
    EXPECT_GT(TDBConnection::GetCMDInt32(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS")), 0);
    EXPECT_TRUE(window->isVisible());
}
