/*
 * Sends one message straight to an SMTP server through libcurl. EnviarEmail first runs
 * validarEnvio, which gathers the errors of the message, the account, the server and the
 * addresses. Then enviar builds a curl URL and handle, the envelope, the headers and a MIME body
 * of the HTML text plus attachments, and performs the exchange. The callbacks share a TExchange on
 * enviar's stack: onProgress aborts on cancel or deadline, onDebug keeps the server's last reply
 * and addAuthorities adds the CA file's certificates. failureText turns the curl code into a
 * Portuguese message, which EnviarEmail appends to the error text.
 */
#include "EnviarEmailDireto.h"

#include "QVRDir.h"
#include "QvrSettings.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

#include <curl/curl.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <memory>

namespace {

// Once per process, before the first handle; thread-safe as a local static.
bool initCurl()
{
    // A failed global init is remembered, so every later send reports it instead of retrying.
    static const bool initialized = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return initialized;
}

// Deleter for unique_ptr over each kind of curl object, chosen by overload.
struct CurlFree {
    void operator()(CURL *handle) const { curl_easy_cleanup(handle); }
    void operator()(curl_mime *mime) const { curl_mime_free(mime); }
    void operator()(curl_slist *list) const { curl_slist_free_all(list); }
    void operator()(CURLU *url) const { curl_url_cleanup(url); }
};

// Owns a curl_slist built up by append; it must outlive the curl_easy_perform that reads it.
class SList {
public:
    // The head is released into curl_slist_append and its return taken back, since the first
    // append is what creates the head.
    void append(const QByteArray &line) { m_list.reset(curl_slist_append(m_list.release(), line.constData())); }
    curl_slist *get() const { return m_list.get(); }

private:
    std::unique_ptr<curl_slist, CurlFree> m_list;
};

// Splits on ';' or ',' and drops blank pieces: "a@x; b@y,, " gives "a@x" and "b@y".
QStringList addressList(const QString &text)
{
    QStringList addresses;
    for (const QString &piece : text.split(QRegularExpression(QStringLiteral("[;,]")))) {
        if (!piece.trimmed().isEmpty())
            addresses.append(piece.trimmed());
    }
    return addresses;
}

// "Nome <a@b>" goes to the envelope as <a@b>.
QByteArray envelopeAddress(const QString &address)
{
    const qsizetype open = address.indexOf(QLatin1Char('<'));
    const qsizetype close = address.lastIndexOf(QLatin1Char('>'));
    // Without a well-ordered pair of angle brackets the whole text is used, so "a@b" gives <a@b>.
    const QString bare = open >= 0 && close > open ? address.mid(open + 1, close - open - 1).trimmed() : address;
    return '<' + bare.toUtf8() + '>';
}

// True for any C0 control (below 0x20, which covers CR and LF) and for DEL.
bool hasControlCharacter(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    }
    return false;
}

// Only 0x20 to 0x7e passes; an empty text counts as printable.
bool isPrintableAscii(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    }
    return true;
}

// RFC 2047 words of at most 45 UTF-8 bytes each (never splitting a character), folded.
QByteArray encodedWords(const QString &text)
{
    QList<QByteArray> words;
    QByteArray chunk;
    // Each character is converted on its own, so its UTF-8 bytes stay together, and a chunk closes
    // before a character that would take it past 45 bytes. 45 bytes make 60 base64 characters,
    // which with the 12 of "=?UTF-8?B?" and "?=" give 72, under RFC 2047's limit of 75 per word.
    for (const char32_t code : text.toUcs4()) {
        const QByteArray bytes = QString::fromUcs4(&code, 1).toUtf8();
        if (chunk.size() + bytes.size() > 45) {
            words.append(chunk);
            chunk.clear();
        }
        chunk += bytes;
    }
    if (!chunk.isEmpty())
        words.append(chunk);
    // Words after the first begin on a folded line (CRLF and a space); an empty text yields an
    // empty result.
    QByteArray encoded;
    for (const QByteArray &word : words) {
        if (!encoded.isEmpty())
            encoded += "\r\n ";
        encoded += "=?UTF-8?B?" + word.toBase64() + "?=";
    }
    return encoded;
}

// A header text as it may travel: ASCII as it is, anything else (or a line break) encoded.
QByteArray headerText(const QString &text)
{
    // A subject with a line break is not printable ASCII, so it is encoded and cannot end the
    // header early.
    return isPrintableAscii(text) ? text.toLatin1() : encodedWords(text);
}

QByteArray displayName(const QString &name)
{
    if (!isPrintableAscii(name))
        return encodedWords(name);
    // An ASCII name is quoted with backslash and quote escaped: a"b goes out as "a\"b".
    QByteArray quoted = name.toLatin1();
    quoted.replace('\\', "\\\\").replace('"', "\\\"");
    return '"' + quoted + '"';
}

QString attachmentType(const QString &path)
{
    // The whole lowercased path is searched, so "REL.PDF" is a PDF, and anything without .pdf or
    // .jpg falls through.
    const QString lower = path.toLower();
    if (lower.contains(QLatin1String(".pdf")))
        return QStringLiteral("application/pdf");
    if (lower.contains(QLatin1String(".jpg")))
        return QStringLiteral("image/jpeg");
    // Untyped: the generic binary type, since a part without a type would read as plain text.
    return QStringLiteral("application/octet-stream");
}

// What the exchange needs from its callbacks: the cancel flag, the extra authorities and the
// server's last reply (a refusal after the message text leaves curl with no words of its own).
struct TExchange {
    // Read by onProgress for the cancel flag.
    const TQvrEnviarEmailBase *sender;
    // Started with the transfer limit; its expiry aborts the transfer through onProgress.
    QDeadlineTimer deadline;
    // PEM bytes of the CA file, filled only when a CA file is set.
    QByteArray authorities;
    QByteArray lastReply; // before the goodbye, whose "221" says nothing of the message
    // Set once QUIT goes out; replies after it no longer replace lastReply.
    bool quitting = false;
};

// Also the only limit on the goodbye (QUIT) after a failure, which curl would wait minutes for.
int onProgress(void *data, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto *exchange = static_cast<const TExchange *>(data);
    // Any nonzero return makes curl stop with CURLE_ABORTED_BY_CALLBACK, which failureText splits
    // by the cancel flag.
    return exchange->sender->Cancelado() || exchange->deadline.hasExpired() ? 1 : 0;
}

int onDebug(CURL *, curl_infotype type, char *text, size_t size, void *data)
{
    auto *exchange = static_cast<TExchange *>(data);
    // Lines arrive with their CRLF; trimming leaves a reply such as "554 ..." in the form
    // isRefusal matches.
    const QByteArray line = QByteArray(text, qsizetype(size)).trimmed();
    // HEADER_OUT lines are the commands sent and HEADER_IN lines the server's replies; only
    // nonempty replies before QUIT are kept.
    if (type == CURLINFO_HEADER_OUT && line.startsWith("QUIT"))
        exchange->quitting = true;
    else if (type == CURLINFO_HEADER_IN && !exchange->quitting && !line.isEmpty())
        exchange->lastReply = line;
    // A debug callback must return 0.
    return 0;
}

// The CA file's authorities join the system's in the store curl already loaded.
CURLcode addAuthorities(CURL *, void *sslContext, void *data)
{
    // curl calls this with the OpenSSL context before the handshake; the PEM bytes are parsed from
    // memory.
    const QByteArray &pem = static_cast<const TExchange *>(data)->authorities;
    BIO *bio = BIO_new_mem_buf(pem.constData(), int(pem.size()));
    STACK_OF(X509_INFO) *infos = bio ? PEM_X509_INFO_read_bio(bio, nullptr, nullptr, nullptr) : nullptr;
    BIO_free(bio);
    // Data that cannot be parsed ends the connection with CURLE_SSL_CACERT_BADFILE, shown as an
    // invalid certificate file.
    if (!infos)
        return CURLE_SSL_CACERT_BADFILE;
    X509_STORE *store = SSL_CTX_get_cert_store(static_cast<SSL_CTX *>(sslContext));
    int added = 0;
    // Entries without a certificate, such as a CRL, are skipped; a file from which no certificate
    // could be added also counts as bad.
    for (int i = 0; i < sk_X509_INFO_num(infos); ++i) {
        const X509_INFO *info = sk_X509_INFO_value(infos, i);
        if (info->x509 && X509_STORE_add_cert(store, info->x509) == 1)
            ++added;
    }
    sk_X509_INFO_pop_free(infos, X509_INFO_free);
    return added > 0 ? CURLE_OK : CURLE_SSL_CACERT_BADFILE;
}

bool isRefusal(const QByteArray &reply)
{
    // A reply whose code begins with 4 or 5, as "554 ..." or "451 ...", is a refusal; "250 OK" is
    // not.
    return QRegularExpression(QStringLiteral("^[45]\\d\\d")).match(QString::fromLatin1(reply)).hasMatch();
}

QString failureText(CURLcode code, const char *buffer, const QByteArray &lastReply, bool cancelled)
{
    // The detail is curl's error buffer, or curl's generic text for the code when the buffer is
    // empty.
    QString detail = QString::fromUtf8(buffer).trimmed();
    if (detail.isEmpty())
        detail = QString::fromUtf8(curl_easy_strerror(code));
    QString reason;
    // A known code gets a Portuguese reason with the detail after it in parentheses; any other
    // code gives the detail alone.
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
        reason = QStringLiteral("O servidor não respondeu a tempo.");
        break;
    case CURLE_COULDNT_CONNECT:
        reason = QStringLiteral("Não foi possível conectar ao servidor.");
        break;
    case CURLE_COULDNT_RESOLVE_HOST:
        reason = QStringLiteral("Servidor não encontrado.");
        break;
    case CURLE_LOGIN_DENIED:
        reason = QStringLiteral("Usuário ou senha recusados pelo servidor.");
        break;
    case CURLE_USE_SSL_FAILED:
        reason = QStringLiteral("O servidor não oferece conexão segura (TLS).");
        break;
    case CURLE_PEER_FAILED_VERIFICATION:
        reason = QStringLiteral("O certificado do servidor não é confiável.");
        break;
    case CURLE_SSL_CONNECT_ERROR:
        reason = QStringLiteral("Falha ao estabelecer a conexão segura.");
        break;
    case CURLE_SSL_CACERT_BADFILE:
        reason = QStringLiteral("Arquivo de certificados inválido.");
        break;
    case CURLE_SEND_ERROR:
        // A command the server answered with a refusal ("MAIL failed: 530") is not a lost connection.
        reason = detail.contains(QRegularExpression(QStringLiteral("failed: \\d{3}")))
            ? QStringLiteral("O servidor recusou o envio.")
            : QStringLiteral("A conexão com o servidor foi interrompida.");
        break;
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_WEIRD_SERVER_REPLY:
        // A refusal of the message text ("554 ...") is the server's answer, not a lost connection.
        if (isRefusal(lastReply)) {
            reason = QStringLiteral("O servidor recusou o envio.");
            detail = QString::fromUtf8(lastReply);
        } else {
            reason = QStringLiteral("A conexão com o servidor foi interrompida.");
        }
        break;
    // Aborts come only from onProgress: with the cancel flag set it is a plain cancellation
    // without detail, otherwise the deadline ran out.
    case CURLE_ABORTED_BY_CALLBACK:
        if (cancelled)
            return QStringLiteral("Envio cancelado.");
        reason = QStringLiteral("O servidor não respondeu a tempo.");
        break;
    // Attachment files are read during the transfer, so an unreadable or removed file shows up
    // here.
    case CURLE_READ_ERROR:
        reason = QStringLiteral("Não foi possível ler um anexo.");
        break;
    default:
        break;
    }
    return reason.isEmpty() ? detail : reason + QStringLiteral(" (") + detail + QLatin1Char(')');
}

} // namespace

TQvrEnviarEmailDireto::TQvrEnviarEmailDireto()
    : m_caFile(TQvrSettings::Text(TQvrSettings::EmailCaFile).trimmed())
    , m_timeoutMs(1000L * qBound(1, TQvrSettings::Value(TQvrSettings::EmailTimeoutSeconds).toInt(), 3600))
{
    // A configured CA name is joined to the program directory; an empty name keeps the system
    // authorities alone, and SetCaFile stores its path as given.
    if (!m_caFile.isEmpty())
        m_caFile = TQVRDir::Combine(TQVRDir::PathApp(), m_caFile);
    // curl's global state is started here, on the creating thread, before any send.
    initCurl();
}

bool TQvrEnviarEmailDireto::validarEnvio()
{
    // The message's own errors stop the check before the account and the server are looked at.
    if (!IsValidar())
        return false;
    TQvrEmailSmtpBase &smtp = ServerSmtp();
    // The account is checked first, then the server; the first invalid one adds its whole message
    // as one more error and ends the check.
    for (const TQvrEmailBase *part :
        { static_cast<const TQvrEmailBase *>(&smtp.Usuario()), static_cast<const TQvrEmailBase *>(&smtp) }) {
        if (!part->IsValidar()) {
            ++FTotalErros;
            SetMensagemErro(part->MensagemErro());
            return false;
        }
    }
    // A line break would let a recipient or the sender's address write headers of its own.
    const QStringList recipients = addressList(GetDestinoPara()) + addressList(GetDestinoCc());
    // Every To and Cc address and the sender's own address are checked; each one holding a control
    // character adds its own line, with each run of controls shown as one space.
    for (const QString &address : recipients + QStringList { smtp.Usuario().GetEmail() }) {
        if (hasControlCharacter(address))
            AddErroLinha(QStringLiteral("* e-mail \"%1\" inválido: contém quebra de linha")
                             .arg(QString(address).replace(
                                 QRegularExpression(QStringLiteral("[\\x00-\\x1f\\x7f]+")), QStringLiteral(" "))));
    }
    // The result is read again, so the address lines decide it.
    return IsValidar();
}

bool TQvrEnviarEmailDireto::EnviarEmail()
{
    if (!validarEnvio())
        return false;
    // enviar runs only on a message that passed validation; its failure text goes under a line
    // naming the To addresses, two carriage returns apart.
    const QString failure = enviar();
    if (failure.isEmpty())
        return true;
    ++FTotalErros;
    SetMensagemErro(
        QStringLiteral("Erro ao enviar e-mail para \"%1\"").arg(GetDestinoPara()) + QStringLiteral("\r\r") + failure);
    return false;
}

QString TQvrEnviarEmailDireto::enviar() const
{
    // A failed curl_global_init makes every send fail here.
    if (!initCurl())
        return QStringLiteral("Não foi possível iniciar o envio de e-mail.");
    const TQvrEmailSmtpBase &smtp = ServerSmtp();
    const TQvrEmailUsuarioBase &usuario = smtp.Usuario();
    // SSL speaks smtps from the first byte; TLS starts as smtp and upgrades with STARTTLS. Either
    // is chosen only when IsAutenticado is true.
    const bool ssl = smtp.IsAutenticado() && smtp.GetCriptografia() == TQvrSmtpEncryption::ecSSL;
    const bool startTls = smtp.IsAutenticado() && smtp.GetCriptografia() == TQvrSmtpEncryption::ecTLS;

    const std::unique_ptr<CURLU, CurlFree> url(curl_url());
    const QByteArray host = smtp.GetServerSmtp().toUtf8();
    const QByteArray port = QByteArray::number(smtp.GetPorta());
    // The URL is built part by part, so curl itself checks the scheme, host and port, and a part
    // it rejects ends the send with curl's reason.
    for (const auto &[part, value] : { std::pair { CURLUPART_SCHEME, QByteArray(ssl ? "smtps" : "smtp") },
             std::pair { CURLUPART_HOST, host }, std::pair { CURLUPART_PORT, port } }) {
        if (const CURLUcode code = curl_url_set(url.get(), part, value.constData(), 0); code != CURLUE_OK)
            return QStringLiteral("Servidor ou porta inválidos: \"%1:%2\" (%3)")
                .arg(smtp.GetServerSmtp())
                .arg(smtp.GetPorta())
                .arg(QString::fromUtf8(curl_url_strerror(code)));
    }

    const std::unique_ptr<CURL, CurlFree> curl(curl_easy_init());
    if (!curl)
        return QStringLiteral("Não foi possível iniciar o envio de e-mail.");
    CURL *handle = curl.get();
    // curl fills this with the last error's detail; it stays alive until perform returns because
    // it lives in this frame.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorBuffer);
    // Keeps curl from using signals for its timeouts, which a worker thread needs.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_CURLU, url.get());
    // Only smtp and smtps may be spoken, whatever the URL says.
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // Connecting gets at most 2 s, apart from the overall limit.
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, 2000L);
    // A server that takes the message and then goes quiet must not hold the representative for minutes.
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, m_timeoutMs);
    // The wait for each reply is in whole seconds; the clamp keeps it at 1 or more.
    curl_easy_setopt(handle, CURLOPT_SERVER_RESPONSE_TIMEOUT, m_timeoutMs / 1000);
    // Closed by this handle, so the goodbye is under the progress callback's limit too.
    curl_easy_setopt(handle, CURLOPT_FORBID_REUSE, 1L);
    // The exchange lives in this frame for the whole perform; its deadline starts here, so it
    // covers connecting, sending and the goodbye alike.
    TExchange exchange { this, QDeadlineTimer(m_timeoutMs), {}, {} };
    // The progress callback runs only with NOPROGRESS off and the debug callback only with VERBOSE
    // on; cancel, deadline and lastReply all depend on both.
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &exchange);
    curl_easy_setopt(handle, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(handle, CURLOPT_DEBUGFUNCTION, onDebug);
    curl_easy_setopt(handle, CURLOPT_DEBUGDATA, &exchange);
    // TLS 1.2 is the lowest version accepted.
    curl_easy_setopt(handle, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    // The server's certificate chain and its host name must both verify.
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!m_caFile.isEmpty()) {
        QFile authorities(m_caFile);
        // An unreadable CA file fails before connecting, with the file's path as the detail.
        if (!authorities.open(QIODevice::ReadOnly))
            return failureText(CURLE_SSL_CACERT_BADFILE, m_caFile.toUtf8().constData(), {}, false);
        // The bytes are kept in exchange because the TLS callback runs later, during perform.
        exchange.authorities = authorities.readAll();
        curl_easy_setopt(handle, CURLOPT_SSL_CTX_FUNCTION, addAuthorities);
        curl_easy_setopt(handle, CURLOPT_SSL_CTX_DATA, &exchange);
    }
    // STARTTLS is required: a server that does not offer it gets nothing, not a clear-text session.
    curl_easy_setopt(handle, CURLOPT_USE_SSL, long(startTls ? CURLUSESSL_ALL : CURLUSESSL_NONE));
    if (smtp.IsAutenticado()) {
        // curl keeps its own copies of string options, so the temporary UTF-8 buffers may go away.
        curl_easy_setopt(handle, CURLOPT_USERNAME, usuario.GetLogin().toUtf8().constData());
        curl_easy_setopt(handle, CURLOPT_PASSWORD, usuario.GetSenha().toUtf8().constData());
    }

    const QStringList to = addressList(GetDestinoPara());
    const QStringList cc = addressList(GetDestinoCc());
    // The envelope holds bare addresses; display names go only into the headers.
    curl_easy_setopt(handle, CURLOPT_MAIL_FROM, envelopeAddress(usuario.GetEmail()).constData());
    SList recipients;
    // To and Cc addresses alike become RCPT recipients; Cc differs only in the headers.
    for (const QString &address : to + cc)
        recipients.append(envelopeAddress(address));
    curl_easy_setopt(handle, CURLOPT_MAIL_RCPT, recipients.get());

    // Passed through CURLOPT_HTTPHEADER, these become the message headers of the SMTP MIME post.
    SList headers;
    headers.append("Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1());
    // The sender's name is quoted or encoded, and the address goes between angle brackets as
    // typed.
    headers.append("From: " + displayName(usuario.GetNome()) + " <" + usuario.GetEmail().toUtf8() + '>');
    // To and Cc carry the addresses as typed, display names included, joined by a comma and a
    // space.
    headers.append("To: " + to.join(QStringLiteral(", ")).toUtf8());
    if (!cc.isEmpty())
        headers.append("Cc: " + cc.join(QStringLiteral(", ")).toUtf8());
    headers.append("Subject: " + headerText(GetAssunto()));
    // The Message-ID domain is whatever follows the sender's last '@'.
    const QString domain = usuario.GetEmail().section(QLatin1Char('@'), -1);
    headers.append(
        "Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + '@' + domain.toUtf8() + '>');
    headers.append("Content-Type: multipart/related");
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());

    // The MIME tree belongs to this handle and is freed after perform.
    const std::unique_ptr<curl_mime, CurlFree> mime(curl_mime_init(handle));
    curl_mimepart *html = curl_mime_addpart(mime.get());
    const QByteArray body = GetCorpo().toUtf8();
    // The HTML body goes as UTF-8 in quoted-printable, which keeps lines within mail limits for
    // non-ASCII text.
    curl_mime_data(html, body.constData(), size_t(body.size()));
    curl_mime_type(html, "text/html; charset=UTF-8");
    curl_mime_encoder(html, "quoted-printable");
    for (const QString &path : GetAnexos()) {
        curl_mimepart *attachment = curl_mime_addpart(mime.get());
        // The file is only named here and read during the transfer; curl takes its base name as
        // the attachment name.
        curl_mime_filedata(attachment, QFile::encodeName(path).constData());
        const QString name = QFileInfo(path).fileName();
        // A non-ASCII name goes as encoded words on one line, with the folding removed.
        if (!isPrintableAscii(name))
            curl_mime_filename(attachment, encodedWords(name).replace("\r\n ", "").constData());
        curl_mime_type(attachment, attachmentType(path).toLatin1().constData());
        // Attachments travel as base64 whatever their type.
        curl_mime_encoder(attachment, "base64");
    }
    curl_easy_setopt(handle, CURLOPT_MIMEPOST, mime.get());

    const CURLcode code = curl_easy_perform(handle);
    // An empty result means the server took the message; the cancel flag is read again to tell a
    // cancel from a timeout.
    return code == CURLE_OK ? QString() : failureText(code, errorBuffer, exchange.lastReply, Cancelado());
}
