#pragma once

#include <QLineEdit>

// A number typed the Brazilian way ("1.234,56"): digits, dots between thousands, one
// comma and a limited number of decimals. Signs, letters and line breaks never get in.
// Shown with the trailing zeros of its decimals trimmed and an optional suffix ("10,5%").
class TQvrNumericEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TQvrNumericEdit(QWidget *parent = nullptr);

    void SetDecimals(int decimals);
    int Decimals() const { return m_decimals; }
    void SetSuffix(const QString &suffix);
    // Zero shows as an empty field.
    void SetEmptyWhenZero(bool empty) { m_emptyWhenZero = empty; }

    // 0 for an empty field.
    double Value() const;
    void SetValue(double value);
    // The text a value shows as.
    QString FormatValue(double value) const;
    // The value of a text as the edit reads it; false when it is not a number.
    static bool ParseValue(const QString &text, double &value);

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    int m_decimals = 2;
    QString m_suffix;
    bool m_emptyWhenZero = false;
};
