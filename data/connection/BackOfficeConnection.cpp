#include "BackOfficeConnection.h"

#include "HttpChannel.h"
#include "QvrSettings.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>

namespace {

constexpr qint64 BytesPerMB = 1024 * 1024;
// Ending a session must not hold the program back when the server is gone.
constexpr int CloseTimeout = 5000;

QByteArray pathPart(const QString &name)
{
    // Percent-encodes everything except unreserved characters, so a slash in a class or method
    // name stays inside one path segment.
    return QUrl::toPercentEncoding(name);
}

bool validSessionId(const QString &id)
{
    if (id.isEmpty() || id.size() > 200)
        return false;
    for (const QChar c : id) {
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('.') && c != QLatin1Char('-')
            && c != QLatin1Char('_'))
            return false;
    }
    return true;
}

} // namespace

// Starts from the declared setting defaults, not from values in the settings file. The timeout
// default is multiplied by 1000, and the reply limit is converted from megabytes to bytes.
TBackOfficeConnection::TBackOfficeConnection()
    : m_readTimeout(TQvrSettings::BackOfficeReadTimeout.defaultValue.toInt() * 1000)
    , m_maxReplySize(TQvrSettings::BackOfficeMaxReplyMB.defaultValue.toLongLong() * BytesPerMB)
    , m_channel(std::make_unique<THttpChannel>())
{
}

TBackOfficeConnection::~TBackOfficeConnection()
{
    Close();
}

// Copies configuration only. The session id, connected flag, TLS configuration and channel stay
// this object's own, so the copy must still be opened.
void TBackOfficeConnection::CopySettings(const TBackOfficeConnection &other)
{
    m_params = other.m_params;
    m_readTimeout = other.m_readTimeout;
    m_maxReplySize = other.m_maxReplySize;
    m_caFile = other.m_caFile;
}

// Returns what follows the first line starting with "Name=", matched case-insensitively, so
// hostname=srv answers HostName; empty when no line matches.
QString TBackOfficeConnection::param(const QString &name) const
{
    const QString prefix = name + QLatin1Char('=');
    for (const QString &line : m_params) {
        if (line.startsWith(prefix, Qt::CaseInsensitive))
            return line.mid(prefix.size());
    }
    return QString();
}

int TBackOfficeConnection::connectTimeout() const
{
    bool ok = false;
    const int milliseconds = param(QStringLiteral("ConnectTimeout")).trimmed().toInt(&ok);
    // Non-numeric, zero or negative values give 0.
    return ok && milliseconds > 0 ? milliseconds : 0;
}

QUrl TBackOfficeConnection::serverUrl() const
{
    const QString server = param(QStringLiteral("HostName"));
    QString host = server.trimmed();
    QString scheme = QStringLiteral("http");
    if (host.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        scheme = QStringLiteral("https");
        host = host.mid(8);
    } else if (host.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)) {
        host = host.mid(7);
    }
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);

    const QString portText = param(QStringLiteral("Port"));
    bool ok = false;
    const int port = portText.trimmed().toInt(&ok);
    // The port has no default; it must be given and lie in 1 to 65535.
    if (!ok || port < 1 || port > 65535)
        throw TBackOfficeError(QStringLiteral("Porta inválida: \"%1\".").arg(portText));

    QUrl url;
    url.setScheme(scheme);
    url.setHost(host, QUrl::StrictMode);
    url.setPort(port);
    if (host.isEmpty() || !url.isValid() || url.host().isEmpty())
        throw TBackOfficeError(QStringLiteral("Servidor inválido: \"%1\".").arg(server));
    return url;
}

QNetworkRequest TBackOfficeConnection::request(const QString &path) const
{
    QUrl url = serverUrl();
    url.setPath(path, QUrl::TolerantMode);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/plain;charset=UTF-8"));
    request.setRawHeader("Accept", "application/json");
    const QString credentials = param(QStringLiteral("DSAuthenticationUser")) + QLatin1Char(':')
        + param(QStringLiteral("DSAuthenticationPassword"));
    // Basic authentication with user:password in UTF-8, sent on every request, including the first
    // one before any session exists.
    request.setRawHeader("Authorization", "Basic " + credentials.toUtf8().toBase64());
    if (!m_sessionId.isEmpty())
        request.setRawHeader("Pragma", "dssession=" + m_sessionId.toLatin1());
    // A redirect would carry the credentials elsewhere.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Present only when loadCaFile built a configuration for an https server.
    if (m_tls)
        request.setSslConfiguration(*m_tls);
    return request;
}

void TBackOfficeConnection::loadCaFile()
{
    m_tls.reset();
    // The configuration is cleared first, so without a CA file, or for an http server, requests
    // carry no custom TLS configuration.
    if (m_caFile.trimmed().isEmpty() || serverUrl().scheme() != QLatin1String("https"))
        return;
    const QList<QSslCertificate> authorities = QSslCertificate::fromPath(m_caFile, QSsl::Pem);
    // Going on without them would only fail later with a less helpful handshake error.
    if (authorities.isEmpty())
        throw TBackOfficeError(QStringLiteral("Arquivo de certificados inválido: \"%1\".").arg(m_caFile));
    m_tls = std::make_unique<QSslConfiguration>(QSslConfiguration::defaultConfiguration());
    // The file's certificates are added to the system ones rather than replacing them.
    m_tls->setCaCertificates(QSslConfiguration::systemCaCertificates() + authorities);
}

void TBackOfficeConnection::Open()
{
    if (m_connected)
        return;
    // Clears any previous session so the first call starts a new one. invoke is used directly
    // because Call requires m_connected, which is set only after the server answers with a string.
    m_sessionId.clear();
    loadCaFile();
    const QJsonArray outputs = invoke(QStringLiteral("DSAdmin"), QStringLiteral("GetPlatformName"), QJsonArray());
    if (outputs.isEmpty() || !outputs.at(0).isString())
        throw TBackOfficeError(InvalidReplyText(QStringLiteral("o servidor não informou a plataforma.")));
    m_connected = true;
}

void TBackOfficeConnection::Close()
{
    if (!m_sessionId.isEmpty() && QCoreApplication::instance()) {
        try {
            exchange(request(QStringLiteral("/datasnap/rest/CloseSession/")), nullptr, CloseTimeout, CloseTimeout);
        } catch (const TBackOfficeError &) {
            // The session ends on the server by itself when it stays idle.
        }
    }
    // State is reset even when the server could not be reached.
    m_sessionId.clear();
    m_connected = false;
    m_channel->Disconnect();
}

QJsonArray TBackOfficeConnection::Call(const QString &serverClass, const QString &method, const QJsonArray &inputs)
{
    if (!m_connected)
        throw TBackOfficeError(QStringLiteral("A conexão com o servidor não está aberta."));
    return invoke(serverClass, method, inputs);
}

QJsonArray TBackOfficeConnection::invoke(const QString &serverClass, const QString &method, const QJsonArray &inputs)
{
    // The quotes around the method name ask for exactly that method.
    const QString path = QStringLiteral("/datasnap/rest/") + QString::fromLatin1(pathPart(serverClass))
        + QStringLiteral("/%22") + QString::fromLatin1(pathPart(method)) + QStringLiteral("%22/");
    const QJsonObject envelope{{QStringLiteral("_parameters"), inputs}};
    const QByteArray body = QJsonDocument(envelope).toJson(QJsonDocument::Compact);
    // The connect timeout is reread from the parameters on each call; the read timeout and reply
    // size limit come from the members.
    const TExchange reply = exchange(request(path), &body, connectTimeout(), m_readTimeout);
    if (reply.status == 403) {
        m_sessionId.clear();
    } else {
        const QString session = SessionIdOf(reply.pragma);
        if (!session.isEmpty())
            m_sessionId = session;
    }
    return DecodeReply(reply.status, reply.body);
}

TBackOfficeConnection::TExchange TBackOfficeConnection::exchange(const QNetworkRequest &request, const QByteArray *body,
                                                                 int connectTimeout, int readTimeout)
{
    const THttpChannel::TReply reply = m_channel->Exchange(request, body, {connectTimeout, readTimeout, m_maxReplySize});
    return TExchange{reply.status, reply.body, reply.pragma};
}

// Checks run in order. A body that is not a JSON object is reported by its HTTP status when that
// is not 200, otherwise by the parse error offset. A 200 with a result array succeeds. Otherwise
// an "error" or "SessionExpired" string becomes the message, so a 500 with {"error":"x"} throws
// Remote error: x.
QJsonArray TBackOfficeConnection::DecodeReply(int httpStatus, const QByteArray &body)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        if (httpStatus != 200)
            throw TBackOfficeError(InvalidReplyText(QStringLiteral("HTTP %1.").arg(httpStatus)));
        if (parseError.error != QJsonParseError::NoError) {
            throw TBackOfficeError(InvalidReplyText(QStringLiteral("JSON inválido na posição %1 (%2).")
                                                        .arg(parseError.offset)
                                                        .arg(parseError.errorString())));
        }
        throw TBackOfficeError(InvalidReplyText(QStringLiteral("a resposta não é um objeto JSON.")));
    }
    const QJsonObject reply = document.object();
    const QJsonValue result = reply.value(QLatin1String("result"));
    if (httpStatus == 200 && result.isArray())
        return result.toArray();
    for (const QLatin1String key : {QLatin1String("error"), QLatin1String("SessionExpired")}) {
        const QJsonValue message = reply.value(key);
        if (message.isString())
            throw TBackOfficeError(QStringLiteral("Remote error: ") + message.toString());
    }
    throw TBackOfficeError(InvalidReplyText(httpStatus == 200 ? QStringLiteral("resposta sem resultado.")
                                                              : QStringLiteral("HTTP %1.").arg(httpStatus)));
}

QString TBackOfficeConnection::SessionIdOf(const QByteArray &pragma)
{
    // Only the first dssession= entry counts; an invalid id there yields empty instead of
    // searching further. For no-cache, dssession=A1.b the id is A1.b.
    const QList<QByteArray> items = pragma.split(',');
    for (const QByteArray &item : items) {
        const QByteArray entry = item.trimmed();
        if (entry.startsWith("dssession=")) {
            const QString id = QString::fromLatin1(entry.mid(10));
            return validSessionId(id) ? id : QString();
        }
    }
    return QString();
}

QString TBackOfficeConnection::Sha256Hex(const QString &text)
{
    // 64 uppercase hex characters: the SHA-256 of the UTF-8 text.
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex().toUpper());
}

QString TBackOfficeConnection::InvalidReplyText(const QString &detail)
{
    return QStringLiteral("Remote error: invalid reply: ") + detail;
}

QString TBackOfficeConnection::SocketErrorText(int code, const QString &reason)
{
    // The code line, a line break, then the reason.
    return QStringLiteral("Socket Error # %1\n").arg(code) + reason;
}
