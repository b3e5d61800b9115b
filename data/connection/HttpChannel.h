#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class QNetworkRequest;
class QSslSocket;

// One HTTP/1.1 connection to a server, kept open from call to call, in the caller's
// thread: while a reply is awaited the event loop keeps windows painted and user input
// waits. A request is sent once: a connection that breaks after sending fails the call.
// Failures throw TBackOfficeError with the "Socket Error # <code>" texts.
class THttpChannel
{
public:
    struct TLimits
    {
        int connectTimeout = 0; // milliseconds until connected; 0: no limit
        int readTimeout = 0; // the longest silence afterwards; 0: no limit
        qint64 maxReplySize = 0;
    };

    struct TReply
    {
        int status = 0;
        QByteArray body;
        QByteArray pragma;
    };

    THttpChannel();
    ~THttpChannel();
    THttpChannel(const THttpChannel &) = delete;
    THttpChannel &operator=(const THttpChannel &) = delete;

    // POST with a body, GET without one; the request gives the address, the headers and,
    // for https, the TLS settings.
    TReply Exchange(const QNetworkRequest &request, const QByteArray *body, const TLimits &limits);
    void Disconnect();

private:
    void connectTo(const QNetworkRequest &request, int connectTimeout);
    bool reusable(const QNetworkRequest &request);

    std::unique_ptr<QSslSocket> m_socket;
    QString m_endpoint; // scheme://host:port of the open connection
};
