/*
 * A record-maintenance window built on the base: a toolbar of five actions that carry their
 * shortcuts, and a captioned key field. LoadOrNew moves the state from stEmpty to stUpdate or
 * stInsert. It runs when the key field loses focus, or when the form is shown with a key preset by
 * SetPrimaryKey. Salvar, Excluir and Retornar go back to stEmpty through ClearForm. FRegistroSalvo
 * tracks typing and user choices in combo boxes and check buttons. ConfirmDiscard asks before
 * Retornar or a close drops them. Screens supply LoadRecord, ShowRecord, NewRecord, SaveRecord and
 * DeleteRecord, and report failures in FMessageError.
 */
#include "FrmFormBaseCadastro.h"

#include "QvrDialogs.h"

#include <QAbstractButton>
#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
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
    // Each key lives on its action, so key and button run the same slot once.
    createAction("Fechar", QStyle::SP_DialogCloseButton, Qt::Key_F4, [this] { close(); });
    createAction("Salvar", QStyle::SP_DialogSaveButton, Qt::Key_F2, [this] { Salvar(); });
    createAction("Excluir", QStyle::SP_TrashIcon, Qt::Key_F3, [this] { Excluir(); });
    createAction("Retornar", QStyle::SP_ArrowBack, Qt::Key_Escape, [this] { Retornar(); });
    createAction("Consultar", QStyle::SP_FileDialogContentsView, Qt::Key_F1, [this] { Consult(); });
    m_edtPrimaryKey->setObjectName(QStringLiteral("EdtPrimaryKey"));
    QFont bold = m_edtPrimaryKey->font();
    bold.setBold(true);
    m_edtPrimaryKey->setFont(bold);
    m_edtPrimaryKey->setMaximumWidth(160);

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

void TFrmFormBaseCadastro::createAction(const char *name, QStyle::StandardPixmap icon, Qt::Key key,
                                        const std::function<void()> &slot)
{
    // The action starts with no text; InitForm sets its text and tooltip.
    auto *action = new QAction(style()->standardIcon(icon), QString(), this);
    action->setObjectName(QStringLiteral("Act") + QLatin1String(name));
    action->setShortcut(QKeySequence(key));
    m_toolbar->addAction(action);
    QWidget *button = m_toolbar->widgetForAction(action);
    // Naming the tool button "Btn" plus the name is what lets Button() find it.
    button->setObjectName(QStringLiteral("Btn") + QLatin1String(name));
    // With NoFocus, a click leaves the focus where it was, so the click alone does not trigger the
    // key field's focus-out load.
    button->setFocusPolicy(Qt::NoFocus);
    // Both the shortcut and a click emit triggered, so each runs the slot once.
    connect(action, &QAction::triggered, this, slot);
}

void TFrmFormBaseCadastro::SetPrimaryKeyCaption(const QString &caption)
{
    m_labPrimaryKey->setText(caption);
}

QToolButton *TFrmFormBaseCadastro::Button(const QString &name) const
{
    return m_toolbar->findChild<QToolButton *>(name);
}

QAction *TFrmFormBaseCadastro::Action(const QString &name) const
{
    // Searches direct children only, which is where createAction parents the actions.
    return findChild<QAction *>(name, Qt::FindDirectChildrenOnly);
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
    // These are the five names createAction used, so every lookup finds its action.
    for (const char *caption : {"Salvar", "Excluir", "Retornar", "Consultar", "Fechar"}) {
        QAction *action = Action(QStringLiteral("Act") + QLatin1String(caption));
        action->setText(QLatin1String(caption));
        action->setToolTip(QLatin1String(caption));
    }
    // Choices made with the mouse change the record as typing does.
    for (QComboBox *box : findChildren<QComboBox *>())
        connect(box, &QComboBox::activated, this, &TFrmFormBaseCadastro::MarkUnsaved);
    for (QAbstractButton *button : findChildren<QAbstractButton *>()) {
        // Toolbar buttons are excluded. clicked is not emitted by setChecked, so ShowRecord can
        // set check boxes without marking the record unsaved.
        if (button->isCheckable() && !qobject_cast<QToolButton *>(button))
            connect(button, &QAbstractButton::clicked, this, &TFrmFormBaseCadastro::MarkUnsaved);
    }
}

void TFrmFormBaseCadastro::SetButtons(TStatePersistent AState)
{
    // stEmpty enables only Consultar; stInsert enables Salvar and Retornar; stUpdate also enables
    // Excluir.
    Action(QStringLiteral("ActSalvar"))->setEnabled(AState != TStatePersistent::stEmpty);
    Action(QStringLiteral("ActRetornar"))->setEnabled(AState != TStatePersistent::stEmpty);
    Action(QStringLiteral("ActExcluir"))->setEnabled(AState == TStatePersistent::stUpdate);
    Action(QStringLiteral("ActConsultar"))->setEnabled(AState == TStatePersistent::stEmpty);
}

void TFrmFormBaseCadastro::ClearForm()
{
    TFrmFormBase::ClearForm();
    SetButtons(TStatePersistent::stEmpty);
    // A cleared form has nothing unsaved, so closing it asks nothing.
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
    // A preset key that is empty, "0" or not a number is ignored. A missing record shows the error
    // instead of starting a new one. The key is cleared so the next show does not reload it.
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
    // Loads only into an empty form, so a focus-out never replaces a record that is already loaded
    // or new.
    if (FState != TStatePersistent::stEmpty)
        return;
    if (m_edtPrimaryKey->text().trimmed().isEmpty()) {
        startNew();
        return;
    }
    // The state becomes stUpdate only after ShowRecord. While ShowRecord fills the controls,
    // MarkUnsaved still sees stEmpty and leaves FRegistroSalvo true.
    if (LoadRecord()) {
        SetButtons(TStatePersistent::stUpdate);
        ShowRecord();
        SetState(TStatePersistent::stUpdate);
        // A disabled key field no longer triggers loads from eventFilter, which checks isEnabled.
        m_edtPrimaryKey->setEnabled(false);
        return;
    }
    // If the record is not found: with AShowError and a message, the error is shown and the form
    // cleared; otherwise a new record starts only when ANewIfMissing is set; failing both, the
    // form stays empty.
    if (AShowError && !FMessageError.isEmpty()) {
        TQvrDialogs::Error(this, FMessageError);
        ClearForm();
    } else if (ANewIfMissing) {
        startNew();
    }
}

bool TFrmFormBaseCadastro::SaveRecord()
{
    // The default save fails without a message, so Salvar shows no error.
    FMessageError.clear();
    return false;
}

bool TFrmFormBaseCadastro::DeleteRecord()
{
    FMessageError.clear();
    return false;
}

void TFrmFormBaseCadastro::Salvar()
{
    // Checking the action makes a direct call on an empty form do nothing, just as the disabled
    // button does.
    if (!Action(QStringLiteral("ActSalvar"))->isEnabled())
        return;
    if (!BeforeSave())
        return;
    if (SaveRecord()) {
        // The key is read first, because ClearForm empties every line edit, the key field
        // included.
        const QString key = m_edtPrimaryKey->text().trimmed();
        ClearForm();
        RecordSaved(key);
        if (FCloseForm)
            close();
    } else if (!FMessageError.isEmpty()) {
        TQvrDialogs::Error(this, FMessageError);
    }
}

void TFrmFormBaseCadastro::Excluir()
{
    if (!Action(QStringLiteral("ActExcluir"))->isEnabled())
        return;
    if (!TQvrDialogs::Confirm(this, QStringLiteral("Excluir o(a) \"") + windowTitle() + QLatin1Char('"')))
        return;
    // On failure, an error is shown only if DeleteRecord set a message.
    if (DeleteRecord()) {
        ClearForm();
        if (FCloseForm)
            close();
    } else if (!FMessageError.isEmpty()) {
        TQvrDialogs::Error(this, FMessageError);
    }
}

bool TFrmFormBaseCadastro::ConfirmDiscard()
{
    // A record that cannot be saved (read-only) has nothing to lose either.
    return FRegistroSalvo || !Action(QStringLiteral("ActSalvar"))->isEnabled()
           || TQvrDialogs::Confirm(this, QStringLiteral("A(s) alteração(ões) do(a) \"") + windowTitle()
                                             + QStringLiteral("\" não foram salvos. Deseja Finalizar ?"));
}

void TFrmFormBaseCadastro::Retornar()
{
    if (!ConfirmDiscard())
        return;
    ClearForm();
    if (FCloseForm)
        close();
}

// F4, "Fechar", the title bar and the end of the program all come here: what was typed
// is never dropped without the question ESC asks.
void TFrmFormBaseCadastro::closeEvent(QCloseEvent *event)
{
    // A hidden window closes without the question. FRegistroSalvo is reset so a later close does
    // not ask again.
    if (isVisible() && !ConfirmDiscard()) {
        event->ignore();
        return;
    }
    FRegistroSalvo = true;
    TFrmFormBase::closeEvent(event);
}

void TFrmFormBaseCadastro::keyPressEvent(QKeyEvent *event)
{
    // ESC reaches here only while its action is off (nothing loaded): it still returns,
    // which closes a window opened to close after use.
    if (event->key() == Qt::Key_Escape) {
        // Retornar still asks before dropping unsaved changes, and closes the window when
        // FCloseForm is set.
        Retornar();
        event->accept();
        return;
    }
    TFrmFormBase::keyPressEvent(event);
}

bool TFrmFormBaseCadastro::eventFilter(QObject *watched, QEvent *event)
{
    // Leaving the key field loads its record or starts a new one, even when it was never
    // typed in (editingFinished only follows an edit). Focus lost to another window is no leaving.
    if (watched == m_edtPrimaryKey && event->type() == QEvent::FocusOut) {
        // Focus lost to another window or to a popup does not count as leaving the field.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && m_edtPrimaryKey->isEnabled()
            && isVisible())
            LoadOrNew(true, false);
    }
    // Typing into a record, loaded or new, makes it unsaved (keys that only move or command do not).
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Keys with no text, such as arrows or F-keys, are skipped. Return, Enter, Escape and Tab
        // produce text but are not edits. In stEmpty, MarkUnsaved does nothing.
        if (!key->text().isEmpty() && key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter
            && key->key() != Qt::Key_Escape && key->key() != Qt::Key_Tab)
            MarkUnsaved();
    }
    return TFrmFormBase::eventFilter(watched, event);
}
