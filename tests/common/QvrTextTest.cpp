/*
 * Pins down TQvrText's primitives: trimming, digit filtering, rounding on the displayed digits,
 * the pt-BR general float format and strict int64 parsing. Where both QString and QByteArray
 * overloads exist, they must agree.
 */
#include "QvrText.h"

#include <gtest/gtest.h>

#include <limits>

// Strips spaces and ASCII control codes, NUL included, from both ends. A non-breaking space (0xA0)
// is kept, and an all-blank text gives an empty string.
TEST(QvrText, Trim_RemovesBlanksAndControlCodesOnly)
{
    EXPECT_EQ(TQvrText::Trim(QStringLiteral("\t\r\n  a b \x01\x1f ")), QStringLiteral("a b"));
    EXPECT_EQ(TQvrText::Trim(QString(QChar(0x00A0)) + QStringLiteral("x")), QString(QChar(0x00A0)) + QStringLiteral("x"));
    EXPECT_EQ(TQvrText::Trim(QByteArray(" \0x\0 ", 5)), QByteArray("x"));
    EXPECT_EQ(TQvrText::Trim(QStringLiteral("   ")), QString());
}

// Only '0' to '9' count, so Arabic-Indic and fullwidth digits are dropped. An embedded NUL does
// not stop the scan.
TEST(QvrText, Digits_KeepsOnlyAsciiDigits)
{
    EXPECT_EQ(TQvrText::Digits(QStringLiteral("12.345-678/x9")), QStringLiteral("123456789"));
    EXPECT_EQ(TQvrText::Digits(QStringLiteral("١٢٣ ５")), QString());
    EXPECT_EQ(TQvrText::Digits(QByteArray("a1\0002", 4)), QByteArray("12"));
}

// Rounds the decimal text a double prints as, not its binary value, so 2.345 and 1.005 round up.
// The result is the absolute value with '.' and exactly that many places. Negative places act as
// zero, and NaN gives an empty string. Round keeps the sign: -2.345 gives -2.35.
TEST(QvrText, RoundedDigits_RoundsHalfAwayFromZeroOnTheDisplayedDigits)
{
    struct Case { double value; int decimals; const char *expected; };
    const Case cases[] = {
        {0.0, 2, "0.00"},
        {1.5, 0, "2"},
        {2.5, 0, "3"},
        {-2.5, 0, "3"}, // the sign is the caller's
        {2.345, 2, "2.35"}, // binary 2.34499999... shows as 2.345
        {1.005, 2, "1.01"},
        {0.125, 2, "0.13"},
        {0.004, 2, "0.00"},
        {0.005, 2, "0.01"},
        {0.0000001, 2, "0.00"},
        {999.995, 2, "1000.00"},
        {1234.5678, 1, "1234.6"},
        {1e20, 0, "100000000000000000000"},
        {123.0, -3, "123"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TQvrText::RoundedDigits(c.value, c.decimals), QString::fromLatin1(c.expected))
            << c.value << " / " << c.decimals;
    EXPECT_EQ(TQvrText::RoundedDigits(std::numeric_limits<double>::quiet_NaN(), 2), QString());
    EXPECT_DOUBLE_EQ(TQvrText::Round(-2.345, 2), -2.35);
}

// Uses fifteen significant digits with a comma as the decimal mark. The E form, with no plus sign
// or padding, starts at exponent 15 or below -5: 999999999999999 stays plain but 1e15 is 1E15, and
// 0.00001 stays plain but 0.0000015 is 1,5E-6. Infinity gives an empty string.
TEST(QvrText, GeneralFloat_UsesFifteenDigitsAndThePtBrMark)
{
    struct Case { double value; const char *expected; };
    const Case cases[] = {
        {0.0, "0"},
        {1234.5, "1234,5"},
        {0.1, "0,1"},
        {-7.25, "-7,25"},
        {1.0 / 3, "0,333333333333333"},
        {100.0, "100"},
        {0.00001, "0,00001"},
        {0.0000015, "1,5E-6"},
        {999999999999999.0, "999999999999999"},
        {1e15, "1E15"},
        {1e20, "1E20"},
        {123456789012345678.0, "1,23456789012346E17"},
        {-2.5e-300, "-2,5E-300"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TQvrText::GeneralFloat(c.value), QString::fromLatin1(c.expected)) << c.value;
    EXPECT_EQ(TQvrText::GeneralFloat(std::numeric_limits<double>::infinity()), QString());
}

// Surrounding blanks and one sign are allowed, then ASCII digits only. Leading zeros pass. Inner
// blanks or NUL, 0x, fullwidth digits, and values one past either qint64 limit fail.
TEST(QvrText, ReadInt64_AcceptsOnlyPlainDecimalNumbers)
{
    struct Case { QString text; bool ok; qint64 value; };
    const Case cases[] = {
        {QStringLiteral("0"), true, 0},
        {QStringLiteral(" -42\t"), true, -42},
        {QStringLiteral("+7"), true, 7},
        {QStringLiteral("9223372036854775807"), true, std::numeric_limits<qint64>::max()},
        {QStringLiteral("-9223372036854775808"), true, std::numeric_limits<qint64>::min()},
        {QStringLiteral("9223372036854775808"), false, 0},
        {QStringLiteral("-9223372036854775809"), false, 0},
        {QStringLiteral("00000000000000000000000000012"), true, 12},
        {QString(QStringLiteral("12\0003")), false, 0},
        {QStringLiteral("12 3"), false, 0},
        {QStringLiteral("-"), false, 0},
        {QStringLiteral("- 1"), false, 0},
        {QString(), false, 0},
        {QString::fromUtf8("１２"), false, 0},
        {QStringLiteral("0x10"), false, 0},
    };
    for (const Case &c : cases) {
        qint64 value = 0;
        EXPECT_EQ(TQvrText::ReadInt64(c.text, value), c.ok) << c.text.toStdString();
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text.toStdString();
        }
        // The UTF-8 bytes of the same text must give the same verdict.
        EXPECT_EQ(TQvrText::ReadInt64(c.text.toUtf8(), value), c.ok) << c.text.toStdString();
    }
}
