#pragma once

#include <QString>

// Display masks as the screens write them, always rendered in pt_BR (decimal comma,
// "." grouping, dd/mm/yyyy) whatever the machine locale is.
class TDisplayFormat
{
public:
    // Number masks: "0" digit, "#" optional digit, "." decimal point, "," anywhere before
    // the point turns on thousands grouping; other characters and quoted text are copied.
    // "%" is plain text: the value is not scaled. An empty mask gives FloatText.
    static QString FormatFloat(const QString &mask, double value);

    // Date masks: d dd ddd dddd ddddd, m mm mmm mmmm (m/mm right after an hour are
    // minutes), yy yyyy, h hh, n nn, s ss, z zzz, c, t, tt, "/" and ":", quoted text.
    // Day 0 gives an empty text. An empty mask gives DateTimeText.
    static QString FormatDateTime(const QString &mask, double value);

    // Up to 15 significant digits, no grouping; scientific ("1E-6") below 0.00001.
    static QString FloatText(double value);
    // dd/mm/yyyy, followed by hh:nn:ss when the time is not midnight; empty for day 0.
    static QString DateTimeText(double value);
};
