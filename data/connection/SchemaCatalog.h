#pragma once

#include <QList>
#include <QSet>
#include <QSqlDatabase>
#include <QString>

#include <map>

// The names of a database's own objects (tables with their columns, views,
// procedures, indexes, generators), to tell whether a database holds every
// object another one has.
class TSchemaCatalog {
public:
    enum class Kind { Table, Column, View, Procedure, Index, Generator };
    struct Object {
        Kind kind;
        QString name; // a column as TABLE.COLUMN
        bool operator==(const Object &) const = default;
    };

    // False with `error` when the catalogue cannot be read.
    static bool Read(const QSqlDatabase &db, TSchemaCatalog &catalog, QString *error);
    // The same for the database file `path`, attached only while it is read.
    static bool ReadFile(const QString &path, const QString &password, TSchemaCatalog &catalog, QString *error);

    bool Contains(const Object &object) const;
    // The objects of `expected` this catalogue lacks, by kind and then by name;
    // the columns of a missing table are not listed apart.
    QList<Object> MissingOf(const TSchemaCatalog &expected) const;
    // "tabela CLIENTES", "coluna CLIENTES.FANTASIA" ...
    static QString Describe(const Object &object);

private:
    std::map<Kind, QSet<QString>> m_names;
};
