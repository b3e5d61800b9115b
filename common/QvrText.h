#pragma once

#include <QByteArray>
#include <QString>

// Small text rules shared by the utility classes.
class TQvrText
{
public:
    // Removes leading and trailing characters with codes up to 32 (blanks and controls).
    static QString Trim(const QString &S);
    static QByteArray Trim(const QByteArray &S);
    // Only the characters "0" to "9", in order.
    static QString Digits(const QString &S);
    static QByteArray Digits(const QByteArray &S);
    // A whole decimal number: blanks around, an optional sign, ASCII digits.
    // False for anything else (embedded NUL, letters, other scripts' digits) and
    // for values beyond 64 bits.
    static bool ReadInt64(const QString &S, qint64 &AValue);
    static bool ReadInt64(const QByteArray &S, qint64 &AValue);
    // |AValue| rounded half away from zero to ADecimals places, after it has been
    // brought to 15 significant digits as a display would. Digits with "." as the
    // decimal point, no sign, no separators ("1234.50").
    static QString RoundedDigits(double AValue, int ADecimals);
    // AValue rounded the same way, as a number.
    static double Round(double AValue, int ADecimals);
    // The general number format with pt_BR marks: up to 15 significant digits, no
    // thousands marks, exponent form only for values below 0.00001 or of more than
    // 15 integer digits ("1234,5", "0,1", "1,5E-6", "1E20"). Empty for NaN/infinity.
    static QString GeneralFloat(double AValue);
};
