#pragma once

#include "FrmFormBase.h"

#include <memory>

namespace Ui { class TFrmLoginServidor; }

// The representative's login to the back-office server before a synchronization.
class TFrmLoginServidor : public TFrmFormBase
{
    Q_OBJECT
public:
    explicit TFrmLoginServidor(QWidget *parent = nullptr);
    ~TFrmLoginServidor() override;

    // Checks the fields, connects, asks the server and stores what it answers.
    void Login();
    void Cancelar();
    // The password as the server compares it: SHA-256 of its upper-case UTF-8, in upper-case hex.
    static QString PasswordDigest(const QString &password);

    Ui::TFrmLoginServidor *Controls() const { return ui.get(); }

protected:
    void ClearForm() override {}
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool validate();
    void storeLogin(class TQvrSrvDbaLoginUsuarioClient &client);

    std::unique_ptr<Ui::TFrmLoginServidor> ui;
};
