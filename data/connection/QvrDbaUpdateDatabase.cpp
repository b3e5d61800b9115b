/*
 * Brings a Firebird database's schema up to date by running SQL script files from a folder, each
 * statement in its own transaction that is ended through FirebirdDatabase::Commit. Update picks
 * the scripts modified at or after a given time. RunScript splits each script on ';' unless it
 * holds procedure or trigger bodies, and executeStatement records failures instead of stopping.
 * Verify then reads the actual schema, compares it with an expected catalog, and reports the
 * missing objects and the failed statements whose object is not in place.
 */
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
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// One hook for the whole process, shared by every instance. It sees each statement before the
// statement runs.
TQvrDbaUpdateDatabase::StatementHook g_statementHook;

// The statement without its comments, for reading what it creates.
QString withoutComments(const QString &statement)
{
    static const QRegularExpression comments(QStringLiteral("--[^\n]*|/\\*.*?\\*/"),
                                             QRegularExpression::DotMatchesEverythingOption);
    QString text = statement;
    return text.remove(comments).trimmed();
}

// The first line of a statement, as the user is shown it.
QString headline(const QString &statement)
{
    const QString line = withoutComments(statement).section(QLatin1Char('\n'), 0, 0).trimmed();
    // A line longer than 80 characters is cut to 77 plus "...", so 80 in all.
    return line.size() > 80 ? line.left(77) + QStringLiteral("...") : line;
}

QString upperAscii(const QString &text)
{
    QString result = text;
    // Only ASCII letters are raised, independent of locale; enough for finding SQL keywords.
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
    // A transaction still open when the runner is destroyed is rolled back.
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
    // The flag is cleared whatever the commit did, since FirebirdDatabase::Commit ends the
    // transaction either way.
    FDbTransaction = false;
}

void TQvrDbaUpdateDatabase::RoolbackTransaction()
{
    if (FDbTransaction)
        FDbConnection.rollback();
    FDbTransaction = false;
}

QStringList TQvrDbaUpdateDatabase::DueScripts(double ADateUpdate) const
{
    // Scripts run in file-name order, so a later script can rely on an earlier one.
    const QFileInfoList scripts = QDir(m_scriptFolder).entryInfoList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    QStringList due;
    for (const QFileInfo &script : scripts) {
        // The file time is converted to the same double scale as ADateUpdate; a time equal to it
        // counts as due.
        if (TQvrDateTime::FromQDateTime(script.lastModified()) >= ADateUpdate)
            due << script.absoluteFilePath();
    }
    return due;
}

bool TQvrDbaUpdateDatabase::Update(double ADateUpdate)
{
    const QStringList due = DueScripts(ADateUpdate);
    for (const QString &script : due)
        RunScript(script);
    // The result tells whether any script was due, not whether its statements succeeded.
    return !due.isEmpty();
}

QString TQvrDbaUpdateDatabase::PrepareScript(const QString &text)
{
    QString script = text;
    // Each statement is committed on its own, so the scripts' own commit lines are dropped.
    script.remove(QStringLiteral("COMMIT WORK;"));
    return TQvrText::Trim(script);
}

bool TQvrDbaUpdateDatabase::IsWholeScript(const QString &script)
{
    const QString upper = upperAscii(script);
    // Procedure and trigger bodies contain ';' themselves, so such a script runs as one statement.
    // "TRIGGER" anywhere in the text, even in a DROP, is enough.
    return upper.contains(QLatin1String("CREATE PROCEDURE")) || upper.contains(QLatin1String("CREATE OR ALTER PROCEDURE"))
        || upper.contains(QLatin1String("TRIGGER"));
}

void TQvrDbaUpdateDatabase::RunScript(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened is skipped without any failure being recorded.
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
        // "A;B;C" runs "A;" and "B;" here and leaves "C" for the statement after the loop. Each
        // statement keeps its ';'.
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
            // The counter also advances for empty pieces, so it counts ';'-separated pieces, not
            // statements run.
            ++counter;
            if (FProgress)
                FProgress->SetPosition(int(position));
            processEvents();
        }
    }
    // Whatever follows the last ';', or the whole script when it was not split.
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
        // The maximum is set back to 100 and the status cleared once the script is done.
        FProgress->SetMaximum(100);
        FProgress->SetStatus(QString());
    }
    processEvents();
}

void TQvrDbaUpdateDatabase::SetStatementHook(StatementHook hook)
{
    g_statementHook = std::move(hook);
}

void TQvrDbaUpdateDatabase::executeStatement(const QString &statement)
{
    if (g_statementHook)
        g_statementHook(statement);
    QString error;
    if (tryStatement(statement, &error))
        return;
    // A program killed while the engine committed a new table can leave that table's
    // number taken by pages nobody owns: every later try to create it then fails
    // ("cannot create index"). A table made and dropped at once takes that number,
    // and the statement is tried once more.
    const std::optional<TSchemaCatalog::Object> object = CreatedObject(statement);
    // Only a failed CREATE TABLE whose table is still absent gets the retry.
    if (object && object->kind == TSchemaCatalog::Kind::Table && !tableExists(object->name)) {
        freeTableNumber();
        if (tryStatement(statement, &error))
            return;
    }
    // The script goes on: a later statement may not depend on this one, and the
    // schema is checked as a whole at the end.
    m_failures.append({ statement, error });
}

bool TQvrDbaUpdateDatabase::tryStatement(const QString &statement, QString *error)
{
    // Each statement gets its own transaction, so one failure cannot undo the statements before
    // it.
    StartTransaction();
    QSqlQuery command(FDbConnection);
    if (!command.exec(statement)) {
        *error = command.lastError().text().trimmed();
        RoolbackTransaction();
        return false;
    }
    // The result set is released before the commit.
    command.finish();
    // The flag is cleared before committing, because FirebirdDatabase::Commit itself commits or
    // rolls back, and the destructor must not roll back a second time.
    FDbTransaction = false;
    return FirebirdDatabase::Commit(FDbConnection, error);
}

bool TQvrDbaUpdateDatabase::tableExists(const QString &table)
{
    QSqlQuery query(FDbConnection);
    query.prepare(QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ?"));
    query.addBindValue(table);
    // False both when the query fails and when no row is found. RDB$RELATION_NAME must match the
    // name exactly, as CreatedObject returns it in upper case.
    return query.exec() && query.next();
}

void TQvrDbaUpdateDatabase::freeTableNumber()
{
    QString ignored;
    const QString scratch = QStringLiteral("QVR_NUMERO_TABELA_LIVRE");
    // Both results are ignored: the scratch table may already exist from an earlier try, and only
    // taking the number and letting it go matters.
    tryStatement(QStringLiteral("CREATE TABLE ") + scratch + QStringLiteral(" (X INTEGER)"), &ignored);
    tryStatement(QStringLiteral("DROP TABLE ") + scratch, &ignored);
}

// Recognises CREATE [OR ALTER] TABLE, VIEW, PROCEDURE, SEQUENCE or GENERATOR, CREATE INDEX, ADD
// CONSTRAINT (counted as an index) and adding a column. "alter table clientes add nome
// varchar(60)" gives the column "CLIENTES.NOME". Names are upper-cased, and a quoted name does not
// match.
std::optional<TSchemaCatalog::Object> TQvrDbaUpdateDatabase::CreatedObject(const QString &statement)
{
    using Kind = TSchemaCatalog::Kind;
    static const QRegularExpression create(
        QStringLiteral("^CREATE\\s+(?:OR\\s+ALTER\\s+)?(TABLE|VIEW|PROCEDURE|SEQUENCE|GENERATOR)\\s+(\\w+)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression index(
        QStringLiteral("^CREATE\\s+(?:UNIQUE\\s+)?(?:(?:ASC|ASCENDING|DESC|DESCENDING)\\s+)?INDEX\\s+(\\w+)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression constraint(QStringLiteral("^ALTER\\s+TABLE\\s+\\w+\\s+ADD\\s+CONSTRAINT\\s+(\\w+)"),
                                               QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression column(QStringLiteral("^ALTER\\s+TABLE\\s+(\\w+)\\s+ADD\\s+(\\w+)"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QString text = withoutComments(statement);
    QRegularExpressionMatch match = create.match(text);
    if (match.hasMatch()) {
        const QString kind = match.captured(1).toUpper();
        const Kind objectKind = kind == QLatin1String("TABLE") ? Kind::Table
            : kind == QLatin1String("VIEW")                    ? Kind::View
            : kind == QLatin1String("PROCEDURE")               ? Kind::Procedure
                                                               : Kind::Generator;
        return TSchemaCatalog::Object{ objectKind, match.captured(2).toUpper() };
    }
    // ADD CONSTRAINT is tried before the column pattern, which would otherwise read it as a column
    // named CONSTRAINT.
    if ((match = index.match(text)).hasMatch() || (match = constraint.match(text)).hasMatch())
        return TSchemaCatalog::Object{ Kind::Index, match.captured(1).toUpper() };
    if ((match = column.match(text)).hasMatch())
        return TSchemaCatalog::Object{ Kind::Column, match.captured(1).toUpper() + QLatin1Char('.') + match.captured(2).toUpper() };
    return std::nullopt;
}

// An empty result means every expected object exists and every failed statement's object ended up
// in place anyway.
QString TQvrDbaUpdateDatabase::Verify(const TSchemaCatalog &expected) const
{
    TSchemaCatalog actual;
    QString error;
    if (!TSchemaCatalog::Read(FDbConnection, actual, &error))
        return QStringLiteral("Não foi possível ler a estrutura do banco de dados:\n") + error;
    const QList<TSchemaCatalog::Object> missing = actual.MissingOf(expected);
    // A table whose CREATE failed counts as done only if none of its expected columns is missing.
    const auto isMissingColumnOf = [&missing](const QString &table) {
        return std::any_of(missing.begin(), missing.end(), [&table](const TSchemaCatalog::Object &object) {
            return object.kind == TSchemaCatalog::Kind::Column && object.name.startsWith(table + QLatin1Char('.'));
        });
    };
    QStringList failed;
    for (const Failure &failure : m_failures) {
        const std::optional<TSchemaCatalog::Object> object = CreatedObject(failure.statement);
        // A failed statement is forgiven when its object exists anyway, for example from an
        // earlier run. A statement whose object cannot be told is always reported.
        const bool asItShould = object && actual.Contains(*object)
            && (object->kind != TSchemaCatalog::Kind::Table || !isMissingColumnOf(object->name));
        if (!asItShould)
            failed << QStringLiteral("- ") + headline(failure.statement) + QStringLiteral("\n  ") + failure.error;
    }
    if (missing.isEmpty() && failed.isEmpty())
        return QString();
    QString text = QStringLiteral("A atualização do banco de dados não foi concluída.");
    if (!missing.isEmpty()) {
        text += QStringLiteral("\n\nFaltam no banco de dados:");
        for (const TSchemaCatalog::Object &object : missing)
            text += QStringLiteral("\n- ") + TSchemaCatalog::Describe(object);
    }
    if (!failed.isEmpty())
        text += QStringLiteral("\n\nComandos que falharam:\n") + failed.join(QLatin1Char('\n'));
    return text;
}

void TQvrDbaUpdateDatabase::reportStatus(const QString &path, int counter)
{
    if (FProgress)
        FProgress->SetStatus(QStringLiteral("Importando Script \"") + path + QStringLiteral("\" ") + QString::number(counter));
}

void TQvrDbaUpdateDatabase::processEvents()
{
    // Events are pumped only when a progress object is set, so a run without one never re-enters
    // the event loop.
    if (FProgress)
        QCoreApplication::processEvents();
}
