#pragma once

#include <functional>

class TMemTable;
class TQVRVirtualDataSet;

// Fast fills of a memory table: batch mode, no per-row grid updates, read-only after.
class TQVRFillTurbo
{
public:
    using TProc = std::function<void()>;
    using TTableProc = std::function<void(TMemTable &)>;
    using TVirtualProc = std::function<void(TQVRVirtualDataSet &)>;

    // Empties the table (recreated from its fields), makes it writable and enters batch mode.
    static void BeginUpdate(TMemTable &ADataSet, int ARecs);
    // Leaves batch mode, makes the table read-only and goes to its first record.
    static void EndUpdate(TMemTable &ADataSet);
    // BeginUpdate, AProc, EndUpdate; EndUpdate also runs when AProc throws, after the
    // half-filled record is dropped, and the error goes on to the caller.
    static void SetMem(TMemTable &ADataSet, int ARecs, const TProc &AProc);
    static void SetMem(TMemTable &ADataSet, int ARecs, const TTableProc &AProc);
    static void SetMem(TQVRVirtualDataSet &ADataSet, int ARecs, const TVirtualProc &AProc);
    // Adds records to an open table in batch mode; always ends read-only and out of batch.
    static void NextData(TMemTable &ADataSet, int ARecs, const TProc &AProc);
    // AProc for every record from the first with grid updates suspended, then the first record.
    static void GetData(TMemTable &ADataSet, const TProc &AProc);
    // AProc for every record, then back to the record that was current.
    static void Scan(TMemTable &ADataSet, const TProc &AProc);
};
