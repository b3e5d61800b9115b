#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

// A compiled filter or aggregate expression over the fields of one dataset, in the text
// form the screens build: (CODIGO = 12) or (DESCRICAO like '%12%').
//
// Operators: = <> != < <= > >=, like (% any run, _ one character), is [not] null,
// and/or/not, + - * / and || (text concatenation), parentheses. Literals: numbers with
// a decimal point, 'texts' with '' for a quote, null. Text comparisons and like ignore
// case. A comparison with null is unknown and an unknown filter rejects the record.
// Aggregate expressions wrap field terms in sum, count, min, max or avg:
// sum(QUANTIDADE * VALOR_ACRESCIMO), count(*).
class TFilterExpression
{
public:
    enum class TMode { Filter, Aggregate };
    // Index of a field by name (case-insensitive), -1 when there is none.
    using TFieldResolver = std::function<int(const QString &name)>;
    // Values of the record at a position.
    using TRecordAt = std::function<const QVariant *(qsizetype index)>;

    // Throws TDataSetError when the text does not parse or names an unknown field.
    TFilterExpression(const QString &text, const TFieldResolver &resolve, TMode mode = TMode::Filter);
    ~TFilterExpression();
    TFilterExpression(const TFilterExpression &) = delete;
    TFilterExpression &operator=(const TFilterExpression &) = delete;

    QString Text() const { return m_text; }

    // Filter mode: whether the record's values make the expression true.
    bool Accepts(const QVariant *values) const;
    // Aggregate mode: the value over `count` records; null when nothing was summed.
    QVariant EvaluateAggregate(qsizetype count, const TRecordAt &recordAt) const;

    struct TNode;

private:
    QString m_text;
    std::unique_ptr<TNode> m_root;
};
