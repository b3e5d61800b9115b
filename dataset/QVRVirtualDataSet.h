#pragma once

#include "MemTable.h"

#include <QList>

#include <functional>

using TQVRObjectID = qint64;

// A memory table that is read-only except inside its own operations, each of which
// makes it writable for the one change it makes.
class TQVRVirtualDataSet : public TMemTable
{
    Q_OBJECT

public:
    using TProc = std::function<void()>;

    explicit TQVRVirtualDataSet(QObject *AOwner = nullptr);

    void AddFieldString(const QString &Name, int Size);
    void AddFieldInt32(const QString &Name);
    void AddFieldInt64(const QString &Name);
    void AddFieldBoolean(const QString &Name);
    void AddFieldDateTime(const QString &Name);
    void AddFieldMemo(const QString &Name);
    void AddFieldGraphic(const QString &Name);
    void AddFieldDouble(const QString &Name, const QString &DisplayMask);
    void AddFieldMonetary(const QString &Name);

    // Forgets the select-all toggle and recreates empty storage from the fields.
    void Reset();
    void ProcessData(int ARecsMax, const TProc &AProc);
    // Appends a record and runs AProc, which fills and posts it.
    void AppendData(const TProc &AProc);
    void InsertData(const TProc &AProc);
    void EditData(const TProc &AProc);
    void DeleteData();
    bool DeleteCurrent();
    bool DeleteFromID(TQVRObjectID ID);
    void DeleteFromArray(const QList<qint64> &AArray, const QString &AFieldChecked);

    void AddIndexDesc(const QString &Name);
    void AggregatesAdd(const QString &AExpression, const QString &AName);
    void AggregatesSum(const QString &AFieldName);
    void AggregatesSum(const QString &AFieldName, const QString &AAggregateName);
    // 0 when aggregates are off or the value is null.
    double GetValueAggreg(const QString &Name) const;
    double GetValueAggSUM(const QString &Name) const;

    void EnabledSelect(const QString &AField);
    void EnabledSelectAll(int AFieldIndex);
    void EnabledSelectAll(int AFieldIndex, bool AChecked);

    void FormatNumeric(const QString &AFieldName, const QString &Mask);
    void FormatDateTime(const QString &AMask);
    void FormatDateTime(const QString &AField, const QString &AMask);

    void Scan(const TProc &AProc);
    void PosCurrent(const TProc &AProc);
    void PostInsertingOrEditing();
    bool IsDataActive() const;
    qint64 GetInt64(const QString &AFieldName) const;
    bool GetBol(const QString &AFieldName) const;
    void OpenAndAppend();

    bool SelectedAll() const { return FSelectedAll; }

private:
    bool FSelectedAll = false;
};
