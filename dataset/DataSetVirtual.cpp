/*
 * Copies the rows of an open QSqlQuery into an in-memory table. When the target has no fields, or
 * only automatic ones, its fields are rebuilt from the query's columns. Each column's Qt type,
 * together with the Firebird column kind when the driver reports one, picks the TFieldType.
 * Otherwise the existing fields are filled by position. Rows are appended inside
 * TQVRFillTurbo::SetMem, with NULLs left unset and Firebird CHAR padding trimmed. ToDataSet wraps
 * the copy to hand back a new dataset owned by AOwner.
 */
#include "DataSetVirtual.h"

#include "DataSetError.h"
#include "QVRFillTurbo.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <vector>

namespace {

// Firebird column kinds, as its client reports them (the low bit marks nullable).
constexpr int FirebirdChar = 452;
constexpr int FirebirdShort = 500;

int firebirdType(const QSqlField &column)
{
    // Clearing the low bit makes nullable and NOT NULL columns of one kind compare equal; for
    // example, 453 and 452 both give 452.
    return column.typeID() & ~1;
}

TFieldType fieldTypeOf(const QSqlField &column, bool firebird)
{
    switch (column.metaType().id()) {
    case QMetaType::QString:
        return TFieldType::String;
    case QMetaType::QDate:
        return TFieldType::Date;
    case QMetaType::QTime:
        return TFieldType::Time;
    case QMetaType::QDateTime:
        return TFieldType::DateTime;
    case QMetaType::Short:
        return TFieldType::Smallint;
    case QMetaType::Int:
        // The Firebird driver widens SMALLINT columns to int.
        return firebird && firebirdType(column) == FirebirdShort ? TFieldType::Smallint : TFieldType::Integer;
    case QMetaType::LongLong:
        return TFieldType::LargeInt;
    case QMetaType::UShort:
        return TFieldType::Word;
    case QMetaType::SChar:
    case QMetaType::Char:
        return TFieldType::ShortInt;
    case QMetaType::UChar:
        return TFieldType::Byte;
    case QMetaType::Bool:
        return TFieldType::Boolean;
    case QMetaType::Double:
        // NUMERIC/DECIMAL columns come as doubles with their scale as precision.
        return column.precision() > 0 ? TFieldType::BCD : TFieldType::Float;
    case QMetaType::Float:
        return TFieldType::Single;
    case QMetaType::QByteArray:
        // Firebird gives text blobs their character set where binary blobs have none.
        return firebird && column.precision() > 0 ? TFieldType::Memo : TFieldType::Blob;
    default:
        // Any other column type stops the copy; it is raised before ClearFields runs, so the table
        // keeps its fields.
        throw TDataSetError(QStringLiteral("Tipo de Dado Inválido!"));
    }
}

// Fields built by an earlier copy are marked automatic, so a table holding only those may be
// rebuilt for the new query.
bool onlyAutomaticFields(const TMemTable &table)
{
    for (int i = 0; i < table.FieldCount(); ++i) {
        if (!table.Field(i)->Automatic())
            return false;
    }
    return true;
}

} // namespace

TDataSetVirtual::TDataSetVirtual(QObject *AOwner)
    : TMemTable(AOwner)
{
}

TDataSetVirtual *TDataSetVirtual::ToDataSet(QObject *AOwner, QSqlQuery &Reader)
{
    // The unique_ptr frees the dataset if the copy throws; AOwner takes it only after a complete
    // copy.
    auto dataSet = std::make_unique<TDataSetVirtual>();
    CopyToDataSet(Reader, *dataSet);
    dataSet->setParent(AOwner);
    return dataSet.release();
}

TDataSetVirtual *TDataSetVirtual::ToDataSet(QObject *AOwner, std::unique_ptr<QSqlQuery> Reader)
{
    // The reader is destroyed on return, and the dataset keeps its own copied rows.
    return ToDataSet(AOwner, *Reader);
}

void TDataSetVirtual::CopyToDataSet(QSqlQuery &Reader, TMemTable &DataSet)
{
    if (!Reader.isActive()) {
        const QString error = Reader.lastError().text();
        throw TDataSetError(error.isEmpty() ? QStringLiteral("A consulta não está aberta.") : error);
    }
    DataSet.Close();

    const QSqlRecord columns = Reader.record();
    const bool firebird = Reader.driver() && Reader.driver()->dbmsType() == QSqlDriver::Interbase;
    if (DataSet.FieldCount() == 0 || onlyAutomaticFields(DataSet)) {
        // All the types are resolved first, so an unsupported column throws before ClearFields
        // drops the current fields.
        std::vector<TFieldType> types;
        for (int i = 0; i < columns.count(); ++i)
            types.push_back(fieldTypeOf(columns.field(i), firebird));
        DataSet.ClearFields();
        for (int i = 0; i < columns.count(); ++i) {
            const QSqlField column = columns.field(i);
            const TFieldType type = types[static_cast<size_t>(i)];
            // Only strings and BCD fields take a size from the column length, and a negative
            // length from the driver becomes 0.
            const bool sized = type == TFieldType::String || type == TFieldType::BCD;
            TMemField *field = DataSet.AddField(column.name(), type, sized ? qMax(0, column.length()) : 0);
            if (type == TFieldType::BCD)
                field->SetPrecision(column.precision());
            field->SetAutomatic(true);
        }
    }

    // With designed fields, columns match fields by position, not by name; extra query columns are
    // ignored and extra fields stay empty.
    const int count = std::min(columns.count(), DataSet.FieldCount());
    // Firebird pads CHAR columns to their full width; the padding is not data.
    std::vector<bool> padded;
    for (int i = 0; i < count; ++i)
        padded.push_back(firebird && firebirdType(columns.field(i)) == FirebirdChar);

    TQVRFillTurbo::SetMem(DataSet, 0, [&](TMemTable &table) {
        while (Reader.next()) {
            table.Append();
            for (int i = 0; i < count; ++i) {
                // A NULL column is left as the appended record has it.
                if (Reader.isNull(i))
                    continue;
                QVariant value = Reader.value(i);
                if (padded[static_cast<size_t>(i)]) {
                    QString text = value.toString();
                    qsizetype end = text.size();
                    // Only trailing spaces are removed: "AB  " becomes "AB" and "   " becomes
                    // empty, while leading spaces stay.
                    while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
                        --end;
                    text.truncate(end);
                    value = text;
                }
                table.SetCurrentValue(i, table.Field(i)->Convert(value));
            }
            table.Post();
        }
    });
}
