#include "RowBatch.h"

#include "DBConnection.h"
#include "DatabaseError.h"

TRowBatch::TRowBatch(TDBConnection &connection, int rowsPerTransaction)
    : m_connection(connection)
    , m_rowsPerTransaction(rowsPerTransaction > 0 ? rowsPerTransaction : 1)
{
}

TRowBatch::~TRowBatch()
{
    // Leaving by an exception: keep what the finished rows wrote.
    if (m_open) {
        m_open = false;
        m_connection.CommitTransaction();
    }
}

void TRowBatch::begin()
{
    if (m_open)
        return;
    if (!m_connection.StartTransaction())
        throw TDatabaseError(m_connection.TransactionError());
    m_open = true;
    m_rows = 0;
}

bool TRowBatch::Row(const std::function<bool()> &write)
{
    return run(write, false);
}

bool TRowBatch::Statement(const std::function<bool()> &write)
{
    return run(write, true);
}

bool TRowBatch::run(const std::function<bool()> &write, bool oneStatement)
{
    begin();
    if (!(oneStatement ? m_connection.StartStatementLevel() : m_connection.StartSavepoint()))
        throw TDatabaseError(m_connection.TransactionError());
    bool done = false;
    try {
        done = write();
    } catch (...) {
        m_connection.RollbackTransaction();
        throw;
    }
    if (done)
        done = m_connection.CommitTransaction(); // false when a part failed but was not reported
    else
        m_connection.RollbackTransaction();
    if (m_connection.IsRollbackOnly()) {
        // The row could not be undone on its own: nothing of this transaction can be kept.
        m_open = false;
        m_connection.RollbackTransaction();
        throw TDatabaseError(m_connection.TransactionError());
    }
    if (++m_rows >= m_rowsPerTransaction)
        Commit();
    return done;
}

void TRowBatch::Commit()
{
    if (!m_open)
        return;
    m_open = false;
    if (!m_connection.CommitTransaction())
        throw TDatabaseError(m_connection.TransactionError());
}
