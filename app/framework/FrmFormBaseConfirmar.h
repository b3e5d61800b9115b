#pragma once

#include "FrmFormBase.h"

class QHBoxLayout;
class QPushButton;

// A small dialog closed with "Confirmar" (when Confirm agrees) or "Fechar".
class TFrmFormBaseConfirmar : public TFrmFormBase
{
    Q_OBJECT
public:
    explicit TFrmFormBaseConfirmar(QWidget *parent = nullptr);

    // "Confirmar": closes with OK when Confirm returns true.
    void Confirmar();
    void Fechar();

    QPushButton *BtnConfirmar() const { return m_btnConfirmar; }
    QPushButton *BtnFechar() const { return m_btnFechar; }
    // Where the screen puts its own controls (above the buttons).
    QWidget *Content() const { return m_content; }
    // The row of buttons; screens may add their own at its left.
    QHBoxLayout *ButtonsLayout() const { return m_buttons; }

protected:
    virtual bool Confirm() = 0;
    void done(int result) override;

private:
    QWidget *m_content;
    QPushButton *m_btnConfirmar;
    QPushButton *m_btnFechar;
    QHBoxLayout *m_buttons;
};
