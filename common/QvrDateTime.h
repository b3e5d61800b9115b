#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

// Dates travel through the program as a day count: day 0 is 30/12/1899 and the
// fraction is the time of day. These conversions are the one place that knows it.
// A value outside 01/01/0001 .. 31/12/9999 (or not a number) has no QDate/QTime.
class TQvrDateTime
{
public:
    static QDate Epoch() { return QDate(1899, 12, 30); }

    static double FromQDateTime(const QDateTime &AValue);
    static double FromQDate(const QDate &AValue);
    static double FromQTime(const QTime &AValue);
    static double FromParts(const QDate &ADate, const QTime &ATime);

    static QDateTime ToQDateTime(double AValue);
    static QDate ToQDate(double AValue);
    static QTime ToQTime(double AValue);

    // The current local date and time, and today at 00:00, as day counts.
    static double Now();
    static double Today();
};
