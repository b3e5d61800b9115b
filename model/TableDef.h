#pragma once

#include <QString>

#include <vector>

// Kind of a table column, which fixes its record type and how it is written.
enum class TColumnKind {
    Integer,   // int
    SmallInt,  // qint16
    Text,      // QString, blank written as NULL
    Numeric,   // double, never NULL
    Timestamp, // day count, 0 or a bare time of day written as NULL
    Date,      // day count written without its time
    LongText,  // QString (text blob)
};

struct TColumnDef
{
    QString name;
    TColumnKind kind;
    QString caption;
    int size = 0;         // width of the dataset field for texts
    QString format;       // display format of the dataset field
    bool key = false;
};

// A validation rule: the column must be filled (non-zero, non-empty).
struct TRuleDef
{
    int column;
    QString caption;
    bool key = false; // also checked before a read
};

enum class TConstraintKind { Key, Foreign, ForeignNotRegistered };

struct TConstraintDef
{
    QString name;
    QString caption;
    TConstraintKind kind;
};

// How a table's writes report a database error.
enum class TWriteStyle {
    Direct,  // MessageError keeps its previous text
    ExecSQL, // MessageError takes the database's text
};

// Everything the persistence framework needs to know about one table.
struct TTableDef
{
    QString name;
    std::vector<TColumnDef> columns;
    std::vector<TRuleDef> rules;
    std::vector<TConstraintDef> constraints;
    TWriteStyle style = TWriteStyle::Direct;

    QString Generator() const { return QStringLiteral("SEQ_") + name; }
    std::vector<int> KeyColumns() const
    {
        std::vector<int> keys;
        for (int i = 0; i < int(columns.size()); ++i) {
            if (columns[size_t(i)].key)
                keys.push_back(i);
        }
        return keys;
    }
    int ColumnIndex(const QString &column) const
    {
        for (int i = 0; i < int(columns.size()); ++i) {
            if (columns[size_t(i)].name == column)
                return i;
        }
        return -1;
    }
};
