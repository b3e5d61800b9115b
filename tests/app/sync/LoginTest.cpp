#include "DBConnection.h"
#include "DialogRecorder.h"
#include "FrmLoginServidor.h"
#include "QVROrmClient.h"
#include "Simulator.h"
#include "TempProgramDir.h"
#include "ui_FrmLoginServidor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace {

class Login : public ::testing::Test
{
protected:
    // A simulator that failed to start makes every SetUp fail with its failure() text.
    static void SetUpTestSuite() { simulator = new Simulator; }
    static void TearDownTestSuite()
    {
        delete simulator;
        simulator = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(simulator->isRunning()) << qPrintable(simulator->failure());
        dir.copyTemplateDatabase();
        ASSERT_TRUE(TQVROrmClient::Init(dir.file(QStringLiteral("store.db")), nullptr));
        TSQLSSysEnvironment env;
        TQVROrmClient::Client()->Retrieve(1, env);
        env.HttpServer = QStringLiteral("127.0.0.1");
        env.HttpPort = simulator->port().toInt();
        env.UserName = QStringLiteral("REPRESENTANTE");
        ASSERT_TRUE(TQVROrmClient::Client()->Update(env));
        connection = std::make_unique<TDBConnection>();
        connection->SetEnvironmentID(1);
        ASSERT_TRUE(connection->IsOpen());
        connection->SetMasterUser(true);
    }

    void TearDown() override
    {
        // The connection goes first because it was opened on the store released next.
        connection.reset();
        TQVROrmClient::ReleaseInstance();
    }

    static int salesmanRows()
    {
        // Accepted logins store the representative in the row with CONFIG = 7, so this counts how
        // many such rows exist.
        return TDBConnection::GetCMDInt32(QStringLiteral("SELECT COUNT(*) FROM CONFIGURACOES WHERE CONFIG = 7"));
    }

    static Simulator *simulator;
    TempProgramDir dir;
    std::unique_ptr<TDBConnection> connection;
    DialogRecorder dialogs;
};

Simulator *Login::simulator = nullptr;

} // namespace

TEST_F(Login, PasswordDigest_IgnoresCase)
{
    EXPECT_EQ(TFrmLoginServidor::PasswordDigest(QStringLiteral("quivero")),
              TFrmLoginServidor::PasswordDigest(QStringLiteral("QUIVERO")));
    EXPECT_EQ(TFrmLoginServidor::PasswordDigest(QStringLiteral("abc")).size(), 64);
    // Since case is ignored, the digest of "abc" equals its own upper-case form, so the 64
    // characters hold no lower-case letters.
    EXPECT_EQ(TFrmLoginServidor::PasswordDigest(QStringLiteral("abc")),
              TFrmLoginServidor::PasswordDigest(QStringLiteral("ABC")).toUpper());
}

TEST_F(Login, FieldsComeFromTheEnvironmentAndEmptyOnesAreNamed)
{
    TFrmLoginServidor form;
    form.show();
    EXPECT_EQ(form.Controls()->EdtServidor->text(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(form.Controls()->EdtUsuario->text(), QStringLiteral("REPRESENTANTE"));
    EXPECT_TRUE(form.Controls()->EdtSenha->text().isEmpty()) << "without Manter Conectado the password is not filled";
    // Server and user are filled but the password is empty, so the one message names the password
    // label and the form stays open.
    form.Login();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("\"Senha:\" não informado(a).")});
    EXPECT_TRUE(form.isVisible());
}

TEST_F(Login, AcceptedLogin_StoresTheRepresentativeTwiceIntoOneSettingRow)
{
    // Two accepted logins still leave a single row, so the second updates the row instead of
    // adding another.
    for (int attempt = 0; attempt < 2; ++attempt) {
        TFrmLoginServidor form;
        form.show();
        form.Controls()->EdtSenha->setText(QStringLiteral("quivero"));
        // Return in the password field is enough to log in.
        QTest::keyClick(form.Controls()->EdtSenha, Qt::Key_Return);
        ASSERT_TRUE(dialogs.requests.isEmpty()) << qPrintable(dialogs.texts().join(QLatin1Char('|')));
        EXPECT_EQ(form.result(), QDialog::Accepted);
        EXPECT_FALSE(form.isVisible());
    }
    // These values are set on the connection by the accepted login.
    EXPECT_EQ(connection->SalesManID(), 12);
    EXPECT_EQ(connection->UserID(), 10);
    EXPECT_EQ(connection->PriceTable(), QStringLiteral("1,2,3"));
    EXPECT_EQ(connection->PriceTableDefault(), 1);
    EXPECT_DOUBLE_EQ(connection->DescMax(), 10.0);
    EXPECT_EQ(salesmanRows(), 1);
    EXPECT_EQ(TDBConnection::GetCMDStr(QStringLiteral("SELECT TEXTOS FROM CONFIGURACOES WHERE CONFIG = 7")),
              QStringLiteral("JOÃO CARLOS DA SILVA REPRESENTAÇÕES"));
}

TEST_F(Login, RefusedLoginAndUnreachableServer_ShowTheirMessagesAndStayOpen)
{
    TFrmLoginServidor form;
    form.show();
    form.Controls()->EdtSenha->setText(QStringLiteral("errada"));
    form.Login();
    ASSERT_EQ(dialogs.requests.size(), 1);
    EXPECT_EQ(dialogs.requests.first().text, QStringLiteral("Usuário ou senha inválidos."));
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(salesmanRows(), 0);

    // Nothing is expected to listen on port 1, so the same form then reports that the server was
    // not found.
    form.Controls()->EdtPorta->setText(QStringLiteral("1"));
    form.Login();
    ASSERT_EQ(dialogs.requests.size(), 2);
    EXPECT_TRUE(dialogs.requests.last().text.contains(QStringLiteral("Erro: Servidor não encontrado.")))
        << qPrintable(dialogs.requests.last().text);
    form.close();
    // Closing without an accepted login leaves the form Rejected.
    EXPECT_EQ(form.result(), QDialog::Rejected);
}

TEST_F(Login, PortTakesDigitsOnlyAndThePasswordShowsStars)
{
    TFrmLoginServidor form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // Server and user come filled from the environment, so focus goes to the password.
    ASSERT_EQ(QApplication::focusWidget(), form.Controls()->EdtSenha) << "the first empty field";
    QTest::keyClicks(form.Controls()->EdtSenha, QStringLiteral("quivero"));
    EXPECT_EQ(form.Controls()->EdtSenha->displayText(), QStringLiteral("*******"));
    QLineEdit *port = form.Controls()->EdtPorta;
    port->clear();
    // Only digits are kept: "+3a01" becomes "301".
    QTest::keyClicks(port, QStringLiteral("+3a01"));
    EXPECT_EQ(port->text(), QStringLiteral("301"));
}

// Without a credential store "Manter Conectado" cannot keep the password; the login window says so, once.
TEST_F(Login, KeepConnectedWithoutACredentialStore_IsToldOnceInTheLoginWindow)
{
    TSQLSSysEnvironment env;
    TQVROrmClient::Client()->Retrieve(1, env);
    env.KeepConnected = true;
    env.UserPWS = QStringLiteral("QUIVERO");
    ASSERT_TRUE(TQVROrmClient::Client()->Update(env));
    connection->SetEnvironmentID(1);
    ASSERT_TRUE(connection->KeepConnected());

    for (int opening = 0; opening < 2; ++opening) {
        TFrmLoginServidor form;
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        if (opening == 0) {
            // The notice can come after the window is active, so the first opening waits for it.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.requests.isEmpty(); }));
        }
        // Handles pending events so that a repeated notice on the second opening would be recorded
        // before the final count.
        QCoreApplication::processEvents();
        EXPECT_TRUE(form.Controls()->EdtSenha->text().isEmpty());
        EXPECT_TRUE(form.isVisible());
    }
    ASSERT_EQ(dialogs.requests.size(), 1);
    EXPECT_EQ(dialogs.requests.first().kind, TQvrDialogs::Kind::Information);
    EXPECT_EQ(dialogs.requests.first().text,
              QStringLiteral("Nenhum cofre de senhas do sistema está disponível: a opção \"Manter Conectado\" não guarda "
                             "a senha, que deve ser informada a cada login."));
}
