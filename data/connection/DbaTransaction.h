#pragma once

#include <QString>

class TDBConnection;

// One level of the local connection's transaction, for a write made of one or
// more statements: Commit ends it, otherwise the destructor rolls it back, and
// with it the whole transaction of any caller it runs inside.
class TDbaTransaction {
public:
    // Not begun when there is no connection, when the driver refuses, or when the
    // transaction it would be part of already failed (its writes would be lost).
    TDbaTransaction();
    ~TDbaTransaction();
    TDbaTransaction(const TDbaTransaction &) = delete;
    TDbaTransaction &operator=(const TDbaTransaction &) = delete;

    bool IsActive() const { return m_connection != nullptr; }
    // False when the whole transaction is, or now was, rolled back.
    bool Commit();
    void Rollback();
    // Why the transaction was not begun or not committed.
    QString Error() const { return m_error; }

private:
    TDBConnection *m_connection = nullptr;
    QString m_error;
};
