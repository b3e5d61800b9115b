/*
 * Keeps one running program per program directory. ClaimProgramDirectory tries the directory's
 * lock file without waiting; the holder also listens on a local socket whose name comes from the
 * directory, and answers an activate line by raising its main window and any modal dialog, then
 * replying ok. A start that finds the lock held connects to that socket, sends the request and
 * waits for the reply, and reports an error box when none comes. The lock and the server belong to
 * this object and last as long as it does.
 */
#include "QvrSingleInstance.h"

#include "QVRDir.h"
#include "QVRIOUtils.h"
#include "QvrDialogs.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QMainWindow>

namespace {

// A line protocol: the second start sends kActivate and the first answers kDone. Both end in a
// newline so that canReadLine and readLine see a whole line.
const QByteArray kActivate = "activate\n";
const QByteArray kDone = "ok\n";
// The connect, the write and the read each get this limit, so an unanswered request can keep a
// second start waiting for up to about nine seconds.
constexpr int kWaitMs = 3000;

void raise(QWidget *window)
{
    // Only the minimized bit is cleared, so a window that was maximized comes back maximized.
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->raise();
    window->activateWindow();
}

} // namespace

TQvrSingleInstance::TQvrSingleInstance() = default;

TQvrSingleInstance::~TQvrSingleInstance() = default;

QString TQvrSingleInstance::ServerName(const QString &programDir)
{
    const QByteArray path = QDir(programDir).canonicalPath().toUtf8();
    // The first 16 hex digits of the hash keep the name short and free of path separators whatever
    // the directory is called, and the same for two spellings of one canonical path.
    return QStringLiteral("QuiveroRepresentantes-")
        + QString::fromLatin1(QCryptographicHash::hash(path, QCryptographicHash::Sha1).toHex().left(16));
}

QString TQvrSingleInstance::LockFilePath(const QString &programDir)
{
    return TQVRIOUtils::ProgramLockFile(programDir);
}

TQvrSingleInstance::Claim TQvrSingleInstance::ClaimProgramDirectory()
{
    const QString programDir = TQVRDir::PathApp();
    const QString name = ServerName(programDir);
    TQVRDir::CreateDir(TQVRDir::DirTemp());
    m_lock = std::make_unique<QLockFile>(LockFilePath(programDir));
    // A lock left by a program that died is taken over (QLockFile checks its process).
    if (m_lock->tryLock(0)) {
        m_server = new QLocalServer(this);
        // A socket name left by a process that died would make listen fail. Holding the lock means
        // no other start serves this name.
        QLocalServer::removeServer(name);
        m_server->listen(name);
        connect(m_server, &QLocalServer::newConnection, this, [this] {
            // One newConnection signal can stand for several connections, so all pending ones are
            // taken.
            while (QLocalSocket *socket = m_server->nextPendingConnection()) {
                connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
                connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                    // A partial line stays buffered until a later readyRead completes it.
                    if (!socket->canReadLine())
                        return;
                    if (socket->readLine() == kActivate) {
                        bringToFront();
                        socket->write(kDone);
                        socket->flush();
                    }
                    // Any other line is dropped along with its connection.
                    socket->disconnectFromServer();
                });
            }
        });
        return Claim::First;
    }
    // Only LockFailedError means another process holds the lock.
    if (m_lock->error() != QLockFile::LockFailedError) {
        // A folder we cannot lock in is not held by another start: go on, the store reports what fails.
        m_lock.reset();
        return Claim::First;
    }
    // This start holds nothing while it waits for the other one's answer.
    m_lock.reset();

    QLocalSocket socket;
    socket.connectToServer(name);
    if (socket.waitForConnected(kWaitMs)) {
        socket.write(kActivate);
        // Only the exact ok line counts. A failed write, silence or any other reply falls through
        // to the error box.
        if (socket.waitForBytesWritten(kWaitMs) && socket.waitForReadyRead(kWaitMs) && socket.readLine() == kDone)
            return Claim::Handed;
    }
    TQvrDialogs::Error(nullptr, QStringLiteral("O Quivero Representante já está aberto nesta pasta (%1), mas não "
                                               "respondeu. Feche-o ou aguarde e tente novamente.")
                                    .arg(QDir::toNativeSeparators(programDir)));
    return Claim::NoAnswer;
}

void TQvrSingleInstance::bringToFront()
{
    // The main window first, then whatever dialog is open over it.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        // Hidden main windows are skipped.
        if (qobject_cast<QMainWindow *>(window) && window->isVisible())
            raise(window);
    }
    if (QWidget *modal = QApplication::activeModalWidget())
        raise(modal);
}
