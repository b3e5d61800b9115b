/*
 * Tests the direct SMTP sender against loopback SmtpTestServer instances: validation messages from
 * setters, defaults, provider presets, the delivered message, failure texts, time-outs,
 * cancellation from another thread, the CA file and the TLS modes. The EmailSender fixture
 * provides a temporary program directory, whose settings file the sender reads, and a folder for
 * attachments and certificates. sender() builds a fully valid sender aimed at a port, and each
 * test then changes one thing and checks MensagemErro. Settings are written with QSettings before
 * the sender under test is built. Every error text starts with a header giving the error count,
 * followed by one line per error.
 */
#include "EnviarEmail.h"
#include "EnviarEmailDireto.h"
#include "QvrSettings.h"
#include "SmtpTestServer.h"
#include "TempProgramDir.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QSettings>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace {

// The header for exactly one error: the count in quotes, followed by two carriage returns. The
// case with two errors builds its own header with "2".
const QString kHeader1 = QStringLiteral("Encontrado(s) \"1\" erro(s) de validação:\r\r");
const QString kLogin = QStringLiteral("vendas@empresa.com.br");
const QString kSenha = QStringLiteral("s3nha-Çerta");

// The hex SHA-256 digest is compared with the sha256 field the server reports for each received
// part.
QString sha256(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

class EmailSender : public ::testing::Test {
protected:
    // ASSERT in SetUp ends the test early when either temporary folder could not be created.
    void SetUp() override
    {
        ASSERT_TRUE(program.isValid());
        ASSERT_TRUE(files.isValid());
    }

    // A file of the given bytes in the test's folder.
    QString file(const QString &name, const QByteArray &content)
    {
        // EXPECT rather than ASSERT lets a failed write be reported while the path is still
        // returned to the caller.
        const QString path = QDir(files.path()).filePath(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(content);
        return path;
    }

    void setCaFile(const QString &path)
    {
        // Stores the CA file path under the EmailCaFile key of the program's INI settings. An
        // empty path clears the extra trust.
        QSettings(TQvrSettings::FilePath(), QSettings::IniFormat)
            .setValue(QString::fromLatin1(TQvrSettings::EmailCaFile.key), path);
    }

    // The certificates of the TLS servers, made once per test that needs them.
    QString certificates()
    {
        // MakeCertificates returns an empty string on success. Certificates are made only when
        // server.pem is absent, so a second call in the same test reuses them.
        if (!QFile::exists(QDir(files.path()).filePath(QStringLiteral("server.pem")))) {
            EXPECT_EQ(SmtpTestServer::MakeCertificates(files.path()), QString());
        }
        return files.path();
    }

    SmtpTestServer::Options tlsOptions(SmtpTestServer::Mode mode)
    {
        const QDir dir(certificates());
        // The options give the mode, the certificate, the key, and the login and password that the
        // server accepts.
        return { mode, dir.filePath(QStringLiteral("server.pem")), dir.filePath(QStringLiteral("server.key")), kLogin,
            kSenha };
    }

    // A sender filled in the callers' order for the loopback server on `port`.
    std::unique_ptr<TQvrEnviarEmailBase> sender(
        int port, bool autenticado = false, TQvrSmtpEncryption criptografia = TQvrSmtpEncryption::ecNone)
    {
        // geDireto is the only factory kind that yields a sender. The first test shows the others
        // return null.
        auto email = TQvrEnviarEmail::GetEnviarEmail(TQvrGerenciadorEmailFactory::geDireto);
        // SetDefault runs first, so every setter below overrides a default value rather than
        // leftover state.
        email->SetDefault();
        TQvrEmailUsuarioBase &usuario = email->ServerSmtp().Usuario();
        usuario.SetEmail(kLogin);
        usuario.SetLogin(kLogin);
        usuario.SetNome(QStringLiteral("Representante João Ávila"));
        usuario.SetSenha(kSenha);
        email->ServerSmtp().SetServerSmtp(QStringLiteral("127.0.0.1"));
        // Authentication is off and encryption is ecNone unless the caller asks, which lets a
        // Plain test server accept the message.
        email->ServerSmtp().SetAutenticado(autenticado);
        email->ServerSmtp().SetPorta(port);
        email->ServerSmtp().SetCriptografia(criptografia);
        email->SetDestinoPara(QStringLiteral("cliente@loja.com.br"));
        email->SetDestinoCc(QStringLiteral("copia@loja.com.br"));
        email->SetAssunto(QStringLiteral("Confirmação de Pedido Nº 57"));
        email->SetCorpo(QStringLiteral("<html><body><p>Pedido 000000057 – obrigado, Ana Łucja!</p></body></html>"));
        email->SetEnviarEmailAgrupado(false);
        return email;
    }

    TempProgramDir program;
    QTemporaryDir files;
};

// A fresh direct sender is already valid, with no error text, and the other factory kinds are
// unavailable.
TEST_F(EmailSender, NewSender_StartsWithPort25NoAuthenticationAndNoErrors)
{
    auto email = TQvrEnviarEmail::GetEnviarEmail(TQvrGerenciadorEmailFactory::geDireto);
    ASSERT_TRUE(email);
    EXPECT_EQ(email->ServerSmtp().GetPorta(), 25);
    EXPECT_FALSE(email->ServerSmtp().IsAutenticado());
    EXPECT_EQ(email->ServerSmtp().GetCriptografia(), TQvrSmtpEncryption::ecNone);
    EXPECT_TRUE(email->IsValidar());
    EXPECT_EQ(email->MensagemErro(), QString());
    for (auto other : { TQvrGerenciadorEmailFactory::geOutlookExpress, TQvrGerenciadorEmailFactory::geLiveEmail,
             TQvrGerenciadorEmailFactory::geOutlookOffice })
        EXPECT_EQ(TQvrEnviarEmail::GetEnviarEmail(other), nullptr);
}

// Each case runs on a fresh sender, so MensagemErro holds only that case's errors. IsValidar is
// true exactly when the message is empty. Values are trimmed first: a Cc that was never set is
// valid, but a blank Cc is not. A body of blanks is kept as valid, while an empty body is invalid.
// A blank attachment path is ignored, and a missing attachment is reported with its trimmed path.
TEST_F(EmailSender, Setters_CountEachInvalidValueAndDescribeItUnderTheHeader)
{
    const QString existing = file(QStringLiteral("anexo.pdf"), "%PDF-1.4");
    const struct {
        const char *why;
        std::function<void(TQvrEnviarEmailBase &)> set;
        QString message; // the whole MensagemErro; empty when valid
    } cases[] = {
        { "Cc never set", [](TQvrEnviarEmailBase &e) { e.SetDestinoPara(QStringLiteral("a@b.com")); }, QString() },
        { "Cc empty", [](TQvrEnviarEmailBase &e) { e.SetDestinoCc(QStringLiteral("  ")); },
            kHeader1 + QStringLiteral("* e-mail do destinatário (Cc) não informado(a)\r\n") },
        { "To empty", [](TQvrEnviarEmailBase &e) { e.SetDestinoPara(QString()); },
            kHeader1 + QStringLiteral("* e-mail do destinatário (Para) não informado(a)\r\n") },
        { "subject blank", [](TQvrEnviarEmailBase &e) { e.SetAssunto(QStringLiteral(" \t")); },
            kHeader1 + QStringLiteral("* Descrição do Assunto não informado(a)\r\n") },
        { "body empty", [](TQvrEnviarEmailBase &e) { e.SetCorpo(QString()); },
            kHeader1 + QStringLiteral("* Descrição do Corpo(Detalhes) do e-mail não informado(a)\r\n") },
        { "body of blanks is kept", [](TQvrEnviarEmailBase &e) { e.SetCorpo(QStringLiteral("  ")); }, QString() },
        { "attachment missing", [](TQvrEnviarEmailBase &e) { e.SetAnexo(QStringLiteral(" /nao/existe/Pedido.pdf ")); },
            kHeader1 + QStringLiteral("* Anexo \"/nao/existe/Pedido.pdf\" não encontrado\r\n") },
        { "attachment path empty", [](TQvrEnviarEmailBase &e) { e.SetAnexo(QStringLiteral("  ")); }, QString() },
        { "attachment exists", [existing](TQvrEnviarEmailBase &e) { e.SetAnexo(QLatin1Char(' ') + existing); },
            QString() },
        { "two errors",
            [](TQvrEnviarEmailBase &e) {
                // The two errors are listed in the order their setters ran, under a header whose
                // count is 2.
                e.SetDestinoPara(QString());
                e.SetAssunto(QString());
            },
            QStringLiteral("Encontrado(s) \"2\" erro(s) de validação:\r\r"
                           "* e-mail do destinatário (Para) não informado(a)\r\n"
                           "* Descrição do Assunto não informado(a)\r\n") },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        auto email = TQvrEnviarEmail::GetEnviarEmail(TQvrGerenciadorEmailFactory::geDireto);
        c.set(*email);
        EXPECT_EQ(email->MensagemErro(), c.message);
        EXPECT_EQ(email->IsValidar(), c.message.isEmpty());
    }

    auto email = TQvrEnviarEmail::GetEnviarEmail(TQvrGerenciadorEmailFactory::geDireto);
    // The padded path is stored trimmed, and an unset Cc reads back as an empty string.
    email->SetAnexo(QStringLiteral("  ") + existing + QStringLiteral("  "));
    EXPECT_EQ(email->GetAnexos(), QStringList { existing });
    EXPECT_EQ(email->GetDestinoCc(), QString());
}

// Each case uses a standalone server object. Errors from the user setters land on Usuario, and
// errors from the host and port setters land on the server object itself.
TEST_F(EmailSender, AccountAndServerSetters_DescribeTheirOwnErrors)
{
    const struct {
        const char *why;
        std::function<void(TQvrEmailSmtpBase &)> set;
        QString message;
    } cases[] = {
        { "e-mail", [](TQvrEmailSmtpBase &s) { s.Usuario().SetEmail(QString()); },
            QStringLiteral("* e-mail do Usuário não informado(a)\r\n") },
        { "login", [](TQvrEmailSmtpBase &s) { s.Usuario().SetLogin(QStringLiteral(" ")); },
            QStringLiteral("* Login do Usuário não informado(a)\r\n") },
        { "name", [](TQvrEmailSmtpBase &s) { s.Usuario().SetNome(QString()); },
            QStringLiteral("* Nome do Usuário não informado(a)\r\n") },
        { "password", [](TQvrEmailSmtpBase &s) { s.Usuario().SetSenha(QString()); },
            QStringLiteral("* Senha do Usuário não informado(a)\r\n") },
        { "host", [](TQvrEmailSmtpBase &s) { s.SetServerSmtp(QString()); },
            QStringLiteral("* Servidor Smtp não informado(a)\r\n") },
        { "port", [](TQvrEmailSmtpBase &s) { s.SetPorta(0); },
            QStringLiteral("* Porta do Servidor Smtp não informado(a)\r\n") },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        TQvrEmailSmtpBase smtp;
        c.set(smtp);
        // When the user is still valid, the error must be the server's own, so the owner that
        // holds it is chosen this way.
        const TQvrEmailBase &owner = smtp.Usuario().IsValidar() ? static_cast<TQvrEmailBase &>(smtp) : smtp.Usuario();
        EXPECT_EQ(owner.MensagemErro(), kHeader1 + c.message);
        // SetDefault must clear the errors on both objects, not only restore their values.
        smtp.SetDefault();
        EXPECT_TRUE(smtp.IsValidar() && smtp.Usuario().IsValidar()) << "SetDefault clears the errors";
    }
}

// SetDefault clears recipients, body, attachments, host, port, authentication and password, but
// keeps the chosen encryption.
TEST_F(EmailSender, SetDefault_ResetsValuesButKeepsTheEncryption)
{
    auto email = sender(2525, true, TQvrSmtpEncryption::ecTLS);
    email->SetAnexo(file(QStringLiteral("a.pdf"), "x"));
    email->SetAssunto(QString());
    email->SetDefault();
    EXPECT_TRUE(email->IsValidar());
    EXPECT_EQ(email->GetDestinoPara(), QString());
    EXPECT_EQ(email->GetCorpo(), QString());
    EXPECT_TRUE(email->GetAnexos().isEmpty());
    EXPECT_EQ(email->ServerSmtp().GetServerSmtp(), QString());
    EXPECT_EQ(email->ServerSmtp().GetPorta(), 25);
    EXPECT_FALSE(email->ServerSmtp().IsAutenticado());
    EXPECT_EQ(email->ServerSmtp().Usuario().GetSenha(), QString());
    EXPECT_EQ(email->ServerSmtp().GetCriptografia(), TQvrSmtpEncryption::ecTLS);
}

// The first table checks the fixed preset for each provider. The second checks
// GetCriptografiaServerSmtp, which derives the encryption from the host name without regard to
// case. The two can differ: the first host's preset says ecTLS, while its host-based answer is
// ecSSL.
TEST_F(EmailSender, ProviderPresetsAndTheSecurityTheirHostsNeed)
{
    using S = TQvrSmtpServers;
    using E = TQvrSmtpEncryption;
    const struct {
        S server;
        QString host;
        int port;
        bool authentication;
        E encryption;
    } presets[] = {
        { S::ssNone, QString(), 25, false, E::ecNone },
        { S::ssHotmail, QStringLiteral("smtp-mail.outlook.com"), 587, true, E::ecTLS },
        { S::ssGmail, QStringLiteral("smtp.gmail.com"), 587, true, E::ecTLS },
        { S::ssYahoo, QStringLiteral("smtp.mail.yahoo.com"), 465, true, E::ecSSL },
        { S::ssUol, QStringLiteral("smtps.uol.com.br"), 587, true, E::ecNone },
        { S::ssBol, QStringLiteral("smtps.bol.com.br"), 587, true, E::ecNone },
        { S::ssTerra, QStringLiteral("smtp.terra.com.br"), 587, true, E::ecNone },
    };
    for (const auto &p : presets) {
        const TQvrSmtpDefault preset = TQvrEnviarEmail::GetSmtpDefault(p.server);
        SCOPED_TRACE(qPrintable(p.host));
        EXPECT_EQ(preset.SmtpServer, p.host);
        EXPECT_EQ(preset.Port, p.port);
        EXPECT_EQ(preset.Authentication, p.authentication);
        EXPECT_EQ(preset.Encryption, p.encryption);
    }

    const struct {
        QString host;
        E expected;
    } hosts[] = {
        { QStringLiteral("smtp.gmail.com"), E::ecSSL },
        { QStringLiteral("SMTP.GMAIL.COM"), E::ecSSL },
        { QStringLiteral("smtp-mail.outlook.com"), E::ecTLS },
        { QStringLiteral("smtp.hotmail.com"), E::ecTLS },
        { QStringLiteral("smtp.mail.yahoo.com"), E::ecNone },
        { QString(), E::ecNone },
    };
    for (const auto &h : hosts) {
        TQvrEmailSmtpBase smtp;
        smtp.SetServerSmtp(h.host);
        EXPECT_EQ(smtp.GetCriptografiaServerSmtp(), h.expected) << qPrintable(h.host);
    }
}

TEST_F(EmailSender, PlainServer_ReceivesTheMessageWithRecipientsSubjectBodyAndTypedAttachments)
{
    // In Plain mode the server accepts mail without TLS or login and records each message as JSON.
    SmtpTestServer server({ SmtpTestServer::Mode::Plain });
    ASSERT_TRUE(server.isRunning()) << qPrintable(server.failure());
    // The attachment bodies are a short header plus filler bytes. The test compares only their
    // digests and the content types chosen from their names.
    const QByteArray pdf = "%PDF-1.4\n" + QByteArray(3000, '\x01') + "\n%%EOF";
    const QByteArray png = QByteArray::fromHex("89504e470d0a1a0a") + QByteArray(500, '\xff');
    const QByteArray jpg = QByteArray::fromHex("ffd8ffe0") + QByteArray(200, '\0');
    auto email = sender(server.port());
    // The list separated by ';' and ',' becomes two addresses. The To header joins them with ", "
    // and the trailing comma adds no third recipient.
    email->SetDestinoPara(QStringLiteral("cliente@loja.com.br; compras@loja.com.br,"));
    email->SetAnexo(file(QStringLiteral("Pedido000000057_20260101_1200.PDF"), pdf));
    email->SetAnexo(file(QStringLiteral("foto.png"), png));
    email->SetAnexo(file(QStringLiteral("logo.JPG"), jpg));

    // ASSERT stops here so the checks below never index a message that was not delivered.
    ASSERT_TRUE(email->EnviarEmail()) << qPrintable(email->MensagemErro());

    const QList<QJsonObject> messages = server.messages();
    ASSERT_EQ(messages.size(), 1);
    const QJsonObject m = messages[0];
    // The body goes first as a text/html part, followed by the attachments in the order they were
    // added.
    EXPECT_EQ(m[QStringLiteral("content_type")].toString(), QStringLiteral("multipart/related"));
    EXPECT_EQ(m[QStringLiteral("subject")].toString(), QStringLiteral("Confirmação de Pedido Nº 57"));
    EXPECT_EQ(m[QStringLiteral("to")].toString(), QStringLiteral("cliente@loja.com.br, compras@loja.com.br"));
    EXPECT_EQ(m[QStringLiteral("cc")].toString(), QStringLiteral("copia@loja.com.br"));
    EXPECT_EQ(m[QStringLiteral("from")].toString(), QStringLiteral("Representante João Ávila <vendas@empresa.com.br>"));
    EXPECT_EQ(m[QStringLiteral("mail_from")].toString(), kLogin);
    // The envelope lists the To addresses first and then the Cc address, three recipients in
    // total.
    EXPECT_EQ(m[QStringLiteral("rcpt_tos")].toArray().toVariantList(),
        (QVariantList { QStringLiteral("cliente@loja.com.br"), QStringLiteral("compras@loja.com.br"),
            QStringLiteral("copia@loja.com.br") }));
    EXPECT_FALSE(m[QStringLiteral("tls")].toBool());
    // Without authentication the sender must not attempt a login, so the server records none.
    EXPECT_TRUE(m[QStringLiteral("login")].isNull()) << "no authentication was asked for";
    // Non-ASCII header texts travel encoded, never as raw 8-bit bytes.
    const QByteArray raw = server.rawMessage(0);
    // The headers end at the first blank line. The subject, sender name and other non-ASCII texts
    // must all appear encoded there.
    const QByteArray headers = raw.left(raw.indexOf("\r\n\r\n"));
    for (const char c : headers)
        EXPECT_LT(static_cast<unsigned char>(c), 0x80) << "8-bit byte in the headers";

    const QJsonArray parts = m[QStringLiteral("parts")].toArray();
    // Four parts: the HTML body plus three attachments.
    ASSERT_EQ(parts.size(), 4);
    const QJsonObject html = parts[0].toObject();
    EXPECT_EQ(html[QStringLiteral("content_type")].toString(), QStringLiteral("text/html"));
    EXPECT_EQ(html[QStringLiteral("charset")].toString(), QStringLiteral("utf-8"));
    EXPECT_EQ(html[QStringLiteral("text")].toString(), email->GetCorpo());
    const struct {
        QString filename;
        QString type;
        QByteArray content;
    } attachments[] = {
        { QStringLiteral("Pedido000000057_20260101_1200.PDF"), QStringLiteral("application/pdf"), pdf },
        { QStringLiteral("foto.png"), QStringLiteral("application/octet-stream"), png },
        { QStringLiteral("logo.JPG"), QStringLiteral("image/jpeg"), jpg },
    };
    // The content type follows the extension without regard to case: .PDF gives application/pdf
    // and .JPG gives image/jpeg, while .png falls back to application/octet-stream.
    for (int i = 0; i < 3; ++i) {
        const QJsonObject part = parts[i + 1].toObject();
        SCOPED_TRACE(qPrintable(attachments[i].filename));
        EXPECT_EQ(part[QStringLiteral("filename")].toString(), attachments[i].filename);
        EXPECT_EQ(part[QStringLiteral("content_type")].toString(), attachments[i].type);
        EXPECT_EQ(part[QStringLiteral("sha256")].toString(), sha256(attachments[i].content));
    }
}

TEST_F(EmailSender, Failures_AreOneErrorWithTheRecipientAndTheReason)
{
    // The Auth server requires the fixture's login and password. The Drop server closes the
    // connection partway through the message.
    SmtpTestServer auth({ SmtpTestServer::Mode::Auth, {}, {}, kLogin, kSenha });
    SmtpTestServer drop({ SmtpTestServer::Mode::Drop });
    ASSERT_TRUE(auth.isRunning()) << qPrintable(auth.failure());
    ASSERT_TRUE(drop.isRunning()) << qPrintable(drop.failure());
    // This file exists when it is attached and is deleted right after, so only reading it at send
    // time fails.
    const QString vanishing = file(QStringLiteral("some.pdf"), "%PDF");

    const struct {
        const char *why;
        const SmtpTestServer &server;
        std::function<void(TQvrEnviarEmailBase &)> change;
        QString reason; // the start of the text after the recipient line
    } cases[] = {
        { "login refused", auth,
            [](TQvrEnviarEmailBase &e) {
                e.ServerSmtp().SetAutenticado(true);
                e.ServerSmtp().Usuario().SetSenha(QStringLiteral("errada"));
            },
            QStringLiteral("Usuário ou senha recusados pelo servidor.") },
        { "login required but not configured", auth, [](TQvrEnviarEmailBase &) {},
            QStringLiteral("O servidor recusou o envio. (MAIL failed: 530)") },
        { "connection dropped in the middle of the message", drop, [](TQvrEnviarEmailBase &) {},
            QStringLiteral("A conexão com o servidor foi interrompida.") },
        { "port beyond 65535", drop, [](TQvrEnviarEmailBase &e) { e.ServerSmtp().SetPorta(70000); },
            QStringLiteral("Servidor ou porta inválidos: \"127.0.0.1:70000\"") },
        { "attachment removed before sending", drop,
            [vanishing](TQvrEnviarEmailBase &e) {
                // Attaching while the file still exists keeps validation from catching it, so the
                // failure surfaces during sending.
                e.SetAnexo(vanishing);
                QFile::remove(vanishing);
            },
            QStringLiteral("Não foi possível ler um anexo.") },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        // Each case gets a fresh sender aimed at its server.
        auto email = sender(c.server.port());
        c.change(*email);
        EXPECT_FALSE(email->EnviarEmail());
        // Each failed send counts as one error. The text starts with the header, then a line
        // naming the first To address, then the reason.
        EXPECT_EQ(email->TotalErros(), 1);
        const QString expected = kHeader1 + QStringLiteral("Erro ao enviar e-mail para \"cliente@loja.com.br\"\r\r");
        EXPECT_TRUE(email->MensagemErro().startsWith(expected + c.reason)) << qPrintable(email->MensagemErro());
    }
    // No failing case may deliver anything, including the one whose text had begun.
    EXPECT_TRUE(auth.messages().isEmpty());
    EXPECT_TRUE(drop.messages().isEmpty());
    // The Drop server logs DROPPED once the message text has started, and tls=0 shows the exchange
    // was plain.
    EXPECT_TRUE(drop.events().contains(QStringLiteral("DROPPED tls=0"))) << "the text had started";

    // The right login goes through.
    auto email = sender(auth.port(), true);
    // The same Auth server accepts the correct credentials and records the login used.
    ASSERT_TRUE(email->EnviarEmail()) << qPrintable(email->MensagemErro());
    ASSERT_EQ(auth.messages().size(), 1);
    EXPECT_EQ(auth.messages()[0][QStringLiteral("login")].toString(), kLogin);
}

// Every case fails validation, so the server must see no event at all.
TEST_F(EmailSender, InvalidAccountOrRecipient_StopsBeforeAnyConnection)
{
    SmtpTestServer server({ SmtpTestServer::Mode::Plain });
    ASSERT_TRUE(server.isRunning()) << qPrintable(server.failure());
    const struct {
        const char *why;
        std::function<void(TQvrEnviarEmailBase &)> change;
        QString message;
    } cases[] = {
        { "port 0 passed up from the server settings", [](TQvrEnviarEmailBase &e) { e.ServerSmtp().SetPorta(0); },
            kHeader1 + kHeader1 + QStringLiteral("* Porta do Servidor Smtp não informado(a)\r\n") },
        { "account without password", [](TQvrEnviarEmailBase &e) { e.ServerSmtp().Usuario().SetSenha(QString()); },
            kHeader1 + kHeader1 + QStringLiteral("* Senha do Usuário não informado(a)\r\n") },
        { "missing attachment", [](TQvrEnviarEmailBase &e) { e.SetAnexo(QStringLiteral("/tmp/nao-existe.pdf")); },
            kHeader1 + QStringLiteral("* Anexo \"/tmp/nao-existe.pdf\" não encontrado\r\n") },
        { "line break inside a recipient",
            [](TQvrEnviarEmailBase &e) { e.SetDestinoPara(QStringLiteral("a@b.com\r\nBcc: outro@x.com")); },
            kHeader1 + QStringLiteral("* e-mail \"a@b.com Bcc: outro@x.com\" inválido: contém quebra de linha\r\n") },
        { "line break inside a copy",
            [](TQvrEnviarEmailBase &e) { e.SetDestinoCc(QStringLiteral("a@b.com;c@d\ne.com")); },
            kHeader1 + QStringLiteral("* e-mail \"c@d e.com\" inválido: contém quebra de linha\r\n") },
    };
    // For the port and password cases the header appears twice, because the server's or user's own
    // header sits under the sender's. A line break in an address is shown as a space, and in the
    // Cc case only the bad address is reported.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        auto email = sender(server.port());
        c.change(*email);
        EXPECT_FALSE(email->EnviarEmail());
        EXPECT_EQ(email->MensagemErro(), c.message);
    }
    EXPECT_TRUE(server.events().isEmpty()) << qPrintable(server.events().join(QLatin1Char('\n')));
}

TEST_F(EmailSender, ServerThatNeverAnswers_GivesUpAfterTheConnectTimeout)
{
    // The connection is accepted but no greeting ever arrives.
    QTcpServer silent; // listens, so the connection is made, but never says a word
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    auto email = sender(silent.serverPort());
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(email->EnviarEmail());
    const qint64 elapsed = clock.elapsed();
    // The sender must give up with the no-answer reason rather than hang.
    EXPECT_TRUE(email->MensagemErro().contains(QStringLiteral("O servidor não respondeu a tempo.")))
        << qPrintable(email->MensagemErro());
    // Far above the 2 s: only tells the connect time-out from the 2-minute reply time-out.
    EXPECT_LT(elapsed, 60000);
    // The measured wait is printed for information only and is not asserted beyond the bound
    // above.
    std::printf("no answer: gave up after %lld ms\n", static_cast<long long>(elapsed));
}

TEST_F(EmailSender, AfterTheMessageText_ARefusalIsTheServersAnswerAndSilenceHasALimit)
{
    // A two-second limit for the whole exchange is stored before the senders are built.
    QSettings(TQvrSettings::FilePath(), QSettings::IniFormat)
        .setValue(QString::fromLatin1(TQvrSettings::EmailTimeoutSeconds.key), 2);
    const struct {
        const char *why;
        // Reject answers 554 after the message text, while Stall takes the text and never answers.
        SmtpTestServer::Mode mode;
        QString reason;
    } cases[] = {
        { "554 once the text arrived", SmtpTestServer::Mode::Reject,
            QStringLiteral("O servidor recusou o envio. (554 5.7.1 Mensagem recusada pela politica do servidor)") },
        { "text taken, never answered", SmtpTestServer::Mode::Stall,
            QStringLiteral("O servidor não respondeu a tempo.") },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        SmtpTestServer server({ c.mode });
        ASSERT_TRUE(server.isRunning()) << qPrintable(server.failure());
        auto email = sender(server.port());
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(email->EnviarEmail());
        // The 30-second bound only separates the two-second setting from a much longer wait.
        EXPECT_LT(clock.elapsed(), 30000) << "the whole exchange is limited to the setting's 2 s";
        EXPECT_TRUE(email->MensagemErro().contains(QStringLiteral("\r\r") + c.reason)) << qPrintable(email->MensagemErro());
        // The DATA event proves the failure came after the text was sent, not during connection or
        // login.
        EXPECT_TRUE(server.events().contains(QStringLiteral("DATA tls=0"))) << "the text had been sent";
    }
}

TEST_F(EmailSender, Cancelar_FromAnotherThreadEndsASendingTheServerNeverAnswers)
{
    // The server in Stall mode receives the text and then never answers, so only Cancelar can end
    // the send early.
    SmtpTestServer server({ SmtpTestServer::Mode::Stall });
    ASSERT_TRUE(server.isRunning()) << qPrintable(server.failure());
    auto email = sender(server.port());
    bool sent = true;
    // `sent` is written by the worker and read only after join, so the two threads never access it
    // at the same time.
    std::thread worker([&] { sent = email->EnviarEmail(); });
    QElapsedTimer clock;
    clock.start();
    // Cancelling waits until the server has logged DATA, up to 20 seconds, so the cancel hits a
    // send that is blocked waiting for an answer.
    while (!server.events().contains(QStringLiteral("DATA tls=0")) && clock.elapsed() < 20000)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    email->Cancelar();
    clock.restart();
    worker.join();
    EXPECT_FALSE(sent);
    // The timing is measured from the cancel, so the send must end well before the 60-second
    // limit.
    EXPECT_LT(clock.elapsed(), 20000) << "not the 60 s limit";
    EXPECT_TRUE(email->MensagemErro().contains(QStringLiteral("\r\rEnvio cancelado."))) << qPrintable(email->MensagemErro());
}

// The test CA is copied under certs/ in the program directory, and only its relative name is
// stored. A relative name whose file is missing gives the invalid-certificates error.
TEST_F(EmailSender, CaFile_RelativeNameIsTakenFromTheProgramDirectory)
{
    SmtpTestServer server(tlsOptions(SmtpTestServer::Mode::Tls));
    ASSERT_TRUE(server.isRunning()) << qPrintable(server.failure());
    QFile ca(QDir(certificates()).filePath(QStringLiteral("ca.pem")));
    ASSERT_TRUE(ca.open(QIODevice::ReadOnly));
    // The CA file is written into the program directory, not the files folder, so a working send
    // proves the relative name was resolved there.
    program.writeFile(QStringLiteral("certs/empresa-ca.pem"), ca.readAll());
    setCaFile(QStringLiteral("certs/empresa-ca.pem"));
    auto email = sender(server.port(), true, TQvrSmtpEncryption::ecSSL);
    EXPECT_TRUE(email->EnviarEmail()) << qPrintable(email->MensagemErro());
    EXPECT_EQ(server.messages().size(), 1);

    // The same server is used again with a relative name whose file does not exist, so the sending
    // must fail.
    setCaFile(QStringLiteral("certs/nao-existe.pem"));
    auto missing = sender(server.port(), true, TQvrSmtpEncryption::ecSSL);
    EXPECT_FALSE(missing->EnviarEmail());
    EXPECT_TRUE(missing->MensagemErro().contains(QStringLiteral("Arquivo de certificados inválido.")))
        << qPrintable(missing->MensagemErro());
}

TEST_F(EmailSender, Tls_IsUsedAsAskedAndTheServerCertificateIsVerified)
{
    using M = SmtpTestServer::Mode;
    using E = TQvrSmtpEncryption;
    // The CA of the generated certificates. Trusting it is the only way the test server's
    // certificate verifies.
    const QString testCa = QDir(certificates()).filePath(QStringLiteral("ca.pem"));
    const struct {
        const char *why;
        M mode;
        bool autenticado;
        E criptografia;
        bool trustTestCa;
        QString failure; // empty: delivered
        // overTls says whether the delivered message must have travelled over TLS.
        bool overTls;
    } cases[] = {
        { "implicit TLS, unknown authority", M::Tls, true, E::ecSSL, false,
            QStringLiteral("O certificado do servidor não é confiável."), false },
        { "implicit TLS, authority in the CA file", M::Tls, true, E::ecSSL, true, QString(), true },
        { "STARTTLS, unknown authority", M::StartTls, true, E::ecTLS, false,
            QStringLiteral("O certificado do servidor não é confiável."), false },
        { "STARTTLS, authority in the CA file", M::StartTls, true, E::ecTLS, true, QString(), true },
        { "STARTTLS required but not offered", M::Auth, true, E::ecTLS, true,
            QStringLiteral("O servidor não oferece conexão segura (TLS)."), false },
        { "TLS asked without authentication: plain", M::Plain, false, E::ecTLS, true, QString(), false },
        { "SSL asked without authentication: plain", M::Plain, false, E::ecSSL, false, QString(), false },
    };
    // Each case builds its own server and settings, so trust from one case never carries into the
    // next.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        SmtpTestServer server(tlsOptions(c.mode));
        ASSERT_TRUE(server.isRunning()) << qPrintable(server.failure());
        // An empty path leaves only the default authorities, so the test certificate is not
        // trusted.
        setCaFile(c.trustTestCa ? testCa : QString());
        // Without authentication, a request for TLS or SSL is not applied and the message goes out
        // plain, which is why those two cases expect overTls false.
        auto email = sender(server.port(), c.autenticado, c.criptografia);
        const bool sent = email->EnviarEmail();
        EXPECT_EQ(sent, c.failure.isEmpty()) << qPrintable(email->MensagemErro());
        if (!sent) {
            EXPECT_TRUE(email->MensagemErro().contains(QStringLiteral("\r\r") + c.failure))
                << qPrintable(email->MensagemErro());
            // A refused certificate or a missing STARTTLS offer ends the attempt before the server
            // logs any command.
            EXPECT_TRUE(server.events().isEmpty())
                << "nothing reached the server: " << qPrintable(server.events().join(QLatin1Char('\n')));
            continue;
        }
        ASSERT_EQ(server.messages().size(), 1);
        EXPECT_EQ(server.messages()[0][QStringLiteral("tls")].toBool(), c.overTls);
        // Every logged command must end with the same tls flag, so no command was sent outside the
        // expected channel.
        for (const QString &event : server.events())
            EXPECT_TRUE(event.endsWith(c.overTls ? QLatin1String("tls=1") : QLatin1String("tls=0")))
                << qPrintable(event);
    }
}

// EnviarEmail is called from a plain std::thread rather than the test's own thread, and it must
// still deliver.
TEST_F(EmailSender, EnviarEmail_RunsOnAWorkerThread)
{
    SmtpTestServer server({ SmtpTestServer::Mode::Plain });
    ASSERT_TRUE(server.isRunning()) << qPrintable(server.failure());
    auto email = sender(server.port());
    bool sent = false;
    std::thread worker([&] { sent = email->EnviarEmail(); });
    // `sent` is read only after join, so the worker's write is complete and visible.
    worker.join();
    EXPECT_TRUE(sent) << qPrintable(email->MensagemErro());
    EXPECT_EQ(server.messages().size(), 1);
}

} // namespace
