/*
 * Converts values between the JSON of back-office calls and the program's own types. Encode turns
 * an input into JSON by its declared kind. The To* readers check a reply value against the
 * expected kind and throw through invalid when it does not fit. Tables arrive column by column:
 * columnsOf checks the header and the cell arrays, cellValue converts each non-null cell by the
 * field type that fieldTypeOf picks, and ToTable writes the rows into a new dataset. Date-times
 * travel as text and are turned to and from day counts by DateTimeText and ParseDateTime, which
 * table date cells also use.
 */
#include "RemoteValue.h"

#include "BackOfficeConnection.h"
#include "DataSetVirtual.h"
#include "QVRFillTurbo.h"
#include "QvrDateTime.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

#include <limits>
#include <stdexcept>
#include <vector>

namespace {

// Every reply check ends here, so each failure carries the connection's invalid-reply text with a
// Portuguese detail; [[noreturn]] lets callers skip a return after it.
[[noreturn]] void invalid(const QString &detail)
{
    throw TBackOfficeError(TBackOfficeConnection::InvalidReplyText(detail));
}

// True when value is a JSON number with no fraction that fits in qint64, with it stored in number.
// toInteger gives the marker for anything else: 3.5 yields the marker and a double of 3.5, so
// false; the lowest qint64 itself yields the marker and an equal double, so true.
bool wholeNumber(const QJsonValue &value, qint64 &number)
{
    if (!value.isDouble())
        return false;
    constexpr qint64 NotWhole = std::numeric_limits<qint64>::min();
    number = value.toInteger(NotWhole);
    // The one whole number that equals the marker is told apart by its double.
    return number != NotWhole || value.toDouble() == double(NotWhole);
}

// Both bounds are inclusive: with 0 and 255, 255 passes and 256 fails.
bool integerIn(const QJsonValue &value, qint64 lowest, qint64 highest, qint64 &number)
{
    return wholeNumber(value, number) && number >= lowest && number <= highest;
}

// A non-array, or any element that is not a whole number from 0 to 255, gives false. bytes is
// sized to the array first and filled in order, so [72, 105] gives two bytes, 72 then 105.
bool bytesOf(const QJsonValue &value, QByteArray &bytes)
{
    if (!value.isArray())
        return false;
    const QJsonArray array = value.toArray();
    bytes.resize(array.size());
    char *out = bytes.data();
    for (const QJsonValue &item : array) {
        qint64 byte = 0;
        if (!integerIn(item, 0, 255, byte))
            return false;
        *out++ = static_cast<char>(byte);
    }
    return true;
}

// Column types by their dbx code.
bool fieldTypeOf(qint64 dbxType, TFieldType &type)
{
    // Codes 1 and 26 both give String, 11 and 24 both give DateTime; any code not listed gives
    // false, which columnsOf turns into an error naming the code.
    switch (dbxType) {
    case 1:
    case 26:
        type = TFieldType::String;
        return true;
    case 2:
        type = TFieldType::Date;
        return true;
    case 4:
        type = TFieldType::Boolean;
        return true;
    case 5:
        type = TFieldType::Smallint;
        return true;
    case 6:
        type = TFieldType::Integer;
        return true;
    case 7:
        type = TFieldType::Float;
        return true;
    case 8:
        type = TFieldType::BCD;
        return true;
    case 11:
    case 24:
        type = TFieldType::DateTime;
        return true;
    case 18:
        type = TFieldType::LargeInt;
        return true;
    // A blob keeps its bytes whatever it holds: a memo is text only to a caller that
    // reads the field as text, a picture may come with either code.
    case 3:
    case 33:
        type = TFieldType::Blob;
        return true;
    default:
        return false;
    }
}

// The value of a non-null cell as the field holds it; false when the cell is of another kind.
bool cellValue(TFieldType type, const QJsonValue &cell, QVariant &value)
{
    // Smallint and Integer are range-checked to 16 and 32 bits but both stored as int, so 70000
    // fails in a Smallint column. Float and BCD take any JSON number, whole ones too, as double.
    // Dates must be text in the ParseDateTime form and are stored as its day count.
    qint64 number = 0;
    switch (type) {
    case TFieldType::String:
        if (!cell.isString())
            return false;
        value = cell.toString();
        return true;
    case TFieldType::Blob: {
        QByteArray bytes;
        if (!bytesOf(cell, bytes))
            return false;
        value = bytes;
        return true;
    }
    case TFieldType::Boolean:
        if (!cell.isBool())
            return false;
        value = cell.toBool();
        return true;
    case TFieldType::Smallint:
        if (!integerIn(cell, std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max(), number))
            return false;
        value = int(number);
        return true;
    case TFieldType::Integer:
        if (!integerIn(cell, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max(), number))
            return false;
        value = int(number);
        return true;
    case TFieldType::LargeInt:
        if (!wholeNumber(cell, number))
            return false;
        value = number;
        return true;
    case TFieldType::Float:
    case TFieldType::BCD:
        if (!cell.isDouble())
            return false;
        value = cell.toDouble();
        return true;
    case TFieldType::Date:
    case TFieldType::DateTime: {
        double dayCount = 0;
        if (!cell.isString() || !TRemoteValue::ParseDateTime(cell.toString(), dayCount))
            return false;
        value = dayCount;
        return true;
    }
    default:
        return false;
    }
}

// One column of a reply: its name, its field type and its cells, indexed by row.
struct TColumn
{
    QString name;
    TFieldType type;
    QJsonArray cells;
};

// The object must hold under "table" an array of [name, code] entries and, under each name, that
// column's cell array. Names must be non-empty and distinct, since each name is also the key of
// its cells. Each cell count must equal the first column's, so a 3-row column after a 5-row one
// fails; an empty header gives an empty vector.
std::vector<TColumn> columnsOf(const QJsonValue &value)
{
    if (!value.isObject())
        invalid(QStringLiteral("esperada uma tabela."));
    const QJsonObject table = value.toObject();
    const QJsonValue header = table.value(QLatin1String("table"));
    if (!header.isArray())
        invalid(QStringLiteral("tabela sem a lista de colunas."));

    std::vector<TColumn> columns;
    QSet<QString> names;
    for (const QJsonValue &entry : header.toArray()) {
        const QJsonArray description = entry.toArray();
        // Columns are numbered from 1 in the message: a bad third header entry reports column 3.
        qint64 dbxType = 0;
        if (!entry.isArray() || description.size() < 2 || !description.at(0).isString()
            || description.at(0).toString().isEmpty() || !wholeNumber(description.at(1), dbxType))
            invalid(QStringLiteral("coluna %1 mal descrita.").arg(columns.size() + 1));
        const QString name = description.at(0).toString();
        TFieldType type;
        if (!fieldTypeOf(dbxType, type))
            invalid(QStringLiteral("coluna \"%1\" de tipo desconhecido (%2).").arg(name).arg(dbxType));
        if (names.contains(name))
            invalid(QStringLiteral("coluna \"%1\" repetida.").arg(name));
        names.insert(name);
        const QJsonValue cells = table.value(name);
        if (!cells.isArray())
            invalid(QStringLiteral("coluna \"%1\" sem valores.").arg(name));
        columns.push_back(TColumn{name, type, cells.toArray()});
        if (columns.back().cells.size() != columns.front().cells.size())
            invalid(QStringLiteral("as colunas \"%1\" e \"%2\" têm números de linhas diferentes.")
                        .arg(columns.front().name, name));
    }
    return columns;
}

// Built once on first use; anchoredPattern makes the whole text match, so any trailing character
// fails.
const QRegularExpression &dateTimePattern()
{
    // Date, then nothing, ".0", or a time with one to three millisecond digits.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral(
        R"(([0-9]{4})-([0-9]{2})-([0-9]{2})(?:\.0| ([0-9]{2}):([0-9]{2}):([0-9]{2})(?:\.([0-9]{1,3}))?)?)")));
    return pattern;
}

} // namespace

// None, Stream, Table and DataSet reach default and throw. A DateTime input is read as a double
// day count and sent as DateTimeText, which throws for a count outside the date range.
QJsonValue TRemoteValue::Encode(TRemoteKind kind, const QVariant &value)
{
    switch (kind) {
    case TRemoteKind::Text:
        return value.toString();
    case TRemoteKind::Int32:
        return value.toInt();
    case TRemoteKind::Int64:
        return value.toLongLong();
    case TRemoteKind::Double:
        return value.toDouble();
    case TRemoteKind::Boolean:
        return value.toBool();
    case TRemoteKind::DateTime:
        return DateTimeText(value.toDouble());
    default:
        throw std::invalid_argument("no server method takes this kind of input");
    }
}

QString TRemoteValue::ToText(const QJsonValue &value)
{
    if (value.isNull())
        return QString();
    if (!value.isString())
        invalid(QStringLiteral("esperado um texto."));
    return value.toString();
}

int TRemoteValue::ToInt32(const QJsonValue &value)
{
    qint64 number = 0;
    // 2147483647 passes, 2147483648 fails.
    if (!integerIn(value, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max(), number))
        invalid(QStringLiteral("esperado um inteiro de 32 bits."));
    return int(number);
}

qint64 TRemoteValue::ToInt64(const QJsonValue &value)
{
    qint64 number = 0;
    if (!wholeNumber(value, number))
        invalid(QStringLiteral("esperado um inteiro de 64 bits."));
    return number;
}

double TRemoteValue::ToDouble(const QJsonValue &value)
{
    if (!value.isDouble())
        invalid(QStringLiteral("esperado um número."));
    return value.toDouble();
}

bool TRemoteValue::ToBoolean(const QJsonValue &value)
{
    if (!value.isBool())
        invalid(QStringLiteral("esperado um valor lógico."));
    return value.toBool();
}

QByteArray TRemoteValue::ToStream(const QJsonValue &value)
{
    QByteArray bytes;
    // Null gives an empty array; any other non-array, or an element outside 0 to 255, fails.
    if (!value.isNull() && !bytesOf(value, bytes))
        invalid(QStringLiteral("esperada uma lista de bytes."));
    return bytes;
}

std::unique_ptr<TDataSetVirtual> TRemoteValue::ToTable(const QJsonValue &value)
{
    // columnsOf throws on a malformed table before any dataset is made.
    const std::vector<TColumn> columns = columnsOf(value);
    auto dataSet = std::make_unique<TDataSetVirtual>();
    if (columns.empty())
        return dataSet;
    for (const TColumn &column : columns)
        dataSet->AddField(column.name, column.type)->SetAutomatic(true);

    // columnsOf made every count equal, so the first column gives the row count.
    const qsizetype rows = columns.front().cells.size();
    // SetMem gets the row count before the rows and fills through this callback: each row is
    // appended, its cells set by field index in header order, then posted.
    TQVRFillTurbo::SetMem(*dataSet, int(rows), [&](TMemTable &table) {
        QVariant cell;
        for (qsizetype row = 0; row < rows; ++row) {
            table.Append();
            for (int index = 0; index < int(columns.size()); ++index) {
                const TColumn &column = columns[size_t(index)];
                const QJsonValue json = column.cells.at(row);
                // A null cell is skipped, leaving that field unset in the row.
                if (json.isNull())
                    continue;
                if (!cellValue(column.type, json, cell))
                    invalid(QStringLiteral("valor de tipo inesperado na coluna \"%1\", linha %2.")
                                .arg(column.name)
                                .arg(row + 1));
                table.SetCurrentValue(index, table.Field(index)->Convert(cell));
            }
            table.Post();
        }
    });
    return dataSet;
}

std::unique_ptr<TDataSetVirtual> TRemoteValue::ToDataSet(const QJsonValue &value)
{
    // Checked first because ToTable throws for null, since columnsOf needs an object.
    if (value.isNull())
        return nullptr;
    std::unique_ptr<TDataSetVirtual> dataSet = ToTable(value);
    dataSet->SetReadOnly(false);
    return dataSet;
}

QString TRemoteValue::DateTimeText(double dayCount)
{
    // Date and time of day straight from the count: a local date-time would move a
    // wall time that falls in a daylight-saving gap.
    const QDate date = TQvrDateTime::ToQDate(dayCount);
    if (!date.isValid())
        throw std::invalid_argument("day count out of the date range");
    const QTime time = TQvrDateTime::ToQTime(dayCount);
    const QLatin1Char zero('0');
    // Each part is zero-padded to its width, so milliseconds always have three digits: 8 hours, 5
    // minutes, 3 seconds and 7 ms give "08:05:03.007".
    return QStringLiteral("%1-%2-%3 %4:%5:%6.%7")
        .arg(date.year(), 4, 10, zero)
        .arg(date.month(), 2, 10, zero)
        .arg(date.day(), 2, 10, zero)
        .arg(time.hour(), 2, 10, zero)
        .arg(time.minute(), 2, 10, zero)
        .arg(time.second(), 2, 10, zero)
        .arg(time.msec(), 3, 10, zero);
}

bool TRemoteValue::ParseDateTime(const QString &text, double &dayCount)
{
    const QRegularExpressionMatch match = dateTimePattern().match(text);
    if (!match.hasMatch())
        return false;
    const QDate date(match.capturedView(1).toInt(), match.capturedView(2).toInt(), match.capturedView(3).toInt());
    QTime time(0, 0);
    // A bare date or the ".0" form has no group 4, so the time stays midnight; a time without
    // group 7 has 0 ms.
    if (match.hasCaptured(4)) {
        time = QTime(match.capturedView(4).toInt(), match.capturedView(5).toInt(), match.capturedView(6).toInt(),
                     match.hasCaptured(7) ? match.capturedView(7).toInt() : 0);
    }
    // The pattern only counts digits, so a month 13 or an hour 25 matches it; QDate or QTime
    // refuses them here and dayCount is left untouched.
    if (!date.isValid() || !time.isValid())
        return false;
    dayCount = TQvrDateTime::FromParts(date, time);
    return true;
}
