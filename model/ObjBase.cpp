/*
 * Keeps one table row as a vector of QVariants, one per column, converting each value to its
 * column's kind in SetValue and resetting it to that kind's zero. CheckRules walks the table's
 * rules against those values: IsValid checks all of them, IsValidConstraint only the key rules.
 * The message keeps just the last failure.
 */
#include "ObjBase.h"

#include "PersistMessages.h"
#include "QvrText.h"

namespace {

QVariant zeroOf(TColumnKind kind)
{
    // Dates and timestamps are held as doubles, like numbers, so their zero is 0.0; texts start
    // empty.
    switch (kind) {
    case TColumnKind::Integer:
    case TColumnKind::SmallInt:
        return 0;
    case TColumnKind::Numeric:
    case TColumnKind::Timestamp:
    case TColumnKind::Date:
        return 0.0;
    case TColumnKind::Text:
    case TColumnKind::LongText:
        return QString(QLatin1String(""));
    }
    return {};
}

} // namespace

TObjBase::TObjBase(const TTableDef &table)
    : m_table(&table)
    , m_values(table.columns.size())
{
    for (int i = 0; i < int(table.columns.size()); ++i)
        ResetValue(i);
}

void TObjBase::SetValue(int column, const QVariant &value)
{
    QVariant &slot = m_values.at(size_t(column));
    switch (m_table->columns.at(size_t(column)).kind) {
    case TColumnKind::Integer:
        slot = value.toInt();
        break;
    case TColumnKind::SmallInt:
        // A small integer wraps to 16 bits: 70000 is stored as 4464.
        slot = int(qint16(value.toInt()));
        break;
    case TColumnKind::Numeric:
    case TColumnKind::Timestamp:
    case TColumnKind::Date:
        slot = value.toDouble();
        break;
    case TColumnKind::Text:
        // Short texts lose their surrounding blanks through TQvrText::Trim.
        slot = TQvrText::Trim(value.toString());
        break;
    case TColumnKind::LongText:
        // Long texts are documents: their line breaks and indentation stay.
        slot = value.toString();
        break;
    }
}

void TObjBase::ResetValue(int column)
{
    m_values.at(size_t(column)) = zeroOf(m_table->columns.at(size_t(column)).kind);
}

void TObjBase::Default()
{
    SetMessage(QString());
    for (int i = 0; i < int(m_values.size()); ++i)
        ResetValue(i);
}

void TObjBase::SetMessage(const QString &text)
{
    FMessageError = text.trimmed();
    FIsMessage = !FMessageError.isEmpty();
}

bool TObjBase::CheckRules(bool keysOnly)
{
    SetMessage(QString());
    bool result = true;
    for (const TRuleDef &rule : m_table->rules) {
        if (keysOnly && !rule.key)
            continue;
        const QVariant &value = m_values.at(size_t(rule.column));
        // Texts count as filled when not empty and everything else when not zero, so an Id of 0 or
        // a date of 0.0 counts as missing.
        const bool filled = value.typeId() == QMetaType::QString ? !value.toString().isEmpty() : value.toDouble() != 0;
        if (!filled) {
            result = false;
            // Each failure replaces the message, so only the last failing rule's caption shows.
            SetMessage(rule.caption + QLatin1Char(' ') + TPersistMessages::NaoInformado());
        }
    }
    return result;
}

bool TObjBase::IsValid()
{
    return CheckRules(false);
}

bool TObjBase::IsValidConstraint()
{
    return CheckRules(true);
}
