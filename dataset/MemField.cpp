/*
 * Turns raw values into the stored form of each field kind, renders stored values as text, and
 * reads and writes the owning table's current record. Writes go from SetValue through Convert to
 * the table's SetCurrentValue, which stores into the edit buffer and then calls Changed, so every
 * value written through the field has passed through Convert. Reads come back through the table's
 * CurrentValue, which returns the edit buffer while the table is editing or inserting. Text input
 * is read in the pt_BR locale first, and dates, times and date-times are all kept as day counts.
 */
#include "MemField.h"

#include "DataSetError.h"
#include "QvrDateTime.h"
#include "DisplayFormat.h"
#include "MemTable.h"

#include <QLocale>

#include <cmath>

namespace {

// Built once on first use and shared by every conversion.
const QLocale &brazil()
{
    static const QLocale locale(QLocale::Portuguese, QLocale::Brazil);
    return locale;
}

// Byte arrays are decoded as UTF-8 and floating values go through FloatText, so a String or Memo
// field fed a double gets the same number text used elsewhere.
QString textOf(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QByteArray:
        return QString::fromUtf8(value.toByteArray());
    case QMetaType::Double:
    case QMetaType::Float:
        return TDisplayFormat::FloatText(value.toDouble());
    default:
        return value.toString();
    }
}

// Non-text values are converted by QVariant directly. Text is trimmed and read in pt_BR first, so
// "3,25" gives 3.25; text that pt_BR rejects gets a second try with QString's C-locale parsing,
// and text neither accepts throws a TDataSetError naming the field.
double numberOf(const QVariant &value, const QString &fieldName)
{
    if (value.typeId() != QMetaType::QString)
        return value.toDouble();
    const QString text = value.toString().trimmed();
    bool ok = false;
    double number = brazil().toDouble(text, &ok);
    if (!ok)
        number = text.toDouble(&ok);
    if (!ok)
        throw TDataSetError(QStringLiteral("'%1' não é um valor válido para o campo %2.").arg(text, fieldName));
    return number;
}

// Date and time types become day counts through TQvrDateTime, and other non-text values are taken
// as day counts already. Text must be a day-first date with seconds, with minutes, or alone, or a
// bare time with seconds; anything else, such as "14:30", throws.
double dayCountOf(const QVariant &value, const QString &fieldName)
{
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return TQvrDateTime::FromQDateTime(value.toDateTime());
    case QMetaType::QDate:
        return TQvrDateTime::FromQDate(value.toDate());
    case QMetaType::QTime:
        return TQvrDateTime::FromQTime(value.toTime());
    case QMetaType::QString: {
        const QString text = value.toString().trimmed();
        for (const char *format : {"dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm", "dd/MM/yyyy"}) {
            const QDateTime parsed = QDateTime::fromString(text, QLatin1String(format));
            if (parsed.isValid())
                return TQvrDateTime::FromQDateTime(parsed);
        }
        const QTime time = QTime::fromString(text, QStringLiteral("HH:mm:ss"));
        if (time.isValid())
            return TQvrDateTime::FromQTime(time);
        throw TDataSetError(QStringLiteral("'%1' não é uma data válida para o campo %2.").arg(text, fieldName));
    }
    default:
        return value.toDouble();
    }
}

// Only strings count; an empty QVariant is caught earlier by isNull.
bool isBlankText(const QVariant &value)
{
    return value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty();
}

} // namespace

TMemField::TMemField(TMemTable *table, int index, const QString &name, TFieldType type, int size, bool required)
    : m_table(table)
    , m_index(index)
    , m_name(name)
    , m_type(type)
    , m_size(size)
    , m_required(required)
{
}

QString TMemField::DisplayLabel() const
{
    return m_displayLabel.isEmpty() ? m_name : m_displayLabel;
}

// The table is told so it can refresh whatever shows this field's title.
void TMemField::SetDisplayLabel(const QString &label)
{
    m_displayLabel = label;
    m_table->FieldChanged(m_index);
}

void TMemField::SetDisplayFormat(const QString &format)
{
    m_displayFormat = format;
    m_table->FieldChanged(m_index);
}

bool TMemField::IsInteger() const
{
    switch (m_type) {
    case TFieldType::Smallint:
    case TFieldType::Integer:
    case TFieldType::LargeInt:
    case TFieldType::Word:
    case TFieldType::ShortInt:
    case TFieldType::Byte:
        return true;
    default:
        return false;
    }
}

bool TMemField::IsNumeric() const
{
    return IsInteger() || m_type == TFieldType::Float || m_type == TFieldType::Single || m_type == TFieldType::BCD;
}

bool TMemField::IsText() const
{
    return m_type == TFieldType::String || m_type == TFieldType::Memo;
}

bool TMemField::IsBinary() const
{
    return m_type == TFieldType::Blob || m_type == TFieldType::Graphic;
}

Qt::Alignment TMemField::Alignment() const
{
    if (IsNumeric())
        return Qt::AlignRight;
    if (m_type == TFieldType::Boolean)
        return Qt::AlignHCenter;
    return Qt::AlignLeft;
}

QVariant TMemField::Convert(const QVariant &value) const
{
    // Null stays null, and blank text for any kind that is neither text nor binary also becomes
    // null, so clearing an edit control stores null instead of failing to parse.
    if (value.isNull())
        return QVariant();
    if (!IsText() && !IsBinary() && isBlankText(value))
        return QVariant();
    switch (m_type) {
    case TFieldType::String: {
        QString text = textOf(value);
        // A size of zero or less leaves the text uncut.
        if (m_size > 0 && text.size() > m_size)
            text.truncate(m_size);
        return text;
    }
    case TFieldType::Memo:
        return textOf(value);
    case TFieldType::Smallint:
    case TFieldType::Integer:
    case TFieldType::Word:
    case TFieldType::ShortInt:
    case TFieldType::Byte:
        // llround rounds halves away from zero: 2.5 stores 3 and -2.5 stores -3.
        return static_cast<int>(std::llround(numberOf(value, m_name)));
    case TFieldType::LargeInt:
        // Integer inputs skip the double path, so values beyond 2^53 keep every digit.
        if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int)
            return value.toLongLong();
        return static_cast<qlonglong>(std::llround(numberOf(value, m_name)));
    case TFieldType::Boolean:
        // Only "true" in any case or exactly "1" count as true; other text, including these with
        // surrounding spaces, is false.
        if (value.typeId() == QMetaType::QString)
            return value.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
                || value.toString() == QLatin1String("1");
        return value.toBool();
    case TFieldType::Float:
    case TFieldType::BCD:
        return numberOf(value, m_name);
    case TFieldType::Single:
        // Rounded to float precision but kept as a double.
        return static_cast<double>(static_cast<float>(numberOf(value, m_name)));
    case TFieldType::Date:
        // Drops the time of day: 45000.75 stores 45000.
        return std::trunc(dayCountOf(value, m_name));
    case TFieldType::Time: {
        // Keeps only the fraction: 45000.75 stores 0.75; fabs makes the fraction of a negative day
        // count positive as well.
        const double count = dayCountOf(value, m_name);
        return std::fabs(count - std::trunc(count));
    }
    case TFieldType::DateTime:
        return dayCountOf(value, m_name);
    case TFieldType::Blob:
    case TFieldType::Graphic:
        // Text is stored as its UTF-8 bytes.
        return value.typeId() == QMetaType::QString ? value.toString().toUtf8() : value.toByteArray();
    }
    // Reached only for a type value none of the cases name.
    return value;
}

QString TMemField::FormatValue(const QVariant &value) const
{
    if (value.isNull())
        return QString();
    switch (m_type) {
    case TFieldType::String:
    case TFieldType::Memo:
        return value.toString();
    case TFieldType::Smallint:
    case TFieldType::Integer:
    case TFieldType::LargeInt:
    case TFieldType::Word:
    case TFieldType::ShortInt:
    case TFieldType::Byte:
        // Without a display format integers print plainly; with one they go through the same float
        // formatting as Float fields.
        if (m_displayFormat.isEmpty())
            return QString::number(value.toLongLong());
        return TDisplayFormat::FormatFloat(m_displayFormat, value.toDouble());
    case TFieldType::Float:
    case TFieldType::Single:
    case TFieldType::BCD:
        return TDisplayFormat::FormatFloat(m_displayFormat, value.toDouble());
    case TFieldType::Date:
    case TFieldType::Time:
    case TFieldType::DateTime: {
        // The mask comes from the field, then the table's date-time format, then, for Date fields
        // alone, a fixed date mask; a DateTime field with neither passes an empty mask on.
        QString mask = m_displayFormat.isEmpty() ? m_table->DateTimeDisplayFormat() : m_displayFormat;
        if (mask.isEmpty() && m_type == TFieldType::Date)
            mask = QStringLiteral("dd/mm/yyyy");
        if (m_type == TFieldType::Time) {
            // A time of day is a fraction of day 0; midnight is still a time.
            return TDisplayFormat::FormatDateTime(mask.isEmpty() ? QStringLiteral("hh:nn:ss") : mask,
                                                  1.0 + value.toDouble());
        }
        return TDisplayFormat::FormatDateTime(mask, value.toDouble());
    }
    case TFieldType::Boolean:
        // Booleans show in Portuguese here, unlike AsString.
        return value.toBool() ? QStringLiteral("Sim") : QStringLiteral("Não");
    case TFieldType::Blob:
    case TFieldType::Graphic:
        return QString();
    }
    return QString();
}

QVariant TMemField::Value() const
{
    return m_table->CurrentValue(m_index);
}

void TMemField::SetValue(const QVariant &value)
{
    // Convert can throw before anything is stored; SetCurrentValue throws when the table is not
    // editing or inserting, and runs this field's Changed afterwards.
    m_table->SetCurrentValue(m_index, Convert(value));
}

bool TMemField::IsNull() const
{
    // Also true after blank text was written to a non-text field, since Convert stored null.
    return Value().isNull();
}

void TMemField::Clear()
{
    SetValue(QVariant());
}

QString TMemField::AsString() const
{
    // Unlike DisplayText this ignores the field's display format: fixed date and time masks,
    // True/False, and bytes decoded as UTF-8.
    const QVariant value = Value();
    if (value.isNull())
        return QString();
    switch (m_type) {
    case TFieldType::Float:
    case TFieldType::Single:
    case TFieldType::BCD:
        return TDisplayFormat::FloatText(value.toDouble());
    case TFieldType::Date:
        return TDisplayFormat::FormatDateTime(QStringLiteral("dd/mm/yyyy"), value.toDouble());
    case TFieldType::Time:
        return TDisplayFormat::FormatDateTime(QStringLiteral("hh:nn:ss"), 1.0 + value.toDouble());
    case TFieldType::DateTime:
        return TDisplayFormat::DateTimeText(value.toDouble());
    case TFieldType::Boolean:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case TFieldType::Blob:
    case TFieldType::Graphic:
        return QString::fromUtf8(value.toByteArray());
    default:
        return value.toString();
    }
}

void TMemField::SetAsString(const QString &value)
{
    // The text goes through Convert like any input, so "1,5" stores 1.5 in a Float field.
    SetValue(value);
}

int TMemField::AsInteger() const
{
    // Narrows the 64-bit value with no range check.
    return static_cast<int>(AsLargeInt());
}

qint64 TMemField::AsLargeInt() const
{
    const QVariant value = Value();
    // Doubles, as Float fields and day counts are stored, are rounded to the nearest integer with
    // llround: 2.6 gives 3.
    if (value.typeId() == QMetaType::Double)
        return std::llround(value.toDouble());
    return value.toLongLong();
}

double TMemField::AsFloat() const
{
    return Value().toDouble();
}

bool TMemField::AsBoolean() const
{
    return Value().toBool();
}

QByteArray TMemField::AsBytes() const
{
    const QVariant value = Value();
    // Text is returned as its UTF-8 bytes, the same form Convert stores for binary fields.
    return value.typeId() == QMetaType::QString ? value.toString().toUtf8() : value.toByteArray();
}

void TMemField::Changed()
{
    // Nothing happens when no handler was set.
    if (m_onChange)
        m_onChange(*this);
}
