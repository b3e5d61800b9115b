/*
 * Sends HTTP/1.1 requests over one socket, plain or TLS, that is kept open between calls, and
 * waits for each reply in a local event loop that leaves user input queued. Exchange reuses the
 * socket while it still leads to the same scheme and authority and the server has neither closed
 * it nor sent bytes nobody asked for; otherwise connectTo opens a new one. Received bytes go to
 * THttpChannelReader until the reply is complete, too large, invalid, silent past the read timeout
 * or cut off. Any reply that leaves the connection unusable drops the socket, and every failure is
 * thrown as TBackOfficeError.
 */
#include "HttpChannel.h"

#include "BackOfficeConnection.h"
#include "HttpChannelReader.h"

#include <QEventLoop>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslSocket>
#include <QTimer>

namespace {

// Used only to show the size limit in whole megabytes in the error text: a limit of 5242880 bytes
// shows as 5 MB.
constexpr qint64 BytesPerMB = 1024 * 1024;

// The codes the connection's error texts have always carried (those of Qt's network replies).
int errorCode(QAbstractSocket::SocketError error)
{
    // All three TLS failures collapse into a handshake failure, and any socket error not listed
    // becomes UnknownNetworkError.
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return QNetworkReply::ConnectionRefusedError;
    case QAbstractSocket::RemoteHostClosedError:
        return QNetworkReply::RemoteHostClosedError;
    case QAbstractSocket::HostNotFoundError:
        return QNetworkReply::HostNotFoundError;
    case QAbstractSocket::SocketTimeoutError:
        return QNetworkReply::TimeoutError;
    case QAbstractSocket::SslHandshakeFailedError:
    case QAbstractSocket::SslInternalError:
    case QAbstractSocket::SslInvalidUserDataError:
        return QNetworkReply::SslHandshakeFailedError;
    default:
        return QNetworkReply::UnknownNetworkError;
    }
}

QString endpointOf(const QUrl &url)
{
    return url.scheme() + QStringLiteral("://") + url.authority(QUrl::FullyEncoded);
}

QByteArray requestBytes(const QNetworkRequest &request, const QByteArray *body)
{
    const QUrl url = request.url();
    QByteArray bytes = QByteArray(body ? "POST " : "GET ")
        + url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment) + " HTTP/1.1\r\n";
    bytes += "Host: " + url.authority(QUrl::FullyEncoded).toLatin1() + "\r\n";
    const QVariant type = request.header(QNetworkRequest::ContentTypeHeader);
    // Content-Type is written only when the request sets it, and Content-Length only when there is
    // a body; raw headers are copied as they are.
    if (type.isValid())
        bytes += "Content-Type: " + type.toByteArray() + "\r\n";
    for (const QByteArray &name : request.rawHeaderList())
        bytes += name + ": " + request.rawHeader(name) + "\r\n";
    if (body)
        bytes += "Content-Length: " + QByteArray::number(body->size()) + "\r\n";
    bytes += "\r\n";
    if (body)
        bytes += *body;
    return bytes;
}

} // namespace

THttpChannel::THttpChannel() = default;

THttpChannel::~THttpChannel()
{
    Disconnect();
}

void THttpChannel::Disconnect()
{
    if (m_socket) {
        // abort drops the connection at once, discarding anything unsent; clearing m_endpoint
        // makes the next reusable() check fail.
        m_socket->abort();
        m_socket.reset();
    }
    m_endpoint.clear();
}

bool THttpChannel::reusable(const QNetworkRequest &request)
{
    if (!m_socket || m_endpoint != endpointOf(request.url()))
        return false;
    // A connection the server closed while idle shows here, before anything is sent.
    m_socket->waitForReadyRead(0);
    // Any byte waiting on an idle connection would be taken as the start of the next reply, so
    // such a socket is not reused.
    return m_socket->state() == QAbstractSocket::ConnectedState && m_socket->bytesAvailable() == 0;
}

void THttpChannel::connectTo(const QNetworkRequest &request, int connectTimeout)
{
    const QUrl url = request.url();
    const bool tls = url.scheme() == QLatin1String("https");
    auto socket = std::make_unique<QSslSocket>();
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    if (tls)
        QObject::connect(socket.get(), &QSslSocket::encrypted, &loop, &QEventLoop::quit);
    else
        QObject::connect(socket.get(), &QAbstractSocket::connected, &loop, &QEventLoop::quit);
    QObject::connect(socket.get(), &QAbstractSocket::errorOccurred, &loop, &QEventLoop::quit);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    // With a timeout of 0 no timer runs, and the loop waits until the socket connects or reports
    // an error.
    if (connectTimeout > 0)
        timer.start(connectTimeout);
    if (tls) {
        socket->setSslConfiguration(request.sslConfiguration());
        socket->connectToHostEncrypted(url.host(), quint16(url.port()));
    } else {
        socket->connectToHost(url.host(), quint16(url.port()));
    }
    // ExcludeUserInputEvents lets windows repaint while clicks and keys stay queued until the call
    // returns.
    loop.exec(QEventLoop::ExcludeUserInputEvents);

    // The timeout is checked first. On every throw the new socket is still local, so it is
    // destroyed and m_socket stays empty.
    if (timedOut) {
        throw TBackOfficeError(TBackOfficeConnection::SocketErrorText(QNetworkReply::TimeoutError,
                                                                      QStringLiteral("Tempo de conexão esgotado.")));
    }
    // For https only a finished handshake counts, because a connected TLS socket may still be
    // mid-handshake.
    const bool up = tls ? socket->isEncrypted() : socket->state() == QAbstractSocket::ConnectedState;
    if (!up)
        throw TBackOfficeError(TBackOfficeConnection::SocketErrorText(errorCode(socket->error()), socket->errorString()));
    m_socket = std::move(socket);
    m_endpoint = endpointOf(url);
}

THttpChannel::TReply THttpChannel::Exchange(const QNetworkRequest &request, const QByteArray *body, const TLimits &limits)
{
    // connectTo may throw, and it does so after Disconnect has already dropped the old socket.
    if (!reusable(request)) {
        Disconnect();
        connectTo(request, limits.connectTimeout);
    }
    QSslSocket *const socket = m_socket.get();

    THttpChannelReader response;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    bool tooLarge = false;
    bool invalid = false;
    bool closed = false;
    // Every silence longer than the read timeout ends the call.
    const auto heard = [&] {
        if (limits.readTimeout > 0)
            timer.start(limits.readTimeout);
    };
    // Bytes written also restart the timer, so the slow upload of a large body is not taken as
    // silence.
    QObject::connect(socket, &QIODevice::bytesWritten, &loop, heard);
    // Each read appends everything available and lets the reader continue. The loop ends as soon
    // as the reply is invalid, too large or complete.
    QObject::connect(socket, &QIODevice::readyRead, &loop, [&] {
        heard();
        response.data += socket->readAll();
        invalid = !response.Parse();
        tooLarge = !invalid && response.TooLarge(limits.maxReplySize);
        if (invalid || tooLarge || response.complete)
            loop.quit();
    });
    // A close is not yet a failure: a reply framed by the end of the connection is finished after
    // the loop.
    QObject::connect(socket, &QAbstractSocket::disconnected, &loop, [&] {
        closed = true;
        loop.quit();
    });
    QObject::connect(socket, &QAbstractSocket::errorOccurred, &loop, [&] {
        closed = true;
        loop.quit();
    });
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    // The timer starts before the write, so the read timeout also covers a send that never gets
    // going.
    heard();
    socket->write(requestBytes(request, body));
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The lambdas capture locals of this call while the socket outlives it, so they must be
    // disconnected before returning.
    QObject::disconnect(socket, nullptr, &loop, nullptr);

    // Bytes may still be buffered after the close. A reply framed neither by length nor by chunks
    // ends here with everything received.
    if (closed && !response.complete) {
        response.data += socket->readAll();
        if (response.Parse())
            response.FinishAtClose();
    }
    // The socket is dropped when the reply is incomplete, the server asked to close (HTTP/1.0 or
    // "Connection: close"), or the connection closed. The error and its text are read first
    // because Disconnect destroys the socket.
    if (!response.complete || response.closeAfter || closed) {
        const QAbstractSocket::SocketError error = socket->error();
        const QString reason = socket->errorString();
        Disconnect();
        // The checks run in this order: timeout, size, invalid reply, cut-off reply. A complete
        // reply that only carries closeAfter falls through and is returned.
        if (timedOut && !response.complete) {
            throw TBackOfficeError(TBackOfficeConnection::SocketErrorText(
                QNetworkReply::TimeoutError, QStringLiteral("Tempo de espera da resposta esgotado.")));
        }
        if (tooLarge) {
            throw TBackOfficeError(TBackOfficeConnection::InvalidReplyText(
                QStringLiteral("resposta maior que %1 MB.").arg(limits.maxReplySize / BytesPerMB)));
        }
        if (invalid)
            throw TBackOfficeError(TBackOfficeConnection::InvalidReplyText(QStringLiteral("resposta HTTP inválida.")));
        if (!response.complete) {
            // When no byte arrived, the socket's own error is reported; when some did, the reply
            // was cut off.
            if (response.data.isEmpty())
                throw TBackOfficeError(TBackOfficeConnection::SocketErrorText(errorCode(error), reason));
            throw TBackOfficeError(TBackOfficeConnection::SocketErrorText(
                QNetworkReply::RemoteHostClosedError, QStringLiteral("A conexão terminou antes do fim da resposta.")));
        }
    }
    // Any HTTP status is returned, including error statuses; only transport and framing problems
    // throw.
    return TReply { response.status, response.body, response.pragma };
}
