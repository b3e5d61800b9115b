#pragma once

#include <QString>

// The failure of a synchronization as a representative reads it: the transport's
// "Socket Error # N" becomes a plain reason, with the technical text kept after it.
class TSyncFailureText {
public:
    static QString Plain(const QString &failure);
};
