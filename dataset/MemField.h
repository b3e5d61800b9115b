#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <functional>

class TMemTable;

// Kinds of value a memory-table field holds. Integers are kept as int (LargeInt as
// qint64), numbers as double, dates as day counts (double), texts as QString and
// binary values as QByteArray.
enum class TFieldType {
    String,
    Memo,
    Smallint,
    Integer,
    LargeInt,
    Word,
    ShortInt,
    Byte,
    Boolean,
    Float,
    Single,
    BCD,
    Date,
    Time,
    DateTime,
    Blob,
    Graphic,
};

// One column of a TMemTable: its definition, how it is shown, and access to its value
// in the table's current record.
class TMemField
{
public:
    TMemField(TMemTable *table, int index, const QString &name, TFieldType type, int size, bool required);

    TMemTable *Table() const { return m_table; }
    int Index() const { return m_index; }
    QString FieldName() const { return m_name; }
    TFieldType DataType() const { return m_type; }
    int Size() const { return m_size; }
    int Precision() const { return m_precision; }
    void SetPrecision(int precision) { m_precision = precision; }
    bool Required() const { return m_required; }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    // Created from a reader's columns rather than declared by the program.
    bool Automatic() const { return m_automatic; }
    void SetAutomatic(bool automatic) { m_automatic = automatic; }

    // The column title; the field name when none was given.
    QString DisplayLabel() const;
    void SetDisplayLabel(const QString &label);
    QString DisplayFormat() const { return m_displayFormat; }
    void SetDisplayFormat(const QString &format);
    QString EditFormat() const { return m_editFormat; }
    void SetEditFormat(const QString &format) { m_editFormat = format; }
    QString EditMask() const { return m_editMask; }
    void SetEditMask(const QString &mask) { m_editMask = mask; }

    bool IsNumeric() const;
    bool IsInteger() const;
    bool IsText() const;
    bool IsBinary() const;
    Qt::Alignment Alignment() const;

    // The value as stored for this kind; null stays null. Texts longer than Size are cut.
    QVariant Convert(const QVariant &value) const;
    // The value shown to the user, with the display format (pt_BR).
    QString FormatValue(const QVariant &value) const;

    // Current record (the edit buffer while editing or inserting).
    QVariant Value() const;
    void SetValue(const QVariant &value);
    bool IsNull() const;
    void Clear();
    QString AsString() const;
    void SetAsString(const QString &value);
    int AsInteger() const;
    void SetAsInteger(int value) { SetValue(value); }
    qint64 AsLargeInt() const;
    void SetAsLargeInt(qint64 value) { SetValue(value); }
    double AsFloat() const;
    void SetAsFloat(double value) { SetValue(value); }
    bool AsBoolean() const;
    void SetAsBoolean(bool value) { SetValue(value); }
    double AsDateTime() const { return AsFloat(); }
    void SetAsDateTime(double dayCount) { SetValue(dayCount); }
    QByteArray AsBytes() const;
    void SetAsBytes(const QByteArray &value) { SetValue(value); }
    QString DisplayText() const { return FormatValue(Value()); }

    // Runs after a new value was put into this field of the current record.
    void SetOnChange(std::function<void(TMemField &)> handler) { m_onChange = std::move(handler); }
    void Changed();

private:
    TMemTable *m_table;
    int m_index;
    QString m_name;
    TFieldType m_type;
    int m_size;
    int m_precision = 0;
    bool m_required;
    bool m_readOnly = false;
    bool m_automatic = false;
    QString m_displayLabel;
    QString m_displayFormat;
    QString m_editFormat;
    QString m_editMask;
    std::function<void(TMemField &)> m_onChange;
};
