/*
 * Turns a QObject tree into indented text and back. Writing walks the tree recursively. For each
 * object it emits a header, then one "name = value" line per readable, writable, stored property
 * other than objectName, then the children, then "end"; valueText chooses how each value is
 * spelled. Reading splits the text into trimmed lines, and TObjectReader rebuilds the tree
 * top-down, creating each class through the meta-type registry in createObject and parsing values
 * back with setProperty and unquoteText. Any bad line makes the whole read fail, and objects
 * already built are deleted along with their children.
 */
#include "QvrObjectText.h"

#include <QMetaProperty>
#include <QObject>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace {
// 'text' with the quote doubled; control characters as #code outside quotes.
QString quotedText(const QString &AText)
{
    // An empty string needs the explicit pair of quotes: the loop would emit nothing, leaving a
    // trimmed line such as "Caption =" that has no " = " and that the reader rejects.
    if (AText.isEmpty())
        return QStringLiteral("''");
    QString result;
    bool open = false;
    // open tracks whether a quoted run is in progress, so a run is closed before each #code and
    // reopened after it; "it's" followed by a line feed becomes 'it''s'#10.
    for (const QChar c : AText) {
        if (c.unicode() < 32) {
            if (open)
                result += QLatin1Char('\'');
            open = false;
            result += QLatin1Char('#') + QString::number(c.unicode());
            continue;
        }
        if (!open)
            result += QLatin1Char('\'');
        open = true;
        result += c == QLatin1Char('\'') ? QStringLiteral("''") : QString(c);
    }
    if (open)
        result += QLatin1Char('\'');
    return result;
}

// The inverse of quotedText; false when the text is not such a literal.
bool unquoteText(const QString &AText, QString &AResult)
{
    // Reads quoted runs and #code items in any order until the text ends; an unterminated quote, a
    // # without digits or any other character fails. For example 'a''b'#13 gives a'b followed by a
    // carriage return.
    AResult.clear();
    qsizetype i = 0;
    while (i < AText.size()) {
        if (AText.at(i) == QLatin1Char('\'')) {
            ++i;
            for (;;) {
                if (i >= AText.size())
                    return false;
                if (AText.at(i) == QLatin1Char('\'')) {
                    if (i + 1 < AText.size() && AText.at(i + 1) == QLatin1Char('\'')) {
                        AResult += QLatin1Char('\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                AResult += AText.at(i++);
            }
        } else if (AText.at(i) == QLatin1Char('#')) {
            // At most five digits are taken, so in #123456 the code is 12345 and the leftover 6
            // then fails as an unknown character; codes above 0xFFFF are rejected so each fits one
            // UTF-16 unit.
            qsizetype end = ++i;
            while (end < AText.size() && AText.at(end).isDigit() && end - i < 5)
                ++end;
            bool ok = false;
            const uint code = AText.mid(i, end - i).toUInt(&ok);
            if (!ok || code > 0xFFFF)
                return false;
            AResult += QChar(char16_t(code));
            i = end;
        } else {
            return false;
        }
    }
    return true;
}

// Chooses the text for one property value and returns false when there is none, so writeObject
// drops that property. Enums use their key, or the '|'-joined keys for flags, and fall back to the
// number when no key matches.
bool valueText(const QMetaProperty &AProperty, const QVariant &AValue, QString &AText)
{
    if (AProperty.isEnumType()) {
        const QMetaEnum enumerator = AProperty.enumerator();
        const int value = AValue.toInt();
        const QByteArray keys = enumerator.isFlag() ? enumerator.valueToKeys(value)
                                                    : QByteArray(enumerator.valueToKey(value));
        AText = keys.isEmpty() ? QString::number(value) : QString::fromLatin1(keys);
        return true;
    }
    switch (AValue.metaType().id()) {
    case QMetaType::Bool:
        AText = AValue.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        return true;
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        AText = AValue.toString();
        return true;
    case QMetaType::Float:
    case QMetaType::Double:
        // Seventeen significant digits let any double read back to the same value.
        AText = QString::number(AValue.toDouble(), 'g', 17);
        return true;
    default:
        // Any other type that converts to a string, such as a date, is written quoted and depends
        // on setProperty converting the text back to the property's type.
        if (!AValue.canConvert<QString>())
            return false;
        AText = quotedText(AValue.toString());
        return true;
    }
}

void writeObject(const QObject *AObject, int AIndent, QString &AOut)
{
    // Two spaces per nesting level; the reader trims every line, so the indentation is only there
    // for people reading the text.
    const QString pad(AIndent * 2, QLatin1Char(' '));
    const QMetaObject *meta = AObject->metaObject();
    AOut += pad + QStringLiteral("object ") + AObject->objectName() + QStringLiteral(": ")
            + QString::fromLatin1(meta->className()) + QLatin1Char('\n');
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        // Only properties that can be written back and are marked stored are saved; objectName is
        // skipped because it is already in the header.
        if (!property.isReadable() || !property.isWritable() || !property.isStored()
            || qstrcmp(property.name(), "objectName") == 0)
            continue;
        QString text;
        if (valueText(property, property.read(AObject), text))
            AOut += pad + QStringLiteral("  ") + QString::fromLatin1(property.name()) + QStringLiteral(" = ") + text
                    + QLatin1Char('\n');
    }
    // Children come after all properties, but the reader also accepts properties that follow a
    // child block.
    for (const QObject *child : AObject->children())
        writeObject(child, AIndent + 1, AOut);
    AOut += pad + QStringLiteral("end\n");
}

QObject *createObject(const QString &AClassName, QObject *AParent)
{
    // Looks up "ClassName*" among the registered meta types; a name that is not registered yields
    // nullptr.
    const QMetaType type = QMetaType::fromName(QByteArray(AClassName.toLatin1() + '*'));
    const QMetaObject *meta = type.isValid() ? type.metaObject() : nullptr;
    if (meta == nullptr)
        return nullptr;
    // Tries a constructor taking the parent first, then a default one whose result is parented
    // afterwards; nullptr when neither can be invoked.
    QObject *object = meta->newInstance(Q_ARG(QObject *, AParent));
    if (object == nullptr) {
        object = meta->newInstance();
        if (object != nullptr)
            object->setParent(AParent);
    }
    return object;
}

bool setProperty(QObject *AObject, const QString &AName, const QString &AText)
{
    const QMetaObject *meta = AObject->metaObject();
    const int index = meta->indexOfProperty(AName.toLatin1().constData());
    if (index < 0)
        return false;
    const QMetaProperty property = meta->property(index);
    QVariant value;
    // Order matters. Quoted or #code text is always a string, and True and False are always
    // booleans. Only after that are enum numbers or keys tried, with A|B resolved by keysToValue
    // for flags, and any other text is left for convert.
    if (AText.startsWith(QLatin1Char('\'')) || AText.startsWith(QLatin1Char('#'))) {
        QString text;
        if (!unquoteText(AText, text))
            return false;
        value = text;
    } else if (AText == QLatin1String("True") || AText == QLatin1String("False")) {
        value = AText == QLatin1String("True");
    } else if (property.isEnumType()) {
        bool ok = false;
        int number = AText.toInt(&ok);
        if (!ok) {
            const QMetaEnum enumerator = property.enumerator();
            const QByteArray keys = AText.toLatin1();
            number = enumerator.isFlag() ? enumerator.keysToValue(keys.constData(), &ok)
                                         : enumerator.keyToValue(keys.constData(), &ok);
        }
        if (!ok)
            return false;
        value = number;
    } else {
        value = AText;
    }
    // Enum properties get the plain int; other values must convert to the property's type, so "42"
    // becomes 42 for an int property.
    if (!property.isEnumType() && !value.convert(property.metaType())) {
        // An empty text stands for an empty value (a null date, say).
        if (AText != QLatin1String("''"))
            return false;
        value = QVariant(property.metaType());
    }
    return property.write(AObject, value);
}

class TObjectReader
{
public:
    // Lines are split on line feeds only; a trailing carriage return is removed later when each
    // line is trimmed.
    explicit TObjectReader(const QString &AText) : m_lines(AText.split(QLatin1Char('\n'))) {}

    // Reads one object block, from the current line through its matching end, and returns it
    // parented to AParent; nullptr on any error.
    QObject *ReadObject(QObject *AParent)
    {
        const QString header = NextLine();
        if (!header.startsWith(QLatin1String("object ")))
            return nullptr;
        const QString declaration = header.mid(7); // "Name: Class", the name may be empty
        // The last ": " separates name from class, so a name containing ": " still parses; an
        // empty name leaves colon at 0.
        const qsizetype colon = declaration.lastIndexOf(QLatin1String(": "));
        if (colon < 0)
            return nullptr;
        const QString name = declaration.left(colon).trimmed();
        // Created without a parent and held by unique_ptr, so an early return deletes it together
        // with any children already attached to it.
        std::unique_ptr<QObject> object(createObject(declaration.mid(colon + 2).trimmed(), nullptr));
        if (!object)
            return nullptr;
        object->setObjectName(name);
        for (;;) {
            // Running out of lines before "end" is a failure.
            if (AtEnd())
                return nullptr;
            const QString line = PeekLine();
            if (line == QLatin1String("end")) {
                NextLine();
                // The parent is set only once the block is complete, so a failed block never stays
                // attached to AParent.
                object->setParent(AParent);
                return object.release();
            }
            if (line.startsWith(QLatin1String("object "))) {
                if (ReadObject(object.get()) == nullptr)
                    return nullptr;
                continue;
            }
            NextLine();
            // The first " = " splits name from value, so a value may itself contain " = ".
            const qsizetype equals = line.indexOf(QLatin1String(" = "));
            if (equals < 0 || !setProperty(object.get(), line.left(equals).trimmed(), line.mid(equals + 3)))
                return nullptr;
        }
    }

    // Skips blank lines, so PeekLine and NextLine never return one and blank lines between entries
    // are ignored.
    bool AtEnd()
    {
        while (m_index < m_lines.size() && m_lines.at(m_index).trimmed().isEmpty())
            ++m_index;
        return m_index >= m_lines.size();
    }

private:
    QString PeekLine() { return AtEnd() ? QString() : m_lines.at(m_index).trimmed(); }
    QString NextLine() { return AtEnd() ? QString() : m_lines.at(m_index++).trimmed(); }

    const QStringList m_lines;
    qsizetype m_index = 0;
};
} // namespace

QString TQvrObjectText::Write(const QObject *AObject)
{
    // A null object yields empty text, which Read rejects.
    if (AObject == nullptr)
        return {};
    QString text;
    writeObject(AObject, 0, text);
    return text;
}

QObject *TQvrObjectText::Read(const QString &AText)
{
    TObjectReader reader(AText);
    // Anything but blank lines after the top-level end makes the read fail.
    std::unique_ptr<QObject> object(reader.ReadObject(nullptr));
    if (!object || !reader.AtEnd())
        return nullptr;
    return object.release();
}
