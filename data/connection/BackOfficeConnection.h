#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <stdexcept>

class THttpChannel;
class QNetworkRequest;
class QSslConfiguration;

// A failure of the back-office connection or of a server method. The text keeps
// the forms the connection's error mapping looks for: "Remote error: ..." for what
// the server answered, "Socket Error # <code>" + line break + reason when no
// answer arrived.
class TBackOfficeError : public std::runtime_error
{
public:
    explicit TBackOfficeError(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }

    QString Message() const { return m_message; }

private:
    QString m_message;
};

// The connection to the back-office server: remote methods as HTTP/JSON requests,
// one server session per opening. Every call blocks until the reply arrives or a
// timeout ends it; window repaints keep running meanwhile, user input waits.
class TBackOfficeConnection
{
public:
    TBackOfficeConnection();
    ~TBackOfficeConnection();
    TBackOfficeConnection(const TBackOfficeConnection &) = delete;
    TBackOfficeConnection &operator=(const TBackOfficeConnection &) = delete;

    // "Name=Value" lines: HostName (a leading "https://" asks for TLS), Port,
    // CommunicationProtocol, DSAuthenticationUser, DSAuthenticationPassword,
    // ConnectTimeout (milliseconds). Used at the next opening.
    void SetParams(const QStringList &params) { m_params = params; }
    QStringList Params() const { return m_params; }

    // The longest silence allowed while a reply is awaited, and the largest reply taken.
    void SetReadTimeout(int milliseconds) { m_readTimeout = milliseconds; }
    int ReadTimeout() const { return m_readTimeout; }
    void SetMaxReplySize(qint64 bytes) { m_maxReplySize = bytes; }
    qint64 MaxReplySize() const { return m_maxReplySize; }
    // A PEM file of certificate authorities trusted for an https server besides the
    // system's (a company's own CA); empty for the system's only. Read at the next opening.
    void SetCaFile(const QString &path) { m_caFile = path; }
    QString CaFile() const { return m_caFile; }
    // The server, authentication, time-outs, limits and authorities of other: for a
    // second connection that keeps a session of its own.
    void CopySettings(const TBackOfficeConnection &other);

    // Starts a session (DSAdmin.GetPlatformName). Throws TBackOfficeError.
    void Open();
    // Ends the session on the server; failures there do not matter any more.
    void Close();
    bool Connected() const { return m_connected; }
    QString SessionId() const { return m_sessionId; }

    // Calls ServerClass.Method with the inputs in declaration order and returns the
    // reply's outputs. Throws TBackOfficeError.
    QJsonArray Call(const QString &serverClass, const QString &method, const QJsonArray &inputs);

    // The outputs of a reply, or TBackOfficeError with the server's text.
    static QJsonArray DecodeReply(int httpStatus, const QByteArray &body);
    // The session id of a "Pragma: dssession=<id>,dssessionexpires=<ms>" header; empty when absent.
    static QString SessionIdOf(const QByteArray &pragma);
    // SHA-256 of the UTF-8 text as 64 upper-case hexadecimal digits.
    static QString Sha256Hex(const QString &text);
    static QString InvalidReplyText(const QString &detail);
    static QString SocketErrorText(int code, const QString &reason);

private:
    struct TExchange
    {
        int status = 0;
        QByteArray body;
        QByteArray pragma;
    };

    QString param(const QString &name) const;
    int connectTimeout() const;
    QUrl serverUrl() const;
    QNetworkRequest request(const QString &path) const;
    void loadCaFile();
    QJsonArray invoke(const QString &serverClass, const QString &method, const QJsonArray &inputs);
    TExchange exchange(const QNetworkRequest &request, const QByteArray *body, int connectTimeout, int readTimeout);

    QStringList m_params;
    int m_readTimeout;
    qint64 m_maxReplySize;
    QString m_caFile;
    // TLS settings with the CA file's authorities; null to use the defaults.
    std::unique_ptr<QSslConfiguration> m_tls;
    bool m_connected = false;
    QString m_sessionId;
    std::unique_ptr<THttpChannel> m_channel;
};
