#pragma once

#include <QString>

// A comma-separated list of codes that goes into an "in(...)" condition. The
// text written into the statement is rebuilt from the numbers read, so nothing
// but digits, signs and commas can reach it.
class TSqlIntegerList {
public:
    // True when every item of AList is a whole number within 32 bits; ASqlList is
    // then the numbers joined by commas. Blanks around items are allowed; an
    // empty item is not.
    static bool Read(const QString &AList, QString &ASqlList);
    // The refusal shown for a list that Read does not accept.
    static QString ErrorText(const QString &AList);
};
