#pragma once

#include <QString>

// Where the schema update reports its progress (a window in the program,
// nothing in tools and tests).
class TUpdateProgress
{
public:
    virtual ~TUpdateProgress() = default;
    virtual void SetMaximum(int maximum) = 0;
    virtual void SetPosition(int position) = 0;
    virtual void SetStatus(const QString &text) = 0;
};
