/*
 * Serves canned HTTP replies on a loopback port for the updater tests. Replies are registered per
 * request path. Each connection is read until a blank line ends the request head, the path is
 * logged in arrival order, and the registered reply or a 404 is written. Reply fields shape the
 * transfer: silent writes nothing, holdAfter stops after that many body bytes until releaseHeld(),
 * cutAfter truncates, keepOpen leaves the socket connected, and contentLength -1 omits the length
 * header while -2 uses the body size. With a TLS configuration, sockets reach accept() only after
 * the handshake.
 */
#include "HttpTestServer.h"

#include <QSslSocket>
#include <QTcpServer>

#include <optional>

// Hands over each connection once it is ready for HTTP: at once when plain, after
// the handshake with TLS.
class HttpTestServer::Listener : public QTcpServer {
public:
    // Tls is copied when given, so the caller's configuration need not outlive the listener.
    Listener(HttpTestServer *Owner, const QSslConfiguration *Tls)
        : m_owner(Owner)
    {
        if (Tls)
            m_tls = *Tls;
    }
    bool tls() const { return m_tls.has_value(); }

protected:
    void incomingConnection(qintptr Handle) override
    {
        // A plain socket is handed over at once, since no handshake comes first.
        if (!m_tls) {
            auto *socket = new QTcpSocket(m_owner);
            socket->setSocketDescriptor(Handle);
            m_owner->accept(socket);
            return;
        }
        // Both socket kinds are parented to the owner, so any socket not deleted earlier goes with
        // it.
        auto *socket = new QSslSocket(m_owner);
        socket->setSocketDescriptor(Handle);
        socket->setSslConfiguration(*m_tls);
        // The socket is handed over only after the handshake succeeds.
        connect(socket, &QSslSocket::encrypted, m_owner, [this, socket] { m_owner->accept(socket); });
        // A client that refuses the certificate just goes away.
        connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        // Starts the server side of the TLS handshake on the accepted socket.
        socket->startServerEncryption();
    }

private:
    HttpTestServer *m_owner;
    std::optional<QSslConfiguration> m_tls;
};

HttpTestServer::Reply HttpTestServer::file(const QByteArray &Body)
{
    Reply reply;
    reply.body = Body;
    return reply;
}

HttpTestServer::Reply HttpTestServer::redirect(const QByteArray &Location)
{
    Reply reply;
    reply.status = 302;
    reply.headers.append({ "Location", Location });
    return reply;
}

HttpTestServer::HttpTestServer(const QSslConfiguration *Tls)
    : m_server(std::make_unique<Listener>(this, Tls))
{
    // Port 0 lets the system pick a free port, which port() then reports; a failed listen shows up
    // through isListening().
    m_server->listen(QHostAddress::LocalHost, 0);
}

HttpTestServer::~HttpTestServer()
{
    m_server->close();
}

bool HttpTestServer::isListening() const
{
    return m_server->isListening();
}

quint16 HttpTestServer::port() const
{
    return m_server->serverPort();
}

QString HttpTestServer::baseAddress(const QString &Host) const
{
    return (m_server->tls() ? QStringLiteral("https://") : QStringLiteral("http://")) + Host + QLatin1Char(':')
        + QString::number(port()) + QStringLiteral("/download/");
}

// Bytes may already be buffered before readyRead is connected, for example during the TLS
// handshake, so they are handled at once.
void HttpTestServer::accept(QTcpSocket *Socket)
{
    connect(Socket, &QTcpSocket::readyRead, this, [this, Socket] { onReadyRead(Socket); });
    connect(Socket, &QTcpSocket::disconnected, this, [this, Socket] {
        // Drops the partial request buffer together with the socket.
        m_buffers.remove(Socket);
        Socket->deleteLater();
    });
    if (Socket->bytesAvailable() > 0)
        onReadyRead(Socket);
}

void HttpTestServer::onReadyRead(QTcpSocket *Socket)
{
    // The buffer collects bytes across reads until the head is complete.
    QByteArray &buffer = m_buffers[Socket];
    buffer += Socket->readAll();
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    // Only the request line is parsed; headers are dropped with the buffer. value(1) gives an
    // empty path when the line has fewer than two words.
    const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
    buffer.clear();
    const QByteArray path = requestLine.value(1);
    // Every request is logged before the lookup, including paths that get a 404.
    m_requests.append(path);
    Reply reply;
    if (m_replies.contains(path)) {
        reply = m_replies.value(path);
    } else {
        reply.status = 404;
        reply.body = "not found";
    }
    // A silent reply writes nothing and leaves the connection open.
    if (reply.silent)
        return;

    // Every reply asks the client to close the connection; the reason phrase is always X.
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " X\r\nConnection: close\r\n";
    // -1 leaves out Content-Length, -2 sends the body size, and any other value is sent as given,
    // even if it differs from the body.
    if (reply.contentLength != -1)
        head += "Content-Length: "
            + QByteArray::number(reply.contentLength == -2 ? reply.body.size() : reply.contentLength) + "\r\n";
    for (const auto &header : reply.headers)
        head += header.first + ": " + header.second + "\r\n";
    Socket->write(head + "\r\n");
    // Sends the first holdAfter bytes and keeps the socket with its reply until releaseHeld().
    if (reply.holdAfter >= 0) {
        sendBody(Socket, reply, 0, reply.holdAfter);
        m_held.append({ Socket, reply });
        return;
    }
    sendBody(Socket, reply, 0, reply.body.size());
}

void HttpTestServer::sendBody(QTcpSocket *Socket, const Reply &R, qint64 From, qint64 To)
{
    // cutAfter caps the bytes written. With a 5000-byte body, holdAfter 1536 and cutAfter 1000,
    // the first call writes 1000 bytes and, since 1536 >= 1000, disconnects.
    const qint64 end = R.cutAfter >= 0 ? qMin(To, R.cutAfter) : To;
    if (end > From)
        Socket->write(R.body.mid(From, end - From));
    // A transfer counts as finished at the end of the body or at the cut point; only then is the
    // socket closed, unless keepOpen is set.
    const bool finished = To >= R.body.size() || (R.cutAfter >= 0 && To >= R.cutAfter);
    if (finished && !R.keepOpen)
        Socket->disconnectFromHost();
}

void HttpTestServer::releaseHeld()
{
    // The held list is copied and cleared first, so each held reply is completed only once.
    const QList<Held> held = m_held;
    m_held.clear();
    for (const Held &h : held) {
        // Held entries whose socket is null are skipped.
        if (h.socket)
            sendBody(h.socket, h.reply, h.reply.holdAfter, h.reply.body.size());
    }
}
