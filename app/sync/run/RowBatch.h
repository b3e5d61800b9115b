#pragma once

#include <functional>

class TDBConnection;

// The writes of one import step, in local transactions of a few hundred rows instead
// of one per row (each commit is a forced disk write). Every row runs inside a
// savepoint, so a row whose write fails is undone on its own and the rows around it
// stay. What was written is committed at the end of the step, and also when an
// exception leaves the step, so rows already written stay written.
class TRowBatch {
public:
    explicit TRowBatch(TDBConnection &connection, int rowsPerTransaction = 250);
    ~TRowBatch();
    TRowBatch(const TRowBatch &) = delete;
    TRowBatch &operator=(const TRowBatch &) = delete;

    // Runs the writes of one row. False when they reported a failure (then they were
    // undone). Exceptions of write pass through, the row undone.
    bool Row(const std::function<bool()> &write);
    // Commits the rows written so far. Throws TDatabaseError when that fails.
    void Commit();

private:
    void begin();

    TDBConnection &m_connection;
    int m_rowsPerTransaction;
    int m_rows = 0;
    bool m_open = false;
};
