/*
 * Builds an action dialog with a top toolbar holding Fechar and Salvar buttons, each with its icon
 * above its text. Fechar closes the dialog. Salvar gets no connection here and is reached through
 * BtnSalvar. InitForm sets the status-bar hints, a white background and the button captions and
 * tooltips.
 */
#include "FrmFormBaseExecutar.h"

#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TFrmFormBaseExecutar::TFrmFormBaseExecutar(QWidget *parent)
    : TFrmFormBase(parent)
    , m_btnFechar(new QToolButton)
    , m_btnSalvar(new QToolButton)
{
    auto *toolbar = new QToolBar(PanMaster());
    toolbar->setObjectName(QStringLiteral("TlbBarraSuperior"));
    m_btnFechar->setObjectName(QStringLiteral("BtnFechar"));
    m_btnFechar->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    m_btnSalvar->setObjectName(QStringLiteral("BtnSalvar"));
    m_btnSalvar->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    for (QToolButton *button : {m_btnFechar, m_btnSalvar}) {
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        toolbar->addWidget(button);
    }
    connect(m_btnFechar, &QToolButton::clicked, this, &QDialog::close);
    MasterLayout()->addWidget(toolbar);
}

void TFrmFormBaseExecutar::InitForm()
{
    TFrmFormBase::InitForm();
    SetStatusPanel(2, QStringLiteral("Fechar (F4)"));
    SetStatusPanel(3, QStringLiteral("Retornar (ESC)"));
    SetStatusPanel(4, QStringLiteral("Salvar (F2)"));
    SetStatusPanel(5, QString());
    SetStatusPanel(6, QString());
    setStyleSheet(QStringLiteral("TFrmFormBaseExecutar { background-color: white; }"));
    m_btnSalvar->setText(QStringLiteral("Salvar"));
    m_btnSalvar->setToolTip(QStringLiteral("Salvar"));
    m_btnFechar->setText(QStringLiteral("Fechar"));
    m_btnFechar->setToolTip(QStringLiteral("Fechar"));
}
