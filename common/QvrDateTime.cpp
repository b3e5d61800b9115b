/*
 * Converts between day counts and Qt dates, times and local date-times. split turns a count into
 * whole days and milliseconds with a range check, and every To conversion goes through it. The
 * From conversions count days from Epoch and then add or subtract the time fraction, so a count
 * before day 0 still reads its fraction as a time of day.
 */
#include "QvrDateTime.h"

#include <cmath>

namespace {
constexpr qint64 MsecsPerDay = 86400000;
// 01/01/0001 and 01/01/10000 as day counts: the range a date may take.
constexpr double FirstDay = -693593.0;
constexpr double PastLastDay = 2958466.0;

// Whole days and milliseconds of a day count; before day 0 the fraction still
// counts forward from midnight (-1.25 is 29/12/1899 06:00).
bool split(double AValue, qint64 &ADays, qint64 &AMsecs)
{
    // NaN and infinity fail isfinite, and counts outside the range give no date.
    if (!std::isfinite(AValue) || AValue < FirstDay || AValue >= PastLastDay)
        return false;
    // Rounding to whole milliseconds can carry into the next day: 0.9999999999 rounds to 86400000
    // ms, which is day 1 at 00:00. For -1.25 the total is 108000000, so days is 1 (then -1) and
    // msecs is 21600000.
    const qint64 total = std::llround(std::fabs(AValue) * MsecsPerDay);
    ADays = total / MsecsPerDay;
    AMsecs = total % MsecsPerDay;
    if (AValue < 0)
        ADays = -ADays;
    return true;
}
} // namespace

double TQvrDateTime::FromParts(const QDate &ADate, const QTime &ATime)
{
    if (!ADate.isValid())
        return 0;
    const double days = static_cast<double>(Epoch().daysTo(ADate));
    const double fraction = ATime.isValid() ? double(ATime.msecsSinceStartOfDay()) / MsecsPerDay : 0.0;
    // Before day 0 the fraction is subtracted, so day -1 at 06:00 gives -1.25.
    return days < 0 ? days - fraction : days + fraction;
}

double TQvrDateTime::FromQDateTime(const QDateTime &AValue)
{
    if (!AValue.isValid())
        return 0;
    // A UTC or offset value is turned into local time first, so the count holds the local wall
    // clock.
    const QDateTime local = AValue.timeSpec() == Qt::LocalTime ? AValue : AValue.toLocalTime();
    return FromParts(local.date(), local.time());
}

double TQvrDateTime::FromQDate(const QDate &AValue)
{
    return FromParts(AValue, QTime(0, 0));
}

double TQvrDateTime::FromQTime(const QTime &AValue)
{
    return AValue.isValid() ? double(AValue.msecsSinceStartOfDay()) / MsecsPerDay : 0.0;
}

QDateTime TQvrDateTime::ToQDateTime(double AValue)
{
    qint64 days = 0;
    qint64 msecs = 0;
    if (!split(AValue, days, msecs))
        return {};
    return QDateTime(Epoch().addDays(days), QTime::fromMSecsSinceStartOfDay(int(msecs)));
}

QDate TQvrDateTime::ToQDate(double AValue)
{
    qint64 days = 0;
    qint64 msecs = 0;
    if (!split(AValue, days, msecs))
        return {};
    return Epoch().addDays(days);
}

QTime TQvrDateTime::ToQTime(double AValue)
{
    qint64 days = 0;
    qint64 msecs = 0;
    if (!split(AValue, days, msecs))
        return {};
    return QTime::fromMSecsSinceStartOfDay(int(msecs));
}

double TQvrDateTime::Now()
{
    return FromQDateTime(QDateTime::currentDateTime());
}

double TQvrDateTime::Today()
{
    return FromQDate(QDate::currentDate());
}
