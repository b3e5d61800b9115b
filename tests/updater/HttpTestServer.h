#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSslConfiguration>
#include <QString>

#include <memory>

class QTcpSocket;

// A small HTTP/1.1 server on a free loopback port for the life of the object, in
// the test's own thread (it answers while the test waits in an event loop). Plain
// or TLS; one request per connection; replies come from a table by path, 404
// for anything else.
class HttpTestServer : public QObject {
public:
    struct Reply {
        int status = 200;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        // Content-Length sent: -2 the body's size, -1 none (the body ends at close).
        qint64 contentLength = -2;
        // Body bytes sent before the reply is cut (the connection closed); -1 all.
        qint64 cutAfter = -1;
        // Body bytes sent before the reply waits for releaseHeld(); -1 none.
        qint64 holdAfter = -1;
        // Keeps the connection open after the bytes are sent.
        bool keepOpen = false;
        // Reads the request and never answers.
        bool silent = false;
    };
    static Reply file(const QByteArray &Body);
    static Reply redirect(const QByteArray &Location);

    // Tls: the server's certificate and key; null for plain HTTP.
    explicit HttpTestServer(const QSslConfiguration *Tls = nullptr);
    ~HttpTestServer() override;

    bool isListening() const;
    quint16 port() const;
    // "http(s)://Host:port/download/"
    QString baseAddress(const QString &Host = QStringLiteral("127.0.0.1")) const;

    void setReply(const QByteArray &Path, const Reply &R) { m_replies.insert(Path, R); }
    // Paths requested so far, in order.
    QList<QByteArray> requests() const { return m_requests; }
    // Sends the rest of every held reply.
    void releaseHeld();

private:
    class Listener;
    void accept(QTcpSocket *Socket);
    void onReadyRead(QTcpSocket *Socket);
    void sendBody(QTcpSocket *Socket, const Reply &R, qint64 From, qint64 To);

    std::unique_ptr<Listener> m_server;
    QHash<QByteArray, Reply> m_replies;
    QList<QByteArray> m_requests;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    struct Held {
        QPointer<QTcpSocket> socket;
        Reply reply;
    };
    QList<Held> m_held;
};
