/*
 * Checks the conversions of TQvrLibCmmFuncoes. They read text as numbers, dates and times in
 * day-month-year and comma-decimal forms, and pack a file date into bits. They also read flags,
 * extract digits, and give display text. Other helpers build SQL literals with quoting,
 * month-first dates and null, and build where clauses for each column type. Streams are read from
 * their position. A final table feeds bad text to every reader and expects its failure value,
 * mostly zero, empty or null.
 */
#include "QvrDateTime.h"
#include "QvrLibCmmFuncoes.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include <limits>

using F = TQvrLibCmmFuncoes;

namespace {
// Builds the day-count double the same way as in the other tests, with seconds added.
double at(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return TQvrDateTime::FromQDateTime(QDateTime(QDate(year, month, day), QTime(hour, minute, second)));
}

// Builds a QString from UTF-8 so non-ASCII literals keep their letters.
QString text(const char *AUtf8)
{
    return QString::fromUtf8(AUtf8);
}

const QString FortyDigits = QStringLiteral("1234567890123456789012345678901234567890");
} // namespace

// Each reader trims spaces, accepts a leading + and returns 0 when the value does not fit its own
// type. 40000 fits int but not qint16, 2147483648 fits only qint64, and one above qint64's maximum
// fits none. Decimal points and trailing letters also give 0.
TEST(LibCmmConversions, IntegerReading_AcceptsOnlyWholeNumbersInRange)
{
    struct Case { const char *value; int integer; qint64 int64; qint16 smallInt; };
    const Case cases[] = {
        {"12", 12, 12, 12},
        {" -7 ", -7, -7, -7},
        {"+5", 5, 5, 5},
        {"40000", 40000, 40000, 0},
        {"-32768", -32768, -32768, -32768},
        {"32768", 32768, 32768, 0},
        {"2147483648", 0, 2147483648LL, 0},
        {"9223372036854775807", 0, std::numeric_limits<qint64>::max(), 0},
        {"9223372036854775808", 0, 0, 0},
        {"1.2", 0, 0, 0},
        {"12abc", 0, 0, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(F::ToInteger(text(c.value)), c.integer) << c.value;
        EXPECT_EQ(F::ToInt64(text(c.value)), c.int64) << c.value;
        EXPECT_EQ(F::ToSmallInt(text(c.value)), c.smallInt) << c.value;
    }
    EXPECT_EQ(F::ToSmallInt(true), 1);
    EXPECT_EQ(F::ToSmallInt(false), 0);
}

// Dots are thousands marks and are removed, and a comma is the decimal point, so "1.234,56" reads
// as 1234.56. A second comma, no digits, overflow, nan and inf give 0, while an exponent after the
// comma is allowed. ToExtended must give the same results.
TEST(LibCmmConversions, ToDouble_ReadsPtBrNumbersWithoutThousandMarks)
{
    struct Case { const char *value; double expected; };
    const Case cases[] = {
        {"1.234,56", 1234.56},
        {"1234,56", 1234.56},
        {"  12,5 ", 12.5},
        {"-0,75", -0.75},
        {"1.2.3", 123.0}, // every dot is a thousands mark
        {"1,2,3", 0.0},
        {"1,5E3", 1500.0},
        {"sem dígitos", 0.0},
        {"1e400", 0.0},
        {"nan", 0.0},
        {"inf", 0.0},
    };
    for (const Case &c : cases) {
        EXPECT_DOUBLE_EQ(F::ToDouble(text(c.value)), c.expected) << c.value;
        EXPECT_DOUBLE_EQ(F::ToExtended(text(c.value)), c.expected) << c.value;
    }
}

TEST(LibCmmConversions, ToDoubleWithMask_RoundsToTheMaskDecimals)
{
    // The value is rounded to the number of decimals in the mask, half away from zero: 2.345 gives
    // 2.35 and -2.345 gives -2.35. 1.005 gives 1.01 even though its binary value lies just below
    // the half. A mask with sections uses its first section for a positive value.
    struct Case { double value; const char *mask; double expected; };
    const Case cases[] = {
        {2.3456, "0.00", 2.35},
        {2.345, "0.00", 2.35},
        {-2.345, "0.00", -2.35},
        {1.005, "0.00", 1.01},
        {1234.5678, "###,###,##0.00", 1234.57},
        {0.1234, "0.###", 0.123},
        {2.5, "0", 3.0},
        {7.0, "0.00;(0.00)", 7.0},
        {0.125, "0.##%", 0.0}, // "12,5%" does not read back as a number
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(F::ToDouble(c.value, text(c.mask)), c.expected) << c.value << " " << c.mask;
}

TEST(LibCmmConversions, DateReading_FollowsDayMonthYear)
{
    // Read at run time because a date written without a year is taken in the current year.
    const int year = QDate::currentDate().year();
    struct Case { const char *value; double date; };
    // Day, month and year are split on '/'. Spaces around the text and single-digit parts are
    // allowed. Impossible dates, other separators, extra text or a five-digit year give 0.
    const Case cases[] = {
        {"31/01/2023", at(2023, 1, 31)},
        {" 1/2/2023 ", at(2023, 2, 1)},
        {"29/02/2024", at(2024, 2, 29)},
        {"29/02/2023", 0},
        {"31/13/2023", 0},
        {"31-01-2023", 0},
        {"2023/01/31", at(2023, 1, 31)}, // a first number of four digits is the year
        {"31/01/2023 x", 0},
        {"31/01/20231", 0},
        {"31/01", at(year, 1, 31)},
        {"", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(F::ToDate(text(c.value)), c.date) << c.value;
    // A two-digit year is read as 2023 here. ToDateXml accepts year-month-day or day-month-year
    // with dashes, but not a time part.
    EXPECT_EQ(F::ToDate(QStringLiteral("31/01/23")), at(2023, 1, 31));
    EXPECT_EQ(F::ToDateXml(QStringLiteral("2023-01-31")), at(2023, 1, 31));
    EXPECT_EQ(F::ToDateXml(QStringLiteral("31-01-2023")), at(2023, 1, 31));
    EXPECT_EQ(F::ToDateXml(QStringLiteral("2023-01-31T10:00:00")), 0);
}

TEST(LibCmmConversions, TimeAndDateTimeReading)
{
    struct Case { const char *value; double time; double dateTime; };
    // ToTime accepts only a time of day, with optional seconds and milliseconds. ToDateTime also
    // accepts a date with or without a time. Hour 24, minute 60, a bare hour and an am/pm suffix
    // are rejected. 10:20 is 10/24 + 20/1440 of a day.
    const Case cases[] = {
        {"10:20", 10.0 / 24 + 20.0 / 1440, 10.0 / 24 + 20.0 / 1440},
        {"10:20:30", (10 * 3600 + 20 * 60 + 30) / 86400.0, (10 * 3600 + 20 * 60 + 30) / 86400.0},
        {"23:59:59.500", (86399.5) / 86400.0, 86399.5 / 86400.0},
        {"31/01/2023 10:20:30", 0, at(2023, 1, 31, 10, 20, 30)},
        {"31/01/2023", 0, at(2023, 1, 31)},
        {"24:00", 0, 0},
        {"10:60", 0, 0},
        {"10", 0, 0},
        {"31/01/2023 25:00", 0, 0},
        {"31/01/2023 10:20 pm", 0, 0},
    };
    for (const Case &c : cases) {
        EXPECT_NEAR(F::ToTime(text(c.value)), c.time, 1e-9) << c.value;
        EXPECT_NEAR(F::ToDateTime(text(c.value)), c.dateTime, 1e-9) << c.value;
    }
}

TEST(LibCmmConversions, PackedFileDate_CoversTheYears1980To2107)
{
    // 2023-01-31 10:20:30: year 43, month 1, day 31, 10 h, 20 min, 15 two-second units.
    EXPECT_EQ(F::ToDate(at(2023, 1, 31, 10, 20, 30)), (43 << 25) | (1 << 21) | (31 << 16) | (10 << 11) | (20 << 5) | 15);
    // Year 1980 is offset 0, so only the month and day bits remain: (1 << 21) | (1 << 16). Seven
    // year bits hold offsets 0 to 127, so 2107 is the last year that fits and dates outside the
    // range give 0.
    EXPECT_EQ(F::ToDate(at(1980, 1, 1)), (1 << 21) | (1 << 16));
    EXPECT_NE(F::ToDate(at(2107, 12, 31)), 0);
    EXPECT_EQ(F::ToDate(at(1979, 12, 31, 23, 59)), 0);
    EXPECT_EQ(F::ToDate(at(2108, 1, 1)), 0);
    EXPECT_EQ(F::ToDate(std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST(LibCmmConversions, Flags_AreReadFromExactTexts)
{
    // Only the exact text "1", the number 1 and an upper-case "S" count as true.
    EXPECT_TRUE(F::ToBoolean(QStringLiteral("1")));
    EXPECT_FALSE(F::ToBoolean(QStringLiteral("01")));
    EXPECT_FALSE(F::ToBoolean(QStringLiteral("true")));
    EXPECT_TRUE(F::ToBoolean(qint16(1)));
    EXPECT_FALSE(F::ToBoolean(qint16(2)));
    EXPECT_TRUE(F::ToBooleanS(QStringLiteral("S")));
    EXPECT_FALSE(F::ToBooleanS(QStringLiteral("s")));
    EXPECT_EQ(F::ToBoolSToSml(QStringLiteral("S")), 1);
    EXPECT_EQ(F::ToBoolSToSml(QStringLiteral("N")), 0);
    EXPECT_EQ(F::ToBooleanStr(true), QStringLiteral("1"));
    EXPECT_EQ(F::ToBooleanStr(false), QStringLiteral("0"));
}

TEST(LibCmmConversions, DigitsAndShortStrings)
{
    EXPECT_EQ(F::ToOnlyNumber(QStringLiteral("CEP 87.013-000")), QStringLiteral("87013000"));
    EXPECT_EQ(F::ToOnlyNumberInt(QStringLiteral("a1b2")), 12);
    EXPECT_EQ(F::ToOnlyNumberInt(FortyDigits), 0);
    EXPECT_EQ(F::ToOnlyNumberInt64(QStringLiteral("11.222.333/0001-81")), 11222333000181);
    EXPECT_EQ(F::ToOnlyNumberInt64(FortyDigits), 0);
    // ToShortString cuts text to 255 characters. The QString overload keeps the leading space,
    // while the QByteArray overload trims first.
    const QString longText(300, QLatin1Char('x'));
    EXPECT_EQ(F::ToShortString(QStringLiteral(" ") + longText).size(), 255);
    EXPECT_TRUE(F::ToShortString(QStringLiteral(" ") + longText).startsWith(QLatin1Char(' ')));
    EXPECT_EQ(F::ToShortString(QByteArray("  abc  ")), QByteArray("abc"));
    EXPECT_EQ(F::ToShortString(QByteArray(300, 'y')).size(), 255);
}

TEST(LibCmmConversions, DisplayText_OfDatesIsEmptyForDayZero)
{
    // Day zero, negative values and NaN show as empty text, while a positive fraction below one
    // day still shows its time.
    const double moment = at(2023, 1, 31, 10, 20, 30);
    EXPECT_EQ(F::ToDateStr(moment), QStringLiteral("31/01/2023"));
    EXPECT_EQ(F::ToDateTimeStr(moment), QStringLiteral("31/01/2023 10:20:30"));
    EXPECT_EQ(F::ToTimeStr(moment), QStringLiteral("10:20:30"));
    EXPECT_EQ(F::ToTimeStr(0.5), QStringLiteral("12:00:00"));
    for (double empty : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_EQ(F::ToDateStr(empty), QString());
        EXPECT_EQ(F::ToDateTimeStr(empty), QString());
        EXPECT_EQ(F::ToTimeStr(empty), QString());
    }
}

TEST(LibCmmConversions, SqlLiterals_OfNumbersTextsAndFlags)
{
    // Numbers use a dot as the decimal point in their shortest form, with an upper-case E exponent
    // for very large or very small values. NaN and infinity become null. Text is trimmed and each
    // single quote is doubled so it cannot close the literal. Blank text becomes null.
    EXPECT_EQ(F::ToSql(0), QStringLiteral("0"));
    EXPECT_EQ(F::ToSql(qint16(-5)), QStringLiteral("-5"));
    EXPECT_EQ(F::ToSql(std::numeric_limits<qint64>::min()), QStringLiteral("-9223372036854775808"));
    EXPECT_EQ(F::ToSql(true), QStringLiteral("1"));
    EXPECT_EQ(F::ToSql(false), QStringLiteral("0"));
    struct Number { double value; const char *literal; };
    const Number numbers[] = {
        {1234.5, "1234.5"}, {0.1, "0.1"}, {-7.25, "-7.25"}, {0.0, "0"},
        {1e20, "1E20"}, {0.0000015, "1.5E-6"}, {1234567.891, "1234567.891"},
        {std::numeric_limits<double>::quiet_NaN(), "null"}, {std::numeric_limits<double>::infinity(), "null"},
    };
    for (const Number &n : numbers)
        EXPECT_EQ(F::ToSql(n.value), QString::fromLatin1(n.literal)) << n.value;
    struct Text { const char *value; const char *literal; };
    const Text texts[] = {
        {"  O'Brien  ", "'O''Brien'"},
        {"'", "''''"},
        {"   ", "null"},
        {"", "null"},
        {"\t São Paulo\r\n", "'São Paulo'"},
        {"x' or '1'='1", "'x'' or ''1''=''1'"},
    };
    for (const Text &t : texts)
        EXPECT_EQ(F::ToSql(text(t.value)), text(t.literal)) << t.value;
}

TEST(LibCmmConversions, SqlLiterals_OfDatesPutTheMonthFirst)
{
    const QDateTime moment(QDate(2023, 1, 31), QTime(10, 20, 30));
    // Dates are written month first. An invalid date, day zero, the day before it and a midnight
    // time all become null.
    EXPECT_EQ(F::ToSql(moment.date()), QStringLiteral("'01/31/2023'"));
    EXPECT_EQ(F::ToSql(moment), QStringLiteral("'01/31/2023 10:20:30'"));
    EXPECT_EQ(F::ToSql(moment.time()), QStringLiteral("'10:20:30'"));
    EXPECT_EQ(F::ToSql(TQvrDateTime::ToQDate(0)), QStringLiteral("null"));
    EXPECT_EQ(F::ToSql(QDate()), QStringLiteral("null"));
    EXPECT_EQ(F::ToSql(QDate(1899, 12, 29)), QStringLiteral("null"));
    EXPECT_EQ(F::ToSql(QDateTime()), QStringLiteral("null"));
    EXPECT_EQ(F::ToSql(QTime(0, 0)), QStringLiteral("null"));

    const double value = at(2023, 1, 31, 10, 20, 30);
    struct Case { TTypeDate type; const char *literal; };
    // The begin and end types widen the day to 00:00:00 and 23:59:59, and zero or negative values
    // give null for every type.
    const Case cases[] = {
        {TTypeDate::tpDate, "'01/31/2023'"},
        {TTypeDate::tpDateTime, "'01/31/2023 10:20:30'"},
        {TTypeDate::dtDateTimeBegin, "'01/31/2023 00:00:00'"},
        {TTypeDate::dtDateTimeEnd, "'01/31/2023 23:59:59'"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(F::ToSqlDateTime(value, c.type), QString::fromLatin1(c.literal));
        EXPECT_EQ(F::ToSqlDateTime(0, c.type), QStringLiteral("null"));
        EXPECT_EQ(F::ToSqlDateTime(-2, c.type), QStringLiteral("null"));
    }
}

TEST(LibCmmConversions, WhereValue_RendersTheTextForTheColumnType)
{
    struct Case { const char *value; TQvrFieldType type; const char *literal; };
    // The text is read with the reader for the column type and then written as a literal.
    // Out-of-range or unreadable numbers become 0, impossible dates become null, and a time gains
    // its seconds. Memo text is passed through without quoting.
    const Case cases[] = {
        {" Ana ", TQvrFieldType::ftString, "'Ana'"},
        {"", TQvrFieldType::ftWideString, "null"},
        {"40000", TQvrFieldType::ftSmallint, "0"},
        {"12", TQvrFieldType::ftShortint, "12"},
        {"abc", TQvrFieldType::ftInteger, "0"},
        {"9223372036854775807", TQvrFieldType::ftLargeint, "9223372036854775807"},
        {"1.234,5", TQvrFieldType::ftFloat, "1234.5"},
        {"0,1", TQvrFieldType::ftCurrency, "0.1"},
        {"2,5", TQvrFieldType::ftExtended, "2.5"},
        {"31/01/2023", TQvrFieldType::ftDate, "'01/31/2023'"},
        {"31/02/2023", TQvrFieldType::ftDate, "null"},
        {"10:20", TQvrFieldType::ftTime, "'10:20:00'"},
        {"31/01/2023 10:20", TQvrFieldType::ftDateTime, "'01/31/2023 10:20:00'"},
        {"x = 1", TQvrFieldType::ftMemo, "x = 1"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(F::GetWhereValue(text(c.value), c.type), text(c.literal)) << c.value;
}

TEST(LibCmmConversions, Where_BuildsIntervalsAndEqualities)
{
    // An interval splits the text on '^' into its two ends; with no '^' the lower end reads as 0.
    // The expected texts keep two spaces between field and operator when there is no "not".
    // Operators other than the interval, its negation and equality give empty text.
    EXPECT_EQ(F::GetWhere(TQvrSqlWhere::swIntervaloNot, QStringLiteral("DATA"), QStringLiteral("01/01/2023^31/01/2023"),
                          TQvrFieldType::ftDate),
              QStringLiteral("DATA not between '01/01/2023' and '01/31/2023'"));
    EXPECT_EQ(F::GetWhere(TQvrSqlWhere::swIntervalo, QStringLiteral("CODIGO"), QStringLiteral("1^10"),
                          TQvrFieldType::ftInteger),
              QStringLiteral("CODIGO  between 1 and 10"));
    EXPECT_EQ(F::GetWhere(TQvrSqlWhere::swIntervalo, QStringLiteral("CODIGO"), QStringLiteral("10"),
                          TQvrFieldType::ftInteger),
              QStringLiteral("CODIGO  between 0 and 10"));
    EXPECT_EQ(F::GetWhere(TQvrSqlWhere::swIgual, QStringLiteral("NOME"), QStringLiteral("D'Ávila"), TQvrFieldType::ftString),
              text("NOME  = 'D''Ávila'"));
    for (TQvrSqlWhere other : {TQvrSqlWhere::swConjunto, TQvrSqlWhere::swMaior, TQvrSqlWhere::swIgualNot,
                               TQvrSqlWhere::swVazio, TQvrSqlWhere::swNaoVazio})
        EXPECT_EQ(F::GetWhere(other, QStringLiteral("X"), QStringLiteral("1"), TQvrFieldType::ftInteger), QString());
}

TEST(LibCmmConversions, Streams_HoldTextAndReadFromThePosition)
{
    // Blank text yields no stream. Otherwise the stream starts at position 0 and reads back as the
    // same text.
    EXPECT_EQ(F::ToStream(QStringLiteral(" \t ")), nullptr);
    const std::unique_ptr<QIODevice> stream = F::ToStream(text("Olá, mundo"));
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->pos(), 0);
    EXPECT_EQ(F::ToStreamString(stream.get()), text("Olá, mundo"));

    QBuffer large;
    // ToStreamString reads from the current position, so seeking past 7 bytes leaves exactly 3
    // MiB. A null or unopened device gives empty text.
    large.setData(QByteArray(3 * 1048576 + 7, 'z'));
    large.open(QIODevice::ReadOnly);
    large.seek(7);
    EXPECT_EQ(F::ToStreamString(&large).size(), 3 * 1048576);
    EXPECT_EQ(F::ToStreamString(nullptr), QString());
    QBuffer closed;
    EXPECT_EQ(F::ToStreamString(&closed), QString());
}

// Every conversion takes any text and answers with its failure value.
TEST(LibCmmConversions, BadInput_GivesTheFailureValues)
{
    // Covers null and blank text, lone signs and separators, doubled signs, hex notation,
    // non-ASCII scripts and digit forms, an embedded NUL, and impossible dates.
    const QString inputs[] = {
        QString(), QStringLiteral("   "), QStringLiteral("abc"), FortyDigits, QStringLiteral("-"),
        QStringLiteral("+"), QStringLiteral(","), QStringLiteral("--1"), QStringLiteral("0x1F"),
        text("日本語"), text("١٢٣"), text("１２"), QString(QStringLiteral("12\0003x")),
        QStringLiteral("/"), QStringLiteral(":"), QStringLiteral("//"), QStringLiteral("99/99/9999"),
    };
    for (const QString &input : inputs) {
        const std::string shown = input.toStdString();
        EXPECT_EQ(F::ToInteger(input), 0) << shown;
        EXPECT_EQ(F::ToInt64(input), 0) << shown;
        EXPECT_EQ(F::ToSmallInt(input), 0) << shown;
        // Forty digits are a readable floating-point number.
        const double number = input == FortyDigits ? 1234567890123456789012345678901234567890.0 : 0.0;
        EXPECT_DOUBLE_EQ(F::ToDouble(input), number) << shown;
        EXPECT_EQ(F::ToDate(input), 0.0) << shown;
        EXPECT_EQ(F::ToTime(input), 0.0) << shown;
        EXPECT_EQ(F::ToDateTime(input), 0.0) << shown;
        EXPECT_EQ(F::ToDateXml(input), 0.0) << shown;
        // A date column writes unreadable text as null instead of a quoted string.
        EXPECT_EQ(F::GetWhereValue(input, TQvrFieldType::ftDate), QStringLiteral("null")) << shown;
    }
}
