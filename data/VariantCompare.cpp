/*
 * Orders QVariant values of mixed kinds. Two numbers compare numerically, and so does a number
 * against text that parses as a number; byte arrays compare bytewise and everything else compares
 * as strings. Compare reports nulls as incomparable. SortCompare instead puts nulls first and
 * orders pairs of texts with a case-insensitive Brazilian Portuguese collator.
 */
#include "VariantCompare.h"

#include <QCollator>
#include <QLocale>

namespace {

template<typename T>
int sign(T a, T b)
{
    // Uses only <, giving -1, 0 or 1.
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
    // Bool counts as an integer, so true compares as 1 against numbers.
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
    double number = trimmed.toDouble(&ok);
    if (ok)
        return number;
    // Falls back to the pt_BR locale after the C-locale parse fails, so text such as 1,5 reads as
    // 1.5.
    number = QLocale(QLocale::Portuguese, QLocale::Brazil).toDouble(trimmed, &ok);
    if (ok)
        return number;
    return std::nullopt;
}

int compareNumbers(const QVariant &a, const QVariant &b)
{
    // Integer pairs compare as qint64, so values above 2^53 keep their exact order instead of
    // being rounded to doubles.
    if (isInteger(a) && isInteger(b))
        return sign(a.toLongLong(), b.toLongLong());
    return sign(a.toDouble(), b.toDouble());
}

const QCollator &collator()
{
    // Built once on first use and shared by all later calls.
    static const QCollator instance = [] {
        QCollator c(QLocale(QLocale::Portuguese, QLocale::Brazil));
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return instance;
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
    if (a.isNull() || b.isNull())
        return std::nullopt;
    const bool numberA = IsNumber(a);
    const bool numberB = IsNumber(b);
    if (numberA && numberB)
        return compareNumbers(a, b);
    if (numberA && IsText(b)) {
        if (const auto n = textAsNumber(b.toString()))
            return sign(a.toDouble(), *n);
    } else if (numberB && IsText(a)) {
        if (const auto n = textAsNumber(a.toString()))
            return sign(*n, b.toDouble());
    }
    if (a.typeId() == QMetaType::QByteArray && b.typeId() == QMetaType::QByteArray)
        return sign(a.toByteArray().compare(b.toByteArray()), 0);
    return sign(a.toString().compare(b.toString(), cs), 0);
}

int TVariantCompare::SortCompare(const QVariant &a, const QVariant &b)
{
    // Nulls sort before everything and equal to each other: a null a against a non-null b gives
    // sign(false, true), which is -1.
    if (a.isNull() || b.isNull())
        return sign(!a.isNull(), !b.isNull());
    if (IsText(a) && IsText(b))
        return sign(collator().compare(a.toString(), b.toString()), 0);
    return Compare(a, b, Qt::CaseInsensitive).value_or(0);
}
