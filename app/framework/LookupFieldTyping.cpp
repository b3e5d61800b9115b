/*
 * Turns keys pressed in a lookup field into a search text. HandleKey collects printable characters
 * in upper case into m_typed and shows them, saving the field's earlier text in m_shown on the
 * first key. Each key restarts a single-shot pause timer. The timeout, Enter or Tab calls open,
 * which hands the text to the callback. TakeTyped puts the earlier text back and empties m_typed,
 * and the event filter calls it when focus leaves.
 */
#include "LookupFieldTyping.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

TLookupFieldTyping::TLookupFieldTyping(QLineEdit *AField, TOpen AOpen, QObject *parent)
    : QObject(parent)
    , m_field(AField)
    , m_open(std::move(AOpen))
{
    m_pause.setSingleShot(true);
    m_pause.setInterval(PauseMs);
    connect(&m_pause, &QTimer::timeout, this, &TLookupFieldTyping::open);
    m_field->installEventFilter(this);
}

bool TLookupFieldTyping::HandleKey(QKeyEvent *event)
{
    const QString text = event->text();
    const bool command = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // Ctrl, Alt or Meta chords never count as typing, and a space is refused as the first
    // character, so it is left to the field.
    if (!command && text.size() == 1 && text.at(0).isPrint() && !(m_typed.isEmpty() && text.at(0).isSpace())) {
        if (m_typed.isEmpty())
            m_shown = m_field->text();
        m_typed += text.toUpper();
        m_field->setText(m_typed);
        m_pause.start();
        return true;
    }
    // With nothing typed, every other key goes on to its usual handling.
    if (m_typed.isEmpty())
        return false;
    switch (event->key()) {
    case Qt::Key_Backspace:
        m_typed.chop(1);
        if (m_typed.isEmpty()) {
            TakeTyped();
        } else {
            m_field->setText(m_typed);
            m_pause.start();
        }
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
        open();
        return true;
    case Qt::Key_Escape:
        TakeTyped();
        return true;
    default:
        return false;
    }
}

QString TLookupFieldTyping::TakeTyped()
{
    m_pause.stop();
    const QString typed = m_typed;
    // Restoring only when something is pending keeps a call with nothing typed from overwriting
    // the field with a stale m_shown.
    if (!typed.isEmpty())
        m_field->setText(m_shown);
    m_typed.clear();
    return typed;
}

void TLookupFieldTyping::open()
{
    // The focus went elsewhere meanwhile: what was typed was not meant for the lookup any more.
    if (!m_field->hasFocus()) {
        TakeTyped();
        return;
    }
    // TakeTyped runs before the callback, so the timer is stopped and the field shows its earlier
    // text while the lookup opens.
    const QString busca = TakeTyped();
    if (!busca.isEmpty())
        m_open(busca);
}

bool TLookupFieldTyping::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field && !m_typed.isEmpty()) {
        // ESC puts the field back instead of running the window's own ESC.
        if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
            event->accept();
        if (event->type() == QEvent::FocusOut)
            TakeTyped();
    }
    return QObject::eventFilter(watched, event);
}
