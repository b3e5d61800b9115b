/*
 * Builds a dialog whose screen-specific controls go in a content panel above a right-aligned row
 * of Confirmar and Fechar buttons. Both buttons store a modal result and then close, and done
 * reports that stored result. The outcome is Accepted only when Confirm returned true.
 */
#include "FrmFormBaseConfirmar.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TFrmFormBaseConfirmar::TFrmFormBaseConfirmar(QWidget *parent)
    : TFrmFormBase(parent)
    , m_content(new QWidget(PanMaster()))
    , m_btnConfirmar(new QPushButton(QStringLiteral("Confirmar"), PanMaster()))
    , m_btnFechar(new QPushButton(QStringLiteral("Fechar"), PanMaster()))
{
    m_content->setObjectName(QStringLiteral("PanConteudo"));
    m_btnConfirmar->setObjectName(QStringLiteral("BtnConfirmar"));
    m_btnConfirmar->setDefault(true);
    m_btnFechar->setObjectName(QStringLiteral("BtnFechar"));
    m_btnFechar->setAutoDefault(false);
    m_buttons = new QHBoxLayout;
    m_buttons->addStretch(1);
    m_buttons->addWidget(m_btnConfirmar);
    m_buttons->addWidget(m_btnFechar);
    MasterLayout()->setContentsMargins(9, 9, 9, 0);
    MasterLayout()->addWidget(m_content, 1);
    MasterLayout()->addLayout(m_buttons);
    // Starts Rejected, so closing by the window frame or Escape reports Rejected.
    SetFormModalResult(QDialog::Rejected);
    connect(m_btnConfirmar, &QPushButton::clicked, this, &TFrmFormBaseConfirmar::Confirmar);
    connect(m_btnFechar, &QPushButton::clicked, this, &TFrmFormBaseConfirmar::Fechar);
}

void TFrmFormBaseConfirmar::Confirmar()
{
    // Reset first, so that if Confirm returns false the dialog stays open and a later close by
    // other means still reports Rejected.
    SetFormModalResult(QDialog::Rejected);
    if (Confirm()) {
        SetFormModalResult(QDialog::Accepted);
        close();
    }
}

void TFrmFormBaseConfirmar::Fechar()
{
    SetFormModalResult(QDialog::Rejected);
    close();
}

void TFrmFormBaseConfirmar::done(int)
{
    // Closing hands the stored result to the caller, however the window was closed.
    QDialog::done(FormModalResult());
}
