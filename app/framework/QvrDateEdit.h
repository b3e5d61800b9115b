#pragma once

#include <QDateEdit>

// The screens' date field: dd/MM/yyyy with a calendar popup, day 0 (30/12/1899) shown blank.
// Typed as the digits of a date, "24122026", from the day on; Tab leaves the field from any part.
class TQvrDateEdit : public QDateEdit
{
    Q_OBJECT
public:
    explicit TQvrDateEdit(QWidget *parent = nullptr);

    // The date that stands for "no date".
    static QDate EmptyDate() { return QDate(1899, 12, 30); }
    bool IsEmpty() const { return date() == EmptyDate(); }
    void Clear() { setDate(EmptyDate()); }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // The digits typed from the day on, placed as ddMMyyyy over the date shown before.
    void typeDigit(QChar digit);

    QString m_digits;
    QDate m_typedOver;
};
