/*
 * Runs one HTTP GET per Start, streaming the body into FileName.part and renaming it to FileName
 * only after the status, length, flush and fsync checks pass. The reply's signals drive the rest:
 * onRedirected vets each hop, onMetaDataChanged reads Content-Length once the status is 200,
 * onReadyRead appends chunks within the size limits, and onFinished classifies the outcome. A
 * failure after Start goes through fail, which aborts the reply, deletes the partial file and
 * emits Error; a failure inside Start goes through refuse, which only records the reasons and
 * returns false.
 */
#include "UpdateDownload.h"

#include "QVRIOUtils.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>

#include <unistd.h>

namespace {
const QString WriteReason = QStringLiteral("não foi possível gravar o pacote na pasta do programa.");
const QString TooLargeReason = QStringLiteral("o pacote de atualização é grande demais.");

// The transfer timeout set in Start ends the reply as OperationCanceledError, which is why that
// error shares the timeout clause.
QString networkReason(QNetworkReply::NetworkError Error)
{
    switch (Error) {
    case QNetworkReply::OperationCanceledError: // the transfer timeout
    case QNetworkReply::TimeoutError:
        return QStringLiteral("o servidor de atualização não respondeu a tempo.");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("o certificado do servidor de atualização não é confiável.");
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
        return QStringLiteral("o servidor de atualização não pôde ser acessado.");
    default:
        return QStringLiteral("a transferência do pacote foi interrompida.");
    }
}
} // namespace

TUpdateDownload::TUpdateDownload(QObject *parent)
    : QObject(parent)
{
}

// Signals are detached before abort, so no handler runs on an object being destroyed, and the
// partial file is deleted.
TUpdateDownload::~TUpdateDownload()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        delete m_reply;
        m_part.remove();
    }
}

// Any https target is accepted, even on another host. A plain http target needs an http source
// with the same host (case ignored) and the same port, where no port counts as 80: host h without
// a port to host H on port 80 passes, but to port 8080 it fails.
bool TUpdateDownload::RedirectAllowed(const QUrl &From, const QUrl &To)
{
    if (To.scheme() == QLatin1String("https"))
        return true;
    // A plain address stays where the administrator pointed it.
    return From.scheme() == QLatin1String("http") && To.scheme() == QLatin1String("http")
        && From.host().compare(To.host(), Qt::CaseInsensitive) == 0 && From.port(80) == To.port(80);
}

bool TUpdateDownload::Start(const QUrl &Url, const QString &FileName)
{
    // This check comes first, so a refused second call leaves the running transfer's state
    // untouched.
    if (IsRunning())
        return refuse(QStringLiteral("outra transferência já está em andamento."),
            QStringLiteral("Transferência já em andamento."));
    const QString scheme = Url.scheme();
    if (!Url.isValid() || Url.host().isEmpty() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        return refuse(QStringLiteral("o endereço de atualização configurado é inválido."),
            QStringLiteral("Endereço de atualização inválido: %1").arg(Url.toString()));
    m_fileName = FileName;
    m_part.setFileName(FileName + QStringLiteral(".part"));
    if (!m_part.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return refuse(
            WriteReason, QStringLiteral("Não foi possível gravar %1: %2").arg(m_part.fileName(), m_part.errorString()));
    // The previous transfer's state is reset only once the .part file is open and the transfer
    // will start.
    m_url = Url;
    m_bytes = 0;
    m_expected = -1;
    m_started = false;
    m_messageError.clear();
    m_reason.clear();
    m_failedStatus = 0;

    QNetworkRequest request(Url);
    // With UserVerifiedRedirectPolicy, each hop waits for onRedirected to allow it; at most 5 hops
    // are followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    request.setTransferTimeout(m_timeoutMs);
    // The bytes on the wire are the package: no transparent decompression.
    request.setRawHeader("Accept-Encoding", "identity");
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setProtocol(QSsl::TlsV1_2OrLater);
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    // The configured CA file adds its certificates to the system ones rather than replacing them.
    if (!m_caFile.isEmpty())
        ssl.setCaCertificates(QSslConfiguration::systemCaCertificates() + QSslCertificate::fromPath(m_caFile));
    request.setSslConfiguration(ssl);

    m_reply = m_manager.get(request);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &TUpdateDownload::onMetaDataChanged);
    connect(m_reply, &QNetworkReply::readyRead, this, &TUpdateDownload::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &TUpdateDownload::onFinished);
    connect(m_reply, &QNetworkReply::redirected, this, &TUpdateDownload::onRedirected);
    return true;
}

int TUpdateDownload::statusCode() const
{
    return m_reply ? m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() : 0;
}

void TUpdateDownload::onRedirected(const QUrl &To)
{
    if (!RedirectAllowed(m_url, To)) {
        fail(QStringLiteral("o servidor de atualização desviou para um endereço não seguro."),
            QStringLiteral("Redirecionamento recusado para %1").arg(To.toString()));
        return;
    }
    Q_EMIT m_reply->redirectAllowed();
}

void TUpdateDownload::onMetaDataChanged()
{
    // Runs once per transfer, and only for a final 200 reply, so redirect and error replies
    // neither set a size nor emit StartTransfer.
    if (m_started || statusCode() != 200)
        return;
    bool known = false;
    const qint64 length = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    // An announced length above the cap fails before any body byte arrives, e.g. 5000 against the
    // 4096-byte signature cap.
    if (known && length > m_maxBytes) {
        fail(TooLargeReason, QStringLiteral("Pacote grande demais: %1").arg(TQVRIOUtils::FileSize(length)));
        return;
    }
    m_expected = known ? length : -1;
    m_started = true;
    Q_EMIT StartTransfer();
}

void TUpdateDownload::onReadyRead()
{
    // Bodies of error and redirect replies are not the package.
    if (statusCode() != 200) {
        m_reply->skip(m_reply->bytesAvailable());
        return;
    }
    if (!m_started)
        onMetaDataChanged();
    if (!m_reply)
        return;
    const QByteArray chunk = m_reply->readAll();
    m_bytes += chunk.size();
    // With a 4096-byte cap and no announced length, the chunk that brings the total to 4097 fails.
    // With an announced length of 1000, the chunk that reaches 1001 fails.
    if (m_bytes > m_maxBytes || (m_expected >= 0 && m_bytes > m_expected)) {
        fail(TooLargeReason,
            QStringLiteral("Pacote grande demais: mais de %1")
                .arg(TQVRIOUtils::FileSize(m_expected >= 0 ? m_expected : m_maxBytes)));
        return;
    }
    if (m_part.write(chunk) != chunk.size()) {
        fail(WriteReason, QStringLiteral("Falha ao gravar %1: %2").arg(m_part.fileName(), m_part.errorString()));
        return;
    }
    Q_EMIT Transfer(m_bytes, m_expected);
}

void TUpdateDownload::onFinished()
{
    const int status = statusCode();
    // A 404 gets its own status record, which the client reads to report an unsigned package.
    if (status == 404) {
        m_failedStatus = status;
        fail(QStringLiteral("o pacote de atualização não foi encontrado no servidor."),
            QStringLiteral("Resposta HTTP 404"));
        return;
    }
    // Network errors without an HTTP error status (below 400, including 0 when no status arrived)
    // get a clause from networkReason. Statuses of 400 and above go to the HTTP message below.
    if (m_reply->error() != QNetworkReply::NoError && status < 400) {
        m_failedStatus = status;
        fail(networkReason(m_reply->error()), m_reply->errorString());
        return;
    }
    if (status != 200) {
        m_failedStatus = status;
        fail(QStringLiteral("o servidor de atualização respondeu com erro (HTTP %1).").arg(status),
            QStringLiteral("Resposta HTTP %1").arg(status));
        return;
    }
    onReadyRead();
    if (!m_reply)
        return;
    // A body shorter than announced counts as interrupted: 900 of 1000 bytes fails here.
    if (m_expected >= 0 && m_bytes != m_expected) {
        fail(QStringLiteral("a transferência do pacote foi interrompida."),
            QStringLiteral("Transferência incompleta: %1 de %2 bytes").arg(m_bytes).arg(m_expected));
        return;
    }
    // Flushed and fsynced before the rename, so the target never names data that is not yet on
    // disk.
    if (!m_part.flush() || ::fsync(m_part.handle()) != 0) {
        fail(WriteReason, QStringLiteral("Falha ao gravar %1").arg(m_part.fileName()));
        return;
    }
    m_part.close();
    QFile::remove(m_fileName);
    if (!m_part.rename(m_fileName)) {
        fail(WriteReason, QStringLiteral("Falha ao gravar %1: %2").arg(m_fileName, m_part.errorString()));
        return;
    }
    // m_reply is cleared before EndTransfer, so a handler can call Start again at once.
    m_reply->deleteLater();
    m_reply = nullptr;
    Q_EMIT EndTransfer(m_bytes);
}

bool TUpdateDownload::refuse(const QString &Reason, const QString &Description)
{
    m_reason = Reason;
    m_messageError = Description;
    return false;
}

void TUpdateDownload::fail(const QString &Reason, const QString &Description)
{
    // The pointer is cleared and signals detached before abort, so the signals abort produces do
    // not re-enter these handlers.
    if (QNetworkReply *reply = m_reply) {
        m_reply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    m_part.close();
    m_part.remove();
    m_reason = Reason;
    m_messageError = Description;
    Q_EMIT Error(Description);
}
