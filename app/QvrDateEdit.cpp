#include "QvrDateEdit.h"

#include <QCalendarWidget>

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
    QCalendarWidget *calendar = calendarWidget();
    if (IsEmpty() && calendar && calendar->isVisible()) {
        const QDate today = QDate::currentDate();
        calendar->setCurrentPage(today.year(), today.month());
    }
}
