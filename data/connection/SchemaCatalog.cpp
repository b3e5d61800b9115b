/*
 * Reads the names of a Firebird-style database's own objects from its system tables into one set
 * of names per kind, and compares two such catalogues. Read runs one query per kind, ReadFile
 * opens a temporary connection around Read, and MissingOf lists what an expected catalogue has
 * that this one lacks, in an order fixed by kind and then by name. Describe turns an object into
 * the text shown to the user.
 */
#include "SchemaCatalog.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace {

// Pairs a kind with a query whose first column holds the object's name; columns come back already
// joined as TABLE.COLUMN.
struct CatalogQuery {
    TSchemaCatalog::Kind kind;
    const char *sql;
};

// System objects and the indexes the engine names itself (RDB$...) are left
// out: the latter are named anew in every database.
const CatalogQuery kQueries[] = {
    { TSchemaCatalog::Kind::Table,
        "SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL" },
    { TSchemaCatalog::Kind::View,
        "SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NOT "
        "NULL" },
    { TSchemaCatalog::Kind::Column,
        "SELECT TRIM(F.RDB$RELATION_NAME) || '.' || TRIM(F.RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS F "
        "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = F.RDB$RELATION_NAME "
        "WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 AND R.RDB$VIEW_BLR IS NULL" },
    { TSchemaCatalog::Kind::Procedure,
        "SELECT RDB$PROCEDURE_NAME FROM RDB$PROCEDURES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0" },
    { TSchemaCatalog::Kind::Index,
        "SELECT RDB$INDEX_NAME FROM RDB$INDICES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$INDEX_NAME NOT STARTING "
        "WITH 'RDB$'" },
    { TSchemaCatalog::Kind::Generator,
        "SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0" },
};

} // namespace

// Clears the catalogue first, then fills it kind by kind; the first query that fails stops the
// read and leaves the kinds read before it in place.
bool TSchemaCatalog::Read(const QSqlDatabase &db, TSchemaCatalog &catalog, QString *error)
{
    catalog.m_names.clear();
    for (const CatalogQuery &entry : kQueries) {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (!query.exec(QString::fromLatin1(entry.sql))) {
            if (error)
                *error = query.lastError().text();
            return false;
        }
        // The set is created even when the query returns no rows; names are trimmed so they
        // compare without the padding the system tables may carry.
        QSet<QString> &names = catalog.m_names[entry.kind];
        while (query.next())
            names.insert(query.value(0).toString().trimmed());
    }
    return true;
}

bool TSchemaCatalog::ReadFile(const QString &path, const QString &password, TSchemaCatalog &catalog, QString *error)
{
    const QString connection = QStringLiteral("QvrSchemaCatalog");
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), connection);
        db.setDatabaseName(path);
        // The user name and SQL dialect 3 are fixed here; only the file and password come from the
        // caller.
        db.setUserName(QStringLiteral("sysdba"));
        db.setPassword(password);
        db.setConnectOptions(QStringLiteral("ISC_DPB_SQL_DIALECT=3"));
        if (!db.open()) {
            if (error)
                *error = db.lastError().text();
        } else {
            ok = Read(db, catalog, error);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return ok;
}

bool TSchemaCatalog::Contains(const Object &object) const
{
    const auto found = m_names.find(object.kind);
    return found != m_names.end() && found->second.contains(object.name);
}

QList<TSchemaCatalog::Object> TSchemaCatalog::MissingOf(const TSchemaCatalog &expected) const
{
    QList<Object> missing;
    for (const auto &[kind, names] : expected.m_names) {
        // The sets are unordered, so names are sorted to make the list stable; std::map already
        // yields kinds in enum order, from Table to Generator.
        QStringList sorted(names.begin(), names.end());
        std::sort(sorted.begin(), sorted.end());
        for (const QString &name : sorted) {
            if (Contains({ kind, name }))
                continue;
            // A column whose table is itself missing is skipped: if CLIENTES is absent, only
            // "tabela CLIENTES" is listed, not "coluna CLIENTES.FANTASIA" too.
            if (kind == Kind::Column && !Contains({ Kind::Table, name.section(QLatin1Char('.'), 0, 0) }))
                continue;
            missing.append({ kind, name });
        }
    }
    return missing;
}

QString TSchemaCatalog::Describe(const Object &object)
{
    switch (object.kind) {
    case Kind::Table:
        return QStringLiteral("tabela ") + object.name;
    case Kind::Column:
        return QStringLiteral("coluna ") + object.name;
    case Kind::View:
        return QStringLiteral("visão ") + object.name;
    case Kind::Procedure:
        return QStringLiteral("procedimento ") + object.name;
    case Kind::Index:
        return QStringLiteral("índice ") + object.name;
    case Kind::Generator:
        return QStringLiteral("gerador ") + object.name;
    }
    // Reached only by a value outside the enum.
    return object.name;
}
