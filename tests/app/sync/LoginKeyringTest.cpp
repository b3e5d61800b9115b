// Runs inside a private D-Bus session with an unlocked Secret Service.
#include "DBConnection.h"
#include "DialogRecorder.h"
#include "FrmLoginServidor.h"
#include "QVROrmClient.h"
#include "QvrCredentialStore.h"
#include "TempProgramDir.h"
#include "ui_FrmLoginServidor.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

// With a credential store, "Manter Conectado" brings the password back and nothing needs saying.
TEST(LoginWithCredentialStore, KeepConnected_FillsThePasswordQuietly)
{
    TempProgramDir dir;
    dir.copyTemplateDatabase();
    // The store is opened at an explicit file inside the temporary directory.
    ASSERT_TRUE(TQVROrmClient::Init(dir.file(QStringLiteral("store.db")), nullptr));
    TSQLSSysEnvironment env;
    TQVROrmClient::Client()->Retrieve(1, env);
    // A remembered password in the environment record is what the form should fetch back.
    env.KeepConnected = true;
    env.UserPWS = QStringLiteral("QUIVERO");
    ASSERT_TRUE(TQVROrmClient::Client()->Update(env));
    {
        TDBConnection connection;
        connection.SetEnvironmentID(1);
        ASSERT_TRUE(TQvrCredentialStore::IsAvailable()) << "this test needs the Secret Service of scripts/with-keyring";

        DialogRecorder dialogs;
        TFrmLoginServidor form;
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        // Lets the form finish whatever it queued after showing before the fields are read.
        QCoreApplication::processEvents();
        EXPECT_EQ(form.Controls()->EdtSenha->text(), QStringLiteral("QUIVERO"));
        // Seven characters show as seven stars.
        EXPECT_EQ(form.Controls()->EdtSenha->displayText(), QStringLiteral("*******"));
        EXPECT_TRUE(dialogs.requests.isEmpty()) << qPrintable(dialogs.texts().join(QLatin1Char('|')));
    }
    // Released only after the block has destroyed the form and the connection.
    TQVROrmClient::ReleaseInstance();
}
