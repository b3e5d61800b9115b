// Runs as on a computer without a credential store.
#include "CfgEmailFixture.h"
#include "DbaCommon.h"
#include "FrmAguarde.h"
#include "SmtpTestServer.h"

#include <QAction>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTcpServer>
#include <QTimer>
#include <QToolButton>

namespace {

class CfgEmailWindow : public CfgEmailFixture { };

TEST_F(CfgEmailWindow, Opening_StartsRowOneNewWithOnlyCloseAndSaveAndSaysThePasswordIsNotKept)
{
    auto form = open();
    Ui::TFrmCfgEmail *ui = form->Controls();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Configuração de e-mail"));
    // A fresh database has no CFGEMAILS row, so the window opens inserting, with key 1 proposed
    // and no provider chosen.
    EXPECT_EQ(form->State(), TStatePersistent::stInsert);
    EXPECT_EQ(form->EdtPrimaryKey()->text(), QStringLiteral("1"));
    EXPECT_EQ(ui->CmbSmtp->currentIndex(), -1);
    EXPECT_EQ(ui->CmbConexaoCriptografada->currentText(), QStringLiteral("Nenhum"));
    EXPECT_EQ(QApplication::focusWidget(), ui->EdtEmail);
    // Of the five toolbar buttons, only BtnFechar and BtnSalvar must be visible; the other three
    // must still exist, which the ASSERT_NE checks before isVisible is read.
    for (const char *name : { "BtnFechar", "BtnSalvar", "BtnExcluir", "BtnRetornar", "BtnConsultar" }) {
        const bool shown
            = QLatin1String(name) == QLatin1String("BtnFechar") || QLatin1String(name) == QLatin1String("BtnSalvar");
        ASSERT_NE(form->Button(QLatin1String(name)), nullptr) << name;
        EXPECT_EQ(form->Button(QLatin1String(name))->isVisible(), shown) << name;
    }
    EXPECT_TRUE(ui->LabSenhaAviso->isVisible());
    EXPECT_TRUE(ui->LabSenhaAviso->text().contains(QStringLiteral("a senha não poderá ser lembrada")));
    // Opening must not raise any dialog, not even for the missing credential store, which is only
    // reported through LabSenhaAviso.
    EXPECT_TRUE(dialogs.requests.isEmpty());
}

TEST_F(CfgEmailWindow, ProviderChosen_FillsServerPortAuthenticationAndSecurity)
{
    // One row per key typed on the provider list, with the provider it should select and the
    // server, port, authentication and security that should follow.
    const struct {
        const char *typed; // the key typed on the provider list
        QString provider;
        QString host;
        QString port;
        bool autenticado;
        QString conexao;
    } cases[] = {
        { "y", QStringLiteral("Yahoo"), QStringLiteral("smtp.mail.yahoo.com"), QStringLiteral("465"), true,
            QStringLiteral("SSL") },
        { "u", QStringLiteral("Uol"), QStringLiteral("smtps.uol.com.br"), QStringLiteral("587"), true,
            QStringLiteral("Nenhum") },
        { "h", QStringLiteral("Hotmail"), QStringLiteral("smtp-mail.outlook.com"), QStringLiteral("587"), true,
            QStringLiteral("TLS") },
        // No provider chosen: what was typed stays.
        { "x", QString(), QStringLiteral("meu.servidor"), QStringLiteral("2525"), false, QStringLiteral("Nenhum") },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case opens its own window on the same empty database, so a provider picked in one
        // case cannot leak into the next.
        auto form = open();
        Ui::TFrmCfgEmail *ui = form->Controls();
        // Server and port are typed before the provider is chosen, so the last case can show that
        // they survive when no provider matches.
        fill(ui->EdtServidor, QStringLiteral("meu.servidor"));
        fill(ui->EdtPorta, QStringLiteral("2525"));
        QTest::keyClick(ui->EdtPorta, Qt::Key_Tab);
        // Tab from the port must land on the authentication box; the three backtabs then walk back
        // through port and server to the provider list, which also pins the tab order.
        ASSERT_EQ(QApplication::focusWidget(), ui->CbkAutenticado);
        QTest::keyClick(ui->CbkAutenticado, Qt::Key_Backtab);
        QTest::keyClick(ui->EdtPorta, Qt::Key_Backtab);
        QTest::keyClick(ui->EdtServidor, Qt::Key_Backtab);
        ASSERT_EQ(QApplication::focusWidget(), ui->CmbSmtp);
        // Typing a letter selects the first provider that starts with it; with "x" nothing is
        // selected, so currentText is empty and "meu.servidor", 2525 and the unchecked box remain.
        QTest::keyClicks(ui->CmbSmtp, QLatin1String(c.typed));

        EXPECT_EQ(ui->CmbSmtp->currentText(), c.provider);
        EXPECT_EQ(ui->EdtServidor->text(), c.host);
        EXPECT_EQ(ui->EdtPorta->text(), c.port);
        EXPECT_EQ(ui->CbkAutenticado->isChecked(), c.autenticado);
        EXPECT_EQ(ui->CmbConexaoCriptografada->currentText(), c.conexao);
    }
}

TEST_F(CfgEmailWindow, RequiredFields_AreCheckedInScreenOrderBySaveAndByTheTestButton)
{
    // Each case leaves the first missing field empty, in screen order. The third also leaves the
    // port empty yet expects the server message, so the earlier field wins. A password of three
    // spaces counts as missing.
    const struct {
        QString email, senha, servidor, porta;
        QString message;
    } cases[] = {
        { QString(), QStringLiteral("x"), QStringLiteral("s"), QStringLiteral("25"),
            QStringLiteral("e-mail Não Informado(a)") },
        { QStringLiteral("a@b.com"), QStringLiteral("   "), QStringLiteral("s"), QStringLiteral("25"),
            QStringLiteral("Senha Não Informado(a)") },
        { QStringLiteral("a@b.com"), QStringLiteral("x"), QString(), QString(),
            QStringLiteral("Servidor Não Informado(a)") },
        { QStringLiteral("a@b.com"), QStringLiteral("x"), QStringLiteral("s"), QString(),
            QStringLiteral("Porta Não Informado(a)") },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(qPrintable(c.message));
        auto form = open();
        Ui::TFrmCfgEmail *ui = form->Controls();
        fill(ui->EdtEmail, c.email);
        fill(ui->EdtSenha, c.senha);
        fill(ui->EdtServidor, c.servidor);
        fill(ui->EdtPorta, c.porta);
        // Dialogs raised while filling are dropped so that exactly two remain: one from saving and
        // one from the test button.
        dialogs.requests.clear();
        // Both F2 and BtnTestar must stop at the same field with the same text, as an error,
        // without sending or writing anything.
        QTest::keyClick(ui->EdtPorta, Qt::Key_F2);
        QTest::mouseClick(ui->BtnTestar, Qt::LeftButton);
        EXPECT_EQ(dialogs.texts(), (QStringList { c.message, c.message }));
        ASSERT_EQ(dialogs.requests.size(), 2);
        EXPECT_EQ(dialogs.requests[0].kind, TQvrDialogs::Kind::Error);
        EXPECT_EQ(QApplication::focusWidget(), ui->EdtPorta) << "the focus stays where it was";
    }
    // No case may have written a row, since every save failed validation.
    EXPECT_TRUE(rows().isEmpty());
}

TEST_F(CfgEmailWindow, Save_WritesRowOneWithoutThePasswordAndReopensItForEditing)
{
    {
        auto form = open();
        Ui::TFrmCfgEmail *ui = form->Controls();
        // Typed in mixed case; the saved EMAIL and LOGIN, and the reloaded field, are lowercase.
        fill(ui->EdtEmail, QStringLiteral("Vendas@Empresa.com.br"));
        fill(ui->EdtSenha, QStringLiteral("Segredo-1"));
        // Tab moves from the password to the provider list; "h" picks Hotmail, which fills the
        // port 587 and checks authentication, so the row holds 1 and 587 although neither was
        // entered.
        QTest::keyClick(ui->EdtSenha, Qt::Key_Tab);
        QTest::keyClicks(ui->CmbSmtp, QStringLiteral("h"));
        // The server is typed after the provider, so it replaces the provider's host and is saved
        // lowercased.
        fill(ui->EdtServidor, QStringLiteral("SMTP.Empresa.com.br"));
        QTest::mouseClick(ui->EdtAssinatura, Qt::LeftButton);
        QTest::keyClicks(ui->EdtAssinatura, QStringLiteral("Att,"));
        // Return inserts a line break instead of moving the focus, which is why the signature is
        // saved as "Att,\nAna".
        QTest::keyClick(ui->EdtAssinatura, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), ui->EdtAssinatura) << "Enter stays in the signature";
        QTest::keyClicks(ui->EdtAssinatura, QStringLiteral("Ana"));
        QTest::keyClick(ui->EdtAssinatura, Qt::Key_F2);

        EXPECT_EQ(dialogs.texts(), QStringList { QStringLiteral("Registro Salvo com sucesso!") });
        EXPECT_EQ(dialogs.requests.value(0).kind, TQvrDialogs::Kind::Information);
        EXPECT_EQ(rows(),
            QStringList { QStringLiteral("1|vendas@empresa.com.br|vendas@empresa.com.br||smtp.empresa.com.br|"
                                         "1|587|Att,\nAna|2") });
        // Saved: the window reloads row 1 for editing.
        EXPECT_EQ(form->State(), TStatePersistent::stUpdate);
        EXPECT_EQ(ui->EdtEmail->text(), QStringLiteral("vendas@empresa.com.br"));
    }
    // The first window is gone; a new one on the same database must find row 1 and open it for
    // editing.
    auto form = open();
    Ui::TFrmCfgEmail *ui = form->Controls();
    EXPECT_EQ(form->State(), TStatePersistent::stUpdate);
    EXPECT_EQ(ui->EdtServidor->text(), QStringLiteral("smtp.empresa.com.br"));
    EXPECT_EQ(ui->EdtPorta->text(), QStringLiteral("587"));
    EXPECT_TRUE(ui->CbkAutenticado->isChecked());
    EXPECT_EQ(ui->CmbConexaoCriptografada->currentText(), QStringLiteral("TLS"));
    EXPECT_EQ(ui->EdtAssinatura->toPlainText(), QStringLiteral("Att,\nAna"));
    EXPECT_EQ(ui->EdtSenha->text(), QString()) << "nowhere to remember it on this computer";

    // Editing saves the same row again.
    dialogs.requests.clear();
    // The password must be typed again, since none was loaded. Saving has to update row 1, not add
    // a second row.
    fill(ui->EdtSenha, QStringLiteral("outra"));
    fill(ui->EdtPorta, QStringLiteral("25"));
    QTest::keyClick(ui->EdtPorta, Qt::Key_F2);
    EXPECT_EQ(dialogs.texts(), QStringList { QStringLiteral("Registro Salvo com sucesso!") });
    ASSERT_EQ(rows().size(), 1);
    // Only the port changed, from 587 to 25; server and authentication are kept.
    EXPECT_TRUE(rows()[0].contains(QStringLiteral("|smtp.empresa.com.br|1|25|")));
}

TEST_F(CfgEmailWindow, RowOfAnOlderVersion_ShowsItsEncodedPasswordAndSavingTakesItOut)
{
    // The row is inserted directly, with the password encrypted by TDbaCommon::Encrypt under the
    // key from GetKeyCfgEmail and stored in PASSWRD itself.
    QSqlQuery insert(TDBConnection::Instance()->GetDbxQuiveroRepres());
    ASSERT_TRUE(insert.prepare(QStringLiteral("INSERT INTO CFGEMAILS (IDEMAIL, EMAIL, LOGIN, PASSWRD, SERVERSMTP, "
                                              "AUTENTICADO, PORTA_ENVIO, ASSINATURA, CRIPTO) "
                                              "VALUES (1, 'a@b.com', 'a@b.com', ?, 's.b.com', 0, 25, '', 0)")));
    insert.addBindValue(TDbaCommon::Encrypt(QStringLiteral("Antiga-9"), TDbaCommon::GetKeyCfgEmail()));
    ASSERT_TRUE(insert.exec());

    auto form = open();
    // The window decrypts PASSWRD for display.
    EXPECT_EQ(form->Controls()->EdtSenha->text(), QStringLiteral("Antiga-9"));
    // Saving with nothing changed rewrites the row, and PASSWRD ends up empty.
    QTest::keyClick(form->Controls()->EdtEmail, Qt::Key_F2);
    EXPECT_EQ(dialogs.texts(), QStringList { QStringLiteral("Registro Salvo com sucesso!") });
    EXPECT_EQ(rows(), QStringList { QStringLiteral("1|a@b.com|a@b.com||s.b.com|0|25||0") });
}

TEST_F(CfgEmailWindow, TestButton_SendsTheValuesOnScreenToTheAddressItselfWithoutSaving)
{
    // Plain mode: the loopback server accepts the message and records it for the checks below.
    SmtpTestServer server({ SmtpTestServer::Mode::Plain });
    ASSERT_TRUE(server.isRunning()) << qPrintable(server.failure());
    auto form = open();
    Ui::TFrmCfgEmail *ui = form->Controls();
    fillLoopbackAccount(ui, server.port());
    QTest::mouseClick(ui->EdtAssinatura, Qt::LeftButton);
    QTest::keyClicks(ui->EdtAssinatura, QStringLiteral("Ana"));
    // The click returns only after the send finishes, so the success dialog and the received
    // message can be checked right away.
    QTest::mouseClick(ui->BtnTestar, Qt::LeftButton);

    EXPECT_EQ(dialogs.texts(), QStringList { QStringLiteral("e-mail enviado com sucesso!") });
    const QList<QJsonObject> messages = server.messages();
    ASSERT_EQ(messages.size(), 1);
    const QJsonObject m = messages[0];
    // The test message goes to the account's own address, both as recipient and in copy.
    EXPECT_EQ(m[QStringLiteral("to")].toString(), QStringLiteral("vendas@empresa.com.br"));
    EXPECT_EQ(m[QStringLiteral("cc")].toString(), QStringLiteral("vendas@empresa.com.br"));
    EXPECT_EQ(m[QStringLiteral("subject")].toString(), QStringLiteral("Testar configurações"));
    // The first part's body is the subject, a CRLF, then the signature typed on screen.
    EXPECT_EQ(m[QStringLiteral("parts")].toArray()[0].toObject()[QStringLiteral("text")].toString(),
        QStringLiteral("Testar configurações\r\nAna"));
    EXPECT_TRUE(rows().isEmpty()) << "the test never writes the row";
    EXPECT_TRUE(ui->BtnTestar->isEnabled());
}

TEST_F(CfgEmailWindow, TestButton_KeepsTheWindowLiveWhileWaitingAndShowsTheFailure)
{
    // Accepts the connection and never answers, so the send can only end when the client gives up
    // waiting.
    QTcpServer silent; // takes the connection and never answers
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    auto form = open();
    Ui::TFrmCfgEmail *ui = form->Controls();
    fillLoopbackAccount(ui, silent.serverPort());

    // Looked at from the event loop while the message is on its way.
    QString waitText;
    bool waitShown = false, testarEnabled = true, salvarEnabled = true;
    // The click blocks until the send fails, so this timer fires 500 ms in, from the event loop
    // that runs during the wait, and records the wait window and the state of the two controls.
    QTimer::singleShot(500, form.get(), [&] {
        const auto *wait = form->findChild<TFrmAguarde *>();
        waitShown = wait && wait->isVisible();
        waitText = wait ? wait->PanPrincipal()->text() : QString();
        testarEnabled = ui->BtnTestar->isEnabled();
        salvarEnabled = form->Action(QStringLiteral("ActSalvar"))->isEnabled();
    });
    QTest::mouseClick(ui->BtnTestar, Qt::LeftButton);

    EXPECT_TRUE(waitShown);
    EXPECT_EQ(waitText, QStringLiteral("Enviado e-mail... Aguarde"));
    EXPECT_FALSE(testarEnabled);
    EXPECT_FALSE(salvarEnabled);
    ASSERT_EQ(dialogs.requests.size(), 1);
    EXPECT_EQ(dialogs.requests[0].kind, TQvrDialogs::Kind::Error);
    // The error lists one validation failure naming the recipient and the timeout; only the start
    // is compared because more text may follow.
    EXPECT_TRUE(dialogs.requests[0].text.startsWith(
        QStringLiteral("Encontrado(s) \"1\" erro(s) de validação:\r\r"
                       "Erro ao enviar e-mail para \"vendas@empresa.com.br\"\r\rO servidor não respondeu a tempo.")))
        << qPrintable(dialogs.requests[0].text);
    // Once the failure is shown, both controls are enabled again and the wait window is hidden or
    // destroyed.
    EXPECT_TRUE(ui->BtnTestar->isEnabled());
    EXPECT_TRUE(form->Action(QStringLiteral("ActSalvar"))->isEnabled());
    const auto *wait = form->findChild<TFrmAguarde *>();
    EXPECT_TRUE(!wait || !wait->isVisible());
}

TEST_F(CfgEmailWindow, WaitWindow_EscCancelsASendingTheServerNeverAnswers)
{
    // Stall mode: the server takes the message data and never replies.
    SmtpTestServer server({ SmtpTestServer::Mode::Stall });
    ASSERT_TRUE(server.isRunning()) << qPrintable(server.failure());
    auto form = open();
    Ui::TFrmCfgEmail *ui = form->Controls();
    fillLoopbackAccount(ui, server.port());

    // Once the message text is with the server, the representative gives up with ESC.
    bool cancelShown = false;
    // Polls every 50 ms, because the wait window and the DATA command appear at times that cannot
    // be known in advance.
    auto *poll = new QTimer(form.get());
    QObject::connect(poll, &QTimer::timeout, form.get(), [&] {
        auto *wait = form->findChild<TFrmAguarde *>();
        // Acts only once the wait window is visible and the server has logged DATA without TLS, so
        // the cancel interrupts a send that is already under way.
        if (!wait || !wait->isVisible() || !server.events().contains(QStringLiteral("DATA tls=0")))
            return;
        // Stopped before the key press, so the cancel is sent only once even if the event loop
        // runs again inside keyClick.
        poll->stop();
        const auto *cancelar = wait->findChild<QPushButton *>(QStringLiteral("BtnCancelar"));
        cancelShown = cancelar && cancelar->isVisible() && cancelar->text() == QStringLiteral("Cancelar");
        // Escape on the wait window must cancel the send, just as the visible Cancelar button
        // would.
        QTest::keyClick(wait, Qt::Key_Escape);
    });
    poll->start(50);
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(ui->BtnTestar, Qt::LeftButton);

    EXPECT_TRUE(cancelShown);
    // Far less than the 60 s limit, so the send ended through the cancel rather than by timing
    // out.
    EXPECT_LT(clock.elapsed(), 30000) << "not the 60 s limit";
    ASSERT_EQ(dialogs.requests.size(), 1);
    EXPECT_EQ(dialogs.requests[0].kind, TQvrDialogs::Kind::Error);
    // The cancel is reported as an error dialog whose text ends its detail with "Envio
    // cancelado.".
    EXPECT_TRUE(dialogs.requests[0].text.contains(QStringLiteral("\r\rEnvio cancelado."))) << qPrintable(dialogs.requests[0].text);
    EXPECT_TRUE(ui->BtnTestar->isEnabled());
    const auto *wait = form->findChild<TFrmAguarde *>();
    EXPECT_TRUE(!wait || !wait->isVisible());
}

} // namespace
