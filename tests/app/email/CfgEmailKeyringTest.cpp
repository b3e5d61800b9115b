// Runs inside a private D-Bus session with an unlocked Secret Service.
#include "CfgEmailFixture.h"
#include "QvrCredentialStore.h"

namespace {

class CfgEmailWithCredentialStore : public CfgEmailFixture { };

TEST_F(CfgEmailWithCredentialStore, SaveAndReopen_ShowsThePasswordTheDatabaseDoesNotHold)
{
    {
        auto form = open();
        Ui::TFrmCfgEmail *ui = form->Controls();
        // Checked once the window is open; if no Secret Service answers, the test stops here,
        // because the rest depends on the password outliving the window.
        ASSERT_TRUE(TQvrCredentialStore::IsAvailable()) << "this test needs the Secret Service of scripts/with-keyring";
        EXPECT_FALSE(ui->LabSenhaAviso->isVisible());
        fill(ui->EdtEmail, QStringLiteral("vendas@empresa.com.br"));
        fill(ui->EdtSenha, QStringLiteral("Segredo Forte-1"));
        fill(ui->EdtServidor, QStringLiteral("smtp.empresa.com.br"));
        fill(ui->EdtPorta, QStringLiteral("587"));
        // F2 saves from whichever field has the focus.
        QTest::keyClick(ui->EdtPorta, Qt::Key_F2);
        EXPECT_EQ(dialogs.texts(), QStringList { QStringLiteral("Registro Salvo com sucesso!") });
    }
    // PASSWRD is empty in the saved row, so the password shown after reopening below can only have
    // come from the credential store.
    EXPECT_EQ(rows(),
        QStringList { QStringLiteral("1|vendas@empresa.com.br|vendas@empresa.com.br||smtp.empresa.com.br|0|587||0") });

    auto form = open();
    EXPECT_EQ(form->Controls()->EdtSenha->text(), QStringLiteral("Segredo Forte-1"));
    EXPECT_FALSE(form->Controls()->LabSenhaAviso->isVisible());
}

} // namespace
