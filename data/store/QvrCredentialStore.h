#pragma once

#include <QString>

// Secrets the user asks us to remember, kept in the OS credential store.
// Calls wait for the answer. When no credential store is reachable every
// call fails quietly and later calls in the process are not attempted again.
class TQvrCredentialStore
{
public:
    static bool Write(const QString &key, const QString &secret);
    // Empty when nothing is stored under the key or the store is unreachable.
    static QString Read(const QString &key);
    static bool Remove(const QString &key);
    static bool IsAvailable();
};
