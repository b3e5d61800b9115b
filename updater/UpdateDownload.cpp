#include "UpdateDownload.h"

#include "QVRIOUtils.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>

#include <unistd.h>

TUpdateDownload::TUpdateDownload(QObject *parent)
    : QObject(parent)
{
}

TUpdateDownload::~TUpdateDownload()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        delete m_reply;
        m_part.remove();
    }
}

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
    if (IsRunning()) {
        m_messageError = QStringLiteral("Transferência já em andamento.");
        return false;
    }
    const QString scheme = Url.scheme();
    if (!Url.isValid() || Url.host().isEmpty()
        || (scheme != QLatin1String("https") && scheme != QLatin1String("http"))) {
        m_messageError = QStringLiteral("Endereço de atualização inválido: %1").arg(Url.toString());
        return false;
    }
    m_fileName = FileName;
    m_part.setFileName(FileName + QStringLiteral(".part"));
    if (!m_part.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_messageError = QStringLiteral("Não foi possível gravar %1: %2").arg(m_part.fileName(), m_part.errorString());
        return false;
    }
    m_url = Url;
    m_bytes = 0;
    m_expected = -1;
    m_started = false;
    m_messageError.clear();

    QNetworkRequest request(Url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    request.setTransferTimeout(m_timeoutMs);
    // The bytes on the wire are the package: no transparent decompression.
    request.setRawHeader("Accept-Encoding", "identity");
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setProtocol(QSsl::TlsV1_2OrLater);
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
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
        fail(QStringLiteral("Redirecionamento recusado para %1").arg(To.toString()));
        return;
    }
    Q_EMIT m_reply->redirectAllowed();
}

void TUpdateDownload::onMetaDataChanged()
{
    if (m_started || statusCode() != 200)
        return;
    bool known = false;
    const qint64 length = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    if (known && length > m_maxBytes) {
        fail(QStringLiteral("Pacote grande demais: %1").arg(TQVRIOUtils::FileSize(length)));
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
    if (m_bytes > m_maxBytes || (m_expected >= 0 && m_bytes > m_expected)) {
        fail(QStringLiteral("Pacote grande demais: mais de %1")
                 .arg(TQVRIOUtils::FileSize(m_expected >= 0 ? m_expected : m_maxBytes)));
        return;
    }
    if (m_part.write(chunk) != chunk.size()) {
        fail(QStringLiteral("Falha ao gravar %1: %2").arg(m_part.fileName(), m_part.errorString()));
        return;
    }
    Q_EMIT Transfer(m_bytes);
}

void TUpdateDownload::onFinished()
{
    if (m_reply->error() != QNetworkReply::NoError) {
        fail(m_reply->errorString());
        return;
    }
    if (statusCode() != 200) {
        fail(QStringLiteral("Resposta HTTP %1").arg(statusCode()));
        return;
    }
    onReadyRead();
    if (!m_reply)
        return;
    if (m_expected >= 0 && m_bytes != m_expected) {
        fail(QStringLiteral("Transferência incompleta: %1 de %2 bytes").arg(m_bytes).arg(m_expected));
        return;
    }
    if (!m_part.flush() || ::fsync(m_part.handle()) != 0) {
        fail(QStringLiteral("Falha ao gravar %1").arg(m_part.fileName()));
        return;
    }
    m_part.close();
    QFile::remove(m_fileName);
    if (!m_part.rename(m_fileName)) {
        fail(QStringLiteral("Falha ao gravar %1: %2").arg(m_fileName, m_part.errorString()));
        return;
    }
    m_reply->deleteLater();
    m_reply = nullptr;
    Q_EMIT EndTransfer(m_bytes);
}

void TUpdateDownload::fail(const QString &Description)
{
    if (QNetworkReply *reply = m_reply) {
        m_reply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    m_part.close();
    m_part.remove();
    m_messageError = Description;
    Q_EMIT Error(Description);
}
