/*
 * Static helpers for text, numbers, Brazilian CPF and CNPJ documents, day-count dates, account
 * codes, "name=value" lists, run-time names and machine facts. Digits are read through
 * TQvrText::Digits and TQvrText::ReadInt64, so digits that cannot be read, or that do not fit 64
 * bits, count as no number. Dates pass through TQvrDateTime day counts. The UTF-8 QByteArray
 * overloads either convert and call the QString forms or apply the same rule to the bytes. The
 * only shared state is the cached device identifier: Init fills it from GetDeviceCPUID,
 * DeviceCPUID reads it and Release clears it, so DeviceCPUID is empty unless Init ran first.
 */
#include "QVRSystem.h"

#include "QvrDateTime.h"
#include "QvrText.h"

#include <QRandomGenerator>
#include <QSysInfo>
#include <QVersionNumber>

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <limits>
#include <system_error>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace {
// A function-local static, built on first use, so Init, Release and DeviceCPUID all share one
// string.
QString &cachedDeviceId()
{
    static QString id;
    return id;
}

// The digits of a text as a number that fits 64 bits; false when there are
// none or too many.
bool digitsNumber(const QByteArray &AValue, qint64 &ANumber)
{
    // Leading zeros vanish in the number, so "012.345.678-90" gives 1234567890, and paddedDigits
    // must restore the full width before any digit is read by position.
    return TQvrText::ReadInt64(TQvrText::Digits(AValue), ANumber);
}

// d1 .. dN of the digits padded with zeros to ASize places.
QByteArray paddedDigits(qint64 ANumber, int ASize)
{
    // rightJustified pads but never cuts. 1234567890 with ASize 11 gives "01234567890", while a
    // number with more than ASize digits keeps all of them.
    return QByteArray::number(ANumber).rightJustified(ASize, '0');
}

// Expects an ASCII digit at AIndex, with AIndex inside ADigits; callers pad to the full width
// before reading digits.
int digitAt(const QByteArray &ADigits, int AIndex)
{
    return ADigits.at(AIndex) - '0';
}

// Compares each of the first ACount characters with the first one, so ADigits must hold at least
// ACount characters.
bool allSame(const QByteArray &ADigits, int ACount)
{
    for (int i = 1; i < ACount; ++i) {
        if (ADigits.at(i) != ADigits.at(0))
            return false;
    }
    return true;
}

// Remainders 0 and 1 give 11 and 10, and both are written as 0. Example: a sum of 162 has
// remainder 8, so the digit is 3.
int cpfDigit(int ASum)
{
    const int digit = 11 - ASum % 11;
    return digit >= 10 ? 0 : digit;
}

// A remainder of 0 or 1 gives 0, and any other remainder r gives 11 - r. Example: a sum of 102 has
// remainder 3, so the digit is 8.
int cnpjDigit(int ASum)
{
    return ASum % 11 < 2 ? 0 : 11 - ASum % 11;
}

// The width counts only digits, and the sign goes in front: -42 with width 5 gives "-00042".
// Negating through quint64 keeps the magnitude of the lowest qint64.
QString numberPadded(qint64 AValue, int AWidth)
{
    const QString digits = QString::number(AValue < 0 ? -quint64(AValue) : quint64(AValue))
                               .rightJustified(AWidth, QLatin1Char('0'));
    return AValue < 0 ? QLatin1Char('-') + digits : digits;
}

// Each connective is padded with spaces, so only a whole word between two others matches.
// UpperFirstChar puts these words back in lower case after capitalising.
const char *const JoiningWords[] = {" da ", " de ", " do ", " das ", " dos ", " e ", " a "};
} // namespace

QString TQVRSystem::ToStr(const QByteArray &S)
{
    return QString::fromUtf8(TQvrText::Trim(S));
}

QByteArray TQVRSystem::ToStr(const QString &S)
{
    return TQvrText::Trim(S).toUtf8();
}

QByteArray TQVRSystem::ToStr(int I)
{
    return QByteArray::number(I);
}

// Returns 0 both for "0" and for text that ReadInt64 rejects, so callers cannot tell these two
// cases apart.
qint64 TQVRSystem::ToInt64(const QString &S)
{
    qint64 value = 0;
    return TQvrText::ReadInt64(S, value) ? value : 0;
}

qint64 TQVRSystem::ToInt64(const QByteArray &S)
{
    qint64 value = 0;
    return TQvrText::ReadInt64(S, value) ? value : 0;
}

QString TQVRSystem::ToOnlyNumberStr(const QString &Value)
{
    return TQvrText::Digits(Value);
}

QByteArray TQVRSystem::ToOnlyNumberStr(const QByteArray &Value)
{
    return TQvrText::Digits(Value);
}

QByteArray TQVRSystem::ToOnlyNumberUTF8(const QString &Value)
{
    return TQvrText::Digits(Value).toLatin1();
}

int TQVRSystem::ToOnlyNumber(const QString &Value)
{
    const qint64 value = ToInt64(TQvrText::Digits(Value));
    return value <= std::numeric_limits<int>::max() ? int(value) : 0;
}

qint64 TQVRSystem::ToOnlyNumberInt64(const QString &Value)
{
    return ToInt64(TQvrText::Digits(Value));
}

qint64 TQVRSystem::ToOnlyNumberInt64(const QByteArray &Value)
{
    return ToInt64(TQvrText::Digits(Value));
}

bool TQVRSystem::IsEmpty(const QByteArray &S)
{
    return TQvrText::Trim(S).isEmpty();
}

// Only the digits survive, and then trailing zeros are chopped: "1.200" gives "12". When nothing
// is left, as for "0,00" or text without digits, the original Value comes back unchanged rather
// than an empty text.
QByteArray TQVRSystem::RemoveZerosRight(const QByteArray &Value)
{
    QByteArray digits = TQvrText::Digits(Value);
    while (digits.endsWith('0'))
        digits.chop(1);
    return digits.isEmpty() ? Value : digits;
}

qint64 TQVRSystem::RemoveZerosRightInt64(const QByteArray &Value)
{
    return ToInt64(RemoveZerosRight(Value));
}

// Lower-cases the whole text, raises the first character and each character after a space, then
// lowers the connectives again. Example: "JOAO DA SILVA" becomes "Joao Da Silva", then " Da " is
// replaced by " da ", giving "Joao da Silva". A connective at the very start has no leading space,
// so it keeps its capital.
QString TQVRSystem::UpperFirstChar(const QString &S)
{
    QString result = S.toLower();
    for (qsizetype i = 0; i < result.size(); ++i) {
        if (i == 0 || result.at(i - 1) == QLatin1Char(' '))
            result[i] = result.at(i).toUpper();
    }
    for (const char *word : JoiningWords) {
        const QString lower = QString::fromLatin1(word);
        result.replace(lower, lower, Qt::CaseInsensitive);
    }
    return result;
}

QByteArray TQVRSystem::UpperFirstChar(const QByteArray &S)
{
    return UpperFirstChar(QString::fromUtf8(S)).toUtf8();
}

// The nine leading digits weighted 10 down to 2 give the first check digit. Weighted 11 down to 3,
// plus twice the first check digit, they give the second. Example "111.444.777-35": s1 = 162,
// remainder 8, c1 = 3; s2 = 6 + 198 = 204, remainder 6, c2 = 5, matching "35". A short number is
// zero-padded on the left to eleven digits first.
bool TQVRSystem::ValidCPF(const QByteArray &Value)
{
    qint64 number = 0;
    if (!digitsNumber(Value, number))
        return false;
    const QByteArray d = paddedDigits(number, 11);
    // Repeated digits pass the check digits but are not issued documents.
    if (allSame(d, 11))
        return false;
    int s1 = 0;
    for (int i = 0; i < 9; ++i)
        s1 += (10 - i) * digitAt(d, i);
    const int c1 = cpfDigit(s1);
    int s2 = 2 * c1;
    for (int i = 0; i < 9; ++i)
        s2 += (11 - i) * digitAt(d, i);
    const int c2 = cpfDigit(s2);
    return digitAt(d, 9) == c1 && digitAt(d, 10) == c2;
}

// Uses the same scheme over twelve digits with two fixed weight rows; the first check digit weighs
// 2 in the second sum. Example "11.222.333/0001-81": s1 = 102, so c1 = 8; s2 = 104 + 16 = 120,
// remainder 10, so c2 = 1.
bool TQVRSystem::ValidCNPJ(const QByteArray &Value)
{
    static const int Weights1[12] = {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    static const int Weights2[12] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3};
    qint64 number = 0;
    if (!digitsNumber(Value, number))
        return false;
    const QByteArray d = paddedDigits(number, 14);
    if (allSame(d, 14))
        return false;
    int s1 = 0;
    int s2 = 0;
    for (int i = 0; i < 12; ++i) {
        s1 += Weights1[i] * digitAt(d, i);
        s2 += Weights2[i] * digitAt(d, i);
    }
    const int c1 = cnpjDigit(s1);
    const int c2 = cnpjDigit(s2 + 2 * c1);
    return digitAt(d, 12) == c1 && digitAt(d, 13) == c2;
}

// Empty when there are no digits. Otherwise the eleven padded digits are grouped 3.3.3-2:
// "1234567890" gives "012.345.678-90".
QByteArray TQVRSystem::FormatCPF(const QByteArray &Value)
{
    qint64 number = 0;
    if (!digitsNumber(Value, number))
        return {};
    const QByteArray d = paddedDigits(number, 11);
    return d.mid(0, 3) + '.' + d.mid(3, 3) + '.' + d.mid(6, 3) + '-' + d.mid(9, 2);
}

// Fourteen padded digits grouped 2.3.3/4-2: 11222333000181 gives "11.222.333/0001-81". Empty when
// there are no digits.
QByteArray TQVRSystem::FormatCNPJ(const QByteArray &Value)
{
    qint64 number = 0;
    if (!digitsNumber(Value, number))
        return {};
    const QByteArray d = paddedDigits(number, 14);
    return d.mid(0, 2) + '.' + d.mid(2, 3) + '.' + d.mid(5, 3) + '/' + d.mid(8, 4) + '-' + d.mid(12, 2);
}

// Widening to qint64 before qAbs gives the lowest int a magnitude. Example: 1234567 pads to
// "01234567" and reads "01.234-567".
QString TQVRSystem::ToZipCode(int Value)
{
    // A postal code has no sign: a negative value is written by its digits.
    const QString d = QString::number(qAbs(qint64(Value))).rightJustified(8, QLatin1Char('0'));
    return d.mid(0, 2) + QLatin1Char('.') + d.mid(2, 3) + QLatin1Char('-') + d.mid(5, 3);
}

QByteArray TQVRSystem::ToZipCodeUTF8(int Value)
{
    return ToZipCode(Value).toUtf8();
}

QString TQVRSystem::FormatDate(double Value)
{
    return FormatDate(Value, QDate::currentDate());
}

// !(Value > 0) also catches NaN. A moment on or after AToday shows only the time. An earlier
// moment in AToday's year adds day and month, and an older one also adds a two-digit year.
// Example: 14:30 on the fifth of March, seen later in the same year, gives "05/03 14:30".
QString TQVRSystem::FormatDate(double Value, const QDate &AToday)
{
    if (!(Value > 0))
        return {};
    const QDateTime moment = TQvrDateTime::ToQDateTime(Value);
    if (!moment.isValid())
        return {};
    if (moment.date() >= AToday)
        return moment.toString(QStringLiteral("hh:mm"));
    if (moment.date().year() == AToday.year())
        return moment.toString(QStringLiteral("dd/MM hh:mm"));
    return moment.toString(QStringLiteral("dd/MM/yy hh:mm"));
}

// Gives the first day of Value's month at 00:00 as a day count, or 0 when Value has no date.
double TQVRSystem::StartOfDay(double Value)
{
    const QDate date = TQvrDateTime::ToQDate(Value);
    if (!date.isValid())
        return 0;
    return TQvrDateTime::FromQDate(QDate(date.year(), date.month(), 1));
}

// The span runs from the first day of ABegin's month to the last day of AEnd's month. Its day
// count, plus a correction when either end month is February, divided by 30 gives how many month
// ends are listed. Example: January to March of one year is 89 days, count 90, so three entries.
// February alone in a non-leap year gives 27 + 2 + 1 = 30, one entry; without the correction, 28 /
// 30 would list none.
TDynArrDate TQVRSystem::MonthsBetween(double ABegin, double AEnd)
{
    const QDate beginDay = TQvrDateTime::ToQDate(ABegin);
    const QDate endDay = TQvrDateTime::ToQDate(AEnd);
    if (!beginDay.isValid() || !endDay.isValid())
        return {};
    const QDate b(beginDay.year(), beginDay.month(), 1);
    const QDate e(endDay.year(), endDay.month(), endDay.daysInMonth());
    // Whole days between b at 00:00 and e at 23:59:59.999, in either order.
    const qint64 days = e >= b ? b.daysTo(e) : e.daysTo(b) - 1;
    qint64 count = days + 1;
    if (b.month() == 2 || e.month() == 2) {
        count = days + 2;
        if (!QDate::isLeapYear(b.year()))
            ++count;
    }
    const QTime lastMoment(23, 59, 59, 999);
    TDynArrDate result;
    // The first entry is the last day of b's month at 23:59:59.999. Each later one is
    // QDate::addMonths(1) of the one before.
    QDate month(b.year(), b.month(), b.daysInMonth());
    for (qint64 i = 0; i < count / 30; ++i) {
        result.append(TQvrDateTime::FromParts(month, lastMoment));
        month = month.addMonths(1);
    }
    return result;
}

// Keeps the text before the ANivel-th dot. Example "1.02.003": level 1 gives "1" and level 2 gives
// "1.02". Level 3 or more (the code has only two dots), and level 0 or less, give the whole code.
QByteArray TQVRSystem::AccoCodeMaskNivel(const QByteArray &ACode, int ANivel)
{
    if (ANivel <= 0)
        return ACode;
    qsizetype position = -1;
    for (int level = 0; level < ANivel; ++level) {
        position = ACode.indexOf('.', position + 1);
        if (position < 0)
            return ACode;
    }
    return ACode.left(position);
}

// Builds "code - description ( auxiliary )" and drops the bracket part when the auxiliary is
// blank: "1.02", "Caixa", "" gives "1.02 - Caixa". The last Trim only acts at the ends: a blank
// code leaves "- Caixa".
QString TQVRSystem::AccoCodeDescriptionFormat(const QString &ACode, const QString &ADescription,
                                              const QString &AAuxiliary)
{
    QString result = TQvrText::Trim(ACode) + QStringLiteral(" - ") + TQvrText::Trim(ADescription);
    const QString auxiliary = TQvrText::Trim(AAuxiliary);
    if (!auxiliary.isEmpty())
        result += QStringLiteral(" ( ") + auxiliary + QStringLiteral(" )");
    return TQvrText::Trim(result);
}

QString TQVRSystem::AccoCodeDescriptionFormat(const QByteArray &ACode, const QByteArray &ADescription,
                                              const QByteArray &AAuxiliary)
{
    return AccoCodeDescriptionFormat(QString::fromUtf8(ACode), QString::fromUtf8(ADescription),
                                     QString::fromUtf8(AAuxiliary));
}

// Looks for "=" followed by the value's decimal digits inside each item and returns the index of
// the first item containing it. A negative value or no match gives -1.
int TQVRSystem::GetIndex(const QStringList &AItems, int AValue)
{
    if (AValue < 0)
        return -1;
    const QString needle = QLatin1Char('=') + QString::number(AValue);
    for (qsizetype i = 0; i < AItems.size(); ++i) {
        if (AItems.at(i).contains(needle))
            return int(i);
    }
    return -1;
}

qint64 TQVRSystem::GetIndexByID(const QList<qint64> &AList, qint64 AID)
{
    return AList.indexOf(AID);
}

// Reads what follows the first "=" of the item at AIndex: "Ativo=3" gives 3. An index out of
// range, an item without "=", or a tail that is not a number gives -1.
qint64 TQVRSystem::GetValueID(const QStringList &AItems, int AIndex)
{
    if (AIndex < 0 || AIndex >= AItems.size())
        return -1;
    const QString &item = AItems.at(AIndex);
    const qsizetype separator = item.indexOf(QLatin1Char('='));
    if (separator < 0)
        return -1;
    qint64 value = 0;
    return TQvrText::ReadInt64(item.mid(separator + 1), value) ? value : -1;
}

bool TQVRSystem::CheckValueDynArray(qint64 AValue, const QList<qint64> &AArray)
{
    return AArray.contains(AValue);
}

// bounded(999999999) excludes its bound, so the unpadded suffix runs from 0 to 999999998.
QString TQVRSystem::RandomComponentName()
{
    return QStringLiteral("RCN") + QString::number(QRandomGenerator::global()->bounded(999999999));
}

QString TQVRSystem::RandomComponentName(const QString &AName)
{
    return RandomComponentName() + QLatin1Char('_') + TQvrText::Trim(AName);
}

// Not random: the two identifiers, each zero-padded to nine digits, follow "MNI". Menu 12 and
// transaction 345 give "MNI000000012000000345". Longer numbers are not cut.
QString TQVRSystem::RandomMenuItem(qint64 AMenuID, qint64 ATransID)
{
    return QStringLiteral("MNI") + numberPadded(AMenuID, 9) + numberPadded(ATransID, 9);
}

void TQVRSystem::Init()
{
    cachedDeviceId() = GetDeviceCPUID();
}

void TQVRSystem::Release()
{
    cachedDeviceId().clear();
}

QString TQVRSystem::DeviceCPUID()
{
    return cachedDeviceId();
}

// Reads CPUID leaves 0 to 10 with subleaf 0, skipping leaf 1 and any leaf whose four registers are
// all zero. Each remaining leaf is appended as "leaf.eax.ebx.ecx.edx" in decimal, with no
// separator between leaves. On other processors nothing is queried and the result is empty.
QString TQVRSystem::GetDeviceCPUID()
{
    QString result;
#if defined(__x86_64__) || defined(__i386__)
    for (unsigned function = 0; function <= 10; ++function) {
        if (function == 1)
            continue; // its registers name the core the query ran on
        unsigned a = 0, b = 0, c = 0, d = 0;
        __cpuid_count(function, 0, a, b, c, d);
        if (a == 0 && b == 0 && c == 0 && d == 0)
            continue;
        result += QString::number(function) + QLatin1Char('.') + QString::number(a) + QLatin1Char('.')
                  + QString::number(b) + QLatin1Char('.') + QString::number(c) + QLatin1Char('.')
                  + QString::number(d);
    }
#endif
    return TQvrText::Trim(result);
}

QString TQVRSystem::GetVersionApp()
{
    // The version is stamped into the build, as a version resource would be.
    const QVersionNumber version = QVersionNumber::fromString(QLatin1String(QVR_VERSION));
    if (version.isNull())
        return {};
    QStringList parts;
    for (int i = 0; i < 4; ++i)
        parts.append(QString::number(version.segmentAt(i)));
    return parts.join(QLatin1Char('.'));
}

QString TQVRSystem::HostName()
{
    return QSysInfo::machineHostName().toUpper();
}

QString TQVRSystem::UserNameSO()
{
    // sysconf can answer -1 when there is no fixed limit; a 16384-byte buffer is used then.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
    passwd entry {};
    passwd *found = nullptr;
    const int error = getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found);
    // getpwuid_r reports a missing user as success with a null result, so that case is thrown with
    // ENOENT.
    if (error != 0 || found == nullptr)
        throw std::system_error(error != 0 ? error : ENOENT, std::generic_category(), "getpwuid_r");
    // The name is lower-cased here, unlike in TQvrCmmFuncoes::GetUserName.
    return QString::fromLocal8Bit(entry.pw_name).toLower();
}

bool TQVRSystem::RemoteSessionSO()
{
    // Any one of these variables being set and non-empty counts as a remote session.
    for (const char *name : {"SSH_CONNECTION", "SSH_CLIENT", "XRDP_SESSION"}) {
        if (!qEnvironmentVariableIsEmpty(name))
            return true;
    }
    return false;
}

QString TQVRSystem::PlatformsSO()
{
    // Joins the product name, its version and the kernel version in brackets; Trim drops the edge
    // space left when the first part is empty.
    return TQvrText::Trim(QSysInfo::prettyProductName() + QLatin1Char(' ') + QSysInfo::productVersion()
                          + QStringLiteral(" [ ") + QSysInfo::kernelVersion() + QStringLiteral(" ]"));
}
