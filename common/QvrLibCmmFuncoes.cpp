/*
 * Shared helpers that read and write user text in Brazilian Portuguese and build SQL literals.
 * Typed text is read with a pt_BR locale or by TDateTimeScanner, and dates travel as TQvrDateTime
 * day counts. The ToSql overloads turn values into literals; GetWhereValue picks an overload by
 * field type, and GetWhere joins the literals into a condition. The file also has CPF and CNPJ
 * masks and check digits, amounts and dates in words, text cleaning, a daily log file, and
 * launching system programs through TQVRIOUtils::StartDetached. The only shared state is the
 * locale, built once on first use.
 */
#include "QvrLibCmmFuncoes.h"

#include "QVRIOUtils.h"
#include "QvrDateTime.h"
#include "QvrObjectText.h"
#include "QvrText.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QSysInfo>
#include <QUrl>

#include <grp.h>
#include <unistd.h>

#include <cmath>
#include <limits>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {
const QLocale &ptBR()
{
    static const QLocale locale(QLocale::Portuguese, QLocale::Brazil);
    return locale;
}

// Reads the text a pt_BR user types for dates and times.
class TDateTimeScanner
{
public:
    // Holds the text and a read position. Date and Time advance the position, and AtEnd checks
    // that only blanks remain, so the calls must follow the order the text is read in.
    explicit TDateTimeScanner(const QString &AText) : m_text(AText) {}

    bool AtEnd()
    {
        // Trailing blanks are skipped first, so "5/3  " is read as a whole date.
        SkipBlanks();
        return m_pos >= m_text.size();
    }

    // d/M[/y] with "/"; a first number of three or four digits starts a
    // year-first date (yyyy/MM/dd, as in XML). Two-digit years fall in the
    // hundred years around today (50 back, 49 ahead).
    bool Date(QDate &ADate)
    {
        SkipBlanks();
        int n1 = 0, n2 = 0, n3 = 0, l1 = 0, l3 = 0;
        if (!Number(n1, l1) || !Char(QLatin1Char('/')))
            return false;
        int l2 = 0;
        if (!Number(n2, l2))
            return false;
        int year = 0, month = 0, day = 0, yearLength = 0;
        if (Char(QLatin1Char('/'))) {
            if (!Number(n3, l3))
                return false;
            const bool yearFirst = l1 > 2;
            year = yearFirst ? n1 : n3;
            yearLength = yearFirst ? l1 : l3;
            month = n2;
            day = yearFirst ? n3 : n1;
        } else {
            // A two-number date takes the current year. A first number longer than two digits is
            // refused here because it cannot be a day.
            if (l1 > 2)
                return false;
            day = n1;
            month = n2;
            year = QDate::currentDate().year();
            yearLength = 4;
        }
        // Example: with a pivot of 1975, "80" becomes 1980 and "20" becomes 2020, because 1920 is
        // below the pivot. Years of three or four digits are taken as written.
        if (yearLength <= 2) {
            const int pivot = QDate::currentDate().year() - 50;
            year += pivot / 100 * 100;
            if (year < pivot)
                year += 100;
        }
        // Year 0, as from "0000", and impossible days such as 31/02 are refused.
        if (year < 1 || !QDate::isValid(year, month, day))
            return false;
        ADate = QDate(year, month, day);
        return true;
    }

    // h:m[:s[.zzz]]
    bool Time(QTime &ATime)
    {
        SkipBlanks();
        int hour = 0, minute = 0, second = 0, msec = 0, length = 0;
        // One length variable serves every field, since only the values of the numbers matter
        // here.
        if (!Number(hour, length) || !Char(QLatin1Char(':')) || !Number(minute, length))
            return false;
        if (Char(QLatin1Char(':'))) {
            if (!Number(second, length))
                return false;
            if (Char(QLatin1Char('.')) && !Number(msec, length))
                return false;
        }
        // QTime::isValid refuses hour 24 and minutes or seconds above 59.
        if (!QTime::isValid(hour, minute, second, msec))
            return false;
        ATime = QTime(hour, minute, second, msec);
        return true;
    }

private:
    void SkipBlanks()
    {
        // Any code up to 32 counts as blank, the same bound the program's Trim uses.
        while (m_pos < m_text.size() && m_text.at(m_pos).unicode() <= 32)
            ++m_pos;
    }

    bool Char(QChar AChar)
    {
        if (m_pos < m_text.size() && m_text.at(m_pos) == AChar) {
            ++m_pos;
            return true;
        }
        return false;
    }

    // One to four ASCII digits.
    bool Number(int &AValue, int &ALength)
    {
        AValue = 0;
        ALength = 0;
        // At most four digits are taken. A fifth digit right after them fails the read instead of
        // starting a new number, so "12345/1" is not a date.
        while (m_pos < m_text.size() && ALength < 4 && m_text.at(m_pos) >= QLatin1Char('0')
               && m_text.at(m_pos) <= QLatin1Char('9')) {
            AValue = AValue * 10 + (m_text.at(m_pos).unicode() - '0');
            ++ALength;
            ++m_pos;
        }
        const bool moreDigits = m_pos < m_text.size() && m_text.at(m_pos) >= QLatin1Char('0')
                                && m_text.at(m_pos) <= QLatin1Char('9');
        return ALength > 0 && !moreDigits;
    }

    const QString m_text;
    qsizetype m_pos = 0;
};

// The digits of a text as a number that fits 64 bits; false when there are
// none or too many.
bool digitsNumber(const QString &AValue, qint64 &ANumber)
{
    // Leading zeros vanish in the number, so callers pad it back to the document's width before
    // reading digits by position.
    return TQvrText::ReadInt64(TQvrText::Digits(AValue), ANumber);
}

int digitAt(const QString &ADigits, int AIndex)
{
    return ADigits.at(AIndex).unicode() - '0';
}

bool allSame(const QString &ADigits, int ACount)
{
    for (int i = 1; i < ACount; ++i) {
        if (ADigits.at(i) != ADigits.at(0))
            return false;
    }
    return true;
}

QString quoted(const QString &AText)
{
    // Only adds the quotes; ToSql(const QString &) doubles any inner quote before calling it.
    return QLatin1Char('\'') + AText + QLatin1Char('\'');
}

// 8-digit postal code text, zero-padded, as 2 "." 3 "-" 3 (longer values keep
// their first eight digits).
QString cepMask(qint64 AValue)
{
    const QString d = QString::number(qAbs(AValue)).rightJustified(8, QLatin1Char('0'));
    return d.mid(0, 2) + QLatin1Char('.') + d.mid(2, 3) + QLatin1Char('-') + d.mid(5, 3);
}

// Each array is indexed by a digit, and index 0 is empty so a zero digit adds no word. Teens holds
// eleven to nineteen, indexed by the units digit.
const char *const Units[] = {"", "UM", "DOIS", "TRÊS", "QUATRO", "CINCO", "SEIS", "SETE", "OITO", "NOVE"};
const char *const Teens[] = {"", "ONZE", "DOZE", "TREZE", "QUATORZE", "QUINZE",
                             "DEZESSEIS", "DEZESSETE", "DEZOITO", "DEZENOVE"};
const char *const Tens[] = {"", "DEZ", "VINTE", "TRINTA", "QUARENTA", "CINQUENTA",
                            "SESSENTA", "SETENTA", "OITENTA", "NOVENTA"};
const char *const Hundreds[] = {"", "CENTO", "DUZENTOS", "TREZENTOS", "QUATROCENTOS", "QUINHENTOS",
                                "SEISCENTOS", "SETECENTOS", "OITOCENTOS", "NOVECENTOS"};
// Indexed by the month number minus one.
const char *const Months[] = {"Janeiro", "Fevereiro", "Março", "Abril", "Maio", "Junho",
                              "Julho", "Agosto", "Setembro", "Outubro", "Novembro", "Dezembro"};

// Words of a three-digit group "HTU".
QString groupWords(const QString &AGroup)
{
    // Example: "115" has tens 1 and units 5, which picks Teens[5] and gives "CENTO E QUINZE".
    // "100" alone gives "CEM", "010" takes the else branch and gives "DEZ", "021" gives "VINTE E
    // UM", and "000" gives empty text.
    const int h = digitAt(AGroup, 0);
    const int t = digitAt(AGroup, 1);
    const int u = digitAt(AGroup, 2);
    QString tensWord, unitsWord, hundredsWord;
    if (t == 1 && u != 0) {
        unitsWord = QString::fromUtf8(Teens[u]);
    } else {
        if (t != 0)
            tensWord = QString::fromUtf8(Tens[t]);
        if (u != 0)
            unitsWord = QString::fromUtf8(Units[u]);
    }
    if (h == 1 && tensWord.isEmpty() && unitsWord.isEmpty())
        hundredsWord = QStringLiteral("CEM");
    else if (h != 0)
        hundredsWord = QString::fromUtf8(Hundreds[h]);
    QString result = hundredsWord;
    if (!hundredsWord.isEmpty() && (!tensWord.isEmpty() || !unitsWord.isEmpty()))
        result += QStringLiteral(" E ");
    result += tensWord;
    if (!tensWord.isEmpty() && !unitsWord.isEmpty())
        result += QStringLiteral(" E ");
    return result + unitsWord;
}

bool startDetached(const QString &AProgram, const QStringList &AArguments)
{
    return TQVRIOUtils::StartDetached(AProgram, AArguments);
}
} // namespace

// ---- Reading text -------------------------------------------------------------

int TQvrLibCmmFuncoes::ToInteger(const QString &S)
{
    const qint64 value = ToInt64(S);
    // A value outside the int range gives 0, the same as unreadable text.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return 0;
    return int(value);
}

qint64 TQvrLibCmmFuncoes::ToInt64(const QString &S)
{
    qint64 value = 0;
    return TQvrText::ReadInt64(S, value) ? value : 0;
}

qint16 TQvrLibCmmFuncoes::ToSmallInt(const QString &S)
{
    const qint64 value = ToInt64(S);
    if (value < std::numeric_limits<qint16>::min() || value > std::numeric_limits<qint16>::max())
        return 0;
    return qint16(value);
}

qint16 TQvrLibCmmFuncoes::ToSmallInt(bool B)
{
    return B ? 1 : 0;
}

double TQvrLibCmmFuncoes::ToDouble(const QString &S)
{
    QString text = S;
    // Dots are thousands separators here and are dropped before the pt_BR reading, which takes the
    // comma as the decimal point. "1.234,56" gives 1234.56, while "1.5" gives 15.
    text.remove(QLatin1Char('.'));
    bool ok = false;
    const double value = ptBR().toDouble(text, &ok);
    // A failed reading, or a result that is not finite, gives 0.
    return ok && std::isfinite(value) ? value : 0.0;
}

double TQvrLibCmmFuncoes::ToExtended(const QString &S)
{
    // double is the widest type the rest of the program stores
    return ToDouble(S);
}

double TQvrLibCmmFuncoes::ToDouble(double V, const QString &Mask)
{
    // Writing with the mask and reading back keeps the mask's decimal places; a
    // percent mask writes a text that does not read back as a number.
    const QString section = Mask.section(QLatin1Char(';'), 0, 0);
    if (section.contains(QLatin1Char('%')) || !std::isfinite(V))
        return 0.0;
    int decimals = 0;
    // Every "0" or "#" after the point counts as one decimal place, and no point means zero
    // places. "#,##0.00" gives two, so 3.14159 becomes TQvrText::Round(3.14159, 2).
    const qsizetype point = section.indexOf(QLatin1Char('.'));
    if (point >= 0) {
        for (qsizetype i = point + 1; i < section.size(); ++i) {
            if (section.at(i) == QLatin1Char('0') || section.at(i) == QLatin1Char('#'))
                ++decimals;
        }
    }
    return TQvrText::Round(V, decimals);
}

double TQvrLibCmmFuncoes::ToDate(const QString &S)
{
    TDateTimeScanner scanner(S);
    QDate date;
    // The whole text must be a date, with only blanks after it. "5/3" means the fifth of March of
    // the current year; unreadable text gives 0.
    if (!scanner.Date(date) || !scanner.AtEnd())
        return 0;
    return TQvrDateTime::FromQDate(date);
}

double TQvrLibCmmFuncoes::ToTime(const QString &S)
{
    TDateTimeScanner scanner(S);
    QTime time;
    if (!scanner.Time(time) || !scanner.AtEnd())
        return 0;
    return TQvrDateTime::FromQTime(time);
}

double TQvrLibCmmFuncoes::ToDateTime(const QString &S)
{
    TDateTimeScanner scanner(S);
    QDate date;
    if (scanner.Date(date)) {
        QTime time(0, 0);
        // A date alone is read as midnight. A date followed by anything other than a valid time
        // gives 0, without trying the text as a time.
        if (scanner.AtEnd() || (scanner.Time(time) && scanner.AtEnd()))
            return TQvrDateTime::FromParts(date, time);
        return 0;
    }
    // Text that does not start with a date is tried as a time alone, which gives a fraction of a
    // day.
    return ToTime(S);
}

double TQvrLibCmmFuncoes::ToDateXml(const QString &Value)
{
    QString text = Value;
    // XML dates are written "yyyy-MM-dd"; with "/" in place of "-", the scanner reads them
    // year-first.
    return ToDate(text.replace(QLatin1Char('-'), QLatin1Char('/')));
}

qint32 TQvrLibCmmFuncoes::ToDate(double D)
{
    const QDateTime moment = TQvrDateTime::ToQDateTime(D);
    if (!moment.isValid())
        return 0;
    const QDate date = moment.date();
    const QTime time = moment.time();
    // Packs the moment in the FAT date-time layout: years since 1980 in bits 25 to 31, month in 21
    // to 24, day in 16 to 20, hour in 11 to 15, minute in 5 to 10 and halved seconds in 0 to 4.
    // Seven year bits limit the range to 1980 through 2107; other years give 0. Example: the first
    // day of 1980 at midnight gives 1<<21 | 1<<16 = 2162688. From 2044 on, bit 31 is set and the
    // qint32 is negative.
    if (date.year() < 1980 || date.year() > 2107)
        return 0;
    const quint32 packed = quint32(date.year() - 1980) << 25 | quint32(date.month()) << 21
                           | quint32(date.day()) << 16 | quint32(time.hour()) << 11
                           | quint32(time.minute()) << 5 | quint32(time.second()) >> 1;
    return qint32(packed);
}

bool TQvrLibCmmFuncoes::ToBoolean(const QString &S)
{
    // Only the exact text "1" is true; "true", " 1" and "2" are all false.
    return S == QLatin1String("1");
}

bool TQvrLibCmmFuncoes::ToBoolean(qint16 I)
{
    return I == 1;
}

bool TQvrLibCmmFuncoes::ToBooleanS(const QString &S)
{
    // Case-sensitive, so "s" is false.
    return S == QLatin1String("S");
}

qint16 TQvrLibCmmFuncoes::ToBoolSToSml(const QString &S)
{
    return ToBooleanS(S) ? 1 : 0;
}

QString TQvrLibCmmFuncoes::ToOnlyNumber(const QString &Value)
{
    return TQvrText::Digits(Value);
}

int TQvrLibCmmFuncoes::ToOnlyNumberInt(const QString &Value)
{
    return ToInteger(ToOnlyNumber(Value));
}

qint64 TQvrLibCmmFuncoes::ToOnlyNumberInt64(const QString &Value)
{
    return ToInt64(ToOnlyNumber(Value));
}

QByteArray TQvrLibCmmFuncoes::ToShortString(const QByteArray &S)
{
    // The byte form is trimmed before being cut to 255 bytes, while the QString form is cut to 255
    // characters without trimming.
    return TQvrText::Trim(S).left(255);
}

QString TQvrLibCmmFuncoes::ToShortString(const QString &S)
{
    return S.left(255);
}

// ---- Writing display text -----------------------------------------------------

QString TQvrLibCmmFuncoes::ToBooleanStr(bool B)
{
    // Writes the "1" or "0" that ToBoolean(const QString &) reads back.
    return B ? QStringLiteral("1") : QStringLiteral("0");
}

QString TQvrLibCmmFuncoes::ToDateStr(double D)
{
    // Zero, negative and NaN counts give empty text. A positive count past the valid range gives
    // an invalid QDate, whose text is also empty.
    if (!(D > 0))
        return {};
    return TQvrDateTime::ToQDate(D).toString(QStringLiteral("dd/MM/yyyy"));
}

QString TQvrLibCmmFuncoes::ToDateTimeStr(double D)
{
    if (!(D > 0))
        return {};
    return TQvrDateTime::ToQDateTime(D).toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
}

QString TQvrLibCmmFuncoes::ToTimeStr(double T)
{
    if (!(T > 0))
        return {};
    return TQvrDateTime::ToQTime(T).toString(QStringLiteral("hh:mm:ss"));
}

// ---- SQL literals -------------------------------------------------------------

QString TQvrLibCmmFuncoes::ToSql(qint16 Value)
{
    return QString::number(Value);
}

QString TQvrLibCmmFuncoes::ToSql(int Value)
{
    return QString::number(Value);
}

QString TQvrLibCmmFuncoes::ToSql(qint64 Value)
{
    return QString::number(Value);
}

QString TQvrLibCmmFuncoes::ToSql(double Value)
{
    // NaN and infinity have no literal; they would break the statement.
    QString text = TQvrText::GeneralFloat(Value);
    if (text.isEmpty())
        return QStringLiteral("null");
    // The thousands "." is dropped and the decimal "," becomes ".", so a text "1.234,5" from
    // GeneralFloat is written 1234.5.
    return text.remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.'));
}

QString TQvrLibCmmFuncoes::ToSql(const QTime &Value)
{
    // Midnight is day fraction 0, so 00:00:00 is written as null, just like an invalid time.
    if (!(TQvrDateTime::FromQTime(Value) > 0))
        return QStringLiteral("null");
    return quoted(Value.toString(QStringLiteral("hh:mm:ss")));
}

QString TQvrLibCmmFuncoes::ToSql(const QDate &Value)
{
    // Days on or before day 0 (30/12/1899) also give null. The literal puts the month first, as
    // MM/dd/yyyy.
    if (!(TQvrDateTime::FromQDate(Value) > 0))
        return QStringLiteral("null");
    return quoted(Value.toString(QStringLiteral("MM/dd/yyyy")));
}

QString TQvrLibCmmFuncoes::ToSql(const QDateTime &Value)
{
    if (!(TQvrDateTime::FromQDateTime(Value) > 0))
        return QStringLiteral("null");
    return quoted(Value.toString(QStringLiteral("MM/dd/yyyy hh:mm:ss")));
}

QString TQvrLibCmmFuncoes::ToSql(const QString &Value)
{
    // Blank text becomes null, and inner quotes are doubled, so O'Neil becomes 'O''Neil'.
    QString text = TQvrText::Trim(Value);
    if (text.isEmpty())
        return QStringLiteral("null");
    return quoted(text.replace(QLatin1Char('\''), QStringLiteral("''")));
}

QString TQvrLibCmmFuncoes::ToSql(bool Value)
{
    return ToBooleanStr(Value);
}

QString TQvrLibCmmFuncoes::ToSqlDateTime(double AValue, TTypeDate AType)
{
    const QDateTime moment = TQvrDateTime::ToQDateTime(AValue);
    // Zero, negative, NaN and out-of-range counts give null before any literal is built.
    if (!(AValue > 0) || !moment.isValid())
        return QStringLiteral("null");
    const QString day = moment.toString(QStringLiteral("MM/dd/yyyy"));
    switch (AType) {
    case TTypeDate::tpDate:
        return quoted(day);
    case TTypeDate::tpDateTime:
        return quoted(moment.toString(QStringLiteral("MM/dd/yyyy hh:mm:ss")));
    // The begin and end literals bracket the whole day, whatever the time in AValue.
    case TTypeDate::dtDateTimeBegin:
        return quoted(day + QStringLiteral(" 00:00:00"));
    case TTypeDate::dtDateTimeEnd:
        return quoted(day + QStringLiteral(" 23:59:59"));
    }
    // Reached only by a TTypeDate value outside the listed ones.
    return QStringLiteral("null");
}

// ---- Streams ------------------------------------------------------------------

std::unique_ptr<QIODevice> TQvrLibCmmFuncoes::ToStream(const QString &S)
{
    // Blank text gives no stream. Otherwise the caller owns a buffer that holds the UTF-8 bytes
    // and is open for reading and writing at position 0.
    if (TQvrText::Trim(S).isEmpty())
        return nullptr;
    auto stream = std::make_unique<QBuffer>();
    stream->setData(S.toUtf8());
    stream->open(QIODevice::ReadWrite);
    return stream;
}

QString TQvrLibCmmFuncoes::ToStreamString(QIODevice *S)
{
    // Reading starts at the current position and goes on in 1 MiB blocks until read returns 0. A
    // read error drops everything read so far and gives empty text.
    if (S == nullptr || !S->isReadable())
        return {};
    constexpr qint64 BlockSize = 1048576;
    QByteArray content;
    std::vector<char> block(BlockSize);
    for (;;) {
        const qint64 read = S->read(block.data(), BlockSize);
        if (read < 0)
            return {};
        if (read == 0)
            break;
        content.append(block.data(), read);
    }
    return QString::fromUtf8(content);
}

QString TQvrLibCmmFuncoes::ComponentToString(const QObject *Component)
{
    return TQvrObjectText::Write(Component);
}

QObject *TQvrLibCmmFuncoes::StringToComponent(const QString &Value)
{
    return TQvrObjectText::Read(Value);
}

// ---- Filter expressions -------------------------------------------------------

QString TQvrLibCmmFuncoes::GetWhereValue(const QString &Value, TQvrFieldType ValueType)
{
    // Turns the text into the literal for the field type, and unreadable numbers become 0. Dates
    // go through a day count and back, so unreadable text gives day 0, which the QDate ToSql
    // writes as null. Types not listed are passed through as written, unquoted.
    switch (ValueType) {
    case TQvrFieldType::ftString:
    case TQvrFieldType::ftWideString:
        return ToSql(Value);
    case TQvrFieldType::ftSmallint:
    case TQvrFieldType::ftShortint:
        return ToSql(ToSmallInt(Value));
    case TQvrFieldType::ftInteger:
        return ToSql(ToInteger(Value));
    case TQvrFieldType::ftLargeint:
        return ToSql(ToInt64(Value));
    case TQvrFieldType::ftFloat:
    case TQvrFieldType::ftCurrency:
    case TQvrFieldType::ftSingle:
        return ToSql(ToDouble(Value));
    case TQvrFieldType::ftExtended:
        return ToSql(ToExtended(Value));
    case TQvrFieldType::ftDate:
        return ToSql(TQvrDateTime::ToQDate(ToDate(Value)));
    case TQvrFieldType::ftTime:
        return ToSql(TQvrDateTime::ToQTime(ToTime(Value)));
    case TQvrFieldType::ftDateTime:
        return ToSql(TQvrDateTime::ToQDateTime(ToDateTime(Value)));
    default:
        return Value;
    }
}

QString TQvrLibCmmFuncoes::GetWhere(TQvrSqlWhere Where, const QString &FieldName, const QString &Value,
                                    TQvrFieldType ValueType)
{
    switch (Where) {
    case TQvrSqlWhere::swIntervalo:
    case TQvrSqlWhere::swIntervaloNot: {
        // Without "^" the whole text is the upper bound.
        const qsizetype caret = Value.indexOf(QLatin1Char('^'));
        // With "^" the text splits at the first caret. For field QTD with integer type, "5^9"
        // gives "QTD  between 5 and 9", or "QTD not between 5 and 9" when negated. Without a caret
        // the low side is empty text, which becomes 0 for numbers and null for strings and dates.
        const QString low = caret < 0 ? QString() : Value.left(caret);
        const QString high = Value.mid(caret + 1);
        const QString negation = Where == TQvrSqlWhere::swIntervaloNot ? QStringLiteral("not") : QString();
        return FieldName + QLatin1Char(' ') + negation + QStringLiteral(" between ")
               + GetWhereValue(low, ValueType) + QStringLiteral(" and ") + GetWhereValue(high, ValueType);
    }
    case TQvrSqlWhere::swIgual:
        return FieldName + QStringLiteral("  = ") + GetWhereValue(Value, ValueType);
    // Every other condition kind gives empty text.
    default:
        return {};
    }
}

// ---- Documents ----------------------------------------------------------------

QString TQvrLibCmmFuncoes::ToCep(int Value)
{
    return cepMask(Value);
}

QString TQvrLibCmmFuncoes::ToCep(const QString &Value)
{
    // Digits beyond the int range make ToOnlyNumberInt give 0, which prints as "00.000-000".
    return cepMask(ToOnlyNumberInt(Value));
}

QString TQvrLibCmmFuncoes::ToCpf(const QString &Value)
{
    qint64 number = 0;
    if (!digitsNumber(Value, number))
        return {};
    const QString d = QString::number(number).rightJustified(11, QLatin1Char('0'));
    return d.mid(0, 3) + QLatin1Char('.') + d.mid(3, 3) + QLatin1Char('.') + d.mid(6, 3) + QLatin1Char('-')
           + d.mid(9, 2);
}

QString TQvrLibCmmFuncoes::ToCnpj(const QString &Value)
{
    qint64 number = 0;
    if (!digitsNumber(Value, number))
        return {};
    const QString d = QString::number(number).rightJustified(14, QLatin1Char('0'));
    return d.mid(0, 2) + QLatin1Char('.') + d.mid(2, 3) + QLatin1Char('.') + d.mid(5, 3) + QLatin1Char('/')
           + d.mid(8, 4) + QLatin1Char('-') + d.mid(12, 2);
}

QString TQvrLibCmmFuncoes::ToCpfCnpj(const QString &Value)
{
    // Up to eleven digits take the CPF mask of 14 characters, and twelve or more take the CNPJ
    // mask of 18. Text with no digits gives the 18-character placeholder.
    const QString result = ToOnlyNumber(Value).size() < 12 ? ToCpf(Value) : ToCnpj(Value);
    return result.isEmpty() ? QStringLiteral("XX.XXX.XXX/XXXX-XX") : result;
}

bool TQvrLibCmmFuncoes::IsCpfValid(const QString &Value)
{
    const QString d = ToOnlyNumber(Value);
    // Repeated digits pass the check digits but are not issued documents.
    if (d.size() < 11 || allSame(d, 11))
        return false;
    int s1 = 0;
    for (int i = 0; i < 9; ++i)
        s1 += (10 - i) * digitAt(d, i);
    int c1 = 11 - s1 % 11;
    if (c1 >= 10)
        c1 = 0;
    int s2 = 2 * c1;
    for (int i = 0; i < 9; ++i)
        s2 += (11 - i) * digitAt(d, i);
    int c2 = 11 - s2 % 11;
    if (c2 >= 10)
        c2 = 0;
    return digitAt(d, 9) == c1 && digitAt(d, 10) == c2;
}

bool TQvrLibCmmFuncoes::IsCnpjValid(const QString &Value)
{
    static const int Weights1[12] = {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    static const int Weights2[12] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3};
    const QString d = ToOnlyNumber(Value);
    // Runs the same check as TQVRSystem::ValidCNPJ, but on the digits as typed with no left
    // padding, so fewer than fourteen digits is invalid.
    if (d.size() < 14 || allSame(d, 14))
        return false;
    int s1 = 0;
    int s2 = 0;
    for (int i = 0; i < 12; ++i) {
        s1 += Weights1[i] * digitAt(d, i);
        s2 += Weights2[i] * digitAt(d, i);
    }
    const int c1 = s1 % 11 < 2 ? 0 : 11 - s1 % 11;
    s2 += 2 * c1;
    const int c2 = s2 % 11 < 2 ? 0 : 11 - s2 % 11;
    return digitAt(d, 12) == c1 && digitAt(d, 13) == c2;
}

bool TQvrLibCmmFuncoes::IsCpfCnpjValid(const QString &Value)
{
    const QString masked = ToCpfCnpj(Value);
    // The masked length picks the check: 18 characters mean a CNPJ. The placeholder for digitless
    // text is also 18 long but has no digits, so IsCnpjValid refuses it.
    return masked.size() == 18 ? IsCnpjValid(masked) : IsCpfValid(masked);
}

QString TQvrLibCmmFuncoes::GetPessoaFisJur(const QString &Value)
{
    // Goes only by length. A CNPJ masked by ToCpfCnpj is 18 characters and gives "J"; anything
    // else gives "F".
    return Value.size() == 18 ? QStringLiteral("J") : QStringLiteral("F");
}

TQvrCMCCheques TQvrLibCmmFuncoes::GetCMCCheque(const QString &Value)
{
    TQvrCMCCheques result;
    const QString d = ToOnlyNumber(TQvrText::Trim(Value));
    if (d.isEmpty())
        return result;
    // part takes 1-based, inclusive digit positions. A shorter line leaves the later fields empty,
    // since mid past the end gives empty text.
    const auto part = [&d](int AFirst, int ALast) { return TQvrText::Trim(d.mid(AFirst - 1, ALast - AFirst + 1)); };
    result.Banco = part(1, 3);
    result.Agencia = part(4, 7);
    result.CmcDv2 = part(8, 8);
    result.Compensacao = part(9, 11);
    result.NumeroCheque = part(12, 17);
    result.CmcTipo = part(18, 18);
    result.CmcDv1 = part(19, 19);
    result.ContaCorrente = part(20, 29);
    result.CmcDv3 = part(30, 30);
    return result;
}

void TQvrLibCmmFuncoes::Default(TQvrCMCCheques &Value)
{
    Value = TQvrCMCCheques();
}

// ---- Words and text -----------------------------------------------------------

QString TQvrLibCmmFuncoes::ValorExtenso(double valor)
{
    // Amounts outside 0 to 999999.99, and NaN, get the warning text instead of words. Zero gives
    // empty text.
    if (!(valor >= 0 && valor <= 999999.99)) {
        return QStringLiteral("O valor está fora do intervalo permitido.")
               + QStringLiteral("O número deve ser maior ou igual a zero e menor que 999.999,99.")
               + QStringLiteral(" Se não for corrigido o número não será escrito por extenso.");
    }
    if (valor == 0)
        return {};
    // Positions 0 to 2 hold the thousands, 3 to 5 the units and 7 to 8 the cents; position 6 is
    // not read. Example: with "001", "250" and "50" there, the result is "(UM MIL E DUZENTOS E
    // CINQUENTA E CINQUENTA)". Brackets appear only when there are cents, and no currency word is
    // added.
    const QString text = TQvrText::RoundedDigits(valor, 2).rightJustified(9, QLatin1Char('0'));
    const QString thousands = groupWords(text.mid(0, 3));
    const QString unitsGroup = text.mid(3, 3);
    const QString units = groupWords(unitsGroup);
    const QString cents = groupWords(QLatin1Char('0') + text.mid(7, 2));
    QString result = thousands;
    if (!thousands.isEmpty())
        result += unitsGroup == QLatin1String("000") ? QStringLiteral(" MIL") : QStringLiteral(" MIL E ");
    result += units;
    if (!cents.isEmpty()) {
        if (thousands.isEmpty() && units.isEmpty())
            result = cents;
        else
            result += QStringLiteral(" E ") + cents;
        result = QLatin1Char('(') + result + QLatin1Char(')');
    }
    return result;
}

QString TQvrLibCmmFuncoes::GetDataExtenso(double AData)
{
    const QDate date = TQvrDateTime::ToQDate(AData);
    if (!date.isValid())
        return {};
    // The day is unpadded and the year is padded to four digits. Day 5 of month 3 reads "5 de
    // Março de ", followed by the year.
    return QString::number(date.day()) + QStringLiteral(" de ") + QString::fromUtf8(Months[date.month() - 1])
           + QStringLiteral(" de ") + QString::number(date.year()).rightJustified(4, QLatin1Char('0'));
}

QString TQvrLibCmmFuncoes::RemoverAcentos(const QString &S)
{
    // Each accented letter and its plain form, in the order they are replaced.
    static constexpr QStringView Accented = u"áéíóúÁÉÍÓÚâêîôûÂÊÎÔÛãõÃÕçÇüÜàèìòùÀÈÌÒÙ";
    static constexpr QStringView Plain = u"aeiouAEIOUaeiouAEIOUaoAOcCuUaeiouAEIOU";
    static_assert(Accented.size() == Plain.size());
    // Trims first, then replaces each listed letter by its plain pair, one at a time. Letters not
    // listed, such as ñ, stay as they are, and the static_assert keeps both lists the same length.
    QString result = TQvrText::Trim(S);
    for (qsizetype i = 0; i < Accented.size(); ++i)
        result.replace(Accented.at(i), Plain.at(i));
    return result;
}

QString TQvrLibCmmFuncoes::ClearXml(const QString &Value)
{
    QString result = Value;
    result.remove(QLatin1Char('>')).remove(QLatin1Char('<'));
    // Order matters here. The texts "#13" and "#10" must be replaced before "#" itself turns into
    // a space below, and "\r\n" becomes one space before lone CR and LF are dropped. Example: "A&B
    // <x>" ends as "AEB x".
    result.replace(QStringLiteral("#13"), QStringLiteral(" ")).replace(QStringLiteral("#10"), QStringLiteral(" "));
    result.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    result.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    for (const QChar c : QStringView(u"´`ªØ;^~"))
        result.remove(c);
    for (const QChar c : QStringView(u"§£¢¬º!?:_#%¨*$"))
        result.replace(c, QLatin1Char(' '));
    result.replace(QLatin1Char('&'), QLatin1Char('E'));
    for (const QChar c : QStringView(u"\"'°"))
        result.replace(c, QLatin1Char(' '));
    return TQvrText::Trim(result);
}

void TQvrLibCmmFuncoes::SetListEmail(const QString &AEmail, QStringList &AList)
{
    QString text = AEmail;
    // Every space is removed before anything else.
    text = TQvrText::Trim(text.remove(QLatin1Char(' ')));
    if (!text.contains(QLatin1Char(';'))) {
        // Without ";" the text is appended as it is, even when it is empty.
        AList.append(text);
        return;
    }
    // Whole addresses are compared, so one that ends another ("a@x.com" in
    // "ba@x.com") is not cut out of it; empty pieces are no address.
    QStringList added;
    const QStringList pieces = text.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &piece : pieces) {
        if (added.contains(piece))
            continue;
        added.append(piece);
        AList.append(piece);
    }
}

QString TQvrLibCmmFuncoes::IsStrValid(const QString &Value, const QString &AReturn)
{
    return Value.isEmpty() ? AReturn : Value;
}

QString TQvrLibCmmFuncoes::LPad(const QString &S, int ALength, QChar AStr)
{
    // A longer text comes back whole and is never cut to ALength.
    return S.rightJustified(ALength, AStr);
}

QString TQvrLibCmmFuncoes::RPad(const QString &S, int ALength, QChar AStr)
{
    return S.leftJustified(ALength, AStr);
}

int TQvrLibCmmFuncoes::GetIndexTipoAuditoria(TQvrTipoAuditoria TipoAuditoria)
{
    // Returns the enumerator's underlying integer value.
    return static_cast<int>(TipoAuditoria);
}

QString TQvrLibCmmFuncoes::GetIndexTipoAuditoriaStr(TQvrTipoAuditoria TipoAuditoria)
{
    return QString::number(GetIndexTipoAuditoria(TipoAuditoria));
}

QString TQvrLibCmmFuncoes::GetPathDBFmt(const QString &IpLocal, const QString &LocalName, const QString &Path)
{
    // Host prefixes go whatever their case; the file path keeps its case because
    // file names here are case-sensitive. A blank name is no prefix.
    QString result = Path;
    const QString prefixes[] = {QStringLiteral("127.0.0.1"), QStringLiteral("localhost"), IpLocal, LocalName};
    for (const QString &prefix : prefixes) {
        // Each "prefix:" is removed wherever it appears, so "LOCALHOST:/dados/base" becomes
        // "/dados/base".
        if (!prefix.isEmpty())
            result.remove(prefix + QLatin1Char(':'), Qt::CaseInsensitive);
    }
    return result;
}

QString TQvrLibCmmFuncoes::LogFileName(const QString &APath, const QDate &ADay)
{
    // APath is joined as given, so it must end with a separator. The file name carries the day as
    // yyyyMMdd.
    return APath + QStringLiteral("LogQvrAdm_") + ADay.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".log");
}

void TQvrLibCmmFuncoes::DoSaveLog(const QString &ALog, bool ASaveLog, const QString &APath)
{
    if (!ASaveLog)
        return;
    const QDateTime now = QDateTime::currentDateTime();
    // Appending in place keeps the earlier lines whatever happens to this one.
    QFile file(LogFileName(APath, now.date()));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return;
    const QString line = now.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) + QStringLiteral(": ") + ALog
                         + QLatin1Char('\n');
    file.write(line.toUtf8());
}

// ---- System services ----------------------------------------------------------

void TQvrLibCmmFuncoes::OpenLink(const QString &Value)
{
    // A URL (file paths become file:// URLs) so the text can never read as an option.
    const QUrl url = QUrl::fromUserInput(TQvrText::Trim(Value), QDir::currentPath());
    // fromUserInput resolves relative paths against the working directory. A text that gives no
    // valid URL opens nothing.
    if (url.isValid())
        startDetached(QStringLiteral("xdg-open"), {url.toString(QUrl::FullyEncoded)});
}

void TQvrLibCmmFuncoes::OpenFacebook(const QString &Value)
{
    OpenLink(ProfileUrl(FacebookUrl(), Value));
}

void TQvrLibCmmFuncoes::OpenInstagram(const QString &Value)
{
    OpenLink(ProfileUrl(InstagramUrl(), Value));
}

void TQvrLibCmmFuncoes::OpenTwitter(const QString &Value)
{
    OpenLink(ProfileUrl(TwitterUrl(), Value));
}

QString TQvrLibCmmFuncoes::ProfileUrl(const QString &ABaseUrl, const QString &Value)
{
    // The typed name stays one path segment of the network's address.
    return ABaseUrl + QString::fromLatin1(QUrl::toPercentEncoding(TQvrText::Trim(Value)));
}

void TQvrLibCmmFuncoes::WinExecAdmin(const QString &App, const QString &Param)
{
    QStringList arguments{App};
    if (!TQvrText::Trim(Param).isEmpty())
        arguments += QProcess::splitCommand(Param);
    startDetached(QStringLiteral("pkexec"), arguments);
}

bool TQvrLibCmmFuncoes::IsUserAdmin()
{
    // The root user counts as admin. Otherwise, membership in a group named sudo, wheel or admin
    // decides.
    if (geteuid() == 0)
        return true;
    const int count = getgroups(0, nullptr);
    if (count <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    // The second getgroups call may return fewer groups than were counted, or -1, so only the
    // returned number of entries is read.
    const int read = getgroups(count, groups.data());
    for (int i = 0; i < read; ++i) {
        const group *entry = getgrgid(groups[size_t(i)]);
        if (entry == nullptr)
            continue;
        const QByteArray name(entry->gr_name);
        if (name == "sudo" || name == "wheel" || name == "admin")
            return true;
    }
    return false;
}

QString TQvrLibCmmFuncoes::GetNomeComputador()
{
    return QSysInfo::machineHostName();
}

QString TQvrLibCmmFuncoes::GetWindowsDir()
{
    return QStringLiteral("/");
}

void TQvrLibCmmFuncoes::TrimAppMemorySize()
{
#if defined(__GLIBC__)
    // Hands freed heap memory back to the system where glibc is in use; on other C libraries
    // nothing is done.
    malloc_trim(0);
#endif
}
