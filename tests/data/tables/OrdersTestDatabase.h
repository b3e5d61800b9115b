#pragma once

#include "DBConnection.h"
#include "DatabaseTest.h"
#include "DbaPersistBase.h"
#include "QVROrmClient.h"
#include "QvrDateTime.h"
#include "TempProgramDir.h"

#include <gtest/gtest.h>

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include <functional>
#include <memory>
#include <ostream>

// One validation scenario: a record and the messages its two checks leave (empty: valid).
struct ValidationCase
{
    const char *scenario;
    std::function<std::unique_ptr<TObjBase>()> make;
    QString isValid;
    QString constraint;
};

inline void expectValidation(const ValidationCase &c)
{
    SCOPED_TRACE(c.scenario);
    std::unique_ptr<TObjBase> record = c.make();
    EXPECT_EQ(record->IsValid(), c.isValid.isEmpty());
    EXPECT_EQ(record->MessageError(), c.isValid);
    EXPECT_EQ(record->IsValidConstraint(), c.constraint.isEmpty());
    EXPECT_EQ(record->MessageError(), c.constraint);
}

// A copy of the template database, opened as environment 1 by a master user.
class OrdersDatabase : public DatabaseTest
{
protected:

    static void exec(const QString &sql) { ASSERT_TRUE(TDBConnection::ExecCMDMain(sql)) << qPrintable(sql); }

    static int count(const QString &sql) { return TDBConnection::GetCMDInt32(sql); }

    // Runs a statement that must fail and returns the engine's text.
    QString engineError(const QString &sql)
    {
        QSqlDatabase db = connection.GetDbxQuiveroRepres();
        db.transaction();
        QSqlQuery query(db);
        const bool ok = query.exec(sql);
        const QString text = query.lastError().text();
        query = QSqlQuery();
        db.rollback();
        EXPECT_FALSE(ok) << qPrintable(sql);
        return text;
    }

    // Column names of a table in the order the schema holds them.
    QStringList schemaColumns(const QString &table)
    {
        QSqlQuery query(connection.GetDbxQuiveroRepres());
        query.prepare(QStringLiteral("select trim(rdb$field_name) from rdb$relation_fields "
                                     "where rdb$relation_name = ? order by rdb$field_position"));
        query.addBindValue(table);
        EXPECT_TRUE(query.exec()) << qPrintable(query.lastError().text());
        QStringList names;
        while (query.next())
            names << query.value(0).toString();
        return names;
    }

    static QStringList definedColumns(const TTableDef &table)
    {
        QStringList names;
        for (const TColumnDef &column : table.columns)
            names << column.name;
        return names;
    }

    // Each table class reaches its own generator and reads its own columns.
    void expectGeneratorAndList(TDbaPersistBase &table)
    {
        const QString name = table.Table().name;
        exec(QStringLiteral("ALTER SEQUENCE SEQ_") + name + QStringLiteral(" RESTART WITH 9"));
        EXPECT_EQ(table.Sequence(0), 10) << qPrintable(name);
        EXPECT_EQ(table.Sequence(1), 10) << qPrintable(name);
        std::unique_ptr<QSqlQuery> reader = table.List();
        EXPECT_EQ(reader->record().count(), int(table.Table().columns.size())) << qPrintable(name);
    }

    static double at(int y, int m, int d, int h = 0, int min = 0, int s = 0)
    {
        return TQvrDateTime::FromQDateTime(QDateTime(QDate(y, m, d), QTime(h, min, s)));
    }

};
