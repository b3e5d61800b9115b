// Filter and aggregate expressions of the in-memory datasets: any text must either
// be refused with a TDataSetError or evaluate over records with extreme values
// without undefined behaviour, in both modes.
#include "DataSetError.h"
#include "FilterExpression.h"

#include <QString>
#include <QVariant>

#include <array>
#include <cstdint>
#include <limits>
#include <memory>

namespace {

// Fields: I integer, L large integer, D double, T text, B Boolean, N always null.
constexpr std::array<const char *, 6> FieldNames = {"I", "L", "D", "T", "B", "N"};

int fieldIndex(const QString &AName)
{
    for (size_t i = 0; i < FieldNames.size(); ++i) {
        if (AName.compare(QLatin1String(FieldNames[i]), Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

using TRecord = std::array<QVariant, FieldNames.size()>;

const std::array<TRecord, 5> &records()
{
    using L = std::numeric_limits<qint64>;
    using I = std::numeric_limits<int>;
    using F = std::numeric_limits<double>;
    static const std::array<TRecord, 5> all = {{
        {0, qlonglong(0), 0.0, QStringLiteral(""), false, QVariant()},
        {1, qlonglong(L::max()), -0.0, QStringLiteral("12,5"), true, QVariant()},
        {-1, qlonglong(L::min()), F::max(), QStringLiteral("a%b_c''"), true, QVariant()},
        {I::max(), qlonglong(-1), F::quiet_NaN(), QStringLiteral("Água"), false, QVariant()},
        {I::min(), qlonglong(1), -F::infinity(), QStringLiteral("9223372036854775808"), true, QVariant()},
    }};
    return all;
}

void run(const QString &AText, TFilterExpression::TMode AMode)
{
    std::unique_ptr<TFilterExpression> expression;
    try {
        expression = std::make_unique<TFilterExpression>(AText, fieldIndex, AMode);
    } catch (const TDataSetError &) {
        return;
    }
    const auto &all = records();
    if (AMode == TFilterExpression::TMode::Filter) {
        for (const TRecord &record : all)
            expression->Accepts(record.data());
        return;
    }
    const TFilterExpression::TRecordAt recordAt = [&all](qsizetype AIndex) { return all[size_t(AIndex)].data(); };
    for (qsizetype count = 0; count <= qsizetype(all.size()); ++count)
        expression->EvaluateAggregate(count, recordAt);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *AData, size_t ASize)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(AData), qsizetype(ASize));
    run(text, TFilterExpression::TMode::Filter);
    run(text, TFilterExpression::TMode::Aggregate);
    return 0;
}
