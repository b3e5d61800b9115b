/*
 * Checks the static helpers of TQVRSystem through Google Test cases: trimming and converting text,
 * pulling digits out with zero on overflow, CPF and CNPJ check digits and masks, date display
 * relative to a given day, month lists, account-code levels, list lookups, generated names, and
 * facts read from the running machine and session environment. Most tests walk a table of inputs
 * and expected outputs and stream the input into the failure message, so a failing row can be told
 * apart. Tests that touch global state pair their calls: Init before Release for the cached device
 * identifier, and EnvironmentGuard around changes to environment variables.
 */
#include "QVRSystem.h"
#include "QvrDateTime.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSysInfo>

#include <pwd.h>
#include <unistd.h>

namespace {
// Turns a local calendar date and time into the day-count double that TQvrDateTime uses, so
// expected values can be written as dates instead of raw numbers; hour and minute default to
// midnight.
double at(int year, int month, int day, int hour = 0, int minute = 0)
{
    return TQvrDateTime::FromQDateTime(QDateTime(QDate(year, month, day), QTime(hour, minute)));
}

// Forty digits are more than any 64-bit integer can hold, so each reader given this text is
// expected to report failure as zero, empty text or false.
const QByteArray FortyDigits("1234567890123456789012345678901234567890");

// Restores an environment variable when the test ends.
class EnvironmentGuard
{
public:
    // Records whether the variable exists and what it holds at construction. m_name keeps only the
    // pointer, so the string must outlive the guard, as the literals used here do.
    explicit EnvironmentGuard(const char *AName)
        : m_name(AName), m_had(qEnvironmentVariableIsSet(AName)), m_value(qgetenv(AName))
    {
    }
    // Puts the variable back the way it was found, and removes it when it had not been set, so one
    // test's changes cannot leak into later tests.
    ~EnvironmentGuard()
    {
        if (m_had)
            qputenv(m_name, m_value);
        else
            qunsetenv(m_name);
    }

private:
    const char *m_name;
    // Kept apart from m_value because qgetenv returns an empty array both for an unset variable
    // and for one set to the empty string.
    bool m_had;
    QByteArray m_value;
};
} // namespace

// Whitespace of any kind, including tab, CR and LF, is trimmed from both ends, and a QString comes
// back as UTF-8 bytes, so the non-ASCII letter takes two bytes. Integers are written in plain
// decimal with their sign. IsEmpty is true for text made only of whitespace.
TEST(QVRSystem, ToStr_TrimsAndConvertsBetweenTextForms)
{
    EXPECT_EQ(TQVRSystem::ToStr(QByteArray(" \tação\r\n")), QStringLiteral("ação"));
    EXPECT_EQ(TQVRSystem::ToStr(QStringLiteral("  São Paulo ")), QByteArray("S\xc3\xa3o Paulo"));
    EXPECT_EQ(TQVRSystem::ToStr(-42), QByteArray("-42"));
    EXPECT_TRUE(TQVRSystem::IsEmpty(QByteArray(" \t\r\n")));
    EXPECT_FALSE(TQVRSystem::IsEmpty(QByteArray(" x ")));
}

// Readers return 0 whenever the text does not fit the target type: the smallest qint64 still
// reads, but one above the largest does not. The ToOnlyNumber family first drops every non-digit,
// so "87.013-000" becomes 87013000. It then gives 0 when no digit is left or when the digits
// overflow, as 2147483648 does for int.
TEST(QVRSystem, NumberReading_GivesZeroForWhatDoesNotFit)
{
    EXPECT_EQ(TQVRSystem::ToInt64(QStringLiteral("-9223372036854775808")), std::numeric_limits<qint64>::min());
    EXPECT_EQ(TQVRSystem::ToInt64(QStringLiteral("9223372036854775808")), 0);
    EXPECT_EQ(TQVRSystem::ToInt64(QByteArray("12a")), 0);
    EXPECT_EQ(TQVRSystem::ToOnlyNumber(QStringLiteral("87.013-000")), 87013000);
    EXPECT_EQ(TQVRSystem::ToOnlyNumber(QStringLiteral("no digits")), 0);
    EXPECT_EQ(TQVRSystem::ToOnlyNumber(QStringLiteral("2147483648")), 0);
    EXPECT_EQ(TQVRSystem::ToOnlyNumberInt64(QStringLiteral("11.222.333/0001-81")), 11222333000181);
    EXPECT_EQ(TQVRSystem::ToOnlyNumberInt64(FortyDigits), 0);
    EXPECT_EQ(TQVRSystem::ToOnlyNumberStr(QStringLiteral("(44) 3025-1234")), QStringLiteral("4430251234"));
    EXPECT_EQ(TQVRSystem::ToOnlyNumberStr(QByteArray("a1b2")), QByteArray("12"));
    EXPECT_EQ(TQVRSystem::ToOnlyNumberUTF8(QStringLiteral("nº 7")), QByteArray("7"));
}

TEST(QVRSystem, RemoveZerosRight_DropsTrailingZeroDigits)
{
    struct Case { const char *value; const char *expected; qint64 number; };
    const Case cases[] = {
        {"1.2.0.0", "12", 12},
        {"10.20", "102", 102},
        {"0.0", "0.0", 0}, // all zeros: unchanged
        {"abc", "abc", 0},
        {"", "", 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(TQVRSystem::RemoveZerosRight(QByteArray(c.value)), QByteArray(c.expected)) << c.value;
        EXPECT_EQ(TQVRSystem::RemoveZerosRightInt64(QByteArray(c.value)), c.number) << c.value;
    }
}

// Each word is lower-cased with its first letter raised, except short joining words such as da,
// dos, das, e and a, which stay lower-case unless they start the text. Both overloads must agree,
// including on the non-ASCII first letter in the byte form.
TEST(QVRSystem, UpperFirstChar_CapitalisesWordsButNotJoiningWords)
{
    struct Case { const char *value; const char *expected; };
    const Case cases[] = {
        {"MARIA DA SILVA", "Maria da Silva"},
        {"joão DOS santos E souza", "João dos Santos e Souza"},
        {"CASA A VENDA DAS FLORES", "Casa a Venda das Flores"},
        {"A CASA", "A Casa"},
        {"", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(TQVRSystem::UpperFirstChar(QString::fromUtf8(c.value)), QString::fromUtf8(c.expected)) << c.value;
        EXPECT_EQ(TQVRSystem::UpperFirstChar(QByteArray(c.value)), QByteArray(c.expected)) << c.value;
    }
}

// Shorter inputs are padded with leading zeros to eleven digits before the two check digits are
// tested. For 123456789 the standard weights 10 down to 2 give 210, remainder 1 mod 11, so the
// first check digit is 0. Weights 11 down to 2 over the ten digits give 255, remainder 2, so the
// second is 11 - 2 = 9. A number made of one repeated digit is rejected.
TEST(QVRSystem, ValidCPF_ChecksTheDigitsOfZeroPaddedNumbers)
{
    struct Case { const char *value; bool valid; };
    const Case cases[] = {
        {"123.456.789-09", true},
        {"12345678909", true},
        {"191", true}, // read as 000.000.001-91
        {"123.456.789-00", false},
        {"123.456.789-19", false},
        {"", false},
        {"abc", false},
        {"0", false}, // eleven zeros: repeated digits are no document
        {"000.000.000-00", false},
        {"111.111.111-11", false},
        {"999.999.999-99", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TQVRSystem::ValidCPF(QByteArray(c.value)), c.valid) << c.value;
    EXPECT_FALSE(TQVRSystem::ValidCPF(FortyDigits));
}

// The same scheme for fourteen digits: for 112223330001 the weighted sum is 102, remainder 3, so
// the first digit is 11 - 3 = 8. With the 8 appended the second sum is 120, remainder 10, so the
// second digit is 1, giving 81. Changing either check digit, or using one repeated digit
// throughout, fails.
TEST(QVRSystem, ValidCNPJ_ChecksTheDigitsOfZeroPaddedNumbers)
{
    struct Case { const char *value; bool valid; };
    const Case cases[] = {
        {"11.222.333/0001-81", true},
        {"11222333000181", true},
        {"11222333000180", false},
        {"11222333000191", false},
        {"", false},
        {"00.000.000/0000-00", false},
        {"11.111.111/1111-11", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TQVRSystem::ValidCNPJ(QByteArray(c.value)), c.valid) << c.value;
    EXPECT_FALSE(TQVRSystem::ValidCNPJ(FortyDigits));
}

// Masks pad the digits with leading zeros to eleven for CPF and fourteen for CNPJ, so "181"
// becomes 00.000.000/0001-81. No digits or too many digits give an empty result. Zip codes pad to
// eight digits and drop the sign, so -1234 and 1234 both give 00.001-234.
TEST(QVRSystem, DocumentMasks_PadToTheirLengthAndAreEmptyWithoutDigits)
{
    EXPECT_EQ(TQVRSystem::FormatCPF("191"), QByteArray("000.000.001-91"));
    EXPECT_EQ(TQVRSystem::FormatCPF("123.456.789-09"), QByteArray("123.456.789-09"));
    EXPECT_EQ(TQVRSystem::FormatCPF("sem número"), QByteArray());
    EXPECT_EQ(TQVRSystem::FormatCPF(FortyDigits), QByteArray());
    EXPECT_EQ(TQVRSystem::FormatCNPJ("11222333000181"), QByteArray("11.222.333/0001-81"));
    EXPECT_EQ(TQVRSystem::FormatCNPJ("181"), QByteArray("00.000.000/0001-81"));
    EXPECT_EQ(TQVRSystem::FormatCNPJ(""), QByteArray());
    EXPECT_EQ(TQVRSystem::ToZipCode(87013000), QStringLiteral("87.013-000"));
    EXPECT_EQ(TQVRSystem::ToZipCode(1234), QStringLiteral("00.001-234"));
    EXPECT_EQ(TQVRSystem::ToZipCode(-1234), QStringLiteral("00.001-234"));
    EXPECT_EQ(TQVRSystem::ToZipCodeUTF8(0), QByteArray("00.000-000"));
}

TEST(QVRSystem, FormatDate_ShowsLessTheCloserTheDateIsToToday)
{
    // A fixed day is passed in so the expected texts do not depend on when the test runs.
    const QDate today(2024, 6, 15);
    struct Case { double value; const char *expected; };
    // Reading the rows: a moment on the given day, and here also one a few days after it, shows
    // only the time. An earlier day of the same year adds day and month, another year adds the
    // two-digit year, and zero or negative values give empty text.
    const Case cases[] = {
        {at(2024, 6, 15, 9, 30), "09:30"},
        {at(2024, 6, 20, 8, 0), "08:00"},
        {at(2024, 3, 5, 14, 0), "05/03 14:00"},
        {at(2024, 1, 1, 0, 0), "01/01 00:00"},
        {at(2023, 12, 31, 23, 59), "31/12/23 23:59"},
        {at(1999, 7, 4, 7, 5), "04/07/99 07:05"},
        {0.0, ""},
        {-3.5, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TQVRSystem::FormatDate(c.value, today), QString::fromLatin1(c.expected)) << c.expected;
}

TEST(QVRSystem, FormatDate_OfTodayGivesTheTimeOnly)
{
    // Uses the overload that takes today from the clock. The date is read before and after the
    // call so a run crossing midnight is skipped instead of failing. 9.5 / 24 of a day is 09:30.
    const QDate before = QDate::currentDate();
    const QString text = TQVRSystem::FormatDate(TQvrDateTime::FromQDate(before) + 9.5 / 24);
    if (QDate::currentDate() != before)
        GTEST_SKIP() << "the day changed during the call";
    EXPECT_EQ(text, QStringLiteral("09:30"));
}

// The result checked here is midnight on the first day of the value's month, and this holds for a
// leap-day input too.
TEST(QVRSystem, StartOfDay_IsTheFirstOfTheMonth)
{
    EXPECT_EQ(TQVRSystem::StartOfDay(at(2023, 3, 15, 10, 0)), at(2023, 3, 1));
    EXPECT_EQ(TQVRSystem::StartOfDay(at(2024, 2, 29, 23, 59)), at(2024, 2, 1));
}

TEST(QVRSystem, MonthsBetween_CountsThirtyDayBlocksAndKeepsReducedDays)
{
    // Each expected entry is the last millisecond of a day, built with FromParts.
    const QTime last(23, 59, 59, 999);
    const auto endOf = [&last](int year, int month, int day) {
        return TQvrDateTime::FromParts(QDate(year, month, day), last);
    };
    struct Case { double begin; double end; QList<double> expected; };
    // Rows: a begin after the end within one month still yields that month's end, while a begin
    // after the end across months yields nothing.
    const Case cases[] = {
        {at(2023, 1, 31), at(2023, 1, 1), {endOf(2023, 1, 31)}},
        // 31 January, then 28 February, and the reduced day stays.
        {at(2023, 1, 15), at(2023, 3, 10), {endOf(2023, 1, 31), endOf(2023, 2, 28), endOf(2023, 3, 28)}},
        // February alone: 28 days count as 30 outside a leap year.
        {at(2023, 2, 10), at(2023, 2, 11), {endOf(2023, 2, 28)}},
        {at(2024, 2, 10), at(2024, 2, 11), {endOf(2024, 2, 29)}},
        {at(2023, 4, 1), at(2023, 4, 30), {endOf(2023, 4, 30)}},
        {at(2023, 3, 5), at(2023, 1, 5), {}},
    };
    for (const Case &c : cases) {
        const TDynArrDate result = TQVRSystem::MonthsBetween(c.begin, c.end);
        // ASSERT stops this row before indexing past the shorter list, and the begin date is
        // printed to identify the row.
        ASSERT_EQ(result.size(), c.expected.size()) << TQvrDateTime::ToQDate(c.begin).toString().toStdString();
        for (qsizetype i = 0; i < result.size(); ++i)
            EXPECT_NEAR(result.at(i), c.expected.at(i), 1e-9) << i;
    }
    // A span from January to December yields one entry per month, twelve in total.
    EXPECT_EQ(TQVRSystem::MonthsBetween(at(2023, 1, 1), at(2023, 12, 1)).size(), 12);
}

TEST(QVRSystem, AccountCodes_CutAtLevelsAndJoinDescriptions)
{
    // Level n keeps the first n dot-separated segments. A level of 0, a negative level, or one
    // equal to the segment count returns the whole code. The description join trims code and
    // description, puts " - " between them, and adds a non-empty third part in parentheses.
    const QByteArray code("1.02.003");
    EXPECT_EQ(TQVRSystem::AccoCodeMaskNivel(code, 1), QByteArray("1"));
    EXPECT_EQ(TQVRSystem::AccoCodeMaskNivel(code, 2), QByteArray("1.02"));
    EXPECT_EQ(TQVRSystem::AccoCodeMaskNivel(code, 3), code);
    EXPECT_EQ(TQVRSystem::AccoCodeMaskNivel(code, 0), code);
    EXPECT_EQ(TQVRSystem::AccoCodeMaskNivel(code, -1), code);
    EXPECT_EQ(TQVRSystem::AccoCodeDescriptionFormat(QStringLiteral(" 1.01 "), QStringLiteral("Caixa "), QString()),
              QStringLiteral("1.01 - Caixa"));
    EXPECT_EQ(TQVRSystem::AccoCodeDescriptionFormat(QByteArray("1.01"), QByteArray("Caixa"), QByteArray(" Loja 2 ")),
              QStringLiteral("1.01 - Caixa ( Loja 2 )"));
}

TEST(QVRSystem, Lists_FindItemsByContainedValueAndIdentifier)
{
    // GetIndex returns the first item that holds the text "=value", so 1 and 12 both find index 0.
    // GetValueID reads the number after '=' in the item at an index. It gives -1 for non-numeric
    // values, items without '=', and indexes out of range. GetIndexByID returns the first position
    // of a duplicated id.
    const QStringList items{QStringLiteral("A=12"), QStringLiteral("B=1"), QStringLiteral("C=x"), QStringLiteral("D")};
    EXPECT_EQ(TQVRSystem::GetIndex(items, 1), 0); // "=1" is contained in "A=12"
    EXPECT_EQ(TQVRSystem::GetIndex(items, 12), 0);
    EXPECT_EQ(TQVRSystem::GetIndex(items, 3), -1);
    EXPECT_EQ(TQVRSystem::GetIndex(items, -1), -1);
    EXPECT_EQ(TQVRSystem::GetValueID(items, 0), 12);
    EXPECT_EQ(TQVRSystem::GetValueID(items, 2), -1);
    EXPECT_EQ(TQVRSystem::GetValueID(items, 3), -1);
    EXPECT_EQ(TQVRSystem::GetValueID(items, 4), -1);
    EXPECT_EQ(TQVRSystem::GetValueID(items, -1), -1);
    const QList<qint64> ids{5, 7, 7};
    EXPECT_EQ(TQVRSystem::GetIndexByID(ids, 7), 1);
    EXPECT_EQ(TQVRSystem::GetIndexByID(ids, 9), -1);
    EXPECT_TRUE(TQVRSystem::CheckValueDynArray(5, ids));
    EXPECT_FALSE(TQVRSystem::CheckValueDynArray(6, ids));
}

TEST(QVRSystem, GeneratedNames_FollowTheirPatterns)
{
    // Fifty draws sample the random part, which must have one to nine digits and never exceed
    // 999999998.
    const QRegularExpression plain(QStringLiteral("^RCN(\\d{1,9})$"));
    for (int i = 0; i < 50; ++i) {
        const auto match = plain.match(TQVRSystem::RandomComponentName());
        ASSERT_TRUE(match.hasMatch());
        EXPECT_LE(match.captured(1).toLongLong(), 999999998);
    }
    // A suffix is trimmed and appended after an underscore.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^RCN\\d{1,9}_Ds$"))
                    .match(TQVRSystem::RandomComponentName(QStringLiteral(" Ds ")))
                    .hasMatch());
    // Each number is zero-padded to nine digits. A negative value puts its sign before the padded
    // digits, and a number longer than nine digits is kept whole.
    EXPECT_EQ(TQVRSystem::RandomMenuItem(12, 345), QStringLiteral("MNI000000012000000345"));
    EXPECT_EQ(TQVRSystem::RandomMenuItem(-5, 1234567890), QStringLiteral("MNI-0000000051234567890"));
}

TEST(QVRSystem, DeviceIdentifier_IsCachedByInitAndClearedByRelease)
{
    // Init caches the identifier that DeviceCPUID returns, so it must equal a fresh GetDeviceCPUID
    // reading. Release empties the cache, so the order Init, read, Release matters.
    TQVRSystem::Init();
    EXPECT_EQ(TQVRSystem::DeviceCPUID(), TQVRSystem::GetDeviceCPUID());
#if defined(__x86_64__) || defined(__i386__)
    // Function 0 always answers (highest function and vendor).
    EXPECT_TRUE(TQVRSystem::DeviceCPUID().startsWith(QStringLiteral("0.")));
#endif
    TQVRSystem::Release();
    EXPECT_TRUE(TQVRSystem::DeviceCPUID().isEmpty());
}

TEST(QVRSystem, MachineFacts_ComeFromThisSystem)
{
    char host[256] = {};
    // One byte is held back so the buffer stays NUL-terminated even if the name is truncated.
    // HostName is expected to be the host name in upper case.
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    EXPECT_EQ(TQVRSystem::HostName(), QString::fromLocal8Bit(host).toUpper());

    // UserNameSO is the effective user's login name in lower case, and it throws std::system_error
    // when the user has no password-database entry.
    if (const passwd *user = getpwuid(geteuid()))
        EXPECT_EQ(TQVRSystem::UserNameSO(), QString::fromLocal8Bit(user->pw_name).toLower());
    else
        EXPECT_THROW(TQVRSystem::UserNameSO(), std::system_error);

    // The platform text must end with the kernel version inside " [ ... ]", and the application
    // version must be four dot-separated numbers.
    const QString platform = TQVRSystem::PlatformsSO();
    EXPECT_TRUE(platform.endsWith(QStringLiteral(" [ ") + QSysInfo::kernelVersion() + QStringLiteral(" ]")))
        << platform.toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d+$")).match(TQVRSystem::GetVersionApp()).hasMatch());
}

TEST(QVRSystem, RemoteSession_IsSeenFromTheSessionEnvironment)
{
    // The guards are declared before any change, so their destructors restore all three variables,
    // in reverse order, when the test ends.
    EnvironmentGuard connection("SSH_CONNECTION");
    EnvironmentGuard client("SSH_CLIENT");
    EnvironmentGuard xrdp("XRDP_SESSION");
    qunsetenv("SSH_CONNECTION");
    qunsetenv("SSH_CLIENT");
    qunsetenv("XRDP_SESSION");
    // With none of the three variables set the session counts as local; setting SSH_CONNECTION
    // alone is enough to mark it remote.
    EXPECT_FALSE(TQVRSystem::RemoteSessionSO());
    qputenv("SSH_CONNECTION", "10.0.0.2 50000 10.0.0.1 22");
    EXPECT_TRUE(TQVRSystem::RemoteSessionSO());
}
