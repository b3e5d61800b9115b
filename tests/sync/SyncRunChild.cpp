// A synchronization run in a process of its own, for the test that kills it at the
// worst moment: the server took an order and the order is not marked yet.
// Arguments: the program directory and the simulator's port.

#include "DBConnection.h"
#include "QVRDir.h"
#include "QVROrmClient.h"
#include "SyncRun.h"
#include "SyncRunReport.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>

namespace {

struct KillAfterFirstAcceptance : TSyncRunReport {
    void AddStatusLine(const QString &) override { }
    void SetStatusText(const QString &) override { }
    void ResetProgress() override { }
    void StepProgress() override { }
    void OrderRefused(const QString &) override { }
    void OrderAnswered(int, qint64 orcamento) override
    {
        if (orcamento > 0)
            std::raise(SIGKILL);
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fputs("usage: sync_run_child <program dir> <port>\n", stderr);
        return 2;
    }
    TQVRDir::SetPathApp(args.at(1));
    if (!TQVROrmClient::Init(TQVRDir::Combine(args.at(1), QStringLiteral("store.db")), nullptr))
        return 3;
    TDBConnection connection;
    connection.SetEnvironmentID(1);
    if (!connection.IsOpen() || !connection.SetCnxQuiveroDSAdm(QStringLiteral("127.0.0.1"), args.at(2))) {
        std::fputs(qPrintable(connection.MessageError()), stderr);
        return 4;
    }
    KillAfterFirstAcceptance report;
    TSyncRun run(connection, report);
    try {
        run.Run();
    } catch (const std::exception &error) {
        std::fputs(error.what(), stderr);
        return 5;
    }
    return 0; // not reached when an order was accepted
}
