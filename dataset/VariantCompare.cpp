/*
 * Orders the values a dataset holds, for filters and sorting. Compare first tries the common cases
 * straight from the variant's storage (int and long long as integers, mixed with double as
 * doubles, text against text), then falls back to converting. A text that reads as a number is
 * compared numerically against a number, and everything else compares as text or bytes.
 * SortCompare puts nulls first and orders texts by TextSortKey.
 */
#include "VariantCompare.h"

#include <QLocale>

namespace {

template<typename T>
int sign(T a, T b)
{
    // Uses only operator<, so equal values, and doubles where either is NaN, give 0.
    return a < b ? -1 : (b < a ? 1 : 0);
}

bool isInteger(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    // Booleans and chars count as integers, so true against 1 compares equal.
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

std::optional<double> textAsNumber(const QString &text)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    // The C locale is tried first, so "1.234" reads as 1.234; only when it fails, as for "12,5",
    // does the Brazilian locale give 12.5.
    double number = trimmed.toDouble(&ok);
    if (ok)
        return number;
    number = QLocale(QLocale::Portuguese, QLocale::Brazil).toDouble(trimmed, &ok);
    if (ok)
        return number;
    return std::nullopt;
}

int compareNumbers(const QVariant &a, const QVariant &b)
{
    if (isInteger(a) && isInteger(b))
        return sign(a.toLongLong(), b.toLongLong());
    return sign(a.toDouble(), b.toDouble());
}

// Numbers and texts read in place, without converting.
enum class TClass { Other, Integer, Double, Text };

// Only these four types have a layout the readers below can use directly; everything else takes
// the converting path.
TClass classify(int type)
{
    switch (type) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        return TClass::Integer;
    case QMetaType::Double:
        return TClass::Double;
    case QMetaType::QString:
        return TClass::Text;
    default:
        return TClass::Other;
    }
}

qint64 integerOf(int type, const QVariant &v)
{
    // Precondition: type is Int or LongLong, since the storage is reinterpreted without checking.
    return type == QMetaType::Int ? *static_cast<const int *>(v.constData())
                                  : *static_cast<const qlonglong *>(v.constData());
}

double doubleOf(int type, const QVariant &v)
{
    return type == QMetaType::Double ? *static_cast<const double *>(v.constData())
                                     : static_cast<double>(integerOf(type, v));
}

} // namespace

bool TVariantCompare::IsNumber(const QVariant &value)
{
    return isInteger(value) || value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float;
}

bool TVariantCompare::IsText(const QVariant &value)
{
    return value.typeId() == QMetaType::QString;
}

std::optional<int> TVariantCompare::Compare(const QVariant &a, const QVariant &b, Qt::CaseSensitivity cs)
{
    // Numbers and texts, the usual case in filters and sorting, are compared in place.
    const int typeA = a.typeId();
    const int typeB = b.typeId();
    // A value with no type cannot be ordered, so the result is empty.
    if (typeA == QMetaType::UnknownType || typeB == QMetaType::UnknownType)
        return std::nullopt;
    const TClass classA = classify(typeA);
    const TClass classB = classify(typeB);
    if (classA == TClass::Integer && classB == TClass::Integer)
        return sign(integerOf(typeA, a), integerOf(typeB, b));
    if ((classA == TClass::Integer || classA == TClass::Double) && (classB == TClass::Integer || classB == TClass::Double))
        return sign(doubleOf(typeA, a), doubleOf(typeB, b));
    if (classA == TClass::Text && classB == TClass::Text)
        return sign(static_cast<const QString *>(a.constData())->compare(*static_cast<const QString *>(b.constData()), cs), 0);
    // Reached only by values the fast paths did not handle.
    if (a.isNull() || b.isNull())
        return std::nullopt;
    const bool numberA = IsNumber(a);
    const bool numberB = IsNumber(b);
    if (numberA && numberB)
        return compareNumbers(a, b);
    if (numberA && IsText(b)) {
        // 5 against "12" gives -1 as numbers; if the text does not parse, control falls through to
        // the text comparison, where "5" sorts after "12".
        if (const auto n = textAsNumber(b.toString()))
            return sign(a.toDouble(), *n);
    } else if (numberB && IsText(a)) {
        if (const auto n = textAsNumber(a.toString()))
            return sign(*n, b.toDouble());
    }
    // Byte arrays compare byte by byte rather than through toString.
    if (a.typeId() == QMetaType::QByteArray && b.typeId() == QMetaType::QByteArray)
        return sign(a.toByteArray().compare(b.toByteArray()), 0);
    return sign(a.toString().compare(b.toString(), cs), 0);
}

QString TVariantCompare::TextSortKey(const QString &text)
{
    QString key;
    key.reserve(text.size());
    bool ascii = true;
    for (const QChar c : text) {
        // The first character at or above 128 abandons the ASCII key and rebuilds it from the
        // whole text.
        if (c.unicode() >= 128) {
            ascii = false;
            break;
        }
        // Only A to Z are lowered, so "Bola" becomes "bola".
        key += QChar(c >= u'A' && c <= u'Z' ? c.unicode() + 32 : c.unicode());
    }
    if (ascii)
        return key;
    // Letters without their accents and case: "Água" sorts with "agua", before "Bola".
    key.clear();
    // Decomposition splits "Á" into "A" plus a combining accent; dropping non-spacing marks and
    // case folding turns "Água" into "agua".
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    for (const QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing)
            key += c;
    }
    return key.toCaseFolded();
}

int TVariantCompare::SortCompare(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return sign(!a.isNull(), !b.isNull());
    if (IsText(a) && IsText(b))
        return sign(TextSortKey(a.toString()).compare(TextSortKey(b.toString())), 0);
    // Pairs that cannot be compared count as equal.
    return Compare(a, b, Qt::CaseInsensitive).value_or(0);
}
