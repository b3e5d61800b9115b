/*
 * Checks TQvrDateTime conversions between a day-count double and Qt types. Day 0 is 30 December
 * 1899 at midnight and the fraction is the time of day. The tests cover rounding near midnight,
 * the supported range, invalid Qt values, and the current day.
 */
#include "QvrDateTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {
constexpr double Hour = 1.0 / 24;
}

TEST(QvrDateTime, DayCounts_MatchTheCalendarBothWays)
{
    struct Case { double days; QDateTime moment; };
    const Case cases[] = {
        {0.0, QDateTime(QDate(1899, 12, 30), QTime(0, 0))},
        {1.0, QDateTime(QDate(1899, 12, 31), QTime(0, 0))},
        {36526.0, QDateTime(QDate(2000, 1, 1), QTime(0, 0))},
        {44957.0 + 10 * Hour + 20.0 / 1440, QDateTime(QDate(2023, 1, 31), QTime(10, 20))},
        {45351.5, QDateTime(QDate(2024, 2, 29), QTime(12, 0))},
        // Before day 0 the fraction still counts forward from midnight.
        {-1.25, QDateTime(QDate(1899, 12, 29), QTime(6, 0))},
    };
    for (const Case &c : cases) {
        // Each row is converted in both directions, and date and time separately, so all four
        // readers must agree.
        EXPECT_EQ(TQvrDateTime::ToQDateTime(c.days), c.moment) << c.days;
        EXPECT_NEAR(TQvrDateTime::FromQDateTime(c.moment), c.days, 1e-9) << c.days;
        EXPECT_EQ(TQvrDateTime::ToQDate(c.days), c.moment.date()) << c.days;
        EXPECT_EQ(TQvrDateTime::ToQTime(c.days), c.moment.time()) << c.days;
    }
}

TEST(QvrDateTime, FractionCloseToMidnight_RoundsIntoTheNextDay)
{
    // 1e-10 of a day is far below a millisecond, so the time rounds up to midnight and the date
    // moves on to the next day.
    const double almostNextDay = 44957.0 + 1.0 - 1e-10;
    EXPECT_EQ(TQvrDateTime::ToQDateTime(almostNextDay), QDateTime(QDate(2023, 2, 1), QTime(0, 0)));
}

TEST(QvrDateTime, ValuesOutsideTheCalendar_GiveNoDate)
{
    // 2958466 is one day past 31 December 9999 and -693594 is one day before 1 January 0001; the
    // two limits are confirmed below.
    const double values[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(), 1e300, -1e300, 2958466.0, -693594.0};
    for (double value : values) {
        EXPECT_FALSE(TQvrDateTime::ToQDateTime(value).isValid()) << value;
        EXPECT_FALSE(TQvrDateTime::ToQDate(value).isValid()) << value;
        EXPECT_FALSE(TQvrDateTime::ToQTime(value).isValid()) << value;
    }
    EXPECT_EQ(TQvrDateTime::ToQDate(-693593.0), QDate(1, 1, 1));
    EXPECT_EQ(TQvrDateTime::ToQDate(2958465.0), QDate(9999, 12, 31));
}

TEST(QvrDateTime, InvalidQtValues_GiveDayZero)
{
    EXPECT_EQ(TQvrDateTime::FromQDateTime(QDateTime()), 0.0);
    EXPECT_EQ(TQvrDateTime::FromQDate(QDate()), 0.0);
    EXPECT_EQ(TQvrDateTime::FromQTime(QTime()), 0.0);
    // 18 hours is 18 / 24 = 0.75 of a day.
    EXPECT_DOUBLE_EQ(TQvrDateTime::FromQTime(QTime(18, 0)), 0.75);
}

TEST(QvrDateTime, TodayAndNow_AreTheCurrentDay)
{
    // The date is read before and after so a run crossing midnight still passes. Today has no
    // fractional part, and Now is not earlier than Today.
    const QDate before = QDate::currentDate();
    const double today = TQvrDateTime::Today();
    const double now = TQvrDateTime::Now();
    const QDate after = QDate::currentDate();
    EXPECT_EQ(today, std::floor(today));
    EXPECT_GE(now, today);
    EXPECT_TRUE(TQvrDateTime::ToQDate(today) == before || TQvrDateTime::ToQDate(today) == after);
}
