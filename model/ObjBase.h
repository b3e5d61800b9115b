#pragma once

#include "TableDef.h"

#include <QString>
#include <QVariant>

#include <vector>

// One row of a table: its values by column position, its defaults and its
// validation rules. Records declare their typed accessors with the macros below.
class TObjBase
{
public:
    explicit TObjBase(const TTableDef &table);
    virtual ~TObjBase() = default;
    TObjBase(const TObjBase &) = default;
    TObjBase &operator=(const TObjBase &) = default;

    // Clears the message and resets the values (zero or empty unless a table says otherwise).
    virtual void Default();
    // Every rule of the table; the message is that of the last failing rule.
    virtual bool IsValid();
    // Only the rules on the key columns.
    virtual bool IsValidConstraint();

    QString MessageError() const { return FMessageError; }
    bool IsMessage() const { return FIsMessage; }

    const TTableDef &Table() const { return *m_table; }
    // The value of a column as its kind holds it (int, double, QString).
    QVariant Value(int column) const { return m_values.at(size_t(column)); }
    // Stores a value converted to the column's kind (texts trimmed).
    void SetValue(int column, const QVariant &value);

protected:
    void SetMessage(const QString &text);
    void ResetValue(int column);
    bool CheckRules(bool keysOnly);

    int IntAt(int column) const { return m_values[size_t(column)].toInt(); }
    double DoubleAt(int column) const { return m_values[size_t(column)].toDouble(); }
    QString TextAt(int column) const { return m_values[size_t(column)].toString(); }

private:
    const TTableDef *m_table;
    std::vector<QVariant> m_values;
    QString FMessageError;
    bool FIsMessage = false;
};

// Typed accessors of a record column: Get<Name>() and Set<Name>(value).
#define QVR_COLUMN_INT(Name, Index)                                                                                    \
    int Get##Name() const { return IntAt(Index); }                                                                     \
    void Set##Name(int value) { SetValue(Index, value); }
#define QVR_COLUMN_SMALLINT(Name, Index)                                                                               \
    qint16 Get##Name() const { return qint16(IntAt(Index)); }                                                          \
    void Set##Name(qint16 value) { SetValue(Index, int(value)); }
#define QVR_COLUMN_TEXT(Name, Index)                                                                                   \
    QString Get##Name() const { return TextAt(Index); }                                                                \
    void Set##Name(const QString &value) { SetValue(Index, value); }
#define QVR_COLUMN_DOUBLE(Name, Index)                                                                                 \
    double Get##Name() const { return DoubleAt(Index); }                                                               \
    void Set##Name(double value) { SetValue(Index, value); }
