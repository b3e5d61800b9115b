/*
 * Renders numbers and dates as text in one fixed Brazilian style. The decimal comma and "."
 * grouping come from the two constants below, and day and month names come from a pt_BR QLocale.
 * Each number passes through Decimal, which keeps 15 significant digits of the absolute value and
 * rounds on those digits. Its integer and fraction digits are then joined with the separators, and
 * the sign is added last. FormatFloat first scans its mask into a prefix, a suffix and placeholder
 * counts, then rounds, pads and trims. Dates are split into QDate and QTime by TQvrDateTime, and
 * the mask is read in runs of one letter, each run replaced by one field.
 */
#include "DisplayFormat.h"

#include "QvrDateTime.h"

#include <QLocale>

#include <cmath>

namespace {

// Fixed whatever the machine locale is: DecimalSeparator joins the integer and fraction parts, and
// grouped() inserts ThousandSeparator.
const QChar DecimalSeparator = QLatin1Char(',');
const QChar ThousandSeparator = QLatin1Char('.');

// Built once on first use and then shared; it supplies only day names, month names and the long
// date form.
const QLocale &brazil()
{
    static const QLocale locale(QLocale::Portuguese, QLocale::Brazil);
    return locale;
}

// |value| as 15 significant decimal digits with the position of the decimal point
// (digits before it). Rounding works on these digits, so 2.675 rounds like the text it
// is shown as, not like its binary neighbour 2.67499...
struct Decimal
{
    QByteArray digits;
    int pointPos = 1;

    // Formats |value| in scientific form with 14 decimals, so the mantissa has 15 digits. Removing
    // the point leaves them in digits, and the exponent plus one gives pointPos. Example: 1234.5
    // gives "1.23450000000000e+03", so digits is "123450000000000" and pointPos is 4. A pointPos
    // of zero or less means zeros follow the point first: 0.005 has pointPos -2.
    explicit Decimal(double value)
    {
        const QByteArray text = QByteArray::number(std::fabs(value), 'e', 14);
        const qsizetype e = text.indexOf('e');
        digits = text.left(e);
        digits.remove(1, 1); // the "."
        pointPos = text.mid(e + 1).toInt() + 1;
        // Every zero, -0.0 included, becomes the single digit "0" with pointPos 1, so there is
        // only one zero form.
        if (digits.count('0') == digits.size()) {
            digits = "0";
            pointPos = 1;
        }
    }

    bool isZero() const { return digits.count('0') == digits.size(); }

    // Half away from zero at `decimals` places after the point.
    void round(int decimals)
    {
        // keep is how many digits survive, and when all of them survive there is nothing to round.
        // A keep below zero puts the rounding place left of every significant digit, so the value
        // becomes 0: 0.0004 at two places has pointPos -3 and keep -1.
        const int keep = pointPos + decimals;
        if (keep >= digits.size())
            return;
        if (keep < 0) {
            digits = "0";
            pointPos = 1;
            return;
        }
        // Example: 2.675 at two places has digits "2675…", pointPos 1 and keep 3. The digit '5'
        // rounds up, so the truncated "267" becomes "268", shown as 2,68.
        const bool up = digits.at(keep) >= '5';
        digits.truncate(keep);
        // Carry: trailing 9s turn to 0, and when every kept digit was 9 a new leading 1 moves the
        // point. 9.996 at two places becomes "1000" with pointPos 2, shown as 10,00.
        if (up) {
            int i = keep - 1;
            while (i >= 0 && digits.at(i) == '9') {
                digits[i] = '0';
                --i;
            }
            if (i >= 0) {
                digits[i] = static_cast<char>(digits.at(i) + 1);
            } else {
                digits.prepend('1');
                ++pointPos;
            }
        }
        // A keep of 0 truncates to nothing, so 0.004 at two places becomes 0. By contrast 0.005
        // carries into "1" with pointPos -1, read as 0,01.
        if (digits.isEmpty() || isZero()) {
            digits = "0";
            pointPos = 1;
        }
    }

    // Digits before the point, without leading zeros ("" for zero).
    QString integerDigits() const
    {
        // Positions past the stored digits read as zeros, so "12" with pointPos 5 gives "12000". A
        // pointPos of 0 or less gives an empty text.
        QByteArray result;
        for (int i = 0; i < pointPos; ++i)
            result += i < digits.size() ? digits.at(i) : '0';
        qsizetype first = 0;
        while (first < result.size() && result.at(first) == '0')
            ++first;
        return QString::fromLatin1(result.mid(first));
    }

    // Exactly `count` digits after the point.
    QString fractionDigits(int count) const
    {
        QByteArray result;
        // Negative positions are the zeros between the point and the first significant digit: "5"
        // with pointPos -2 and count 3 gives "005".
        for (int i = pointPos; i < pointPos + count; ++i)
            result += (i >= 0 && i < digits.size()) ? digits.at(i) : '0';
        return QString::fromLatin1(result);
    }
};

QString grouped(const QString &digits)
{
    QString result;
    const qsizetype n = digits.size();
    // A separator goes before each remaining group of three, counted from the right: "1234567"
    // becomes "1.234.567", and an empty text stays empty.
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            result += ThousandSeparator;
        result += digits.at(i);
    }
    return result;
}

QString nonFinite(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

QString padded(int value, int width)
{
    return QString::number(value).rightJustified(width, QLatin1Char('0'));
}

QString longTime(QTime time)
{
    return padded(time.hour(), 2) + QLatin1Char(':') + padded(time.minute(), 2) + QLatin1Char(':')
        + padded(time.second(), 2);
}

QString shortDate(QDate date)
{
    return padded(date.day(), 2) + QLatin1Char('/') + padded(date.month(), 2) + QLatin1Char('/')
        + padded(date.year(), 4);
}

int runLength(const QString &mask, qsizetype from, QChar letter)
{
    int count = 0;
    // Compares in lower case, so "Dd" counts as one run of 'd'.
    while (from + count < mask.size() && mask.at(from + count).toLower() == letter)
        ++count;
    return count;
}

} // namespace

QString TDisplayFormat::FormatFloat(const QString &mask, double value)
{
    if (mask.isEmpty())
        return FloatText(value);
    if (!std::isfinite(value))
        return nonFinite(value);

    QString prefix;
    QString suffix;
    bool seenPlaceholder = false;
    bool seenPoint = false;
    bool grouping = false;
    int integerPlaceholders = 0;
    int firstIntegerZero = -1; // placeholder index of the first "0" before the point
    int fractionPlaceholders = 0;
    int lastFractionZero = -1;

    // Every literal before the first placeholder, point or comma goes to prefix, and every later
    // one goes to suffix, even between placeholders. For "0 a 0" the prefix is "" and the suffix
    // is " a ".
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask.at(i);
        QString literal;
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // An unclosed quote takes the rest of the mask. i stops on the closing quote, and the
            // loop step moves past it.
            const qsizetype close = mask.indexOf(c, i + 1);
            const qsizetype end = close < 0 ? mask.size() : close;
            literal = mask.mid(i + 1, end - i - 1);
            i = end;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            seenPlaceholder = true;
            if (seenPoint) {
                if (c == QLatin1Char('0'))
                    lastFractionZero = fractionPlaceholders;
                ++fractionPlaceholders;
            } else {
                if (c == QLatin1Char('0') && firstIntegerZero < 0)
                    firstIntegerZero = integerPlaceholders;
                ++integerPlaceholders;
            }
            continue;
        } else if (c == QLatin1Char('.')) {
            seenPlaceholder = true;
            seenPoint = true;
            continue;
        } else if (c == QLatin1Char(',')) {
            seenPlaceholder = true;
            // A comma after the point is consumed and has no effect.
            if (!seenPoint)
                grouping = true;
            continue;
        } else {
            literal = c;
        }
        (seenPlaceholder ? suffix : prefix) += literal;
    }

    // Example "R$ #,##0.00": the prefix is "R$ " and grouping is on. The first "0" sits at index 3
    // of four integer placeholders, so minInteger is 1, and the last fraction "0" is at index 1,
    // so minFraction is 2. 1234.5 then prints "R$ 1.234,50".
    const int minInteger = firstIntegerZero < 0 ? 0 : integerPlaceholders - firstIntegerZero;
    const int minFraction = lastFractionZero + 1;

    Decimal decimal(value);
    decimal.round(fractionPlaceholders);

    QString integer = decimal.integerDigits();
    // With no "0" before the point, minInteger is 0 and values below 1 get no integer digits: 0.5
    // with "#.##" gives ",5".
    if (integer.size() < minInteger)
        integer = integer.rightJustified(minInteger, QLatin1Char('0'));
    if (grouping)
        integer = grouped(integer);

    QString fraction = decimal.fractionDigits(fractionPlaceholders);
    // Zeros beyond the "0" places are dropped: 2.5 with "0.0#" rounds to fraction "50" and prints
    // "2,5".
    while (fraction.size() > minFraction && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);

    QString number = integer;
    if (!fraction.isEmpty())
        number += DecimalSeparator + fraction;
    // The sign follows the value but shows only when the rounded digits are nonzero, so -0.001
    // with "0.00" gives "0,00". It is placed after the prefix.
    const bool negative = value < 0 && !decimal.isZero();
    return prefix + (negative ? QStringLiteral("-") : QString()) + number + suffix;
}

QString TDisplayFormat::FloatText(double value)
{
    if (!std::isfinite(value))
        return nonFinite(value);
    Decimal decimal(value);
    if (decimal.isZero())
        return QStringLiteral("0");
    QByteArray digits = decimal.digits;
    // Trailing zeros of the 15 digits are dropped, so only significant digits print.
    while (digits.size() > 1 && digits.endsWith('0'))
        digits.chop(1);
    const QString sign = value < 0 ? QStringLiteral("-") : QString();
    const int exponent = decimal.pointPos - 1;

    // Scientific form is used for exponents below -5 or from 15 up: 0.000001 gives "1E-6" and
    // 1.5e20 gives "1,5E20". 0.00012 has exponent -4 and stays positional.
    if (exponent < -5 || exponent >= 15) {
        QString mantissa = QString::fromLatin1(digits.left(1));
        if (digits.size() > 1)
            mantissa += DecimalSeparator + QString::fromLatin1(digits.mid(1));
        return sign + mantissa + QLatin1Char('E') + QString::number(exponent);
    }
    decimal.digits = digits;
    QString integer = decimal.integerDigits();
    if (integer.isEmpty())
        integer = QStringLiteral("0");
    // 0.00012 has digits "12" and pointPos -3, which makes 5 fraction digits, "00012", and the
    // result "0,00012".
    const int fractionCount = qMax(0, static_cast<int>(digits.size()) - decimal.pointPos);
    const QString fraction = decimal.fractionDigits(fractionCount);
    return sign + integer + (fraction.isEmpty() ? QString() : DecimalSeparator + fraction);
}

QString TDisplayFormat::FormatDateTime(const QString &mask, double value)
{
    // Zero stands for no date: it gives empty text before the mask is read.
    if (value == 0.0)
        return QString();
    if (mask.isEmpty())
        return DateTimeText(value);

    const QDate date = TQvrDateTime::ToQDate(value);
    const QTime time = TQvrDateTime::ToQTime(value);
    if (!date.isValid())
        return QString();
    QString result;
    bool afterHour = false;

    // i advances by `used`. That is the whole run for most letters, one character for c and plain
    // text, and at most two for t.
    for (qsizetype i = 0; i < mask.size();) {
        const QChar c = mask.at(i);
        const QChar letter = c.toLower();
        // Quoted text is copied without its quotes. Like plain text, it leaves afterHour as it
        // was.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype close = mask.indexOf(c, i + 1);
            const qsizetype end = close < 0 ? mask.size() : close;
            result += mask.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        const int run = runLength(mask, i, letter);
        int used = run;
        bool hour = false;
        switch (letter.unicode()) {
        case 'd':
            if (run == 1)
                result += QString::number(date.day());
            else if (run == 2)
                result += padded(date.day(), 2);
            else if (run == 3)
                result += brazil().dayName(date.dayOfWeek(), QLocale::ShortFormat);
            else if (run == 4)
                result += brazil().dayName(date.dayOfWeek(), QLocale::LongFormat);
            else if (run == 5)
                result += shortDate(date);
            else
                result += brazil().toString(date, QLocale::LongFormat);
            break;
        case 'm':
            // An m or mm that follows an h run, with only plain or quoted text between, reads as
            // minutes. So "hh:mm" shows minutes while "dd/mm" shows the month. mmm and longer runs
            // are always month names.
            if (run <= 2 && afterHour)
                result += run == 1 ? QString::number(time.minute()) : padded(time.minute(), 2);
            else if (run == 1)
                result += QString::number(date.month());
            else if (run == 2)
                result += padded(date.month(), 2);
            else if (run == 3)
                result += brazil().monthName(date.month(), QLocale::ShortFormat);
            else
                result += brazil().monthName(date.month(), QLocale::LongFormat);
            break;
        case 'y':
            // Runs of one or two give the year modulo 100, padded to two digits; runs of three or
            // more give four digits.
            result += run <= 2 ? padded(date.year() % 100, 2) : padded(date.year(), 4);
            break;
        case 'h':
            result += run == 1 ? QString::number(time.hour()) : padded(time.hour(), 2);
            hour = true;
            break;
        case 'n':
            result += run == 1 ? QString::number(time.minute()) : padded(time.minute(), 2);
            break;
        case 's':
            result += run == 1 ? QString::number(time.second()) : padded(time.second(), 2);
            break;
        case 'z':
            // z and zz give the milliseconds unpadded; zzz and longer pad them to three digits.
            result += run >= 3 ? padded(time.msec(), 3) : QString::number(time.msec());
            break;
        case 'c':
            // Each c uses one character and inserts the whole DateTimeText, so "cc" prints it
            // twice.
            used = 1;
            result += DateTimeText(value);
            break;
        case 't':
            // t gives hh:nn and tt gives hh:nn:ss; a longer run is read again from its third
            // letter.
            used = qMin(run, 2);
            result += used == 2 ? longTime(time) : longTime(time).left(5);
            break;
        default:
            // Any other character, such as "/" or ":", is copied one at a time.
            used = 1;
            result += c;
            i += used;
            continue; // plain text does not end an hour
        }
        // Only letter runs change afterHour: an h run sets it, and every other letter run clears
        // it.
        afterHour = hour;
        i += used;
    }
    return result;
}

QString TDisplayFormat::DateTimeText(double value)
{
    if (value == 0.0)
        return QString();
    const QDate day = TQvrDateTime::ToQDate(value);
    if (!day.isValid())
        return QString();
    const QTime time = TQvrDateTime::ToQTime(value);
    const QString date = shortDate(day);
    // The time is left out only when it is exactly midnight to the millisecond.
    return time.msecsSinceStartOfDay() == 0 ? date : date + QLatin1Char(' ') + longTime(time);
}
