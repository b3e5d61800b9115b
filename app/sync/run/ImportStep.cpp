/*
 * Runs one download step: fetches the server's rows, copies each row's listed columns into the
 * step's record, lets Fill add the rest, then selects and updates or inserts the record through a
 * TRowBatch that groups the writes into transactions. A row with a text that cannot go into a
 * number column is logged and skipped before any write. The header, status text and counter go to
 * the report and log unless the step is quiet. RowCopies applies the same check to a row chosen by
 * index.
 */
#include "ImportStep.h"

#include "DataSetVirtual.h"
#include "DbaPersistBase.h"
#include "MemField.h"
#include "ObjBase.h"
#include "RowBatch.h"
#include "SyncLog.h"
#include "SyncRunReport.h"
#include "TableDef.h"

namespace {

// A text that is no number, bound for a number column, would silently become 0: the
// row is refused instead.
bool copies(const TObjBase &record, int index, const QVariant &value)
{
    // Only number columns fed a string are checked. Any other kind or value type passes. " 12 "
    // passes after trimming, while "12a" and an empty text fail and refuse the row.
    const TColumnKind kind = record.Table().columns.at(size_t(index)).kind;
    const bool number = kind == TColumnKind::Integer || kind == TColumnKind::SmallInt || kind == TColumnKind::Numeric;
    if (!number || value.typeId() != QMetaType::QString)
        return true;
    bool ok = false;
    value.toString().trimmed().toDouble(&ok);
    return ok;
}

// Copies a reply value into a record column, or says why it cannot.
bool copyValue(TObjBase &record, int index, const TMemField &field, QString &error)
{
    const QVariant value = field.Value();
    if (!copies(record, index, value)) {
        error = QStringLiteral("'%1' não é um valor válido para a coluna %2.").arg(value.toString(), field.FieldName());
        return false;
    }
    record.SetValue(index, value);
    return true;
}

} // namespace

int RunImportStep(const TImportStep &step, TImportContext &context)
{
    if (!step.Quiet)
        context.Report.SetStatusText(QStringLiteral("Filtrando Dados do Servidor. Aguarde..."));
    std::unique_ptr<TDataSetVirtual> rows = step.Fetch();
    // A null fetch result counts as zero rows, so the column lookup and the loop are both skipped.
    const int count = rows ? rows->RecordCount() : 0;
    const QString header = step.Quiet ? QString() : step.Header.arg(count);
    if (!step.Quiet) {
        context.Report.AddStatusLine(header);
        if (step.HeaderToLog)
            context.Log.Add(header);
        if (step.HeaderToStatusText)
            context.Report.SetStatusText(header);
    }

    TObjBase &record = *step.Record;
    // The table is bound to the record before the loop, so every Select, Update and Insert sees
    // the values the copy just put there.
    step.Table->SetObject(&record);
    // Columns are looked up once: a reply without one of them ends the step here.
    std::vector<std::pair<TMemField *, int>> fields;
    if (count > 0) {
        for (const auto &[column, index] : step.Columns)
            fields.emplace_back(rows->FieldByName(column), index);
        rows->First();
    }

    TRowBatch batch(context.Connection, context.RowsPerTransaction);
    // Next runs in the increment, so a row skipped by continue still moves the cursor. The loop
    // runs exactly count times.
    for (int i = 1; i <= count; ++i, rows->Next()) {
        // Default clears the previous row's values from columns that this reply or Fill does not
        // set.
        record.Default();
        QString invalid;
        // Copying stops at the first bad column. A non-empty invalid then skips Fill, the write
        // and AfterRow.
        for (const auto &[field, index] : fields)
            if (!copyValue(record, index, *field, invalid))
                break;
        if (step.Fill && invalid.isEmpty())
            step.Fill(*rows, record);
        const QString label = step.Label ? step.Label(record) : header;
        if (!invalid.isEmpty()) {
            if (step.LogFailures)
                context.Log.Add(label + QStringLiteral(" -> ") + invalid);
            if (!step.Quiet)
                context.Report.SetStatusText(label + QStringLiteral("  (%1/%2)").arg(i).arg(count));
            continue;
        }
        // Select, then one Insert or Update: a single write.
        const bool written = batch.Statement([&] {
            const bool found = step.Table->Select(false);
            // UpdateWhen can turn a found row into an insert, or a missing one into an update.
            const bool update = step.UpdateWhen ? step.UpdateWhen(found, record) : found;
            return update ? step.Table->Update() : step.Table->Insert();
        });
        if (!written && step.LogFailures)
            context.Log.Add(label + QStringLiteral(" -> ") + step.Table->MessageError());
        if (step.AfterRow) {
            // AfterRow runs even when the write failed. Rows refused by the copy never reach it.
            batch.Row([&] {
                step.AfterRow(record, written);
                return true;
            });
        }
        if (!step.Quiet)
            context.Report.SetStatusText(label + QStringLiteral("  (%1/%2)").arg(i).arg(count));
    }
    if (step.AfterRows) {
        batch.Row([&] {
            step.AfterRows();
            return true;
        });
    }
    // AfterRows has already been queued, so this commit also covers its work and the last partial
    // batch.
    batch.Commit();

    if (step.EmptyLogAtEnd)
        context.Log.Add(QString());
    if (step.StepProgress)
        context.Report.StepProgress();
    // The count includes refused and failed rows.
    return count;
}

// Reads values by row index through ValueAt, so the dataset's cursor is left where it was.
bool RowCopies(const TImportStep &step, const TMemTable &rows, int row)
{
    for (const auto &[column, index] : step.Columns) {
        if (!copies(*step.Record, index, rows.ValueAt(row, column)))
            return false;
    }
    return true;
}
