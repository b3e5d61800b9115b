#pragma once

#include <QVariant>

#include <optional>

// Ordering of the values a dataset holds (numbers, texts, Booleans, bytes), shared by
// filters, sorting, Locate and master/detail links.
class TVariantCompare
{
public:
    // Nothing when either side is null. A number against a text compares as numbers
    // when the text reads as one ("12" or "12,5"), otherwise both as texts.
    static std::optional<int> Compare(const QVariant &a, const QVariant &b, Qt::CaseSensitivity cs);
    // Order for sorting: null first, texts by their TextSortKey.
    static int SortCompare(const QVariant &a, const QVariant &b);
    // The text as it sorts: without case and accents, so Portuguese words order as
    // readers expect ("Água" with "agua", before "Bola").
    static QString TextSortKey(const QString &text);
    static bool IsNumber(const QVariant &value);
    static bool IsText(const QVariant &value);
};
