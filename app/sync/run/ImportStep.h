#pragma once

#include "RowBatch.h"

#include <QString>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class TDBConnection;
class TDataSetVirtual;
class TDbaPersistBase;
class TMemTable;
class TObjBase;
class TSyncLog;
class TSyncRunReport;

// One download step of a synchronization: what differs from step to step. The
// routine that runs it (RunImportStep) is the same for every step.
struct TImportStep {
    // The server exchange: makes the client, calls SetUsuarioLogado where the step
    // does, the method, Close where the step does, and hands over the rows.
    std::function<std::unique_ptr<TDataSetVirtual>()> Fetch;

    // The header, "%1" standing for the row count. It always goes to the status box;
    // also to the log and to the status text where these say so. A quiet step shows
    // no header, no status text and no counter.
    QString Header;
    bool HeaderToLog = false;
    bool HeaderToStatusText = false;
    bool Quiet = false;

    // The row's record and the table it is written to (the record is set on the table).
    TObjBase *Record = nullptr;
    TDbaPersistBase *Table = nullptr;
    // Column of the reply -> column of the record, filled in this order.
    std::vector<std::pair<QString, int>> Columns;
    // What a plain copy cannot say (joined or trimmed texts, constants).
    std::function<void(const TMemTable &row, TObjBase &record)> Fill;
    // The text of the row in the status text and in a failure's log entry.
    std::function<QString(const TObjBase &record)> Label;
    // Whether a row that exists is updated (otherwise it is inserted); by default when found.
    std::function<bool(bool found, const TObjBase &record)> UpdateWhen;
    // Runs after every row, written or not (said by written), in the step's transaction;
    // its exceptions end the step.
    std::function<void(const TObjBase &record, bool written)> AfterRow;
    // Runs once after the last row, in the step's transaction.
    std::function<void()> AfterRows;

    // A failing row is logged as label + " -> " + the table's message; some steps do not look.
    bool LogFailures = true;
    bool EmptyLogAtEnd = false;
    bool StepProgress = true;
};

// Where a step reports and writes.
struct TImportContext {
    TDBConnection &Connection;
    TSyncRunReport &Report;
    TSyncLog &Log;
    int RowsPerTransaction = TRowBatch::kRowsPerTransaction;
};

// Fetches the step's rows and upserts each into its table, row failures logged and
// undone on their own. Returns the number of rows received. Exceptions (server,
// connection, a reply without a column the step needs, a database error outside the
// table classes) end the step after committing the rows already written.
int RunImportStep(const TImportStep &step, TImportContext &context);

// Whether a fetched row (0-based) can be copied into the step's record, so that it
// reaches Update or Insert and AfterRow; the cursor of rows does not move.
bool RowCopies(const TImportStep &step, const TMemTable &rows, int row);
