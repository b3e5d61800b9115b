#pragma once

#include "FrmFormBase.h"

class QToolButton;

// Runs one action (e.g. duplicating an order) with "Salvar" and "Fechar".
class TFrmFormBaseExecutar : public TFrmFormBase
{
    Q_OBJECT
public:
    explicit TFrmFormBaseExecutar(QWidget *parent = nullptr);

    void InitForm() override;
    QToolButton *BtnSalvar() const { return m_btnSalvar; }
    QToolButton *BtnFechar() const { return m_btnFechar; }

private:
    QToolButton *m_btnFechar;
    QToolButton *m_btnSalvar;
};
