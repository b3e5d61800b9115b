/*
 * Drives the sync window and the main window through Qt Test as a user would. Each test builds the
 * form, shows it, waits until it is active, then clicks or types. It then checks widget texts, the
 * status log, the dialog requests kept in dialogs, and order rows read back through the fixture.
 * Server failures are set up by posting a fault to the simulator before the form is created.
 * SyncWindowAfterARun differs only in having a last sync moment before the window opens, and one
 * plain table test pins how TSyncFailureText turns socket failures into readable reasons.
 */
#include "SyncFixture.h"

#include "BackOfficeConnection.h"
#include "DialogRecorder.h"
#include "DmoImages.h"
#include "FrmImportacaoQuiveroAdministrativo.h"
#include "FrmQuiveroRepresentantes.h"
#include "NextModal.h"
#include "QvrDateTime.h"
#include "SyncFailureText.h"
#include "SyncRun.h"
#include "ui_FrmImportacaoQuiveroAdministrativo.h"
#include "ui_FrmLoginServidor.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

namespace {

class SyncWindow : public SyncFixture {
protected:
    // Waiting for activation matters because the keyboard test sends its keys to
    // QApplication::focusWidget(), which belongs to the active window.
    void show(TFrmImportacaoQuiveroAdministrativo &form)
    {
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }

    // With no position given, QTest clicks the centre of the button.
    static void click(QAbstractButton *button) { QTest::mouseClick(button, Qt::LeftButton); }

    // True only when the order's flag column reads exactly 1, which the tests expect after a run
    // has sent that order.
    static bool synchronized(int pedido)
    {
        return value(QStringLiteral("select QVRADM_SINCRONIZADO from PEDIDOS where PEDIDO = ?"), { pedido }).toInt()
            == 1;
    }

    // Holds each dialog the code asked for, as kind and text, so a test can count them and compare
    // their wording.
    DialogRecorder dialogs;
};

class SyncWindowAfterARun : public SyncWindow {
protected:
    void SetUp() override
    {
        // Set before the base SetUp so the value is already in place during the fixture's setup;
        // the window shows it day first, as 10/12/2026 14:37:52.
        lastSync = TQvrDateTime::FromParts(QDate(2026, 12, 10), QTime(14, 37, 52));
        SyncWindow::SetUp();
    }
};

} // namespace

TEST_F(SyncWindow, Opening_ShowsTheRepresentativeAndTheDefaults)
{
    TFrmImportacaoQuiveroAdministrativo form;
    show(form);
    auto *ui = form.Controls();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Importação Quivero Administrativo"));
    EXPECT_EQ(ui->GpbDados->title(), QStringLiteral(" Dados "));
    EXPECT_EQ(ui->GpbOpcoes->title(), QStringLiteral(" Opções "));
    EXPECT_EQ(ui->Label1->text(), QStringLiteral("Vendedor/Representante: "));
    EXPECT_EQ(ui->LabCodigoVendedor->text(), QStringLiteral("12"));
    EXPECT_TRUE(ui->LabCodigoVendedor->font().bold());
    EXPECT_EQ(ui->LabDataUltimaSincroniza->text(), QString()) << "no run yet";
    EXPECT_EQ(ui->CbkAtualizaTodos->text(), QStringLiteral(" Atualização Completa de Dados"));
    EXPECT_EQ(ui->CbkAtualizaTodos->toolTip(),
        QStringLiteral("Sincroniza todos os dados, desconsiderando a ultima data da atualização."));
    EXPECT_FALSE(ui->CbkAtualizaTodos->isChecked());
    // Each option box is paired with the caption it must show, and every one of the four must
    // start checked.
    const std::pair<QCheckBox *, const char *> options[] = { { ui->CbkClientes, "Clientes" },
        { ui->CbkProdutos, "Produtos" }, { ui->CbkPedidos, "Pedidos" }, { ui->CbkReceber, "Posição Financeira" } };
    for (const auto &[box, caption] : options) {
        EXPECT_EQ(box->text(), QString::fromUtf8(caption));
        EXPECT_TRUE(box->isChecked()) << caption;
    }
    EXPECT_TRUE(ui->EdtStatus->isReadOnly());
    EXPECT_TRUE(ui->EdtStatus->isEnabled()) << "read-only, but readable and scrollable, not greyed out";
    // The bar starts empty with a maximum of 10; after a finished run it is left at that maximum.
    EXPECT_EQ(ui->PgbProgress->maximum(), 10);
    EXPECT_EQ(ui->PgbProgress->value(), 0);
    EXPECT_EQ(ui->BtnImportar->text(), QStringLiteral("Sincronizar"));
    EXPECT_EQ(ui->BtnFechar->text(), QStringLiteral("Fechar"));
    // Once the window is open, a Log folder exists under the program directory.
    EXPECT_TRUE(QFileInfo(dir.file(QStringLiteral("Log"))).isDir());
}

TEST_F(SyncWindowAfterARun, Opening_ShowsTheLastRun)
{
    TFrmImportacaoQuiveroAdministrativo form;
    show(form);
    EXPECT_EQ(form.Controls()->LabDataUltimaSincroniza->text(),
        QStringLiteral("Última Sincronização em 10/12/2026 14:37:52"));
}

TEST_F(SyncWindow, Sincronizar_SendsTheOrdersAndTellsItIsDone)
{
    // The order is in the database before the window opens, so the first log line counts exactly
    // one order to export.
    const int pedido = insertOrder();
    TFrmImportacaoQuiveroAdministrativo form;
    show(form);
    click(form.Controls()->BtnImportar);

    // On failure, every dialog text is printed joined by '|', which shows what the run reported
    // instead of the single closing message.
    ASSERT_EQ(dialogs.requests.size(), 1) << qPrintable(dialogs.texts().join(QLatin1Char('|')));
    EXPECT_EQ(dialogs.requests.first().kind, TQvrDialogs::Kind::Information);
    EXPECT_EQ(dialogs.requests.first().text, QStringLiteral("Operação Concluída!"));
    EXPECT_TRUE(synchronized(pedido));
    // The export line comes first, the branch count appears somewhere in the middle, and saving
    // the sync moment is the last line.
    const QStringList lines = form.Controls()->EdtStatus->toPlainText().split(QLatin1Char('\n'));
    EXPECT_EQ(lines.first(), QStringLiteral("Exportando \"1\" Pedido(s)..."));
    EXPECT_TRUE(lines.contains(QStringLiteral("Importando \"3\" Filiais...")));
    EXPECT_EQ(lines.last(), QStringLiteral("Salvando data da Sincronização..."));
    EXPECT_TRUE(form.Controls()->BtnImportar->isEnabled());
    EXPECT_TRUE(form.Controls()->BtnFechar->isEnabled());
    EXPECT_EQ(form.Controls()->SttStatus->text(), QString());
    EXPECT_EQ(form.Controls()->PgbProgress->value(), form.Controls()->PgbProgress->maximum())
        << "the bar keeps its end state after the closing message";

    // Again in the same window: the same changed-since moment, read when it opened.
    click(form.Controls()->BtnImportar);
    // The second click runs again and adds one more closing message, two in all.
    EXPECT_EQ(dialogs.requests.size(), 2);
    // The window opened with no earlier run, so both values stay 0 even though the connection's
    // DateLastSync is now above 0.
    EXPECT_EQ(form.Run().UltimaDataUpdate(), 0);
    EXPECT_EQ(form.Run().DataUpdate(), 0);
    EXPECT_GT(connection->DateLastSync(), 0);

    click(form.Controls()->BtnFechar);
    // Fechar hides the form; it is not deleted here because it lives on the stack.
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(connection->GetDbxQuiveroDSAdm()->Connected()) << "closing ends the server session";
}

TEST_F(SyncWindow, RefusedOrder_IsToldAtOnceAndListedAtTheEnd)
{
    // An order built from {0, 0, 0, 0} is refused in this setup, so the run warns once at that
    // order and still finishes.
    insertOrder({ 0, 0, 0, 0 });
    TFrmImportacaoQuiveroAdministrativo form;
    show(form);
    click(form.Controls()->BtnImportar);
    ASSERT_EQ(dialogs.requests.size(), 2) << qPrintable(dialogs.texts().join(QLatin1Char('|')));
    EXPECT_EQ(dialogs.requests.at(0).kind, TQvrDialogs::Kind::Warning);
    EXPECT_EQ(dialogs.requests.at(1).kind, TQvrDialogs::Kind::Information);
    // The summary repeats the warning after "Erros Encontrados." and two carriage returns, so a
    // warning text W gives "Erros Encontrados.\r\rW".
    EXPECT_EQ(dialogs.requests.at(1).text, QStringLiteral("Erros Encontrados.\r\r") + dialogs.requests.at(0).text);
}

TEST_F(SyncWindow, PedidosCleared_NothingIsSent)
{
    const int pedido = insertOrder();
    TFrmImportacaoQuiveroAdministrativo form;
    show(form);
    // On the box itself: the check box may stretch far beyond its caption.
    QCheckBox *pedidos = form.Controls()->CbkPedidos;
    // A point 6 pixels from the left at half the height reaches the indicator, whatever width the
    // layout gives the box.
    QTest::mouseClick(pedidos, Qt::LeftButton, {}, QPoint(6, pedidos->height() / 2));
    ASSERT_FALSE(form.Controls()->CbkPedidos->isChecked());
    click(form.Controls()->BtnImportar);
    // With Pedidos cleared, the closing message is the only dialog, the order stays unsent, and no
    // export line is logged.
    EXPECT_EQ(dialogs.texts(), QStringList { QStringLiteral("Operação Concluída!") });
    EXPECT_FALSE(synchronized(pedido));
    EXPECT_FALSE(form.Controls()->EdtStatus->toPlainText().contains(QStringLiteral("Exportando")));
}

TEST_F(SyncWindow, StatusText_FollowsTheRowsAtAReadablePaceAndShowsTheLatestAtEachStep)
{
    TFrmImportacaoQuiveroAdministrativo form;
    show(form);
    // The form is called directly as a TSyncRunReport with no run, so the timing of status texts
    // is checked on its own.
    TSyncRunReport &report = form;
    const QLabel *status = form.Controls()->SttStatus;
    report.SetStatusText(QStringLiteral("Produto: A  (1/3)"));
    report.SetStatusText(QStringLiteral("Produto: B  (2/3)"));
    EXPECT_EQ(status->text(), QStringLiteral("Produto: A  (1/3)")) << "a row right after another waits";
    // StepProgress shows the held text at once, so the label is never left behind at the end of a
    // step.
    report.StepProgress();
    EXPECT_EQ(status->text(), QStringLiteral("Produto: B  (2/3)")) << "the end of a step shows the latest";
    // 80 ms is long enough for the held interval to pass, so the next text shows as soon as it is
    // set.
    QTest::qWait(80);
    report.SetStatusText(QStringLiteral("Produto: C  (3/3)"));
    EXPECT_EQ(status->text(), QStringLiteral("Produto: C  (3/3)"));
}

TEST_F(SyncWindow, ServerFailure_EndsTheRunWithItsMessageAndTheButtonsComeBack)
{
    // The fault makes GetCondPgtos fail once with "Tabela bloqueada"; the run stops there and
    // reports it in a single Error dialog.
    simulator->post(QStringLiteral("/sim/fault"),
        { { QStringLiteral("method"), QStringLiteral("TQvrSrvDbaQvrAdmUsuariosCondPgto.GetCondPgtos") },
            { QStringLiteral("kind"), QStringLiteral("error") },
            { QStringLiteral("message"), QStringLiteral("Tabela bloqueada") }, { QStringLiteral("times"), 1 } });
    TFrmImportacaoQuiveroAdministrativo form;
    show(form);
    click(form.Controls()->BtnImportar);
    ASSERT_EQ(dialogs.requests.size(), 1);
    EXPECT_EQ(dialogs.requests.first().kind, TQvrDialogs::Kind::Error);
    EXPECT_TRUE(dialogs.requests.first().text.contains(QStringLiteral("Tabela bloqueada")))
        << qPrintable(dialogs.requests.first().text);
    EXPECT_TRUE(form.Controls()->BtnImportar->isEnabled());
    EXPECT_TRUE(form.Controls()->BtnFechar->isEnabled());
    // Because the run failed, the saved last sync stays at 0.
    EXPECT_EQ(connection->DateLastSync(), 0) << "kept";
}

TEST_F(SyncWindow, Keyboard_EnterRunsAndEscClosesButNotDuringARun)
{
    const int pedido = insertOrder();
    TFrmImportacaoQuiveroAdministrativo form;
    show(form);
    // Focus is put on a check box rather than a button, so Return must start the run from a widget
    // that is not the start button.
    form.Controls()->CbkClientes->setFocus();
    // ESC pressed while the run is under way: the window stays.
    bool escDuringRun = false;
    // A zero timer fires only when events are processed. It finds the start button disabled, which
    // proves it ran during the run, and sends Esc at that moment.
    QTimer::singleShot(0, &form, [&] {
        escDuringRun = !form.Controls()->BtnImportar->isEnabled();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    // This call returns only after the run and its closing message are over, as the checks right
    // after it assume.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(escDuringRun);
    EXPECT_EQ(dialogs.texts(), QStringList { QStringLiteral("Operação Concluída!") });
    EXPECT_TRUE(synchronized(pedido));
    // The Esc sent during the run was ignored, so the window is still open afterward.
    EXPECT_TRUE(form.isVisible());

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(SyncWindow, ConnectionLost_IsTheLastLineOfTheLogInPlainWords)
{
    // A reset fault on GetCondPgtos, five times, drops the connection. The plain reason then heads
    // the dialog and the last log line, while the status label shows only the interruption.
    simulator->post(QStringLiteral("/sim/fault"),
        { { QStringLiteral("method"), QStringLiteral("TQvrSrvDbaQvrAdmUsuariosCondPgto.GetCondPgtos") },
            { QStringLiteral("kind"), QStringLiteral("reset") }, { QStringLiteral("times"), 5 } });
    TFrmImportacaoQuiveroAdministrativo form;
    show(form);
    click(form.Controls()->BtnImportar);
    ASSERT_EQ(dialogs.requests.size(), 1);
    // The reason stops at "Socket Error # 2" so the check holds whatever detail follows the
    // number.
    const QString reason = QStringLiteral("A conexão com o servidor foi interrompida. (Socket Error # 2");
    EXPECT_TRUE(dialogs.requests.first().text.startsWith(reason)) << qPrintable(dialogs.requests.first().text);
    const QStringList lines = form.Controls()->EdtStatus->toPlainText().split(QLatin1Char('\n'));
    EXPECT_TRUE(lines.last().startsWith(QStringLiteral("Sincronização interrompida: ") + reason))
        << qPrintable(lines.last());
    EXPECT_EQ(form.Controls()->SttStatus->text(), QStringLiteral("Sincronização interrompida."))
        << "not the step that was running";
}

TEST(SyncFailureText, SocketErrorsBecomePlainReasonsAndOtherTextsStay)
{
    // Each case pairs a raw failure, code and detail split by a line break, with the shown text.
    // Known codes get a plain sentence, then the raw text in parentheses with the break turned
    // into " - ". Unknown code 99 falls back to the general no-connection sentence, and text with
    // no socket error comes back unchanged.
    const struct {
        const char *failure;
        const char *shown;
    } cases[] = {
        { "Socket Error # 1\nConnection refused",
            "Sem conexão com o servidor (conexão recusada). (Socket Error # 1 - Connection refused)" },
        { "Socket Error # 3\nHost not found", "Servidor não encontrado. (Socket Error # 3 - Host not found)" },
        { "Socket Error # 4\nTempo de espera da resposta esgotado.",
            "O servidor não respondeu a tempo. (Socket Error # 4 - Tempo de espera da resposta esgotado.)" },
        { "Socket Error # 6\nhandshake", "Não foi possível estabelecer a conexão segura com o servidor. (Socket Error # 6 - handshake)" },
        { "Socket Error # 99\n?", "Sem conexão com o servidor. (Socket Error # 99 - ?)" },
        { "Remote error: Tabela bloqueada", "Remote error: Tabela bloqueada" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(TSyncFailureText::Plain(QString::fromUtf8(c.failure)), QString::fromUtf8(c.shown)) << c.failure;
}

TEST_F(SyncWindow, MainWindow_SyncItemLogsInRunsAndTheHeaderFollows)
{
    // Two unsent orders, the second built from {0, 3, 0, 0}; both count toward the header's
    // pending label.
    insertOrder();
    insertOrder({ 0, 3, 0, 0 });
    TdmoImages images;
    TFrmQuiveroRepresentantes window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto *pending = window.findChild<QLabel *>(QStringLiteral("LabPedidosPendentes"));
    auto *last = window.findChild<QLabel *>(QStringLiteral("LabUltimaSincronizacao"));
    ASSERT_NE(pending, nullptr);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(pending->text(), QStringLiteral("Pedidos a enviar: 2"));
    EXPECT_EQ(last->text(), QStringLiteral("Nenhuma sincronização"));

    // An order saved while the main window waits (the order form is modal over it).
    insertOrder();
    // Showing and closing another window, then activating the main window again, makes its header
    // recount, so 2 becomes 3.
    QWidget other;
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    other.close();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_EQ(pending->text(), QStringLiteral("Pedidos a enviar: 3"));

    bool ran = false;
    // Created inside the login handler, before Return is pressed, so it is in place when the sync
    // window opens after the password is accepted.
    std::unique_ptr<NextModal> syncWindow;
    NextModal login([&](QWidget *modal) {
        auto *password = modal->findChild<QLineEdit *>(QStringLiteral("EdtSenha"));
        ASSERT_NE(password, nullptr);
        syncWindow = std::make_unique<NextModal>([&](QWidget *form) {
            auto *start = form->findChild<QPushButton *>(QStringLiteral("BtnImportar"));
            ASSERT_NE(start, nullptr);
            QTest::mouseClick(start, Qt::LeftButton);
            ran = true;
            QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("BtnFechar")), Qt::LeftButton);
        });
        password->setFocus();
        QTest::keyClicks(password, QStringLiteral("quivero"));
        QTest::keyClick(password, Qt::Key_Return);
    });
    // The side bar item opens the login and then the sync window; the handlers above answer each
    // one, and all of it is over when mouseClick returns.
    QTest::mouseClick(window.MenuItem(QStringLiteral("CtbBarraLateralCategories2Items0Click")), Qt::LeftButton);
    ASSERT_TRUE(login.seen);
    ASSERT_TRUE(syncWindow && syncWindow->seen);
    ASSERT_TRUE(ran);
    EXPECT_EQ(dialogs.texts(), QStringList { QStringLiteral("Operação Concluída!") });
    // Afterward the database has no unsent order, and the header shows 0 and a last sync line.
    EXPECT_EQ(pendingOrders(), 0);
    EXPECT_EQ(pending->text(), QStringLiteral("Pedidos a enviar: 0"));
    EXPECT_TRUE(last->text().startsWith(QStringLiteral("Última sincronização: "))) << qPrintable(last->text());
}
