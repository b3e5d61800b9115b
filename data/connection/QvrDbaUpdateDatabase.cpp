#include "QvrDbaUpdateDatabase.h"

#include "FirebirdDatabase.h"
#include "QVRDir.h"
#include "QvrDateTime.h"
#include "QvrText.h"
#include "UpdateProgress.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

namespace {

QString upperAscii(const QString &text)
{
    QString result = text;
    for (QChar &c : result) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
    }
    return result;
}

} // namespace

TQvrDbaUpdateDatabase::TQvrDbaUpdateDatabase(const QSqlDatabase &DbConnection, const QString &scriptFolder)
    : FDbConnection(DbConnection)
    , m_scriptFolder(scriptFolder)
{
}

TQvrDbaUpdateDatabase::~TQvrDbaUpdateDatabase()
{
    if (FDbTransaction)
        RoolbackTransaction();
}

QString TQvrDbaUpdateDatabase::DefaultScriptFolder()
{
    return TQVRDir::Combine(TQVRDir::PathApp(), QStringLiteral("Update"));
}

void TQvrDbaUpdateDatabase::StartTransaction()
{
    FDbTransaction = FDbConnection.transaction();
}

void TQvrDbaUpdateDatabase::CommitTransaction()
{
    // A refused commit (a metadata change the engine cannot apply) is rolled back,
    // so no transaction is left open behind the driver's back.
    if (FDbTransaction)
        FirebirdDatabase::Commit(FDbConnection);
    FDbTransaction = false;
}

void TQvrDbaUpdateDatabase::RoolbackTransaction()
{
    if (FDbTransaction)
        FDbConnection.rollback();
    FDbTransaction = false;
}

bool TQvrDbaUpdateDatabase::Update(double ADateUpdate)
{
    // Scripts run in file-name order, so a later script can rely on an earlier one.
    const QFileInfoList scripts = QDir(m_scriptFolder).entryInfoList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    bool anyRun = false;
    for (const QFileInfo &script : scripts) {
        if (TQvrDateTime::FromQDateTime(script.lastModified()) < ADateUpdate)
            continue;
        RunScript(script.absoluteFilePath());
        anyRun = true;
    }
    return anyRun;
}

QString TQvrDbaUpdateDatabase::PrepareScript(const QString &text)
{
    QString script = text;
    script.remove(QStringLiteral("COMMIT WORK;"));
    return TQvrText::Trim(script);
}

bool TQvrDbaUpdateDatabase::IsWholeScript(const QString &script)
{
    const QString upper = upperAscii(script);
    return upper.contains(QLatin1String("CREATE PROCEDURE")) || upper.contains(QLatin1String("CREATE OR ALTER PROCEDURE"))
        || upper.contains(QLatin1String("TRIGGER"));
}

void TQvrDbaUpdateDatabase::RunScript(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QString rest = PrepareScript(QString::fromUtf8(file.readAll()));
    file.close();

    if (FProgress)
        FProgress->SetMaximum(int(rest.size()));
    int counter = 1;
    qsizetype position = 0;
    if (!IsWholeScript(rest)) {
        qsizetype end;
        while ((end = rest.indexOf(QLatin1Char(';'))) >= 0) {
            const QString piece = rest.left(end + 1);
            position += piece.size();
            const QString statement = TQvrText::Trim(piece);
            if (!statement.isEmpty()) {
                executeStatement(statement);
                processEvents();
            }
            rest.remove(0, end + 1);
            reportStatus(path, counter);
            ++counter;
            if (FProgress)
                FProgress->SetPosition(int(position));
            processEvents();
        }
    }
    const QString last = TQvrText::Trim(rest);
    if (!last.isEmpty()) {
        executeStatement(last);
        reportStatus(path, counter);
        position += rest.size();
        if (FProgress)
            FProgress->SetPosition(int(position));
        processEvents();
    }
    if (FProgress) {
        FProgress->SetMaximum(100);
        FProgress->SetStatus(QString());
    }
    processEvents();
}

void TQvrDbaUpdateDatabase::executeStatement(const QString &statement)
{
    // Each statement stands alone: a failure is rolled back and the script goes on.
    StartTransaction();
    QSqlQuery command(FDbConnection);
    if (command.exec(statement))
        CommitTransaction();
    else
        RoolbackTransaction();
}

void TQvrDbaUpdateDatabase::reportStatus(const QString &path, int counter)
{
    if (FProgress)
        FProgress->SetStatus(QStringLiteral("Importando Script \"") + path + QStringLiteral("\" ") + QString::number(counter));
}

void TQvrDbaUpdateDatabase::processEvents()
{
    if (FProgress)
        QCoreApplication::processEvents();
}
