#pragma once

#include "MemField.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class TFilterExpression;

enum class TDataSetState { Inactive, Browse, Edit, Insert };

enum class TLocateOption { CaseInsensitive = 0x1, PartialKey = 0x2 };
Q_DECLARE_FLAGS(TLocateOptions, TLocateOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TLocateOptions)

// Our in-memory table: typed fields, records, a current-record cursor with
// append/edit/post/cancel/delete, a text filter, sorting by index fields, aggregates,
// a master/detail link, bookmarks, a read-only flag and a batch mode for bulk fills.
//
// The records seen through the cursor (the "view") are those that pass the master link
// and the filter, in index order (insertion order without an index). Grids follow the
// view through the row signals; while controls are disabled or a batch runs they get
// one reset at the end instead.
class TMemTable : public QObject
{
    Q_OBJECT

public:
    using TBookmark = qint64; // 0 is no bookmark
    using TEvent = std::function<void(TMemTable &)>;

    explicit TMemTable(QObject *parent = nullptr);
    ~TMemTable() override;

    // Fields. Adding or removing fields closes nothing but is only allowed while closed.
    TMemField *AddField(const QString &name, TFieldType type, int size = 0, bool required = false);
    void ClearFields();
    int FieldCount() const { return static_cast<int>(m_fields.size()); }
    TMemField *Field(int index) const;
    TMemField *FindField(const QString &name) const;
    TMemField *FieldByName(const QString &name) const; // throws when there is none
    int FieldIndex(const QString &name) const;

    // Storage.
    void CreateDataSet(); // opens an empty table with the current fields
    void Close();         // drops the records
    bool Active() const { return m_state != TDataSetState::Inactive; }
    void EmptyDataSet();
    TDataSetState State() const { return m_state; }

    // Cursor over the view. CurrentRow is 0-based, -1 when there is no current record.
    void First();
    void Last();
    void Next();
    void Prior();
    bool MoveTo(int row);
    bool Bof() const { return m_bof; }
    bool Eof() const { return m_eof; }
    int CurrentRow() const;
    int RecordCount() const;
    bool IsEmpty() const { return RecordCount() == 0; }
    bool Locate(const QString &fieldNames, const QVariantList &values, TLocateOptions options = {});
    bool Locate(const QString &fieldName, const QVariant &value, TLocateOptions options = {});

    // Changes. Moving the cursor posts a pending change first (or drops an untouched insert).
    void Append();
    void Insert(); // before the current record
    void Edit();   // on an empty table: Insert
    void Post();
    void Cancel();
    void Delete();
    void AppendRecord(const QVariantList &values);
    void CheckBrowseMode();
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }

    // Values of the current record (edit buffer while editing) and of any view row.
    QVariant CurrentValue(int fieldIndex) const;
    void SetCurrentValue(int fieldIndex, const QVariant &converted);
    QVariant ValueAt(int row, int fieldIndex) const;
    QVariant ValueAt(int row, const QString &fieldName) const;

    // Filter: a TFilterExpression text, applied while Filtered is on.
    void SetFilter(const QString &text);
    QString Filter() const { return m_filterText; }
    void SetFiltered(bool filtered);
    bool Filtered() const { return m_filtered; }

    // Sorting: "FIELD1;FIELD2:D" (":D" descending) directly or through a named index.
    void SetIndexFieldNames(const QString &fields);
    QString IndexFieldNames() const { return m_indexFieldNames; }
    void AddIndex(const QString &name, const QString &fields);
    void SetIndexName(const QString &name);
    QString IndexName() const { return m_indexName; }

    // Aggregates over the view, by name.
    void AddAggregate(const QString &name, const QString &expression, const QString &displayFormat = QString());
    void SetAggregatesActive(bool active) { m_aggregatesActive = active; }
    bool AggregatesActive() const { return m_aggregatesActive; }
    bool HasAggregate(const QString &name) const;
    QVariant AggregateValue(const QString &name) const; // null when inactive, unknown or empty
    QString AggregateText(const QString &name) const;

    // Shows only the records whose detail fields equal the master's current values
    // ("A;B" lists; the detail names default to the master's). nullptr removes the link.
    void SetMasterSource(TMemTable *master, const QString &masterFields, const QString &detailFields = QString());

    TBookmark GetBookmark() const;
    TBookmark BookmarkAt(int row) const;
    bool BookmarkValid(TBookmark bookmark) const;
    bool GotoBookmark(TBookmark bookmark);

    // Grid updates: suspended between DisableControls and EnableControls (nestable).
    void DisableControls();
    void EnableControls();
    // Bulk fill: no per-row notifications and sorting deferred to EndBatch.
    void BeginBatch();
    void EndBatch();
    bool InBatch() const { return m_batch > 0; }

    // Display format of date fields that have none of their own.
    void SetDateTimeDisplayFormat(const QString &mask);
    QString DateTimeDisplayFormat() const { return m_dateTimeDisplayFormat; }

    void SetBeforeEdit(TEvent handler) { m_beforeEdit = std::move(handler); }
    void SetAfterPost(TEvent handler) { m_afterPost = std::move(handler); }
    void SetAfterScroll(TEvent handler) { m_afterScroll = std::move(handler); }

    // Called by a field whose display properties changed.
    void FieldChanged(int fieldIndex);

Q_SIGNALS:
    void rowsAboutToReset();
    void rowsReset();
    void rowAboutToBeInserted(int row);
    void rowInserted(int row);
    void rowAboutToBeRemoved(int row);
    void rowRemoved(int row);
    void rowChanged(int row);
    void fieldDisplayChanged(int fieldIndex);
    void currentChanged(int row);

private:
    struct TRecord
    {
        TBookmark id = 0;
        std::vector<QVariant> values;
        bool visible = false;
    };
    struct TSortKey
    {
        int field;
        bool descending;
    };
    struct TAggregateDef
    {
        QString name;
        QString expression;
        QString displayFormat;
        std::unique_ptr<TFilterExpression> compiled;
    };
    struct TIndexDef
    {
        QString name;
        QString fields;
    };
    // What the master link asks of a record: off, nothing passes, or these values.
    struct TLink
    {
        bool active = false;
        bool none = false;
        std::vector<int> detailFields;
        std::vector<QVariant> values;
    };

    void requireActive() const;
    void requireWritable() const;
    void requireEditing() const;
    const std::vector<TRecord *> &view() const;
    TRecord *currentRecord() const;
    TLink currentLink() const;
    bool accepts(const TRecord &record, const TLink &link) const;
    bool sortsBefore(const TRecord *a, const TRecord *b) const;
    std::vector<TSortKey> parseSortKeys(const QString &fields) const;
    void prepareDefinitions();
    void applySortKeys(std::vector<TSortKey> keys);
    void resort() const;
    void sortByKeys(std::vector<TRecord *> &records) const;
    void rebuildView(const TRecord *keepCurrent) const;
    void refreshAll();
    int viewIndexOf(const TRecord *record) const;
    int viewInsertPosition(const TRecord *record) const;
    void placeInOrder(TRecord *record);
    int insertIntoView(TRecord *record, const TLink &link); // the row, -1 when filtered out
    void removeFromView(TRecord *record);
    void setCurrent(int row);
    void scrolled();
    void masterMoved();
    void notifyDetails();
    void detach();

    bool notifying() const { return m_disabled == 0 && m_batch == 0; }
    void aboutToChangeAll();
    void changedAll();
    void flushPending();

    std::vector<std::unique_ptr<TMemField>> m_fields;
    std::vector<std::unique_ptr<TRecord>> m_records; // insertion order
    mutable std::vector<TRecord *> m_order; // all records in index order
    mutable std::vector<TRecord *> m_view;
    mutable bool m_orderDirty = false; // a batch appended to a sorted table
    mutable TRecord *m_pendingCurrent = nullptr;
    mutable int m_current = -1;
    bool m_bof = true;
    bool m_eof = true;
    TDataSetState m_state = TDataSetState::Inactive;
    std::vector<QVariant> m_buffer;
    TRecord *m_insertBefore = nullptr; // Insert: the record it goes before
    bool m_modified = false;
    bool m_readOnly = false;
    TBookmark m_nextId = 1;

    QString m_filterText;
    bool m_filtered = false;
    std::unique_ptr<TFilterExpression> m_filter;

    QString m_indexFieldNames;
    QString m_indexName;
    std::vector<TIndexDef> m_indexes;
    std::vector<TSortKey> m_sortKeys;

    std::vector<TAggregateDef> m_aggregates;
    bool m_aggregatesActive = false;

    QPointer<TMemTable> m_master;
    QStringList m_masterFields;
    QStringList m_detailFields;
    std::vector<QPointer<TMemTable>> m_details;

    int m_disabled = 0;
    int m_batch = 0;
    bool m_resetPending = false;
    bool m_currentPending = false;
    QString m_dateTimeDisplayFormat;

    TEvent m_beforeEdit;
    TEvent m_afterPost;
    TEvent m_afterScroll;
};
