/*
 * The base window: a master panel above a status bar of numbered labels, plus a bold status label
 * floating centred over everything. Derived screens call Initialize last in their constructor; it
 * records the width and runs InitForm. InitForm installs the form as event filter on every
 * existing child, so each key press goes through keyPressEvent first and then NavigateKey. Every
 * non-spontaneous show runs ClearForm, which resets the state and clears the edits through
 * SetupControls. Static helpers convert text and dates and choose a window size for the desktop.
 */
#include "FrmFormBase.h"

#include "CharCaseValidator.h"
#include "DBConnection.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

TFrmFormBase::TFrmFormBase(QWidget *parent)
    : QDialog(parent)
    , m_panMaster(new QWidget(this))
    , m_masterLayout(new QVBoxLayout(m_panMaster))
    , m_statusBar(new QStatusBar(this))
    , m_panStatus(new QLabel(this))
{
    m_panMaster->setObjectName(QStringLiteral("PanMaster"));
    m_masterLayout->setContentsMargins(0, 0, 0, 0);
    m_statusBar->setObjectName(QStringLiteral("StbRodape"));
    m_statusBar->setSizeGripEnabled(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_panMaster, 1);
    layout->addWidget(m_statusBar);
    // Creates panel 1. SetStatusPanel adds empty labels for any lower indexes when a higher one is
    // set first.
    SetStatusPanel(1, QStringLiteral("Consulta (F1)"));

    m_panStatus->setObjectName(QStringLiteral("PanStatus"));
    m_panStatus->setAlignment(Qt::AlignCenter);
    m_panStatus->setFrameShape(QFrame::Panel);
    // Auto-fill gives the raised panel an opaque background, so it hides the controls beneath it.
    m_panStatus->setAutoFillBackground(true);
    QFont bold = m_panStatus->font();
    bold.setBold(true);
    m_panStatus->setFont(bold);
    m_panStatus->setMinimumSize(300, 40);
    // Starts hidden, because ShowStatus hides the panel when the text is empty.
    ShowStatus(QString());
}

void TFrmFormBase::Initialize()
{
    FFormOriginalWidth = width();
    InitForm();
}

void TFrmFormBase::SetState(TStatePersistent AState)
{
    FState = AState;
}

void TFrmFormBase::InitForm()
{
    FState = TStatePersistent::stEmpty;
    FMessageError.clear();
    // Key preview: the form sees the keys of its controls first.
    for (QWidget *child : findChildren<QWidget *>())
        child->installEventFilter(this);
    // Secrets show one "*" per character, whatever the platform style would draw.
    for (QLineEdit *edit : findChildren<QLineEdit *>()) {
        if (edit->echoMode() == QLineEdit::Password || edit->echoMode() == QLineEdit::PasswordEchoOnEdit)
            edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    }
}

void TFrmFormBase::ClearForm()
{
    FMessageError.clear();
    SetState(TStatePersistent::stEmpty);
    SetupControls();
}

void TFrmFormBase::SetupControls()
{
    for (QLineEdit *edit : findChildren<QLineEdit *>()) {
        // Combo boxes and date edits own line edits too; those are left alone.
        if (edit->parentWidget()
            && (edit->parentWidget()->inherits("QComboBox") || edit->parentWidget()->inherits("QAbstractSpinBox")))
            continue;
        // Each show clears these edits through ClearForm. Read-only edits are cleared too; they
        // are skipped only for the validator.
        edit->clear();
        // Edits type in upper case unless the screen gave them another rule (read-only ones show as given).
        if (!edit->validator() && !edit->isReadOnly())
            TCharCaseValidator::Apply(edit, TCharCaseValidator::Case::Upper);
    }
    for (QPlainTextEdit *memo : findChildren<QPlainTextEdit *>())
        memo->clear();
    for (QTextEdit *rich : findChildren<QTextEdit *>())
        rich->clear();
    for (QToolButton *button : findChildren<QToolButton *>())
        button->setCursor(Qt::PointingHandCursor);
}

void TFrmFormBase::ShowStatus(const QString &AText)
{
    // The text is trimmed, so text of only spaces hides the panel just as empty text does.
    const QString text = AText.trimmed();
    m_panStatus->setText(text);
    m_panStatus->adjustSize();
    m_panStatus->setVisible(!text.isEmpty());
    if (!text.isEmpty()) {
        centreStatus();
        m_panStatus->raise();
        // Processing events lets the panel paint before a long operation that follows blocks the
        // loop.
        QCoreApplication::processEvents();
    }
}

QString TFrmFormBase::StatusText() const
{
    // isVisibleTo checks the panel's own visibility relative to the form, so the text is returned
    // while it is set even if the form itself is hidden.
    return m_panStatus->isVisibleTo(const_cast<TFrmFormBase *>(this)) ? m_panStatus->text() : QString();
}

void TFrmFormBase::centreStatus()
{
    m_panStatus->move((width() - m_panStatus->width()) / 2, (height() - m_panStatus->height()) / 2);
}

void TFrmFormBase::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    centreStatus();
}

void TFrmFormBase::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        ClearForm();
}

// Traced examples: 800x600 keeps the current size, 1024x768 gives 1000x744, 1280x800 gives
// 1256x776, 1366x768 gives 1126x648 and 1920x1080 gives 1680x960.
QSize TFrmFormBase::AdjustedSize(QSize desktop, QSize current)
{
    if (desktop.height() <= 600 || desktop.width() <= 800)
        return current;
    if (desktop.width() <= 1024 && desktop.height() <= 768)
        return QSize(1000, 744);
    if (desktop.height() > 800 || desktop.width() > 1280)
        return QSize(desktop.width() - 240, desktop.height() - 120);
    return QSize(1256, 776);
}

void TFrmFormBase::AdjustToScreen(QSize desktop)
{
    if (!desktop.isValid()) {
        const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
        desktop = screen ? screen->geometry().size() : QSize();
    }
    const QSize target = AdjustedSize(desktop, size());
    // On small desktops AdjustedSize returns the current size, and the window is left exactly as
    // it is.
    if (target == size() && (desktop.height() <= 600 || desktop.width() <= 800))
        return;
    // Fixed limits set by FixFormSize would block the resize, so they are lifted first.
    ClearConstraints();
    setWindowState(Qt::WindowNoState);
    resize(target);
    const QWidget *anchor = parentWidget() ? parentWidget()->window() : QApplication::activeWindow();
    if (anchor && anchor != this && anchor->isVisible())
        move(anchor->geometry().center() - rect().center());
    // Whatever it was centred on, the whole window stays on the screen.
    if (const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        const QSize frame = frameGeometry().size();
        // The upper bound uses the frame size, so the title bar stays on screen too. qMax keeps
        // the bounds ordered when the window is larger than the screen, which pins it to the
        // top-left corner.
        move(qBound(available.left(), x(), qMax(available.left(), available.right() + 1 - frame.width())),
             qBound(available.top(), y(), qMax(available.top(), available.bottom() + 1 - frame.height())));
    }
}

void TFrmFormBase::FixFormSize()
{
    setMinimumSize(size());
    setMaximumSize(size());
}

void TFrmFormBase::ClearConstraints()
{
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

int TFrmFormBase::ToIntDef(const QString &AText)
{
    bool ok = false;
    // The text is trimmed, so " 12 " gives 12. Text that is not a number, or does not fit an int,
    // gives 0.
    const int value = AText.trimmed().toInt(&ok);
    return ok ? value : 0;
}

QDate TFrmFormBase::FirstDayOfMonth(const QDate &ADate)
{
    return QDate(ADate.year(), ADate.month(), 1);
}

QDate TFrmFormBase::LastDayOfMonth(const QDate &ADate)
{
    // daysInMonth follows leap years, so February of a leap year ends on day 29.
    return QDate(ADate.year(), ADate.month(), ADate.daysInMonth());
}

QString TFrmFormBase::PessoaCode(int AIndex)
{
    // Index 0 gives "F", index 1 gives "J", and any other index gives an empty string.
    if (AIndex == 0)
        return QStringLiteral("F");
    if (AIndex == 1)
        return QStringLiteral("J");
    return QString();
}

TDBConnection *TFrmFormBase::GetConnection()
{
    return TDBConnection::Instance();
}

void TFrmFormBase::SetStatusPanel(int index, const QString &text, bool sized)
{
    // Indexes are 1-based. Setting index 3 while only panel 1 exists creates panels 2 and 3.
    while (m_panels.size() < index) {
        auto *panel = new QLabel(m_statusBar);
        panel->setObjectName(QStringLiteral("StbRodapePanel%1").arg(m_panels.size() + 1));
        m_statusBar->addWidget(panel);
        m_panels.append(panel);
    }
    QLabel *panel = m_panels.at(index - 1);
    panel->setText(text);
    if (sized)
        panel->setMinimumWidth(int(text.size()) * 6);
}

QString TFrmFormBase::StatusPanel(int index) const
{
    // An index outside 1..size returns an empty string.
    return index >= 1 && index <= m_panels.size() ? m_panels.at(index - 1)->text() : QString();
}

bool TFrmFormBase::NavigateKey(QWidget *focus, int key)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Down && key != Qt::Key_Up)
        return false;
    if (!focus || qobject_cast<QAbstractItemView *>(focus) || qobject_cast<QTabBar *>(focus)
        || qobject_cast<QTabWidget *>(focus) || qobject_cast<QTextEdit *>(focus) || qobject_cast<QPlainTextEdit *>(focus))
        return false;
    // Lists of combo boxes use Up and Down themselves.
    if ((key == Qt::Key_Down || key == Qt::Key_Up) && focus->inherits("QComboBox"))
        return false;
    // Enter on a button is left for the button to handle.
    if (focus->inherits("QAbstractButton") && (key == Qt::Key_Return || key == Qt::Key_Enter))
        return false;
    // Up moves the focus back in tab order; Down, Return and Enter move it forward.
    focusNextPrevChild(key != Qt::Key_Up);
    return true;
}

bool TFrmFormBase::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // The key arrives ignored. If a base's keyPressEvent accepts it, the form has used it and
        // the control never sees it.
        key->ignore();
        keyPressEvent(key);
        if (key->isAccepted())
            return true;
        // Restores the accepted flag the event would normally carry, so the watched control
        // handles it in the usual way.
        key->accept();
        if (NavigateKey(qobject_cast<QWidget *>(watched), key->key()))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Leaving the event ignored tells eventFilter to pass the key on to navigation and the control.
void TFrmFormBase::keyPressEvent(QKeyEvent *event)
{
    // Bases handle their keys; what they leave reaches the controls.
    event->ignore();
}
