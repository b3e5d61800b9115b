#include "HttpChannel.h"

#include "BackOfficeConnection.h"

#include <QEventLoop>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslSocket>
#include <QTimer>

namespace {

constexpr qint64 BytesPerMB = 1024 * 1024;
// Headers of a reply to a remote method are a few hundred bytes.
constexpr qsizetype MaxHeaderSize = 64 * 1024;

// The codes the connection's error texts have always carried (those of Qt's network replies).
int errorCode(QAbstractSocket::SocketError error)
{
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

// What has arrived of one reply, read as it comes.
class TResponse
{
public:
    QByteArray data;
    int status = 0;
    QByteArray pragma;
    QByteArray body;
    bool complete = false;
    bool closeAfter = false;

    // False when what arrived is no HTTP reply.
    bool Parse()
    {
        if (m_headerEnd < 0 && !parseHeaders())
            return false;
        if (m_headerEnd < 0 || complete)
            return true;
        if (m_chunked)
            return parseChunks();
        if (m_contentLength >= 0) {
            if (data.size() - m_headerEnd >= m_contentLength) {
                body = data.mid(m_headerEnd, m_contentLength);
                complete = true;
            }
        } else if (status == 204 || status == 304 || status / 100 == 1) {
            complete = true;
        }
        return true;
    }

    bool TooLarge(qint64 limit) const
    {
        if (limit <= 0)
            return false;
        if (m_contentLength > limit)
            return true;
        return (m_headerEnd < 0 ? data.size() : data.size() - m_headerEnd) > limit;
    }

    // A reply without a length ends with the connection.
    void FinishAtClose()
    {
        if (m_headerEnd >= 0 && !m_chunked && m_contentLength < 0) {
            body = data.mid(m_headerEnd);
            complete = true;
        }
    }

private:
    bool parseHeaders()
    {
        const qsizetype end = data.indexOf("\r\n\r\n");
        if (end < 0)
            return data.size() <= MaxHeaderSize;
        m_headerEnd = end + 4;
        const QList<QByteArray> lines = data.left(end).split('\n');
        const QList<QByteArray> statusLine = lines.first().trimmed().split(' ');
        bool ok = false;
        status = statusLine.value(1).toInt(&ok);
        if (!statusLine.first().startsWith("HTTP/1.") || !ok)
            return false;
        closeAfter = statusLine.first() == "HTTP/1.0";
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                return false;
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "content-length") {
                m_contentLength = value.toLongLong(&ok);
                if (!ok || m_contentLength < 0)
                    return false;
            } else if (name == "transfer-encoding") {
                m_chunked = value.toLower().contains("chunked");
            } else if (name == "connection") {
                closeAfter = value.toLower().contains("close");
            } else if (name == "pragma") {
                pragma = pragma.isEmpty() ? value : pragma + ", " + value;
            }
        }
        m_chunkPos = m_headerEnd;
        return true;
    }

    bool parseChunks()
    {
        for (;;) {
            const qsizetype lineEnd = data.indexOf("\r\n", m_chunkPos);
            if (lineEnd < 0)
                return true;
            bool ok = false;
            const qint64 size = data.mid(m_chunkPos, lineEnd - m_chunkPos).split(';').first().trimmed().toLongLong(&ok, 16);
            if (!ok || size < 0)
                return false;
            const qsizetype start = lineEnd + 2;
            if (size == 0) {
                // Trailers, if any, end with an empty line.
                if (data.size() < start + 2)
                    return true;
                if (data.mid(start, 2) != "\r\n" && data.indexOf("\r\n\r\n", start) < 0)
                    return true;
                body = m_chunks;
                complete = true;
                return true;
            }
            if (data.size() < start + size + 2)
                return true;
            m_chunks += data.mid(start, size);
            m_chunkPos = start + size + 2;
        }
    }

    qsizetype m_headerEnd = -1;
    qint64 m_contentLength = -1;
    bool m_chunked = false;
    qsizetype m_chunkPos = 0;
    QByteArray m_chunks;
};

} // namespace

THttpChannel::THttpChannel() = default;

THttpChannel::~THttpChannel()
{
    Disconnect();
}

void THttpChannel::Disconnect()
{
    if (m_socket) {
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
    if (connectTimeout > 0)
        timer.start(connectTimeout);
    if (tls) {
        socket->setSslConfiguration(request.sslConfiguration());
        socket->connectToHostEncrypted(url.host(), quint16(url.port()));
    } else {
        socket->connectToHost(url.host(), quint16(url.port()));
    }
    loop.exec(QEventLoop::ExcludeUserInputEvents);

    if (timedOut) {
        throw TBackOfficeError(TBackOfficeConnection::SocketErrorText(QNetworkReply::TimeoutError,
                                                                      QStringLiteral("Tempo de conexão esgotado.")));
    }
    const bool up = tls ? socket->isEncrypted() : socket->state() == QAbstractSocket::ConnectedState;
    if (!up)
        throw TBackOfficeError(TBackOfficeConnection::SocketErrorText(errorCode(socket->error()), socket->errorString()));
    m_socket = std::move(socket);
    m_endpoint = endpointOf(url);
}

THttpChannel::TReply THttpChannel::Exchange(const QNetworkRequest &request, const QByteArray *body, const TLimits &limits)
{
    if (!reusable(request)) {
        Disconnect();
        connectTo(request, limits.connectTimeout);
    }
    QSslSocket *const socket = m_socket.get();

    TResponse response;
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
    QObject::connect(socket, &QIODevice::bytesWritten, &loop, heard);
    QObject::connect(socket, &QIODevice::readyRead, &loop, [&] {
        heard();
        response.data += socket->readAll();
        invalid = !response.Parse();
        tooLarge = !invalid && response.TooLarge(limits.maxReplySize);
        if (invalid || tooLarge || response.complete)
            loop.quit();
    });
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
    heard();
    socket->write(requestBytes(request, body));
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    QObject::disconnect(socket, nullptr, &loop, nullptr);

    if (closed && !response.complete) {
        response.data += socket->readAll();
        if (response.Parse())
            response.FinishAtClose();
    }
    if (!response.complete || response.closeAfter || closed) {
        const QAbstractSocket::SocketError error = socket->error();
        const QString reason = socket->errorString();
        Disconnect();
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
            if (response.data.isEmpty())
                throw TBackOfficeError(TBackOfficeConnection::SocketErrorText(errorCode(error), reason));
            throw TBackOfficeError(TBackOfficeConnection::SocketErrorText(
                QNetworkReply::RemoteHostClosedError, QStringLiteral("A conexão terminou antes do fim da resposta.")));
        }
    }
    return TReply { response.status, response.body, response.pragma };
}
