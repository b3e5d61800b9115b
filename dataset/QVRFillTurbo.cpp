/*
 * Fills and walks memory tables in batches with read-only state around the work. BeginUpdate and
 * EndUpdate bracket a full refill, and each SetMem overload funnels into the TTableProc one, which
 * runs the caller's fill between them. NextData appends to whatever is already there, while
 * GetData and Scan visit every record with controls disabled.
 */
#include "QVRFillTurbo.h"

#include "MemTable.h"
#include "QVRVirtualDataSet.h"

void TQVRFillTurbo::BeginUpdate(TMemTable &ADataSet, int ARecs)
{
    Q_UNUSED(ARecs); // the fetch limit of the original engine; our tables hold everything
    // Closing and recreating the storage discards every existing record, so each SetMem starts
    // from an empty table with the same fields.
    ADataSet.Close();
    ADataSet.CreateDataSet();
    ADataSet.SetReadOnly(false);
    ADataSet.BeginBatch();
}

void TQVRFillTurbo::EndUpdate(TMemTable &ADataSet)
{
    ADataSet.EndBatch();
    ADataSet.SetReadOnly(true);
    // Puts the cursor on the first filled record, or at Eof when the fill added none.
    ADataSet.First();
}

void TQVRFillTurbo::SetMem(TMemTable &ADataSet, int ARecs, const TProc &AProc)
{
    // Wraps the parameterless callback so this overload shares the TTableProc path and its cleanup
    // on exceptions.
    SetMem(ADataSet, ARecs, [&AProc](TMemTable &) { AProc(); });
}

void TQVRFillTurbo::SetMem(TMemTable &ADataSet, int ARecs, const TTableProc &AProc)
{
    BeginUpdate(ADataSet, ARecs);
    try {
        AProc(ADataSet);
    } catch (...) {
        ADataSet.Cancel();
        EndUpdate(ADataSet);
        throw;
    }
    EndUpdate(ADataSet);
}

void TQVRFillTurbo::SetMem(TQVRVirtualDataSet &ADataSet, int ARecs, const TVirtualProc &AProc)
{
    // The lambda hands the caller the derived reference, so AProc can use the TQVRVirtualDataSet
    // members while the fill runs on the base table.
    SetMem(static_cast<TMemTable &>(ADataSet), ARecs, [&AProc, &ADataSet](TMemTable &) { AProc(ADataSet); });
}

void TQVRFillTurbo::NextData(TMemTable &ADataSet, int ARecs, const TProc &AProc)
{
    Q_UNUSED(ARecs);
    // Unlike BeginUpdate, an open table keeps its records; only a closed one gets new empty
    // storage.
    if (!ADataSet.Active())
        ADataSet.CreateDataSet();
    ADataSet.SetReadOnly(false);
    ADataSet.BeginBatch();
    try {
        AProc();
    } catch (...) {
        ADataSet.Cancel();
        ADataSet.EndBatch();
        ADataSet.SetReadOnly(true);
        throw;
    }
    ADataSet.EndBatch();
    ADataSet.SetReadOnly(true);
}

void TQVRFillTurbo::GetData(TMemTable &ADataSet, const TProc &AProc)
{
    ADataSet.DisableControls();
    try {
        ADataSet.First();
        while (!ADataSet.Eof()) {
            AProc();
            ADataSet.Next();
        }
    } catch (...) {
        ADataSet.EnableControls();
        throw;
    }
    ADataSet.EnableControls();
    // Reached only when the loop finishes; after an exception the cursor stays on the failing
    // record.
    ADataSet.First();
}

void TQVRFillTurbo::Scan(TMemTable &ADataSet, const TProc &AProc)
{
    // A closed or empty table returns without calling AProc once.
    if (!ADataSet.Active() || ADataSet.IsEmpty())
        return;
    const TMemTable::TBookmark position = ADataSet.GetBookmark();
    ADataSet.DisableControls();
    try {
        ADataSet.First();
        while (!ADataSet.Eof()) {
            AProc();
            ADataSet.Next();
        }
        // The saved position is restored only when every AProc call succeeds.
        ADataSet.GotoBookmark(position);
    } catch (...) {
        ADataSet.EnableControls();
        throw;
    }
    ADataSet.EnableControls();
}
