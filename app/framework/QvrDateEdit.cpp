#include "QvrDateEdit.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QSignalBlocker>

TQvrDateEdit::TQvrDateEdit(QWidget *parent)
    : QDateEdit(parent)
{
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    setMinimumDate(EmptyDate());
    setSpecialValueText(QStringLiteral(" "));
    Clear();
}

void TQvrDateEdit::mousePressEvent(QMouseEvent *event)
{
    m_digits.clear();
    QDateEdit::mousePressEvent(event);
    // The calendar opens on the field's date; for an empty one that is December 1899.
    // It shows today instead, quietly: the field stays empty until a day is chosen.
    QCalendarWidget *calendar = calendarWidget();
    if (IsEmpty() && calendar && calendar->isVisible()) {
        const QSignalBlocker quiet(calendar);
        calendar->setSelectedDate(QDate::currentDate());
    }
}

void TQvrDateEdit::focusInEvent(QFocusEvent *event)
{
    QDateEdit::focusInEvent(event);
    m_digits.clear();
    // Typing starts at the day, whichever part was edited last.
    setSelectedSection(QDateTimeEdit::DaySection);
}

void TQvrDateEdit::focusOutEvent(QFocusEvent *event)
{
    m_digits.clear();
    QDateEdit::focusOutEvent(event);
}

void TQvrDateEdit::keyPressEvent(QKeyEvent *event)
{
    const QString text = event->text();
    const bool digit = text.size() == 1 && text.at(0).isDigit()
                       && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    // A run of digits starts at the day (or in an empty field) and fills day, month and year.
    if (digit && (!m_digits.isEmpty() || IsEmpty() || currentSection() == QDateTimeEdit::DaySection)) {
        typeDigit(text.at(0));
        event->accept();
        return;
    }
    m_digits.clear();
    QDateEdit::keyPressEvent(event);
}

void TQvrDateEdit::typeDigit(QChar digit)
{
    if (m_digits.isEmpty())
        // The blank of an empty date takes no digits; today is the pattern they overwrite.
        m_typedOver = IsEmpty() ? QDate::currentDate() : date();
    m_digits += digit;
    // Month and year count once they are whole; a day the month shown lacks ("30" over
    // February) shows as its last day until the month typed after it.
    const int day = m_digits.left(2).toInt();
    const int month = m_digits.size() >= 4 ? m_digits.mid(2, 2).toInt() : m_typedOver.month();
    const int year = m_digits.size() >= 8 ? m_digits.mid(4, 4).toInt() : m_typedOver.year();
    QDate typed;
    if (month >= 1 && month <= 12 && year >= 1900 && day >= 1) {
        const QDate first(year, month, 1);
        typed = QDate(year, month, qMin(day, first.daysInMonth()));
    }
    if (typed.isValid())
        setDate(typed);
    if (m_digits.size() >= 8) {
        m_digits.clear();
        setSelectedSection(QDateTimeEdit::YearSection);
        return;
    }
    setSelectedSection(m_digits.size() < 2   ? QDateTimeEdit::DaySection
                       : m_digits.size() < 4 ? QDateTimeEdit::MonthSection
                                             : QDateTimeEdit::YearSection);
}

bool TQvrDateEdit::focusNextPrevChild(bool next)
{
    // The digits already move from day to month to year: Tab goes on to the next field,
    // not to the next part of the date.
    return QWidget::focusNextPrevChild(next);
}
