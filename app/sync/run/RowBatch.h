#pragma once

#include <functional>

class TDBConnection;

// The writes of one import step, in local transactions of a few thousand rows instead
// of one per row (each commit is a forced disk write). A row whose write fails is
// undone on its own and the rows around it stay: a row of several writes runs inside a
// savepoint; one whose only write is a single statement needs none, as the engine undoes
// a failed statement by itself. What was written is committed at the end of the step, and also when an
// exception leaves the step, so rows already written stay written.
class TRowBatch {
public:
    // Rows per transaction: enough that the commits' disk writes are a small part of
    // a step, few enough that the engine's undo log of a transaction stays small.
    static constexpr int kRowsPerTransaction = 2000;

    explicit TRowBatch(TDBConnection &connection, int rowsPerTransaction = kRowsPerTransaction);
    ~TRowBatch();
    TRowBatch(const TRowBatch &) = delete;
    TRowBatch &operator=(const TRowBatch &) = delete;

    // Runs the writes of one row. False when they reported a failure (then they were
    // undone). Exceptions of write pass through, the row undone.
    bool Row(const std::function<bool()> &write);
    // The same for a row whose only write is one statement (reads around it allowed),
    // without the cost of a savepoint.
    bool Statement(const std::function<bool()> &write);
    // Commits the rows written so far. Throws TDatabaseError when that fails.
    void Commit();

private:
    void begin();
    bool run(const std::function<bool()> &write, bool oneStatement);

    TDBConnection &m_connection;
    int m_rowsPerTransaction;
    int m_rows = 0;
    bool m_open = false;
};
