// Creates the template database: an empty dialect-3 UTF8 database with every
// schema script applied. Usage: qvr_make_template <output.fdb> <script folder>
#include "FirebirdDatabase.h"
#include "QvrDbaUpdateDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // A wrong argument count exits with 2; every other failure exits with 1.
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: qvr_make_template <output.fdb> <script folder>\n");
        return 2;
    }
    const QString output = QFileInfo(args.at(1)).absoluteFilePath();
    const QString scripts = args.at(2);
    // The database is built inside a temporary folder that is removed on exit, so a failed build
    // never touches the output file.
    QTemporaryDir work;
    // This must run before the first connection opens. The lock folder inside the work folder is
    // used only when FIREBIRD_LOCK is unset and no runtime folder can be used.
    FirebirdDatabase::PrepareLockDirectory(work.filePath(QStringLiteral("lock")));

    const QString building = work.filePath(QStringLiteral("template.fdb"));
    QString error;
    if (!FirebirdDatabase::Create(building, QStringLiteral("SYSDBA"), QStringLiteral("template"), &error)) {
        std::fprintf(stderr, "qvr_make_template: %s\n", qPrintable(error));
        return 1;
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("template"));
        db.setDatabaseName(building);
        db.setUserName(QStringLiteral("SYSDBA"));
        db.setPassword(QStringLiteral("template"));
        db.setConnectOptions(QStringLiteral("ISC_DPB_SQL_DIALECT=3"));
        if (!db.open()) {
            std::fprintf(stderr, "qvr_make_template: %s\n", qPrintable(db.lastError().text()));
            return 1;
        }
        TQvrDbaUpdateDatabase runner(db, scripts);
        // With a date of 0, DueScripts takes every script whose converted modification time is not
        // below 0, in file-name order.
        runner.Update(0);
        // Programs check their databases against this one: it must hold every object.
        const QString problem = runner.Verify(TSchemaCatalog());
        // The block ends before removeDatabase, so that no QSqlDatabase handle to the "template"
        // connection is still alive when it is removed.
        db.close();
        if (!problem.isEmpty()) {
            std::fprintf(stderr, "qvr_make_template: %s\n", qPrintable(problem));
            return 1;
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("template"));

    QDir().mkpath(QFileInfo(output).absolutePath());
    // QFile::copy does not overwrite an existing file, so any old output is removed first.
    QFile::remove(output);
    if (!QFile::copy(building, output)) {
        std::fprintf(stderr, "qvr_make_template: cannot write %s\n", qPrintable(output));
        return 1;
    }
    return 0;
}
