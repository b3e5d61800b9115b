/*
 * Keeps a memory table read-only except during its own operations. Each operation opens write
 * access through a scoped TWritable, which restores read-only on exit and cancels a half-made
 * change when an exception is unwinding. TControlsDisabled likewise keeps controls off for a
 * scope, so a multi-record walk or delete repaints once. The class also adds typed fields, sums,
 * display formats and a select-all toggle kept in FSelectedAll.
 */
#include "QVRVirtualDataSet.h"

#include <exception>

namespace {

// Writable for one change; read-only again afterwards, with a half-made change dropped
// when the change fails.
class TWritable
{
public:
    // Records how many exceptions were already in flight, so the destructor can tell whether this
    // scope is being left by a new one.
    explicit TWritable(TMemTable &table)
        : m_table(table)
        , m_exceptions(std::uncaught_exceptions())
    {
        m_table.SetReadOnly(false);
    }
    ~TWritable()
    {
        // Cancel runs only when an exception thrown after construction is unwinding through this
        // scope; a normal exit keeps the change.
        if (std::uncaught_exceptions() > m_exceptions)
            m_table.Cancel();
        m_table.SetReadOnly(true);
    }
    TWritable(const TWritable &) = delete;
    TWritable &operator=(const TWritable &) = delete;

private:
    TMemTable &m_table;
    int m_exceptions;
};

class TControlsDisabled
{
public:
    explicit TControlsDisabled(TMemTable &table)
        : m_table(table)
    {
        m_table.DisableControls();
    }
    ~TControlsDisabled() { m_table.EnableControls(); }
    TControlsDisabled(const TControlsDisabled &) = delete;
    TControlsDisabled &operator=(const TControlsDisabled &) = delete;

private:
    TMemTable &m_table;
};

} // namespace

TQVRVirtualDataSet::TQVRVirtualDataSet(QObject *AOwner)
    : TMemTable(AOwner)
{
    // Starts read-only, so only the operations below can write.
    SetReadOnly(true);
}

void TQVRVirtualDataSet::AddFieldString(const QString &Name, int Size)
{
    AddField(Name, TFieldType::String, Size);
}

void TQVRVirtualDataSet::AddFieldInt32(const QString &Name)
{
    AddField(Name, TFieldType::Integer);
}

void TQVRVirtualDataSet::AddFieldInt64(const QString &Name)
{
    AddField(Name, TFieldType::LargeInt);
}

void TQVRVirtualDataSet::AddFieldBoolean(const QString &Name)
{
    AddField(Name, TFieldType::Boolean);
}

void TQVRVirtualDataSet::AddFieldDateTime(const QString &Name)
{
    AddField(Name, TFieldType::DateTime);
}

void TQVRVirtualDataSet::AddFieldMemo(const QString &Name)
{
    AddField(Name, TFieldType::Memo);
}

void TQVRVirtualDataSet::AddFieldGraphic(const QString &Name)
{
    AddField(Name, TFieldType::Graphic);
}

void TQVRVirtualDataSet::AddFieldDouble(const QString &Name, const QString &DisplayMask)
{
    AddField(Name, TFieldType::Float)->SetDisplayFormat(DisplayMask);
}

void TQVRVirtualDataSet::AddFieldMonetary(const QString &Name)
{
    // Shows two decimals with thousands grouping.
    AddFieldDouble(Name, QStringLiteral("###,###,###,##0.00"));
}

void TQVRVirtualDataSet::Reset()
{
    // Clearing the toggle means the next EnabledSelectAll(int) checks every record.
    FSelectedAll = false;
    Close();
    CreateDataSet();
}

void TQVRVirtualDataSet::ProcessData(int ARecsMax, const TProc &AProc)
{
    Q_UNUSED(ARecsMax); // fetch limit of the original engine; nothing to limit here
    TWritable writable(*this);
    BeginBatch();
    try {
        AProc();
    } catch (...) {
        // EndBatch runs before TWritable's destructor, which then cancels the pending change and
        // restores read-only as the rethrown exception leaves.
        EndBatch();
        throw;
    }
    EndBatch();
}

void TQVRVirtualDataSet::AppendData(const TProc &AProc)
{
    TWritable writable(*this);
    Append();
    AProc();
}

void TQVRVirtualDataSet::InsertData(const TProc &AProc)
{
    TWritable writable(*this);
    // Moves to the first record before inserting the new one.
    First();
    Insert();
    AProc();
    Post();
}

void TQVRVirtualDataSet::EditData(const TProc &AProc)
{
    TWritable writable(*this);
    Edit();
    AProc();
    Post();
}

void TQVRVirtualDataSet::DeleteData()
{
    TWritable writable(*this);
    Delete();
}

bool TQVRVirtualDataSet::DeleteCurrent()
{
    DeleteData();
    return true;
}

bool TQVRVirtualDataSet::DeleteFromID(TQVRObjectID ID)
{
    // Zero and negative IDs are refused without searching.
    if (ID <= 0)
        return false;
    TControlsDisabled disabled(*this);
    if (!Locate(QStringLiteral("ID"), ID))
        return false;
    DeleteData();
    return true;
}

void TQVRVirtualDataSet::DeleteFromArray(const QList<qint64> &AArray, const QString &AFieldChecked)
{
    if (!IsDataActive())
        return;
    TControlsDisabled disabled(*this);
    // Each entry deletes at most one record, the one Locate finds; entries with no match are
    // skipped.
    for (const qint64 id : AArray) {
        if (Locate(AFieldChecked, id))
            DeleteData();
    }
}

void TQVRVirtualDataSet::AddIndexDesc(const QString &Name)
{
    // The index gets the same name as the field, with the ":D" suffix appended for its second
    // argument, and becomes the current index.
    AddIndex(Name, Name + QStringLiteral(":D"));
    SetIndexName(Name);
}

void TQVRVirtualDataSet::AggregatesAdd(const QString &AExpression, const QString &AName)
{
    AddAggregate(AName, AExpression);
    SetAggregatesActive(true);
}

void TQVRVirtualDataSet::AggregatesSum(const QString &AFieldName)
{
    // For field "Total" this adds "sum(Total)" under the name "Total_SUM", which GetValueAggSUM("
    // Total ") reads back after trimming.
    AggregatesAdd(QStringLiteral("sum(") + AFieldName + QStringLiteral(")"), AFieldName + QStringLiteral("_SUM"));
}

void TQVRVirtualDataSet::AggregatesSum(const QString &AFieldName, const QString &AAggregateName)
{
    AggregatesAdd(QStringLiteral("sum(") + AFieldName + QStringLiteral(")"), AAggregateName);
}

double TQVRVirtualDataSet::GetValueAggreg(const QString &Name) const
{
    const QVariant value = AggregateValue(Name);
    return value.isNull() ? 0.0 : value.toDouble();
}

double TQVRVirtualDataSet::GetValueAggSUM(const QString &Name) const
{
    return GetValueAggreg(Name.trimmed() + QStringLiteral("_SUM"));
}

void TQVRVirtualDataSet::EnabledSelect(const QString &AField)
{
    if (!IsDataActive())
        return;
    TMemField *field = FieldByName(AField);
    TWritable writable(*this);
    Edit();
    // Flips the Boolean on the current record only.
    field->SetAsBoolean(!field->AsBoolean());
    Post();
}

void TQVRVirtualDataSet::EnabledSelectAll(int AFieldIndex)
{
    // Alternates between checking and unchecking all; from a fresh or Reset table the first call
    // checks.
    FSelectedAll = !FSelectedAll;
    EnabledSelectAll(AFieldIndex, FSelectedAll);
}

void TQVRVirtualDataSet::EnabledSelectAll(int AFieldIndex, bool AChecked)
{
    if (!IsDataActive())
        return;
    TMemField *field = Field(AFieldIndex);
    if (!field)
        return;
    // Bookmarks first: a record may move (or leave a filter) once its value changes.
    QList<TBookmark> records;
    // Bookmarks are taken for rows 0 to RecordCount() - 1 before any change, and records whose
    // bookmark no longer resolves are skipped.
    for (int row = 0; row < RecordCount(); ++row)
        records << BookmarkAt(row);
    {
        TControlsDisabled disabled(*this);
        TWritable writable(*this);
        for (const TBookmark bookmark : records) {
            if (!GotoBookmark(bookmark))
                continue;
            Edit();
            field->SetAsBoolean(AChecked);
            Post();
        }
    }
    // Runs after both guards have ended, so the table is read-only and controls are on again when
    // the first record is shown.
    First();
}

void TQVRVirtualDataSet::FormatNumeric(const QString &AFieldName, const QString &Mask)
{
    if (AFieldName.trimmed().isEmpty() || Mask.trimmed().isEmpty())
        return;
    TMemField *field = FieldByName(AFieldName);
    // Non-numeric fields keep their format; both display and edit formats take the same mask.
    if (!field->IsNumeric())
        return;
    field->SetDisplayFormat(Mask);
    field->SetEditFormat(Mask);
}

void TQVRVirtualDataSet::FormatDateTime(const QString &AMask)
{
    // A blank mask passes an empty string to the table-wide setting.
    SetDateTimeDisplayFormat(AMask.trimmed().isEmpty() ? QString() : AMask);
}

void TQVRVirtualDataSet::FormatDateTime(const QString &AField, const QString &AMask)
{
    if (AMask.trimmed().isEmpty())
        return;
    TMemField *field = FieldByName(AField);
    field->SetDisplayFormat(AMask);
    field->SetEditMask(AMask);
}

void TQVRVirtualDataSet::Scan(const TProc &AProc)
{
    if (!IsDataActive())
        return;
    // A pending insert or edit is posted before the cursor moves.
    PostInsertingOrEditing();
    const TBookmark position = GetBookmark();
    {
        TControlsDisabled disabled(*this);
        First();
        while (!Eof()) {
            AProc();
            Next();
        }
        // Restored only when the walk completes; after an exception the controls still come back
        // on through the guard's destructor.
        GotoBookmark(position);
    }
}

void TQVRVirtualDataSet::PosCurrent(const TProc &AProc)
{
    const TBookmark position = GetBookmark();
    AProc();
    // If AProc throws, the cursor stays where AProc left it.
    GotoBookmark(position);
}

void TQVRVirtualDataSet::PostInsertingOrEditing()
{
    if (State() == TDataSetState::Edit || State() == TDataSetState::Insert)
        Post();
}

bool TQVRVirtualDataSet::IsDataActive() const
{
    // True only when the table is open and has a current record.
    return Active() && CurrentRow() >= 0;
}

qint64 TQVRVirtualDataSet::GetInt64(const QString &AFieldName) const
{
    // -1 stands for no current record; GetBol gives false in that case.
    return IsDataActive() ? FieldByName(AFieldName)->AsLargeInt() : -1;
}

bool TQVRVirtualDataSet::GetBol(const QString &AFieldName) const
{
    return IsDataActive() && FieldByName(AFieldName)->AsBoolean();
}

void TQVRVirtualDataSet::OpenAndAppend()
{
    if (!Active())
        CreateDataSet();
    // The table stays writable until a later operation's TWritable sets it read-only again.
    SetReadOnly(false);
}
