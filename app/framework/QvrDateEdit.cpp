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
    // Typing starts at the day, whichever part was edited last.
    setSelectedSection(QDateTimeEdit::DaySection);
}

void TQvrDateEdit::keyPressEvent(QKeyEvent *event)
{
    // The blank of an empty date takes no digits; today is the pattern they overwrite.
    if (IsEmpty() && !event->text().isEmpty() && event->text().at(0).isDigit()) {
        setDate(QDate::currentDate());
        setSelectedSection(QDateTimeEdit::DaySection);
    }
    QDateEdit::keyPressEvent(event);
}
