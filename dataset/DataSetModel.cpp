/*
 * Presents a TMemTable to Qt views as a table model. SetDataSet connects the table's row, reset
 * and current-record signals to the model's begin and end notifications, so views keep in step
 * with appends, removals and reloads. The connections are stored so they can be dropped when
 * another table is set. Columns map to fields either one to one in table order or through a
 * TDataSetColumn list. FieldOfColumn is the one lookup that every role, header, flag, edit and
 * sort goes through. Edits use the table's MoveTo, Edit and Post sequence, and sorting sets the
 * table's index field names.
 */
#include "DataSetModel.h"

#include "DataSetError.h"
#include "MemTable.h"
#include "QvrDateTime.h"

#include <QFont>
#include <QImage>

TDataSetModel::TDataSetModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void TDataSetModel::SetDataSet(TMemTable *dataSet)
{
    // The reset brackets the disconnect and the swap, so views never read a half-switched model;
    // the old table's signals stop reaching this model before the new one is connected.
    beginResetModel();
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_dataSet = dataSet;
    connectDataSet();
    endResetModel();
}

void TDataSetModel::connectDataSet()
{
    if (!m_dataSet)
        return;
    TMemTable *table = m_dataSet;
    // Each table signal is paired with the matching begin or end call, so the table must emit its
    // "about to" signal before it changes its rows and the other one after.
    m_connections << connect(table, &TMemTable::rowsAboutToReset, this, [this] { beginResetModel(); });
    m_connections << connect(table, &TMemTable::rowsReset, this, [this] { endResetModel(); });
    m_connections << connect(table, &TMemTable::rowAboutToBeInserted, this,
                             [this](int row) { beginInsertRows(QModelIndex(), row, row); });
    m_connections << connect(table, &TMemTable::rowInserted, this, [this] { endInsertRows(); });
    m_connections << connect(table, &TMemTable::rowAboutToBeRemoved, this,
                             [this](int row) { beginRemoveRows(QModelIndex(), row, row); });
    m_connections << connect(table, &TMemTable::rowRemoved, this, [this] { endRemoveRows(); });
    // A changed row refreshes every column of that row; with no columns the index range would be
    // invalid, so nothing is emitted.
    m_connections << connect(table, &TMemTable::rowChanged, this, [this](int row) {
        if (columnCount() > 0)
            Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
    m_connections << connect(table, &TMemTable::fieldDisplayChanged, this, &TDataSetModel::onFieldDisplayChanged);
    m_connections << connect(table, &TMemTable::currentChanged, this, &TDataSetModel::currentRowChanged);
    // When the table itself goes away the model is reset, and the stored connections are only
    // forgotten, because their sender no longer exists.
    m_connections << connect(table, &QObject::destroyed, this, [this] {
        beginResetModel();
        m_connections.clear();
        endResetModel();
    });
}

void TDataSetModel::SetColumns(const QList<TDataSetColumn> &columns)
{
    // A new column list changes both the count and the meaning of the columns, so a full reset is
    // needed rather than a data change.
    beginResetModel();
    m_columns = columns;
    endResetModel();
}

void TDataSetModel::SetStyleHook(TStyleHook hook)
{
    m_styleHook = std::move(hook);
    // A hook can change the look of any cell, so the whole grid is reported changed; an empty grid
    // is skipped because its index range would be invalid.
    if (rowCount() > 0 && columnCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void TDataSetModel::SetTextHook(TTextHook hook)
{
    m_textHook = std::move(hook);
    if (rowCount() > 0 && columnCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

TMemField *TDataSetModel::FieldOfColumn(int column) const
{
    if (!m_dataSet || column < 0 || column >= columnCount())
        return nullptr;
    // Without a column list, column n is field n; a listed column with an empty name gives no
    // field, and every role then treats the cell as empty.
    if (m_columns.isEmpty())
        return m_dataSet->Field(column);
    const QString &name = m_columns.at(column).FieldName;
    return name.isEmpty() ? nullptr : m_dataSet->FindField(name);
}

int TDataSetModel::ColumnOfField(const QString &fieldName) const
{
    for (int column = 0; column < columnCount(); ++column) {
        const TMemField *field = FieldOfColumn(column);
        // The name is trimmed and compared case-insensitively, so " cliente " finds CLIENTE; the
        // result is -1 when no column shows the field.
        if (field && field->FieldName().compare(fieldName.trimmed(), Qt::CaseInsensitive) == 0)
            return column;
    }
    return -1;
}

void TDataSetModel::onFieldDisplayChanged(int fieldIndex)
{
    for (int column = 0; column < columnCount(); ++column) {
        const TMemField *field = FieldOfColumn(column);
        // One field can appear in several columns, and each of them gets its header and cells
        // refreshed.
        if (!field || field->Index() != fieldIndex)
            continue;
        Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
        if (rowCount() > 0)
            Q_EMIT dataChanged(index(0, column), index(rowCount() - 1, column));
    }
}

int TDataSetModel::rowCount(const QModelIndex &parent) const
{
    // A closed table shows no rows but keeps its columns, so the headers stay while the data is
    // gone.
    if (parent.isValid() || !m_dataSet || !m_dataSet->Active())
        return 0;
    return m_dataSet->RecordCount();
}

int TDataSetModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_dataSet)
        return 0;
    return m_columns.isEmpty() ? m_dataSet->FieldCount() : static_cast<int>(m_columns.size());
}

QVariant TDataSetModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const TMemField *field = FieldOfColumn(index.column());
    // A cell without a field reads no value and shows nothing in the display, edit, check and
    // picture roles.
    const QVariant value = field ? m_dataSet->ValueAt(index.row(), field->Index()) : QVariant();

    switch (role) {
    case Qt::DisplayRole: {
        // Booleans get no text because the check state role draws them.
        if (!field || field->DataType() == TFieldType::Boolean)
            return QVariant();
        QString text = field->FormatValue(value);
        if (m_textHook)
            m_textHook(index.row(), index.column(), text);
        return text;
    }
    case Qt::EditRole:
        if (!field || value.isNull())
            return QVariant();
        switch (field->DataType()) {
        // Date and time values are stored as doubles and converted to Qt types for editors; every
        // other kind is edited as stored.
        case TFieldType::Date:
            return TQvrDateTime::ToQDate(value.toDouble());
        case TFieldType::Time:
            return TQvrDateTime::ToQTime(value.toDouble());
        case TFieldType::DateTime:
            return TQvrDateTime::ToQDateTime(value.toDouble());
        default:
            return value;
        }
    case Qt::TextAlignmentRole:
        // A cell without a field is centred horizontally; vertical centring is added to every
        // alignment.
        return QVariant::fromValue(Qt::Alignment((field ? field->Alignment() : Qt::AlignHCenter) | Qt::AlignVCenter));
    case Qt::CheckStateRole:
        if (!field || field->DataType() != TFieldType::Boolean)
            return QVariant();
        return static_cast<int>(value.toBool() ? Qt::Checked : Qt::Unchecked);
    case Qt::DecorationRole:
        if (field && field->DataType() == TFieldType::Graphic && !value.isNull()) {
            const QImage image = QImage::fromData(value.toByteArray());
            if (!image.isNull())
                return image;
        }
        return QVariant();
    case Qt::ForegroundRole:
    case Qt::BackgroundRole:
    case Qt::FontRole: {
        if (!m_styleHook)
            return QVariant();
        // The hook fills a new TCellStyle on each role request, so it can run three times per
        // cell; an unset colour or a non-bold style leaves the view's default.
        TCellStyle style;
        m_styleHook(index.row(), index.column(), style);
        if (role == Qt::ForegroundRole)
            return style.Foreground.isValid() ? QVariant(style.Foreground) : QVariant();
        if (role == Qt::BackgroundRole)
            return style.Background.isValid() ? QVariant(style.Background) : QVariant();
        if (!style.Bold)
            return QVariant();
        QFont font;
        font.setBold(true);
        return font;
    }
    case FieldNameRole:
        return field ? field->FieldName() : QString();
    case EditMaskRole:
        return field ? field->EditMask() : QString();
    default:
        return QVariant();
    }
}

QVariant TDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    const TMemField *field = FieldOfColumn(section);
    if (role == Qt::DisplayRole) {
        if (!m_columns.isEmpty() && !m_columns.at(section).Title.isEmpty())
            return m_columns.at(section).Title;
        return field ? field->DisplayLabel() : QString();
    }
    if (role == FieldNameRole)
        return field ? field->FieldName() : QString();
    return QVariant();
}

Qt::ItemFlags TDataSetModel::flags(const QModelIndex &index) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    const TMemField *field = FieldOfColumn(index.column());
    // Cells of read-only tables or fields and of binary fields stay selectable but cannot be
    // changed; Booleans become checkable instead of editable.
    if (!field || m_dataSet->ReadOnly() || field->ReadOnly() || field->IsBinary())
        return flags;
    return flags | (field->DataType() == TFieldType::Boolean ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable);
}

bool TDataSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // A change is accepted only in the role the flags allow for the field's kind: a check on a
    // Boolean, or an edit on any other kind.
    const Qt::ItemFlags itemFlags = flags(index);
    TMemField *field = FieldOfColumn(index.column());
    const bool check = role == Qt::CheckStateRole && itemFlags.testFlag(Qt::ItemIsUserCheckable);
    const bool edit = role == Qt::EditRole && itemFlags.testFlag(Qt::ItemIsEditable);
    if (!field || (!check && !edit))
        return false;
    try {
        // The table's current record moves to the edited row before Edit, so the value lands on
        // that row.
        if (!m_dataSet->MoveTo(index.row()))
            return false;
        m_dataSet->Edit();
        field->SetValue(check ? QVariant(value.toInt() == Qt::Checked) : value);
        m_dataSet->Post();
    } catch (const TDataSetError &) {
        m_dataSet->Cancel();
        return false;
    }
    return true;
}

void TDataSetModel::sort(int column, Qt::SortOrder order)
{
    const TMemField *field = FieldOfColumn(column);
    if (!field || !m_dataSet->Active())
        return;
    // Example: sorting column PRECO descending sets the index to "PRECO:D", and ascending sets
    // plain "PRECO".
    m_dataSet->SetIndexFieldNames(field->FieldName() + (order == Qt::DescendingOrder ? QStringLiteral(":D") : QString()));
}
