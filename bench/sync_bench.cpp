// Back-office client timings over loopback against the simulator: calls per second
// of a small method, and the time to receive a product table and copy it into a
// dataset.
// Usage: sync_bench [products] [calls]   (defaults 20000 and 2000; needs python3)
#include "BackOfficeConnection.h"
#include "DataSetVirtual.h"
#include "PxyQuiveroAdministrativo.h"
#include "QvrSettings.h"
#include "RemoteValue.h"
#include "Simulator.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

// Passed to both GetProdutos paths below, so the raw call and the client call ask for the same
// rows.
constexpr double Since2000 = 36526.0; // 01/01/2000

double seconds(const QElapsedTimer &timer)
{
    // Timer's elapsed time in seconds, from nanoseconds.
    return double(timer.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Non-numeric arguments convert to 0.
    const int products = args.size() > 1 ? args.at(1).toInt() : 20000;
    const int calls = args.size() > 2 ? args.at(2).toInt() : 2000;

    QElapsedTimer timer;
    timer.start();
    // Only the product count varies; customers and orders stay small so the catalogue dominates.
    Simulator simulator({QStringLiteral("--products"), QString::number(products), QStringLiteral("--customers"),
                         QStringLiteral("10"), QStringLiteral("--orders"), QStringLiteral("5")});
    if (!simulator.isRunning()) {
        std::fprintf(stderr, "%s\n", qPrintable(simulator.failure()));
        return 1;
    }
    std::printf("simulator with %d products ready in %.1f s\n", products, seconds(timer));

    // The user is the SHA-256 of the default auth constant, and the password is the SHA-256 of
    // that user.
    const QString user = TBackOfficeConnection::Sha256Hex(TQvrSettings::BackOfficeAuthConstant.defaultValue.toString());
    TBackOfficeConnection connection;
    connection.SetParams({QStringLiteral("HostName=127.0.0.1"), QStringLiteral("Port=") + simulator.port(),
                          QStringLiteral("CommunicationProtocol=tcp/ip"),
                          QStringLiteral("DSAuthenticationUser=") + user,
                          QStringLiteral("DSAuthenticationPassword=") + TBackOfficeConnection::Sha256Hex(user),
                          QStringLiteral("ConnectTimeout=2400000")});
    try {
        connection.Open();

        TQvrLibCmmQvrAdmConfigClient config(&connection);
        // One untimed call first, so connection setup is not counted in the loop.
        config.GetPedidoDiasEntrega();
        timer.restart();
        for (int i = 0; i < calls; ++i)
            config.GetPedidoDiasEntrega();
        const double small = seconds(timer);
        std::printf("small method: %d calls in %.3f s = %.0f calls/s\n", calls, small, calls / small);

        TQvrSrvDbaQvrAdmProdutosClient catalogue(&connection);
        catalogue.SetUsuarioLogado(10);
        for (int run = 1; run <= 3; ++run) {
            timer.restart();
            // The raw call gives the receive time alone; ToTable then gives the copy time, and the
            // client's GetProdutos does both, so "whole" can be set against receive plus copy.
            const QJsonArray outputs = connection.Call(QStringLiteral("TQvrSrvDbaQvrAdmProdutos"),
                                                       QStringLiteral("GetProdutos"),
                                                       {TRemoteValue::DateTimeText(Since2000)});
            const double received = seconds(timer);
            timer.restart();
            const std::unique_ptr<TDataSetVirtual> table = TRemoteValue::ToTable(outputs.at(0));
            const double copied = seconds(timer);
            timer.restart();
            const int rows = catalogue.GetProdutos(Since2000)->RecordCount();
            const double whole = seconds(timer);
            std::printf("GetProdutos run %d: %d rows x %d columns; receive %.3f s + copy %.3f s; "
                        "through the client %.3f s (%d rows)\n",
                        run, table->RecordCount(), table->FieldCount(), received, copied, whole, rows);
        }
    } catch (const TBackOfficeError &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.Message()));
        return 1;
    }
    return 0;
}
