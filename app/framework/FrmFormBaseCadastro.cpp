#include "FrmFormBaseCadastro.h"

#include "QvrDialogs.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TFrmFormBaseCadastro::TFrmFormBaseCadastro(QWidget *parent)
    : TFrmFormBase(parent)
    , m_toolbar(new QToolBar(PanMaster()))
    , m_edtPrimaryKey(new QLineEdit(PanMaster()))
    , m_labPrimaryKey(new QLabel(PanMaster()))
{
    m_toolbar->setObjectName(QStringLiteral("TlbBarraSuperior"));
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    struct ButtonDef { const char *name; QStyle::StandardPixmap icon; std::function<void()> action; };
    const ButtonDef buttons[] = {
        {"BtnFechar", QStyle::SP_DialogCloseButton, [this] { close(); }},
        {"BtnSalvar", QStyle::SP_DialogSaveButton, [this] { Salvar(); }},
        {"BtnExcluir", QStyle::SP_TrashIcon, [this] { Excluir(); }},
        {"BtnRetornar", QStyle::SP_ArrowBack, [this] { Retornar(); }},
        {"BtnConsultar", QStyle::SP_FileDialogContentsView, [this] { Consult(); }},
    };
    for (const ButtonDef &def : buttons) {
        auto *button = new QToolButton(m_toolbar);
        button->setObjectName(QString::fromLatin1(def.name));
        button->setIcon(style()->standardIcon(def.icon));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setFocusPolicy(Qt::NoFocus);
        m_toolbar->addWidget(button);
        connect(button, &QToolButton::clicked, this, def.action);
    }
    m_edtPrimaryKey->setObjectName(QStringLiteral("EdtPrimaryKey"));
    QFont bold = m_edtPrimaryKey->font();
    bold.setBold(true);
    m_edtPrimaryKey->setFont(bold);
    m_edtPrimaryKey->setMaximumWidth(160);
    connect(m_edtPrimaryKey, &QLineEdit::editingFinished, this, [this] {
        if (m_edtPrimaryKey->isEnabled())
            LoadOrNew(true, false);
    });

    m_labPrimaryKey->setObjectName(QStringLiteral("LabPrimaryKey"));
    m_labPrimaryKey->setBuddy(m_edtPrimaryKey);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(9, 6, 9, 0);
    header->addWidget(m_labPrimaryKey);
    header->addWidget(m_edtPrimaryKey);
    header->addStretch(1);
    MasterLayout()->addWidget(m_toolbar);
    MasterLayout()->addLayout(header);
}

void TFrmFormBaseCadastro::SetPrimaryKeyCaption(const QString &caption)
{
    m_labPrimaryKey->setText(caption);
}

QToolButton *TFrmFormBaseCadastro::Button(const QString &name) const
{
    return m_toolbar->findChild<QToolButton *>(name);
}

void TFrmFormBaseCadastro::InitForm()
{
    TFrmFormBase::InitForm();
    SetStatusPanel(2, QStringLiteral("Fechar (F4)"));
    SetStatusPanel(3, QStringLiteral("Retornar (ESC)"));
    SetStatusPanel(4, QStringLiteral("Salvar (F2)"));
    SetStatusPanel(5, QStringLiteral("Excluir (F3)"));
    SetStatusPanel(6, QString());
    setStyleSheet(QStringLiteral("TFrmFormBaseCadastro { background-color: white; }"));
    const std::pair<const char *, const char *> captions[] = {
        {"BtnSalvar", "Salvar"}, {"BtnExcluir", "Excluir"}, {"BtnRetornar", "Retornar"},
        {"BtnConsultar", "Consultar"}, {"BtnFechar", "Fechar"},
    };
    for (const auto &[name, caption] : captions) {
        QToolButton *button = Button(QString::fromLatin1(name));
        button->setText(QString::fromUtf8(caption));
        button->setToolTip(QString::fromUtf8(caption));
    }
}

void TFrmFormBaseCadastro::SetButtons(TStatePersistent AState)
{
    Button(QStringLiteral("BtnSalvar"))->setEnabled(AState != TStatePersistent::stEmpty);
    Button(QStringLiteral("BtnRetornar"))->setEnabled(AState != TStatePersistent::stEmpty);
    Button(QStringLiteral("BtnExcluir"))->setEnabled(AState == TStatePersistent::stUpdate);
    Button(QStringLiteral("BtnConsultar"))->setEnabled(AState == TStatePersistent::stEmpty);
}

void TFrmFormBaseCadastro::ClearForm()
{
    TFrmFormBase::ClearForm();
    SetButtons(TStatePersistent::stEmpty);
    FRegistroSalvo = true;
    m_edtPrimaryKey->setEnabled(true);
    m_edtPrimaryKey->selectAll();
    m_edtPrimaryKey->setFocus();
}

void TFrmFormBaseCadastro::showEvent(QShowEvent *event)
{
    TFrmFormBase::showEvent(event);
    if (event->spontaneous())
        return;
    if (ToIntDef(FPrimaryKey) > 0) {
        m_edtPrimaryKey->setText(FPrimaryKey);
        LoadOrNew(true, false);
        FPrimaryKey.clear();
    }
}

void TFrmFormBaseCadastro::startNew()
{
    SetState(TStatePersistent::stInsert);
    SetButtons(TStatePersistent::stInsert);
    m_edtPrimaryKey->setEnabled(false);
    NewRecord();
}

void TFrmFormBaseCadastro::LoadOrNew(bool AShowError, bool ANewIfMissing)
{
    if (FState != TStatePersistent::stEmpty)
        return;
    if (m_edtPrimaryKey->text().trimmed().isEmpty()) {
        startNew();
        return;
    }
    if (LoadRecord()) {
        SetButtons(TStatePersistent::stUpdate);
        ShowRecord();
        SetState(TStatePersistent::stUpdate);
        m_edtPrimaryKey->setEnabled(false);
        return;
    }
    if (AShowError && !FMessageError.isEmpty()) {
        TQvrDialogs::Error(this, FMessageError);
        ClearForm();
    } else if (ANewIfMissing) {
        startNew();
    }
}

bool TFrmFormBaseCadastro::SaveRecord()
{
    FMessageError.clear();
    return false;
}

bool TFrmFormBaseCadastro::DeleteRecord()
{
    FMessageError.clear();
    return false;
}

void TFrmFormBaseCadastro::Consult()
{
    QToolButton *consult = Button(QStringLiteral("BtnConsultar"));
    if (consult->isEnabled())
        consult->click();
}

void TFrmFormBaseCadastro::Salvar()
{
    if (!Button(QStringLiteral("BtnSalvar"))->isEnabled())
        return;
    BeforeSave();
    if (SaveRecord()) {
        ClearForm();
        if (FCloseForm)
            close();
    } else if (!FMessageError.isEmpty()) {
        TQvrDialogs::Error(this, FMessageError);
    }
}

void TFrmFormBaseCadastro::Excluir()
{
    if (!Button(QStringLiteral("BtnExcluir"))->isEnabled())
        return;
    if (!TQvrDialogs::Confirm(this, QStringLiteral("Excluir o(a) \"") + windowTitle() + QLatin1Char('"')))
        return;
    if (DeleteRecord()) {
        ClearForm();
        if (FCloseForm)
            close();
    } else if (!FMessageError.isEmpty()) {
        TQvrDialogs::Error(this, FMessageError);
    }
}

void TFrmFormBaseCadastro::Retornar()
{
    if (!FRegistroSalvo
        && !TQvrDialogs::Confirm(this, QStringLiteral("A(s) alteração(ões) do(a) \"") + windowTitle()
                                           + QStringLiteral("\" não foram salvos. Deseja Finalizar ?")))
        return;
    ClearForm();
    if (FCloseForm)
        close();
}

void TFrmFormBaseCadastro::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        Retornar();
        break;
    case Qt::Key_F1:
        Consult();
        break;
    case Qt::Key_F2:
        Salvar();
        break;
    case Qt::Key_F3:
        Excluir();
        break;
    case Qt::Key_F4:
        close();
        break;
    default:
        TFrmFormBase::keyPressEvent(event);
        return;
    }
    event->accept();
}

bool TFrmFormBaseCadastro::eventFilter(QObject *watched, QEvent *event)
{
    // Typing into a loaded record makes it unsaved (keys that only move or command do not).
    if (event->type() == QEvent::KeyPress && FState == TStatePersistent::stUpdate) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (!key->text().isEmpty() && key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter
            && key->key() != Qt::Key_Escape && key->key() != Qt::Key_Tab)
            FRegistroSalvo = false;
    }
    return TFrmFormBase::eventFilter(watched, event);
}
