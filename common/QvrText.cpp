/*
 * Implements the text helpers for both QString and QByteArray through templates that see each
 * character as an unsigned code. It also formats doubles from a decimal expansion with 15
 * significant digits. significant() produces that expansion with snprintf, RoundedDigits rounds it
 * by string arithmetic, and Round parses the result back. GeneralFloat lays the same digits out
 * with comma decimal marks.
 */
#include "QvrText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {
uint code(QChar c) { return c.unicode(); }
// Bytes are read as unsigned, so bytes 128 and above are kept by Trim rather than seen as negative
// and cut.
uint code(char c) { return static_cast<uchar>(c); }

template <typename Text>
Text trimBlanks(const Text &S)
{
    qsizetype first = 0;
    qsizetype last = S.size();
    while (first < last && code(S.at(first)) <= 32)
        ++first;
    while (last > first && code(S.at(last - 1)) <= 32)
        --last;
    return S.mid(first, last - first);
}

template <typename Text>
Text digitsOf(const Text &S)
{
    Text result;
    result.reserve(S.size());
    for (const auto c : S) {
        if (code(c) >= '0' && code(c) <= '9')
            result.append(c);
    }
    return result;
}

template <typename Text>
bool readInt64(const Text &S, qint64 &AValue)
{
    const Text text = trimBlanks(S);
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (code(text.at(i)) == '+' || code(text.at(i)) == '-')) {
        negative = code(text.at(i)) == '-';
        ++i;
    }
    if (i == text.size())
        return false;
    // The negative limit is one higher, so -9223372036854775808 is accepted while
    // 9223372036854775808 is not.
    const quint64 limit = negative ? quint64(std::numeric_limits<qint64>::max()) + 1
                                   : quint64(std::numeric_limits<qint64>::max());
    quint64 magnitude = 0;
    for (; i < text.size(); ++i) {
        const uint c = code(text.at(i));
        if (c < '0' || c > '9')
            return false;
        const uint digit = c - '0';
        // Checked before multiplying. With limit 9223372036854775807 and magnitude
        // 922337203685477580, digit 7 passes because (limit-7)/10 equals the magnitude, while
        // digit 8 fails.
        if (magnitude > (limit - digit) / 10)
            return false;
        magnitude = magnitude * 10 + digit;
    }
    // Negating in unsigned arithmetic avoids overflowing qint64 when the magnitude is 2^63.
    AValue = negative ? qint64(0 - magnitude) : qint64(magnitude);
    return true;
}

// The 15 significant digits of |AValue| and the number of digits before the
// decimal point (0.05 -> "500000000000000", -1).
struct Significant
{
    QByteArray digits;
    int pointPos = 0;
};

Significant significant(double AValue)
{
    char buffer[64];
    // %.14e gives one digit, a point, 14 digits, 'e' and the exponent, so the digits sit at offset
    // 0 and offsets 2 to 15 and the exponent starts at 17. For example 1234.5 becomes
    // 1.23450000000000e+03, with pointPos 4.
    std::snprintf(buffer, sizeof buffer, "%.14e", std::fabs(AValue));
    Significant result;
    result.digits.append(buffer[0]);
    result.digits.append(buffer + 2, 14);
    result.pointPos = std::atoi(buffer + 17) + 1;
    return result;
}
} // namespace

QString TQvrText::Trim(const QString &S)
{
    return trimBlanks(S);
}

QByteArray TQvrText::Trim(const QByteArray &S)
{
    return trimBlanks(S);
}

QString TQvrText::Digits(const QString &S)
{
    return digitsOf(S);
}

QByteArray TQvrText::Digits(const QByteArray &S)
{
    return digitsOf(S);
}

bool TQvrText::ReadInt64(const QString &S, qint64 &AValue)
{
    return readInt64(S, AValue);
}

bool TQvrText::ReadInt64(const QByteArray &S, qint64 &AValue)
{
    return readInt64(S, AValue);
}

QString TQvrText::RoundedDigits(double AValue, int ADecimals)
{
    if (!std::isfinite(AValue))
        return {};
    ADecimals = qMax(ADecimals, 0);
    QByteArray scaled; // |AValue| * 10^ADecimals as a whole number, rounded
    if (AValue != 0) {
        const Significant sig = significant(AValue);
        // keep counts the significant digits that survive. 1234.5 with no decimals keeps 4 digits
        // and looks at the fifth, a 5, to round up to 1235.
        const qsizetype keep = qsizetype(sig.pointPos) + ADecimals;
        bool roundUp = false;
        if (keep < 0) {
            // far below the last decimal kept: rounds to zero
        } else if (keep < sig.digits.size()) {
            scaled = sig.digits.left(keep);
            roundUp = sig.digits.at(keep) >= '5';
        } else {
            scaled = sig.digits + QByteArray(keep - sig.digits.size(), '0');
        }
        // Carries through trailing nines and may add a digit: 9.995 with two decimals keeps 999,
        // which rounds to 1000 and prints 10.00. With keep 0, as for 0.05 at one decimal, the
        // empty string rounds to 1 and prints 0.1.
        if (roundUp) {
            qsizetype i = scaled.size() - 1;
            while (i >= 0 && scaled.at(i) == '9')
                scaled[i--] = '0';
            if (i < 0)
                scaled.prepend('1');
            else
                scaled[i] = char(scaled.at(i) + 1);
        }
    }
    // Pads so that at least one integer digit exists; zero with two decimals becomes 000 and
    // prints 0.00.
    if (scaled.size() < ADecimals + 1)
        scaled.prepend(QByteArray(ADecimals + 1 - scaled.size(), '0'));
    QByteArray whole = scaled.left(scaled.size() - ADecimals);
    // Leading zeros come from the padding; one zero is kept for values below 1.
    while (whole.size() > 1 && whole.startsWith('0'))
        whole.remove(0, 1);
    QString result = QString::fromLatin1(whole);
    if (ADecimals > 0)
        result += QLatin1Char('.') + QString::fromLatin1(scaled.right(ADecimals));
    return result;
}

double TQvrText::Round(double AValue, int ADecimals)
{
    if (!std::isfinite(AValue))
        return AValue;
    // Parsing the rounded decimal text gives the double nearest that decimal. The sign is put back
    // afterwards because RoundedDigits drops it.
    const double magnitude = RoundedDigits(AValue, ADecimals).toDouble();
    return AValue < 0 ? -magnitude : magnitude;
}

QString TQvrText::GeneralFloat(double AValue)
{
    if (!std::isfinite(AValue))
        return {};
    if (AValue == 0)
        return QStringLiteral("0");
    const Significant sig = significant(AValue);
    QByteArray digits = sig.digits;
    // Trailing zeros of the 15-digit expansion are dropped, so 1500 has digits 15 and pointPos 4
    // and prints 1500 through the padding branch.
    while (digits.size() > 1 && digits.endsWith('0'))
        digits.chop(1);
    const int pointPos = sig.pointPos;
    QString result = AValue < 0 ? QStringLiteral("-") : QString();
    // Exponent form is used for more than 15 integer digits, or when the first significant digit
    // lies beyond the fifth decimal place. 1.5e-6 has pointPos -5 and prints 1,5E-6, while 0.00001
    // has pointPos -4 and prints 0,00001.
    if (pointPos > 15 || pointPos < -4) {
        result += QLatin1Char(digits.at(0));
        if (digits.size() > 1)
            result += QLatin1Char(',') + QString::fromLatin1(digits.mid(1));
        result += QLatin1Char('E') + QString::number(pointPos - 1);
    } else if (pointPos <= 0) {
        result += QStringLiteral("0,") + QString(-pointPos, QLatin1Char('0')) + QString::fromLatin1(digits);
    } else if (pointPos >= digits.size()) {
        result += QString::fromLatin1(digits) + QString(pointPos - digits.size(), QLatin1Char('0'));
    } else {
        result += QString::fromLatin1(digits.left(pointPos)) + QLatin1Char(',')
                  + QString::fromLatin1(digits.mid(pointPos));
    }
    return result;
}
