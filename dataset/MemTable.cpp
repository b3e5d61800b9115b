/*
 * Keeps a dataset in memory with a cursor, an edit buffer, filtering, sorting, aggregates and
 * master/detail links. Records are owned by m_records in natural insertion order; m_order holds
 * pointers to the same records in sort order, and m_view holds the subset that passes the filter
 * and master link, which m_current indexes. Edit, Append and Insert fill m_buffer, Post writes it
 * into a record and moves that record into place in m_order and m_view without a full rebuild, and
 * Cancel drops it. Row signals go out one by one while notifying() is true; otherwise changes fold
 * into one pending reset that flushPending sends. Batches defer re-sorting and detail refreshes
 * until the outermost EndBatch.
 */
#include "MemTable.h"

#include "DataSetError.h"
#include "DisplayFormat.h"
#include "FilterExpression.h"
#include "VariantCompare.h"

#include <algorithm>

namespace {

// Splits a ';' list, trims each name and drops blanks: "A; ;B;" gives A and B.
QStringList splitNames(const QString &names)
{
    QStringList result;
    for (const QString &part : names.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString name = part.trimmed();
        if (!name.isEmpty())
            result << name;
    }
    return result;
}

} // namespace

TMemTable::TMemTable(QObject *parent)
    : QObject(parent)
{
}

TMemTable::~TMemTable()
{
    // Removes this table from its master's detail list so the master stops refreshing it.
    detach();
}

// ---------------------------------------------------------------- fields

TMemField *TMemTable::AddField(const QString &name, TFieldType type, int size, bool required)
{
    // Fields can change only while closed, since each record's values vector is indexed by field
    // position; names are unique without regard to case.
    if (Active())
        throw TDataSetError(QStringLiteral("Feche a tabela antes de alterar seus campos."));
    if (FindField(name))
        throw TDataSetError(QStringLiteral("Campo '%1' já existe.").arg(name));
    aboutToChangeAll();
    // The new field's index is its position in m_fields.
    m_fields.push_back(std::make_unique<TMemField>(this, FieldCount(), name, type, size, required));
    changedAll();
    return m_fields.back().get();
}

void TMemTable::ClearFields()
{
    if (Active())
        throw TDataSetError(QStringLiteral("Feche a tabela antes de alterar seus campos."));
    aboutToChangeAll();
    m_fields.clear();
    // These hold compiled field indexes, so they are dropped; the filter, index and aggregate
    // texts stay and are compiled again by prepareDefinitions when the table is created.
    m_filter.reset();
    m_sortKeys.clear();
    for (TAggregateDef &aggregate : m_aggregates)
        aggregate.compiled.reset();
    changedAll();
}

TMemField *TMemTable::Field(int index) const
{
    // Null for any index out of range, including FieldIndex's -1.
    return (index >= 0 && index < FieldCount()) ? m_fields[static_cast<size_t>(index)].get() : nullptr;
}

int TMemTable::FieldIndex(const QString &name) const
{
    // The name is trimmed and compared without case; the first match wins.
    const QString trimmed = name.trimmed();
    for (size_t i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i]->FieldName().compare(trimmed, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

TMemField *TMemTable::FindField(const QString &name) const
{
    return Field(FieldIndex(name));
}

TMemField *TMemTable::FieldByName(const QString &name) const
{
    TMemField *field = FindField(name);
    if (!field)
        throw TDataSetError(QStringLiteral("Campo '%1' não encontrado.").arg(name));
    return field;
}

void TMemTable::FieldChanged(int fieldIndex)
{
    // Outside notification the change joins the pending reset instead of sending its own signal.
    if (notifying())
        Q_EMIT fieldDisplayChanged(fieldIndex);
    else
        aboutToChangeAll();
}

void TMemTable::SetDateTimeDisplayFormat(const QString &mask)
{
    // Every date cell's text can depend on this mask, so all rows are reset.
    aboutToChangeAll();
    m_dateTimeDisplayFormat = mask;
    changedAll();
}

// ---------------------------------------------------------------- storage

void TMemTable::CreateDataSet()
{
    // Reopening an active table closes it first, which discards its records. prepareDefinitions
    // runs before the state changes, so a bad filter, index or aggregate text throws and leaves
    // the table closed.
    if (m_fields.empty())
        throw TDataSetError(QStringLiteral("A tabela não tem campos definidos."));
    if (Active())
        Close();
    prepareDefinitions();
    aboutToChangeAll();
    m_state = TDataSetState::Browse;
    m_current = -1;
    m_bof = m_eof = true;
    changedAll();
    // Details are refreshed against the new, empty master.
    notifyDetails();
}

void TMemTable::Close()
{
    if (!Active())
        return;
    // An edit or insert in progress is dropped, not posted.
    aboutToChangeAll();
    m_state = TDataSetState::Inactive;
    m_buffer.clear();
    m_modified = false;
    m_insertBefore = nullptr;
    m_pendingCurrent = nullptr;
    m_orderDirty = false;
    m_view.clear();
    m_order.clear();
    m_records.clear();
    m_current = -1;
    m_bof = m_eof = true;
    changedAll();
    notifyDetails();
}

void TMemTable::EmptyDataSet()
{
    requireActive();
    requireWritable();
    // Cancel runs first so no edit buffer outlives the records.
    Cancel();
    aboutToChangeAll();
    m_view.clear();
    m_order.clear();
    m_records.clear();
    m_pendingCurrent = nullptr;
    m_orderDirty = false;
    m_current = -1;
    m_bof = m_eof = true;
    changedAll();
    notifyDetails();
}

void TMemTable::requireActive() const
{
    if (!Active())
        throw TDataSetError(QStringLiteral("A tabela está fechada."));
}

void TMemTable::requireWritable() const
{
    if (m_readOnly)
        throw TDataSetError(QStringLiteral("A tabela é somente leitura."));
}

void TMemTable::requireEditing() const
{
    if (m_state != TDataSetState::Edit && m_state != TDataSetState::Insert)
        throw TDataSetError(QStringLiteral("A tabela não está em edição ou inclusão."));
}

// Compiles the stored filter, index and aggregate texts against the current field positions; each
// can throw a TDataSetError.
void TMemTable::prepareDefinitions()
{
    m_filter.reset();
    if (!m_filterText.trimmed().isEmpty()) {
        m_filter = std::make_unique<TFilterExpression>(m_filterText,
                                                       [this](const QString &name) { return FieldIndex(name); });
    }
    QString indexFields = m_indexFieldNames;
    for (const TIndexDef &index : m_indexes) {
        // A named index that matches wins over m_indexFieldNames; with no match the field list
        // applies.
        if (!m_indexName.isEmpty() && index.name.compare(m_indexName, Qt::CaseInsensitive) == 0)
            indexFields = index.fields;
    }
    m_sortKeys = parseSortKeys(indexFields);
    for (TAggregateDef &aggregate : m_aggregates) {
        aggregate.compiled = std::make_unique<TFilterExpression>(
            aggregate.expression, [this](const QString &name) { return FieldIndex(name); },
            TFilterExpression::TMode::Aggregate);
    }
}

// ---------------------------------------------------------------- view

const std::vector<TMemTable::TRecord *> &TMemTable::view() const
{
    // Every read of rows goes through here, so a re-sort deferred by a batch is applied before any
    // row number is used.
    if (m_orderDirty)
        resort();
    return m_view;
}

TMemTable::TRecord *TMemTable::currentRecord() const
{
    // Null when there is no current row. While inserting this is still the record the cursor was
    // on, not the buffer.
    const auto &records = view();
    return (m_current >= 0 && m_current < static_cast<int>(records.size())) ? records[static_cast<size_t>(m_current)]
                                                                             : nullptr;
}

TMemTable::TLink TMemTable::currentLink() const
{
    TLink link;
    // With no master the link is inactive and accepts every record.
    if (!m_master)
        return link;
    link.active = true;
    std::vector<int> masterFields;
    // Names are resolved on each call, so the link follows fields redefined since SetMasterSource.
    for (const QString &name : m_masterFields)
        masterFields.push_back(m_master->FieldIndex(name));
    for (const QString &name : m_detailFields)
        link.detailFields.push_back(FieldIndex(name));
    const bool resolved = std::none_of(masterFields.begin(), masterFields.end(), [](int i) { return i < 0; })
        && std::none_of(link.detailFields.begin(), link.detailFields.end(), [](int i) { return i < 0; });
    // An unresolved name, a closed master, or a master with no current row that is not inserting
    // gives a link that hides every detail record. While the master inserts, its values come from
    // its edit buffer through CurrentValue.
    if (!resolved || !m_master->Active() || (m_master->m_state != TDataSetState::Insert && !m_master->currentRecord())) {
        link.none = true;
        return link;
    }
    for (int index : masterFields)
        link.values.push_back(m_master->CurrentValue(index));
    return link;
}

bool TMemTable::accepts(const TRecord &record, const TLink &link) const
{
    if (link.active) {
        if (link.none)
            return false;
        // Link fields are compared case-sensitively, and a pair Compare gives no order for rejects
        // the record.
        for (size_t i = 0; i < link.detailFields.size(); ++i) {
            const auto order = TVariantCompare::Compare(record.values[static_cast<size_t>(link.detailFields[i])],
                                                        link.values[i], Qt::CaseSensitive);
            if (!order || *order != 0)
                return false;
        }
    }
    // The filter applies only while Filtered is on and a compiled expression exists.
    return !m_filtered || !m_filter || m_filter->Accepts(record.values.data());
}

bool TMemTable::sortsBefore(const TRecord *a, const TRecord *b) const
{
    // Descending keys negate the comparison; equal keys fall back to the record id, so no two
    // records tie and binary searches with this predicate find one exact place.
    for (const TSortKey &key : m_sortKeys) {
        const size_t field = static_cast<size_t>(key.field);
        int order = TVariantCompare::SortCompare(a->values[field], b->values[field]);
        if (key.descending)
            order = -order;
        if (order != 0)
            return order < 0;
    }
    return a->id < b->id;
}

// "NOME;DATA:D" gives NOME ascending and DATA descending; any text after the colon that contains a
// D, such as ":desc", makes the key descending. An unknown name throws, so callers parse before
// changing any state.
std::vector<TMemTable::TSortKey> TMemTable::parseSortKeys(const QString &fields) const
{
    std::vector<TSortKey> keys;
    for (const QString &part : splitNames(fields)) {
        const qsizetype colon = part.indexOf(QLatin1Char(':'));
        const QString name = colon < 0 ? part : part.left(colon).trimmed();
        const bool descending = colon >= 0 && part.mid(colon + 1).contains(QLatin1Char('D'), Qt::CaseInsensitive);
        const int index = FieldIndex(name);
        if (index < 0)
            throw TDataSetError(QStringLiteral("Campo '%1' não encontrado.").arg(name));
        keys.push_back({index, descending});
    }
    return keys;
}

void TMemTable::resort() const
{
    // The record to keep current is the one Post or applySortKeys left pending, otherwise the
    // record at the current row.
    const TRecord *keep = m_pendingCurrent;
    if (!keep && m_current >= 0 && m_current < static_cast<int>(m_view.size()))
        keep = m_view[static_cast<size_t>(m_current)];
    m_order.clear();
    m_order.reserve(m_records.size());
    // Rebuilt from m_records, so the unsorted order is the natural order in which Post placed
    // records.
    for (const auto &record : m_records)
        m_order.push_back(record.get());
    if (!m_sortKeys.empty())
        sortByKeys(m_order);
    m_orderDirty = false;
    m_pendingCurrent = nullptr;
    rebuildView(keep);
}

void TMemTable::sortByKeys(std::vector<TRecord *> &records) const
{
    // The same order as sortsBefore, with each key value read once: numbers as numbers,
    // texts as their sort keys. Other kinds fall back to comparing the values.
    enum class TKind : quint8 { Null, Integer, Number, Text, Other };
    // One cell per record and key, at record * keys + key: three records with two keys use six
    // cells. Text cells hold a position into texts.
    struct TCell
    {
        TKind kind = TKind::Null;
        qint64 integer = 0;
        double number = 0;
        qsizetype text = -1;
    };
    const size_t keys = m_sortKeys.size();
    std::vector<TCell> cells(records.size() * keys);
    std::vector<QString> texts;
    for (size_t r = 0; r < records.size(); ++r) {
        for (size_t k = 0; k < keys; ++k) {
            const QVariant &value = records[r]->values[static_cast<size_t>(m_sortKeys[k].field)];
            TCell &cell = cells[r * keys + k];
            switch (value.typeId()) {
            case QMetaType::UnknownType:
                break;
            case QMetaType::Int:
            case QMetaType::LongLong:
            // Booleans sort as 0 and 1 among the integers.
            case QMetaType::Bool:
                cell.kind = TKind::Integer;
                cell.integer = value.toLongLong();
                cell.number = static_cast<double>(cell.integer);
                break;
            case QMetaType::Double:
                cell.kind = TKind::Number;
                cell.number = value.toDouble();
                break;
            case QMetaType::QString:
                cell.kind = TKind::Text;
                cell.text = static_cast<qsizetype>(texts.size());
                // TextSortKey runs once per value here instead of once per comparison.
                texts.push_back(TVariantCompare::TextSortKey(value.toString()));
                break;
            default:
                cell.kind = value.isNull() ? TKind::Null : TKind::Other;
                break;
            }
        }
    }
    const auto compare = [&](size_t a, size_t b, size_t k) {
        const TCell &x = cells[a * keys + k];
        const TCell &y = cells[b * keys + k];
        // A null sorts before any value: Null against a number gives -1, which a descending key
        // turns into after.
        if (x.kind == TKind::Null || y.kind == TKind::Null)
            return int(x.kind != TKind::Null) - int(y.kind != TKind::Null);
        // Two integers compare exactly; any mix with a double compares as doubles.
        if (x.kind == TKind::Integer && y.kind == TKind::Integer)
            return int(x.integer > y.integer) - int(x.integer < y.integer);
        if ((x.kind == TKind::Integer || x.kind == TKind::Number) && (y.kind == TKind::Integer || y.kind == TKind::Number))
            return int(x.number > y.number) - int(x.number < y.number);
        if (x.kind == TKind::Text && y.kind == TKind::Text) {
            const int order = texts[static_cast<size_t>(x.text)].compare(texts[static_cast<size_t>(y.text)]);
            return int(order > 0) - int(order < 0);
        }
        const size_t field = static_cast<size_t>(m_sortKeys[k].field);
        return TVariantCompare::SortCompare(records[a]->values[field], records[b]->values[field]);
    };
    // Sorting positions and permuting afterwards lets the comparator reach both records' cells by
    // index.
    std::vector<size_t> positions(records.size());
    for (size_t i = 0; i < positions.size(); ++i)
        positions[i] = i;
    std::sort(positions.begin(), positions.end(), [&](size_t a, size_t b) {
        for (size_t k = 0; k < keys; ++k) {
            int order = compare(a, b, k);
            if (m_sortKeys[k].descending)
                order = -order;
            if (order != 0)
                return order < 0;
        }
        return records[a]->id < records[b]->id;
    });
    std::vector<TRecord *> sorted;
    sorted.reserve(records.size());
    for (const size_t position : positions)
        sorted.push_back(records[position]);
    records.swap(sorted);
}

void TMemTable::rebuildView(const TRecord *keepCurrent) const
{
    const TLink link = currentLink();
    m_view.clear();
    // Every record's visible flag is recomputed, which viewIndexOf relies on.
    for (TRecord *record : m_order) {
        record->visible = accepts(*record, link);
        if (record->visible)
            m_view.push_back(record);
    }
    // If the kept record is gone or hidden, the cursor goes to the first row, or -1 on an empty
    // view.
    m_current = keepCurrent ? viewIndexOf(keepCurrent) : -1;
    if (m_current < 0 && !m_view.empty())
        m_current = 0;
}

void TMemTable::refreshAll()
{
    aboutToChangeAll();
    // view() applies any pending sort first; the rebuild then puts the cursor on the first row
    // whatever it was on.
    view();
    rebuildView(nullptr);
    m_bof = true;
    m_eof = m_view.empty();
    changedAll();
    // setCurrent refreshes this table's details and reports the new row.
    setCurrent(m_current);
}

int TMemTable::viewIndexOf(const TRecord *record) const
{
    // The visible flag answers for hidden records without a search.
    if (!record || !record->visible)
        return -1;
    // m_view is a sorted subsequence of m_order, so a binary search works while the record still
    // has the values it was placed with. Post changes values before calling removeFromView, so the
    // search can miss, and the linear scan then finds it.
    if (!m_sortKeys.empty()) {
        const auto it = std::lower_bound(m_view.begin(), m_view.end(), record,
                                         [this](const TRecord *a, const TRecord *b) { return sortsBefore(a, b); });
        if (it != m_view.end() && *it == record)
            return static_cast<int>(it - m_view.begin());
    }
    const auto it = std::find(m_view.begin(), m_view.end(), record);
    return it == m_view.end() ? -1 : static_cast<int>(it - m_view.begin());
}

int TMemTable::viewInsertPosition(const TRecord *record) const
{
    if (!m_sortKeys.empty()) {
        const auto it = std::lower_bound(m_view.begin(), m_view.end(), record,
                                         [this](const TRecord *a, const TRecord *b) { return sortsBefore(a, b); });
        return static_cast<int>(it - m_view.begin());
    }
    // Unsorted, the record goes just before the next visible record that follows it in m_order:
    // with order A, B, C where A and C are rows 0 and 1, a new B lands at row 1. A record at the
    // end of m_order goes at the end of the view.
    if (!m_order.empty() && m_order.back() == record)
        return static_cast<int>(m_view.size());
    auto it = std::find(m_order.begin(), m_order.end(), record);
    if (it != m_order.end())
        ++it;
    for (; it != m_order.end(); ++it) {
        if ((*it)->visible)
            return viewIndexOf(*it);
    }
    return static_cast<int>(m_view.size());
}

void TMemTable::placeInOrder(TRecord *record)
{
    // Sorted, the record goes where sortsBefore places it; unsorted, before the record Insert was
    // called on, or at the end for Append or when that record is gone.
    if (!m_sortKeys.empty()) {
        const auto it = std::lower_bound(m_order.begin(), m_order.end(), record,
                                         [this](const TRecord *a, const TRecord *b) { return sortsBefore(a, b); });
        m_order.insert(it, record);
        return;
    }
    const auto before = m_insertBefore ? std::find(m_order.begin(), m_order.end(), m_insertBefore) : m_order.end();
    m_order.insert(before, record);
}

int TMemTable::insertIntoView(TRecord *record, const TLink &link)
{
    // Starts hidden so a rejected record stays out of every view search.
    record->visible = false;
    if (!accepts(*record, link))
        return -1;
    const int row = viewInsertPosition(record);
    if (notifying())
        Q_EMIT rowAboutToBeInserted(row);
    else
        aboutToChangeAll();
    m_view.insert(m_view.begin() + row, record);
    record->visible = true;
    // A cursor at or after the new row moves down with its record: current row 3 with an insert at
    // row 2 becomes row 4, and a cursor of -1 stays -1.
    if (m_current >= row)
        ++m_current;
    if (notifying())
        Q_EMIT rowInserted(row);
    return row;
}

void TMemTable::removeFromView(TRecord *record)
{
    const int row = viewIndexOf(record);
    if (row < 0)
        return;
    if (notifying())
        Q_EMIT rowAboutToBeRemoved(row);
    else
        aboutToChangeAll();
    m_view.erase(m_view.begin() + row);
    record->visible = false;
    // Rows after the removed one shift up, and a cursor on the removed last row steps back: five
    // rows, current 4, removing row 4 leaves current 3. Removing the current row elsewhere leaves
    // the cursor on the record that moved into it, and removing the only row gives -1.
    if (m_current > row || m_current >= static_cast<int>(m_view.size()))
        --m_current;
    if (notifying())
        Q_EMIT rowRemoved(row);
}

// ---------------------------------------------------------------- cursor

int TMemTable::CurrentRow() const
{
    // view() applies a pending re-sort, which may move m_current.
    view();
    return m_current;
}

int TMemTable::RecordCount() const
{
    return static_cast<int>(view().size());
}

void TMemTable::setCurrent(int row)
{
    // Details are refreshed before currentChanged goes out; when not notifying, the signal waits
    // for flushPending.
    m_current = row;
    notifyDetails();
    if (notifying())
        Q_EMIT currentChanged(m_current);
    else
        m_currentPending = true;
}

void TMemTable::scrolled()
{
    // AfterScroll runs only outside a batch.
    if (m_afterScroll && m_batch == 0)
        m_afterScroll(*this);
}

void TMemTable::First()
{
    requireActive();
    // CheckBrowseMode posts or cancels a pending edit first, and a Post that throws leaves the
    // cursor where it was.
    CheckBrowseMode();
    const bool empty = view().empty();
    m_bof = true;
    m_eof = empty;
    setCurrent(empty ? -1 : 0);
    scrolled();
}

void TMemTable::Last()
{
    requireActive();
    CheckBrowseMode();
    const int count = RecordCount();
    m_eof = true;
    m_bof = count == 0;
    // On an empty view this sets row -1 with both BOF and EOF true.
    setCurrent(count - 1);
    scrolled();
}

void TMemTable::Next()
{
    requireActive();
    CheckBrowseMode();
    if (m_current + 1 < RecordCount()) {
        m_bof = m_eof = false;
        setCurrent(m_current + 1);
        scrolled();
    } else {
        // Already on the last row: only EOF is set, the cursor does not move and AfterScroll does
        // not run.
        m_eof = true;
    }
}

void TMemTable::Prior()
{
    requireActive();
    CheckBrowseMode();
    if (m_current > 0) {
        m_bof = m_eof = false;
        setCurrent(m_current - 1);
        scrolled();
    } else {
        m_bof = true;
    }
}

bool TMemTable::MoveTo(int row)
{
    requireActive();
    if (row < 0 || row >= RecordCount())
        return false;
    CheckBrowseMode();
    // Checked again because the Post in CheckBrowseMode can change how many rows the view has.
    if (row >= RecordCount())
        return false;
    m_bof = m_eof = false;
    // Moving to the current row sends no signal and no scroll event but still clears BOF and EOF.
    if (row != m_current) {
        setCurrent(row);
        scrolled();
    }
    return true;
}

bool TMemTable::Locate(const QString &fieldNames, const QVariantList &values, TLocateOptions options)
{
    requireActive();
    const QStringList names = splitNames(fieldNames);
    // Names and values must pair up, and FieldByName throws for an unknown name before any pending
    // edit is posted.
    if (names.size() != values.size())
        throw TDataSetError(QStringLiteral("Locate: %1 campos e %2 valores.").arg(names.size()).arg(values.size()));
    std::vector<int> fields;
    for (const QString &name : names)
        fields.push_back(FieldByName(name)->Index());
    CheckBrowseMode();
    const Qt::CaseSensitivity cs =
        options.testFlag(TLocateOption::CaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const auto &records = view();
    for (size_t row = 0; row < records.size(); ++row) {
        bool match = true;
        for (size_t k = 0; k < fields.size() && match; ++k) {
            const QVariant &value = records[row]->values[static_cast<size_t>(fields[k])];
            const QVariant &wanted = values[static_cast<qsizetype>(k)];
            // Null matches only null. PartialKey is a prefix test that only text values get; other
            // values need Compare to give exactly 0.
            if (wanted.isNull() || value.isNull())
                match = wanted.isNull() && value.isNull();
            else if (options.testFlag(TLocateOption::PartialKey) && TVariantCompare::IsText(value))
                match = value.toString().startsWith(wanted.toString(), cs);
            else
                match = TVariantCompare::Compare(value, wanted, cs) == 0;
        }
        // The first matching row in view order becomes current.
        if (match)
            return MoveTo(static_cast<int>(row));
    }
    return false;
}

bool TMemTable::Locate(const QString &fieldName, const QVariant &value, TLocateOptions options)
{
    return Locate(fieldName, QVariantList{value}, options);
}

// ---------------------------------------------------------------- changes

void TMemTable::Append()
{
    requireActive();
    requireWritable();
    CheckBrowseMode();
    // No record exists until Post; the new values live only in m_buffer.
    m_buffer.assign(m_fields.size(), QVariant());
    const TLink link = currentLink();
    // Link fields are pre-filled with the master's current values, converted to the detail field's
    // kind, so the new record stays under the master. They are set directly, so no field's Changed
    // runs and the buffer still counts as unmodified.
    for (size_t i = 0; i < link.values.size(); ++i)
        m_buffer[static_cast<size_t>(link.detailFields[i])] = m_fields[static_cast<size_t>(link.detailFields[i])]->Convert(link.values[i]);
    m_insertBefore = nullptr;
    m_modified = false;
    m_state = TDataSetState::Insert;
}

void TMemTable::Insert()
{
    requireActive();
    requireWritable();
    CheckBrowseMode();
    // Taken after CheckBrowseMode, since a Post there can move the cursor, and set again after
    // Append, which clears it.
    TRecord *before = currentRecord();
    Append();
    m_insertBefore = before;
}

void TMemTable::Edit()
{
    requireActive();
    requireWritable();
    if (m_state == TDataSetState::Edit || m_state == TDataSetState::Insert)
        return;
    // When IsEmpty() is true, Edit starts an insert instead.
    if (IsEmpty()) {
        Insert();
        return;
    }
    // BeforeEdit runs before the buffer is filled and can throw to stop the edit.
    if (m_beforeEdit)
        m_beforeEdit(*this);
    m_buffer = currentRecord()->values;
    m_modified = false;
    m_state = TDataSetState::Edit;
}

void TMemTable::Post()
{
    requireActive();
    if (m_state != TDataSetState::Edit && m_state != TDataSetState::Insert)
        return;
    for (const auto &field : m_fields) {
        // A required field left null throws with its display label, and the table stays in its
        // edit state with the buffer intact.
        if (field->Required() && m_buffer[static_cast<size_t>(field->Index())].isNull())
            throw TDataSetError(QStringLiteral("Campo '%1' deve ter um valor.").arg(field->DisplayLabel()));
    }
    // In a batch with sort keys the record is not placed now; the outermost EndBatch re-sorts once
    // through view().
    const bool deferred = m_batch > 0 && !m_sortKeys.empty();
    TRecord *record = nullptr;
    int row = -1;

    if (m_state == TDataSetState::Insert) {
        auto owned = std::make_unique<TRecord>();
        // Ids only grow, so bookmarks stay unique for the life of the table.
        owned->id = m_nextId++;
        owned->values = std::move(m_buffer);
        record = owned.get();
        // An inserted record goes into m_records before the record Insert was called on, so an
        // unsorted rebuild keeps it there.
        if (m_insertBefore) {
            const auto natural = std::find_if(m_records.begin(), m_records.end(),
                                              [this](const auto &r) { return r.get() == m_insertBefore; });
            m_records.insert(natural, std::move(owned));
        } else {
            m_records.push_back(std::move(owned));
        }
        m_state = TDataSetState::Browse;
        if (deferred) {
            // Sorted once at the end of the batch (resort rebuilds the order from m_records).
            aboutToChangeAll();
            m_orderDirty = true;
            m_pendingCurrent = record;
        } else {
            // view() applies any earlier deferred sort before the incremental placement.
            view();
            placeInOrder(record);
            row = insertIntoView(record, currentLink());
        }
    } else {
        record = currentRecord();
        const int oldRow = m_current;
        record->values = std::move(m_buffer);
        m_state = TDataSetState::Browse;
        if (deferred) {
            aboutToChangeAll();
            m_orderDirty = true;
            m_pendingCurrent = record;
        } else {
            const TLink link = currentLink();
            // An edited record keeps its row when it still passes the filter and link and, when
            // sorted, still sorts between its neighbors: with keys ordering A < C < D < E < F,
            // rows A, C, E with C changed to D stay put, while C changed to F moves after E.
            const bool stays = accepts(*record, link)
                && (m_sortKeys.empty()
                    || ((oldRow == 0 || !sortsBefore(record, m_view[static_cast<size_t>(oldRow - 1)]))
                        && (oldRow + 1 >= static_cast<int>(m_view.size())
                            || !sortsBefore(m_view[static_cast<size_t>(oldRow + 1)], record))));
            if (stays) {
                row = oldRow;
                if (notifying())
                    Q_EMIT rowChanged(row);
                else
                    aboutToChangeAll();
            } else {
                removeFromView(record);
                if (!m_sortKeys.empty()) {
                    // Unsorted records keep their place in m_order.
                    m_order.erase(std::find(m_order.begin(), m_order.end(), record));
                    placeInOrder(record);
                }
                row = insertIntoView(record, link);
                // A record the filter now hides leaves the cursor on the same row number, showing
                // the next record, or on the last row when it was last.
                if (row < 0)
                    row = qMin(oldRow, static_cast<int>(m_view.size()) - 1);
            }
        }
    }
    m_buffer.clear();
    m_modified = false;
    m_insertBefore = nullptr;
    if (!deferred) {
        // With no row found, the current row is clamped into the view, or -1 when it is empty.
        if (row < 0)
            row = m_view.empty() ? -1 : qBound(0, m_current, static_cast<int>(m_view.size()) - 1);
        m_bof = m_eof = m_view.empty();
        // setCurrent runs even for an unchanged row so details follow the edited values.
        setCurrent(row);
    }
    // AfterPost also runs after a deferred Post.
    if (m_afterPost)
        m_afterPost(*this);
}

void TMemTable::Cancel()
{
    if (m_state != TDataSetState::Edit && m_state != TDataSetState::Insert)
        return;
    // An insert put nothing in the view, so only an edit's row needs repainting with its stored
    // values.
    const bool editing = m_state == TDataSetState::Edit;
    m_state = TDataSetState::Browse;
    m_buffer.clear();
    m_modified = false;
    m_insertBefore = nullptr;
    if (editing && m_current >= 0) {
        if (notifying())
            Q_EMIT rowChanged(m_current);
        else
            aboutToChangeAll();
    }
}

void TMemTable::Delete()
{
    requireActive();
    requireWritable();
    // Deleting while inserting just drops the new record.
    if (m_state == TDataSetState::Insert) {
        Cancel();
        return;
    }
    Cancel();
    TRecord *record = currentRecord();
    if (!record)
        throw TDataSetError(QStringLiteral("Não há registro para excluir."));
    // The cursor keeps its row number, now showing the next record; deleting the last of three
    // rows leaves row 1 with EOF set.
    const int row = m_current;
    removeFromView(record);
    m_order.erase(std::find(m_order.begin(), m_order.end(), record));
    if (m_pendingCurrent == record)
        m_pendingCurrent = nullptr;
    // The record is freed last because the earlier steps still use its pointer.
    m_records.erase(std::find_if(m_records.begin(), m_records.end(),
                                 [record](const auto &r) { return r.get() == record; }));
    const int count = static_cast<int>(m_view.size());
    m_bof = count == 0;
    m_eof = row >= count;
    // No AfterScroll runs here.
    setCurrent(qMin(row, count - 1));
}

void TMemTable::AppendRecord(const QVariantList &values)
{
    Append();
    // Extra values are ignored and fields past the list keep null or their link value. Each value
    // is converted and stored through SetCurrentValue, so field Changed handlers run; a conversion
    // or Post error leaves the table inserting.
    const int count = qMin(FieldCount(), static_cast<int>(values.size()));
    for (int i = 0; i < count; ++i)
        SetCurrentValue(i, m_fields[static_cast<size_t>(i)]->Convert(values[i]));
    Post();
}

void TMemTable::CheckBrowseMode()
{
    if (m_state != TDataSetState::Edit && m_state != TDataSetState::Insert)
        return;
    // Posts only when a value was set; an unchanged buffer, such as an Append holding only its
    // link fields, is dropped.
    if (m_modified)
        Post();
    else
        Cancel();
}

QVariant TMemTable::CurrentValue(int fieldIndex) const
{
    // Out-of-range indexes give null. While editing or inserting the buffer is read, so field
    // reads see unposted values.
    if (fieldIndex < 0 || fieldIndex >= FieldCount())
        return QVariant();
    if (m_state == TDataSetState::Edit || m_state == TDataSetState::Insert)
        return m_buffer[static_cast<size_t>(fieldIndex)];
    const TRecord *record = currentRecord();
    return record ? record->values[static_cast<size_t>(fieldIndex)] : QVariant();
}

void TMemTable::SetCurrentValue(int fieldIndex, const QVariant &converted)
{
    // The value must already be converted; TMemField::SetValue runs Convert before calling this.
    // The edit check comes first, so a bad index throws when not editing and is ignored otherwise.
    requireEditing();
    if (fieldIndex < 0 || fieldIndex >= FieldCount())
        return;
    m_buffer[static_cast<size_t>(fieldIndex)] = converted;
    m_modified = true;
    // Only an edit repaints its row; an insert has no row in the view yet.
    if (m_state == TDataSetState::Edit && m_current >= 0) {
        if (notifying())
            Q_EMIT rowChanged(m_current);
        else
            aboutToChangeAll();
    }
    // The field's handler runs after the value is stored, so it reads the new value and may set
    // other fields.
    m_fields[static_cast<size_t>(fieldIndex)]->Changed();
}

QVariant TMemTable::ValueAt(int row, int fieldIndex) const
{
    const auto &records = view();
    if (row < 0 || row >= static_cast<int>(records.size()) || fieldIndex < 0 || fieldIndex >= FieldCount())
        return QVariant();
    // Only an edited current row shows the buffer; an insert's buffer has no row.
    if (row == m_current && m_state == TDataSetState::Edit)
        return m_buffer[static_cast<size_t>(fieldIndex)];
    return records[static_cast<size_t>(row)]->values[static_cast<size_t>(fieldIndex)];
}

QVariant TMemTable::ValueAt(int row, const QString &fieldName) const
{
    return ValueAt(row, FieldIndex(fieldName));
}

// ---------------------------------------------------------------- filter and index

void TMemTable::SetFilter(const QString &text)
{
    if (Active())
        CheckBrowseMode();
    // Compiled before anything is stored, so a bad text throws and the old filter stays. Without
    // fields the text is kept and compiled when the table is created.
    std::unique_ptr<TFilterExpression> compiled;
    if (!text.trimmed().isEmpty() && !m_fields.empty())
        compiled = std::make_unique<TFilterExpression>(text, [this](const QString &name) { return FieldIndex(name); });
    m_filterText = text;
    m_filter = std::move(compiled);
    // Refreshing moves the cursor to the first row.
    if (Active() && m_filtered)
        refreshAll();
}

void TMemTable::SetFiltered(bool filtered)
{
    if (Active())
        CheckBrowseMode();
    m_filtered = filtered;
    // Refreshes even when the flag did not change, which also moves the cursor to the first row.
    if (Active())
        refreshAll();
}

void TMemTable::SetIndexFieldNames(const QString &fields)
{
    // Parsed before any state changes, so an unknown field throws and keeps the old order. The
    // index name is cleared because a matching index name would otherwise win in
    // prepareDefinitions.
    std::vector<TSortKey> keys = m_fields.empty() ? std::vector<TSortKey>() : parseSortKeys(fields);
    m_indexFieldNames = fields;
    m_indexName.clear();
    applySortKeys(std::move(keys));
}

void TMemTable::AddIndex(const QString &name, const QString &fields)
{
    // Only validates; a replaced index takes effect at the next SetIndexName or CreateDataSet.
    if (!m_fields.empty())
        parseSortKeys(fields);
    for (TIndexDef &index : m_indexes) {
        // Index names are unique without regard to case, so redefining one replaces its fields.
        if (index.name.compare(name, Qt::CaseInsensitive) == 0) {
            index.fields = fields;
            return;
        }
    }
    m_indexes.push_back({name, fields});
}

void TMemTable::SetIndexName(const QString &name)
{
    for (const TIndexDef &index : m_indexes) {
        if (index.name.compare(name, Qt::CaseInsensitive) == 0) {
            // The field list is cleared so this index is the one prepareDefinitions uses; an
            // unknown name throws below.
            std::vector<TSortKey> keys = m_fields.empty() ? std::vector<TSortKey>() : parseSortKeys(index.fields);
            m_indexName = index.name;
            m_indexFieldNames.clear();
            applySortKeys(std::move(keys));
            return;
        }
    }
    throw TDataSetError(QStringLiteral("Índice '%1' não encontrado.").arg(name));
}

void TMemTable::applySortKeys(std::vector<TSortKey> keys)
{
    if (Active())
        CheckBrowseMode();
    m_sortKeys = std::move(keys);
    // While closed only the keys are stored; CreateDataSet derives them again from the texts.
    if (!Active())
        return;
    aboutToChangeAll();
    // The current record is pinned so resort puts the cursor back on it at its new row.
    TRecord *keep = currentRecord();
    m_pendingCurrent = keep;
    resort();
    changedAll();
    setCurrent(m_current);
}

// ---------------------------------------------------------------- aggregates

void TMemTable::AddAggregate(const QString &name, const QString &expression, const QString &displayFormat)
{
    // Compiled before anything is replaced, so a bad expression throws and the old definition
    // stays; without fields it is compiled when the table is created.
    TAggregateDef definition{name, expression, displayFormat, nullptr};
    if (!m_fields.empty()) {
        definition.compiled = std::make_unique<TFilterExpression>(
            expression, [this](const QString &field) { return FieldIndex(field); }, TFilterExpression::TMode::Aggregate);
    }
    for (TAggregateDef &aggregate : m_aggregates) {
        if (aggregate.name.compare(name, Qt::CaseInsensitive) == 0) {
            aggregate = std::move(definition);
            return;
        }
    }
    m_aggregates.push_back(std::move(definition));
}

bool TMemTable::HasAggregate(const QString &name) const
{
    return std::any_of(m_aggregates.begin(), m_aggregates.end(), [&name](const TAggregateDef &aggregate) {
        return aggregate.name.compare(name.trimmed(), Qt::CaseInsensitive) == 0;
    });
}

QVariant TMemTable::AggregateValue(const QString &name) const
{
    // Null while aggregates are off, the table is closed, or the name is unknown or uncompiled.
    if (!m_aggregatesActive || !Active())
        return QVariant();
    for (const TAggregateDef &aggregate : m_aggregates) {
        if (aggregate.name.compare(name.trimmed(), Qt::CaseInsensitive) != 0 || !aggregate.compiled)
            continue;
        // Evaluated afresh on each call over the visible rows only, so the filter and master link
        // apply and an unposted buffer does not.
        const auto &records = view();
        return aggregate.compiled->EvaluateAggregate(static_cast<qsizetype>(records.size()), [&records](qsizetype i) {
            return records[static_cast<size_t>(i)]->values.data();
        });
    }
    return QVariant();
}

QString TMemTable::AggregateText(const QString &name) const
{
    const QVariant value = AggregateValue(name);
    if (value.isNull())
        return QString();
    for (const TAggregateDef &aggregate : m_aggregates) {
        // Numbers use the aggregate's display format; other values use toString.
        if (aggregate.name.compare(name.trimmed(), Qt::CaseInsensitive) == 0 && TVariantCompare::IsNumber(value))
            return TDisplayFormat::FormatFloat(aggregate.displayFormat, value.toDouble());
    }
    return value.toString();
}

// ---------------------------------------------------------------- master/detail

void TMemTable::SetMasterSource(TMemTable *master, const QString &masterFields, const QString &detailFields)
{
    if (master == this)
        throw TDataSetError(QStringLiteral("Uma tabela não pode ser mestre de si mesma."));
    const QStringList masterNames = splitNames(masterFields);
    // Detail fields default to the master's names, so "CODIGO" alone links CODIGO to CODIGO. A
    // null master unlinks.
    const QStringList detailNames = detailFields.trimmed().isEmpty() ? masterNames : splitNames(detailFields);
    if (master && (masterNames.isEmpty() || masterNames.size() != detailNames.size()))
        throw TDataSetError(QStringLiteral("Campos de ligação mestre/detalhe inválidos."));
    if (master) {
        // Names are only checked on tables that already have fields.
        for (const QString &name : masterNames) {
            if (master->FieldCount() > 0)
                master->FieldByName(name);
        }
        for (const QString &name : detailNames) {
            if (FieldCount() > 0)
                FieldByName(name);
        }
    }
    // Detaching first stops the old master refreshing this table and avoids a second entry when
    // relinking to the same master.
    detach();
    m_master = master;
    m_masterFields = master ? masterNames : QStringList();
    m_detailFields = master ? detailNames : QStringList();
    if (master)
        master->m_details.emplace_back(this);
    // Refreshing puts the cursor on the first linked row.
    if (Active()) {
        CheckBrowseMode();
        refreshAll();
    }
}

void TMemTable::detach()
{
    if (m_master) {
        auto &details = m_master->m_details;
        details.erase(std::remove(details.begin(), details.end(), this), details.end());
    }
    m_master = nullptr;
}

void TMemTable::masterMoved()
{
    if (!Active())
        return;
    // A modified detail edit is posted before the detail follows its master; an unmodified one is
    // dropped.
    CheckBrowseMode();
    refreshAll();
}

void TMemTable::notifyDetails()
{
    // During a batch this is skipped; the outermost EndBatch calls it once.
    if (m_batch > 0)
        return;
    // Copied because refreshing a detail refreshes its own details in turn and the list can change
    // meanwhile; destroyed details come back null and are skipped.
    const auto details = m_details;
    for (const QPointer<TMemTable> &detail : details) {
        if (detail)
            detail->masterMoved();
    }
}

// ---------------------------------------------------------------- bookmarks

TMemTable::TBookmark TMemTable::GetBookmark() const
{
    const TRecord *record = currentRecord();
    // 0 stands for no current record.
    return record ? record->id : 0;
}

TMemTable::TBookmark TMemTable::BookmarkAt(int row) const
{
    const auto &records = view();
    return (row >= 0 && row < static_cast<int>(records.size())) ? records[static_cast<size_t>(row)]->id : 0;
}

bool TMemTable::BookmarkValid(TBookmark bookmark) const
{
    // Searches every record, hidden ones included.
    return bookmark > 0 && std::any_of(m_records.begin(), m_records.end(), [bookmark](const auto &record) {
               return record->id == bookmark;
           });
}

bool TMemTable::GotoBookmark(TBookmark bookmark)
{
    if (bookmark <= 0 || !Active())
        return false;
    CheckBrowseMode();
    // Only visible rows are searched, so a bookmark to a record the filter or link hides returns
    // false.
    const auto &records = view();
    for (size_t row = 0; row < records.size(); ++row) {
        if (records[row]->id == bookmark)
            return MoveTo(static_cast<int>(row));
    }
    return false;
}

// ---------------------------------------------------------------- notifications

void TMemTable::aboutToChangeAll()
{
    // While notifying every call signals; otherwise only the first does, and the matching
    // rowsReset waits for flushPending.
    if (notifying()) {
        Q_EMIT rowsAboutToReset();
    } else if (!m_resetPending) {
        m_resetPending = true;
        Q_EMIT rowsAboutToReset();
    }
}

void TMemTable::changedAll()
{
    // When not notifying the reset stays pending.
    if (notifying())
        Q_EMIT rowsReset();
}

void TMemTable::flushPending()
{
    // Does nothing until notifying() is true again.
    if (!notifying())
        return;
    // The reset goes first so listeners have the rebuilt rows before the row number; CurrentRow
    // applies any pending re-sort.
    if (m_resetPending) {
        m_resetPending = false;
        Q_EMIT rowsReset();
    }
    if (m_currentPending) {
        m_currentPending = false;
        Q_EMIT currentChanged(CurrentRow());
    }
}

void TMemTable::DisableControls()
{
    // Calls nest; each needs a matching EnableControls.
    ++m_disabled;
}

void TMemTable::EnableControls()
{
    // Extra calls never push the count below zero.
    if (m_disabled > 0)
        --m_disabled;
    flushPending();
}

void TMemTable::BeginBatch()
{
    ++m_batch;
}

void TMemTable::EndBatch()
{
    if (m_batch == 0)
        return;
    // Only the outermost EndBatch does the deferred work.
    if (--m_batch > 0)
        return;
    // Applies the deferred re-sort, refreshes details once, then sends the pending signals.
    view();
    notifyDetails();
    flushPending();
}
