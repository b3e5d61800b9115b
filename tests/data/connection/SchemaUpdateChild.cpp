// The schema update in a process of its own, for the test that kills it while the
// engine commits one statement: the statement's work is done and written (the
// transaction is prepared) but never committed, as when the program is killed in
// the middle of the commit. Prints the transaction's number, then dies.
// Arguments: the database file, the script folder and the start of the statement.

#include "QvrDbaUpdateDatabase.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSqlDatabase>

#include <ibase.h>

#include <csignal>
#include <cstdio>
#include <cstring>

namespace {

[[noreturn]] void dieWith(const char *step, const ISC_STATUS *status)
{
    char text[512];
    const ISC_STATUS *cursor = status;
    std::fprintf(stderr, "%s:", step);
    while (fb_interpret(text, sizeof text, &cursor) > 0)
        std::fprintf(stderr, " %s", text);
    std::fputc('\n', stderr);
    std::exit(3);
}

// Runs the statement on an attachment of its own, prepares its transaction and kills
// the process before the commit can end.
[[noreturn]] void killInTheMiddleOfTheCommit(const QByteArray &database, const QString &statement)
{
    ISC_STATUS_ARRAY status = {};
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    const char user[] = "SYSDBA";
    QByteArray dpb;
    dpb.append(char(isc_dpb_version1)).append(char(isc_dpb_user_name)).append(char(sizeof user - 1)).append(user);
    if (isc_attach_database(status, 0, database.constData(), &db, short(dpb.size()), dpb.constData()))
        dieWith("attach", status);
    if (isc_start_transaction(status, &tr, 1, &db, 0, nullptr))
        dieWith("start", status);
    const QByteArray sql = statement.toUtf8();
    if (isc_dsql_execute_immediate(status, &db, &tr, 0, sql.constData(), 3, nullptr))
        dieWith("execute", status);
    if (isc_prepare_transaction(status, &tr))
        dieWith("prepare", status);
    const char items[] = { isc_info_tra_id };
    char answer[32] = {};
    if (isc_transaction_info(status, &tr, sizeof items, items, sizeof answer, answer))
        dieWith("info", status);
    const short length = short(isc_vax_integer(answer + 1, 2));
    std::printf(
        "%lld\n", static_cast<long long>(isc_portable_integer(reinterpret_cast<ISC_UCHAR *>(answer + 3), length)));
    std::fflush(stdout);
    std::raise(SIGKILL);
    std::abort();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fputs("usage: schema_update_child <database> <script folder> <statement start>\n", stderr);
        return 2;
    }
    const QByteArray database = args.at(1).toLocal8Bit();
    const QString target = args.at(3);
    TQvrDbaUpdateDatabase::SetStatementHook([&](const QString &statement) {
        static const QRegularExpression comment(QStringLiteral("^(\\s*--[^\\n]*\\n)*\\s*"));
        if (QString(statement).remove(comment).startsWith(target))
            killInTheMiddleOfTheCommit(database, statement);
    });
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"));
        db.setDatabaseName(args.at(1));
        db.setUserName(QStringLiteral("SYSDBA"));
        db.setConnectOptions(QStringLiteral("ISC_DPB_SQL_DIALECT=3"));
        if (!db.open())
            return 4;
        TQvrDbaUpdateDatabase(db, args.at(2)).Update(0);
    }
    return 0; // not reached when the statement was found
}
