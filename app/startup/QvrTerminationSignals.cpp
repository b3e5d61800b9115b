#include "QvrTerminationSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_pipe[2] = {-1, -1};
volatile std::sig_atomic_t g_received = 0;

extern "C" void onTerminationSignal(int)
{
    const int savedErrno = errno;
    g_received = 1;
    const char byte = 1;
    // Nothing else is safe here; a full pipe already says enough.
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[0], &byte, 1);
    errno = savedErrno;
}

void createNotifier()
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_pipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, QCoreApplication::instance(), [] {
        char bytes[16];
        [[maybe_unused]] const ssize_t read = ::read(g_pipe[1], bytes, sizeof bytes);
        // The wait this signal interrupted left errno at EINTR, and the database
        // engine's detach loops for as long as it reads so.
        errno = 0;
        QCoreApplication::exit(0);
    });
}

} // namespace

void TQvrTerminationSignals::Install()
{
    if (g_pipe[0] < 0)
        createNotifier();
    if (g_pipe[0] < 0)
        return;
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

bool TQvrTerminationSignals::Received()
{
    return g_received != 0;
}
