// Text-to-number, date and literal conversions: any input must give a value
// that keeps the conversions' own promises, and never crash.
#include "QvrDateTime.h"
#include "QvrLibCmmFuncoes.h"
#include "QvrObjectText.h"
#include "QvrText.h"
#include "QVRIOUtils.h"
#include "QVRSystem.h"

#include <QObject>
#include <QString>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>

using F = TQvrLibCmmFuncoes;

namespace {
// Aborting makes the fuzzing engine keep the input as a failing case.
void check(bool ACondition)
{
    if (!ACondition)
        std::abort();
}

// A literal is null or a quoted text whose inner quotes all come in pairs.
void checkTextLiteral(const QString &ALiteral)
{
    // The bare word null is accepted unquoted, as an empty value's literal.
    if (ALiteral == QLatin1String("null"))
        return;
    check(ALiteral.size() >= 2 && ALiteral.startsWith(QLatin1Char('\'')) && ALiteral.endsWith(QLatin1Char('\'')));
    QString inner = ALiteral.mid(1, ALiteral.size() - 2);
    // Removing every doubled quote must leave no single quote. For example, the inner text
    // O''Neill becomes ONeill and passes, while O'Neill would fail.
    check(!inner.remove(QStringLiteral("''")).contains(QLatin1Char('\'')));
}

void checkNumberLiteral(double AValue)
{
    // The SQL literal must use a dot, never a comma, and it must read back to the same double or
    // one within a relative error of 1e-14.
    const QString literal = F::ToSql(AValue);
    check(!literal.contains(QLatin1Char(',')));
    bool ok = false;
    const double back = literal.toDouble(&ok);
    check(ok);
    check(back == AValue || std::fabs(back - AValue) <= std::fabs(AValue) * 1e-14);
}

void fuzzText(const QString &S)
{
    const qint16 smallInt = F::ToSmallInt(S);
    const int integer = F::ToInteger(S);
    const qint64 int64 = F::ToInt64(S);
    // The narrower conversions may give 0 where the 64-bit one still holds the value. Any other
    // result must equal the 64-bit one.
    check(integer == 0 || integer == int64);
    check(smallInt == 0 || smallInt == int64);
    check(F::ToOnlyNumberInt(S) == 0 || F::ToOnlyNumberInt(S) == F::ToOnlyNumberInt64(S));
    check(TQVRSystem::ToOnlyNumber(S) == F::ToOnlyNumberInt(S));

    const double number = F::ToDouble(S);
    check(std::isfinite(number));
    check(F::ToExtended(S) == number);
    checkNumberLiteral(number);
    // The general format reads back as the same number.
    if (number != 0) {
        const double back = F::ToDouble(TQvrText::GeneralFloat(number));
        check(std::fabs(back - number) <= std::fabs(number) * 1e-14);
    }
    const double rounded = F::ToDouble(number, QStringLiteral("0.00"));
    // Formatting to two decimals may move the value by at most half a cent plus rounding noise.
    // For example, 1.234 becomes 1.23, a difference of 0.004.
    check(std::isfinite(rounded) && std::fabs(rounded - number) <= 0.005 + std::fabs(number) * 1e-14);
    F::ToDouble(number, S);
    const QString words = F::ValorExtenso(number);
    // Amounts below 0.005, including every negative one, are not checked. Any larger amount must
    // produce non-empty words.
    check(number < 0.005 || !words.isEmpty());
    TQVRIOUtils::FileSize(int64);

    const double date = F::ToDate(S);
    // A date is a whole day count with no fraction, and a positive one survives a round trip
    // through its text form.
    check(date == std::floor(date));
    if (date > 0)
        check(F::ToDate(F::ToDateStr(date)) == date);
    const double time = F::ToTime(S);
    // A time is a fraction of a day, from 0 inclusive to 1 exclusive.
    check(time >= 0 && time < 1);
    if (time > 0) {
        // Shown without milliseconds, read back to the same second.
        const QTime parsed = TQvrDateTime::ToQTime(time);
        const QTime shown = TQvrDateTime::ToQTime(F::ToTime(F::ToTimeStr(time)));
        // The text form drops milliseconds, so the comparison uses the parsed time truncated to
        // the second.
        check(shown == QTime(parsed.hour(), parsed.minute(), parsed.second()));
    }
    const double dateTime = F::ToDateTime(S);
    check(std::isfinite(dateTime));
    F::ToDateXml(S);
    F::ToDate(dateTime);
    F::GetDataExtenso(dateTime);
    // The formatter is given a fixed reference date so that its output does not depend on the
    // clock.
    TQVRSystem::FormatDate(dateTime, QDate(2024, 6, 15));
    TQVRSystem::MonthsBetween(date, date + 400);
    // Each of the four date kinds must produce either null or a properly quoted literal.
    for (TTypeDate type : {TTypeDate::tpDate, TTypeDate::tpDateTime, TTypeDate::dtDateTimeBegin, TTypeDate::dtDateTimeEnd})
        checkTextLiteral(F::ToSqlDateTime(dateTime, type));
    checkTextLiteral(F::ToSql(TQvrDateTime::ToQDateTime(dateTime)));

    checkTextLiteral(F::ToSql(S));
    // Short strings are capped at 255 characters, whether they are built from text or from UTF-8
    // bytes.
    check(F::ToShortString(S).size() <= 255);
    check(F::ToShortString(S.toUtf8()).size() <= 255);
    // Every field type from ftUnknown through ftStream is tried, including those the input cannot
    // match.
    for (int type = int(TQvrFieldType::ftUnknown); type <= int(TQvrFieldType::ftStream); ++type)
        F::GetWhereValue(S, TQvrFieldType(type));
    for (TQvrSqlWhere kind : {TQvrSqlWhere::swIntervalo, TQvrSqlWhere::swIntervaloNot, TQvrSqlWhere::swIgual})
        F::GetWhere(kind, QStringLiteral("CAMPO"), S, TQvrFieldType::ftDate);

    std::unique_ptr<QObject> object(TQvrObjectText::Read(S));
    if (object) {
        // Anything Read accepts must be written out in a form that Read accepts again.
        const std::unique_ptr<QObject> again(TQvrObjectText::Read(TQvrObjectText::Write(object.get())));
        check(again != nullptr);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // The same bytes are fuzzed under two decodings. Latin-1 maps each byte to one character,
    // while UTF-8 may merge bytes or replace invalid ones.
    fuzzText(QString::fromUtf8(bytes));
    fuzzText(QString::fromLatin1(bytes));
    const qint64 value = TQVRSystem::ToInt64(bytes);
    // The byte-array conversion must either give 0 or agree with the text conversion of the
    // Latin-1 decoding.
    check(value == 0 || value == F::ToInt64(QString::fromLatin1(bytes)));
    return 0;
}
