/*
 * Reads an INI file once, at construction, into a hash keyed by the trimmed, lower-cased section
 * and key. The Read methods look a key up through find and convert its text, falling back to the
 * caller's default. The bytes are decoded as UTF-8 when they are valid UTF-8, otherwise as
 * windows-1252, or as Latin-1 when that codec is missing. A file that cannot be opened leaves the
 * hash empty, so every read returns its default.
 */
#include "LegacyIniFile.h"

#include "QvrDateTime.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QStringDecoder>

namespace {

QString composeKey(const QString &section, const QString &key)
{
    // The text is split on newlines before parsing, so no section or key can hold the separator;
    // section "A" and key "x" become "a\nx".
    return section.trimmed().toLower() + QLatin1Char('\n') + key.trimmed().toLower();
}

// Old files were written in the Windows code page; newer ones may be UTF-8.
QString decode(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    // One invalid UTF-8 sequence anywhere sends the whole file to the fallback; encodings are
    // never mixed within a file.
    if (!utf8.hasError())
        return text;
    QStringDecoder windows("windows-1252");
    if (windows.isValid())
        return windows.decode(bytes);
    // Latin-1 maps each byte to the code point of the same value, so this last step cannot fail.
    return QString::fromLatin1(bytes);
}

QString unquote(const QString &value)
{
    // Only a matching pair is stripped: "abc" in double quotes gives abc, while a value opened
    // with a double quote and closed with a single quote is kept whole, as is a lone quote.
    if (value.size() >= 2
        && ((value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
            || (value.startsWith(QLatin1Char('\'')) && value.endsWith(QLatin1Char('\'')))))
        return value.mid(1, value.size() - 2);
    return value;
}

} // namespace

TLegacyIniFile::TLegacyIniFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QString text = decode(file.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QString section;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        // Trimming also drops the carriage return that CRLF line ends leave after the split.
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2);
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // A result of -1 means there is no '=', and 0 means an empty key; both lines are skipped.
        if (equals <= 0)
            continue;
        const QString key = composeKey(section, line.left(equals));
        if (!m_values.contains(key)) // the first occurrence wins, as Windows reads it
            m_values.insert(key, unquote(line.mid(equals + 1).trimmed()));
    }
}

bool TLegacyIniFile::find(const QString &section, const QString &key, QString *value) const
{
    const auto it = m_values.constFind(composeKey(section, key));
    if (it == m_values.constEnd())
        return false;
    *value = it.value();
    return true;
}

QString TLegacyIniFile::ReadString(const QString &section, const QString &key, const QString &defaultValue) const
{
    QString value;
    return find(section, key, &value) ? value : defaultValue;
}

int TLegacyIniFile::ReadInteger(const QString &section, const QString &key, int defaultValue) const
{
    QString value;
    if (!find(section, key, &value))
        return defaultValue;
    bool ok = false;
    // A leading '$' marks hexadecimal, so "$1F" reads 31; text that does not parse, or that
    // overflows an int, yields the default.
    const int number = value.startsWith(QLatin1Char('$')) ? value.mid(1).toInt(&ok, 16) : value.toInt(&ok, 10);
    return ok ? number : defaultValue;
}

double TLegacyIniFile::ReadDateTime(const QString &section, const QString &key, double defaultValue) const
{
    QString value;
    if (!find(section, key, &value) || value.isEmpty())
        return defaultValue;
    static const QLatin1String formats[] = {
        QLatin1String("dd/MM/yyyy HH:mm:ss"), QLatin1String("dd/MM/yyyy HH:mm"), QLatin1String("dd/MM/yyyy"),
        QLatin1String("d/M/yyyy H:mm:ss"), QLatin1String("d/M/yyyy H:mm"), QLatin1String("d/M/yyyy"),
    };
    // The formats are tried in order and the first valid parse wins; a date-only format gives
    // midnight of that day.
    for (const QLatin1String &format : formats) {
        const QDateTime parsed = QDateTime::fromString(value, QString(format));
        if (parsed.isValid())
            return TQvrDateTime::FromQDateTime(parsed);
    }
    return defaultValue;
}
