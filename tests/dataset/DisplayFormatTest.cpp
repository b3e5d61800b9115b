/*
 * Checks the number and date texts that TDisplayFormat builds from fixed masks. FormatFloat
 * applies a number mask and, with an empty mask, gives the same text as the general form of
 * FloatText. FormatDateTime does the same for date values, which are day counts that at builds
 * through TQvrDateTime. The expected texts always use a dot for thousands, a comma for decimals
 * and Portuguese names, whatever the default QLocale is.
 */
#include "DisplayFormat.h"
#include "QvrDateTime.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QLocale>

namespace {

// One masked-number case: the mask, the input and the exact expected text.
struct NumberCase
{
    const char *mask;
    double value;
    const char *expected;
};

// Builds the day-count value for a calendar date and time, so cases can be written as plain
// fields.
double at(int y, int m, int d, int h = 0, int n = 0, int s = 0, int ms = 0)
{
    return TQvrDateTime::FromQDateTime(QDateTime(QDate(y, m, d), QTime(h, n, s, ms)));
}

} // namespace

TEST(DisplayFormat, FormatFloat_MasksTheScreensUse)
{
    // 999.999 rounds to 1.000,00 and carries into a new thousands group; an all-# mask prints
    // nothing for zero and no leading zero for 0.5; a trailing % is printed as it stands, so 10
    // shows as 10% and not 1000%; text in single or double quotes and the R$ prefix are copied
    // unchanged.
    const NumberCase cases[] = {
        {"###,###,##0.00", 1234567.891, "1.234.567,89"},
        {"###,###,##0.00", 0, "0,00"},
        {"###,###,##0.00", 0.5, "0,50"},
        {"###,###,##0.00", 999.999, "1.000,00"},
        {"###,###,##0.00", -1234.5, "-1.234,50"},
        {"###,###,##0.00", 123, "123,00"},
        {"###,###,###,##0.00", 1234567890.1, "1.234.567.890,10"},
        {"0.###", 2, "2"},
        {"0.###", 1.5, "1,5"},
        {"0.###", 0.1234, "0,123"},
        {"0.###", 0.0005, "0,001"},
        {"#.###", 0, ""},
        {"#.###", 0.5, ",5"},
        {"#.###", 12.25, "12,25"},
        {"0.####", 3.14159, "3,1416"},
        {"0.##%", 10, "10%"},
        {"0.##%", 12.345, "12,35%"},
        {"0.00%", 7.5, "7,50%"},
        {"0.00", 2.675, "2,68"},  // rounds the shown decimal, not its binary neighbour
        {"0.00", 1.005, "1,01"},
        {"0.00", -0.001, "0,00"}, // no sign on a value that shows as zero
        {"0.00", 0.125, "0,13"},
        {"000", 7, "007"},
        {"#,##0", 1234567, "1.234.567"},
        {"R$ #,##0.00", 1500, "R$ 1.500,00"},
        {"'Total: '0", 3, "Total: 3"},
        {"0.00 \"un\"", 2, "2,00 un"},
    };
    for (const NumberCase &c : cases)
        EXPECT_EQ(TDisplayFormat::FormatFloat(QString::fromUtf8(c.mask), c.value), QString::fromUtf8(c.expected))
            << c.mask << " " << c.value;
}

TEST(DisplayFormat, FloatText_GeneralFormWithDecimalComma)
{
    // At most 15 significant digits, so 1/3 gives fifteen threes; below 0.00001, or from 1e15 up,
    // the text switches to an exponent, as 1E-6 and 1E15 show.
    const NumberCase cases[] = {
        {"", 12.5, "12,5"},
        {"", 0.1, "0,1"},
        {"", 0, "0"},
        {"", -3, "-3"},
        {"", 1234567.25, "1234567,25"},
        {"", 0.00001, "0,00001"},
        {"", 0.000001, "1E-6"},
        {"", 0.0000015, "1,5E-6"},
        {"", 1e15, "1E15"},
        {"", 123456789012345.0, "123456789012345"},
        {"", 1.0 / 3.0, "0,333333333333333"},
    };
    for (const NumberCase &c : cases) {
        EXPECT_EQ(TDisplayFormat::FloatText(c.value), QString::fromUtf8(c.expected)) << c.value;
        // An empty mask means the general form.
        EXPECT_EQ(TDisplayFormat::FormatFloat(QString(), c.value), QString::fromUtf8(c.expected)) << c.value;
    }
}

TEST(DisplayFormat, FormatFloat_IgnoresTheMachineLocale)
{
    // The default locale is put back before the checks run, so later tests see the original one
    // whatever the results.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QString money = TDisplayFormat::FormatFloat(QStringLiteral("###,###,##0.00"), 1234.5);
    const QString general = TDisplayFormat::FloatText(0.25);
    QLocale::setDefault(previous);
    EXPECT_EQ(money, QStringLiteral("1.234,50"));
    EXPECT_EQ(general, QStringLiteral("0,25"));
}

TEST(DisplayFormat, FormatDateTime_MonthAndMinuteFollowTheHour)
{
    // Every part differs, 5 March at 14:07:09.045, so a swapped day and month, or minute and
    // month, would show in the text.
    const double value = at(2023, 3, 5, 14, 7, 9, 45);
    struct Case
    {
        const char *mask;
        const char *expected;
    };
    // mm right after an hour means minutes, otherwise months; nn always means minutes; c, ddddd, t
    // and tt are the whole date-time, short date, short time and long time forms.
    const Case cases[] = {
        {"dd/mm/yyyy", "05/03/2023"},
        {"dd/mm/yyyy hh:mm:ss", "05/03/2023 14:07:09"},
        {"dd/mm/yyyy hh:nn:ss", "05/03/2023 14:07:09"},
        {"hh:mm", "14:07"},
        {"d/m/yy", "5/3/23"},
        {"yyyy-mm-dd", "2023-03-05"},
        {"hh:nn:ss.zzz", "14:07:09.045"},
        {"h'h'nn", "14h07"},
        {"c", "05/03/2023 14:07:09"},
        {"ddddd", "05/03/2023"},
        {"t", "14:07"},
        {"tt", "14:07:09"},
        {"mm/yyyy", "03/2023"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TDisplayFormat::FormatDateTime(QString::fromUtf8(c.mask), value), QString::fromUtf8(c.expected))
            << c.mask;
}

TEST(DisplayFormat, FormatDateTime_DayZeroIsEmptyAndMidnightHidesTheTime)
{
    // Day 0 is an empty value and gives empty text, with a mask or without one.
    EXPECT_EQ(TDisplayFormat::FormatDateTime(QStringLiteral("dd/mm/yyyy"), 0), QString());
    EXPECT_EQ(TDisplayFormat::DateTimeText(0), QString());
    // Without a mask, exact midnight shows only the date, while one second later shows the time
    // too.
    EXPECT_EQ(TDisplayFormat::DateTimeText(at(2024, 1, 1)), QStringLiteral("01/01/2024"));
    EXPECT_EQ(TDisplayFormat::DateTimeText(at(2024, 1, 1, 0, 0, 1)), QStringLiteral("01/01/2024 00:00:01"));
    EXPECT_EQ(TDisplayFormat::FormatDateTime(QString(), at(2024, 12, 31, 23, 59, 59)),
              QStringLiteral("31/12/2024 23:59:59"));
    // A pure time of day is still shown with its date part (31/12/1899 for 1.5).
    EXPECT_EQ(TDisplayFormat::FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), 1.5), QStringLiteral("31/12/1899 12:00"));
}

TEST(DisplayFormat, FormatDateTime_NamesArePortuguese)
{
    // dddd and mmmm give the full day and month names.
    const double value = at(2024, 1, 7); // a Sunday
    EXPECT_EQ(TDisplayFormat::FormatDateTime(QStringLiteral("dddd"), value), QStringLiteral("domingo"));
    EXPECT_EQ(TDisplayFormat::FormatDateTime(QStringLiteral("mmmm"), value), QStringLiteral("janeiro"));
}
