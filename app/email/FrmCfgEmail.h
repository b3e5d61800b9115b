#pragma once

#include "FrmFormBaseCadastro.h"

#include <memory>

namespace Ui {
class TFrmCfgEmail;
}
class TDbaCfgemails;
class TObjCfgemails;

// The e-mail account that sends order confirmations (CFGEMAILS, always row 1):
// address, password, SMTP server with provider presets, security, signature, and a
// test message sent with the values on screen.
class TFrmCfgEmail : public TFrmFormBaseCadastro {
    Q_OBJECT
public:
    explicit TFrmCfgEmail(QWidget *parent = nullptr);
    ~TFrmCfgEmail() override;

    void ClearForm() override;
    bool SaveRecord() override;
    bool LoadRecord() override;
    void ShowRecord() override;

    // e-mail, Senha, Servidor and Porta in that order; the first empty one is shown.
    bool ValidateRequiredFields();
    // Fills server, port, authentication and security from the chosen provider.
    void CmbSmtpCloseUp();
    // Sends "Testar configurações" to the typed address itself, as To and as Cc.
    void BtnTestarClick();

    Ui::TFrmCfgEmail *Controls() const { return ui.get(); }

private:
    std::unique_ptr<Ui::TFrmCfgEmail> ui;
    std::unique_ptr<TObjCfgemails> FObjCfgEmail;
    std::unique_ptr<TDbaCfgemails> FPerCfgEmail;
};
