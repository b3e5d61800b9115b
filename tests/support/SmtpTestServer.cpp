/*
 * Starts the SMTP test script as a child through ListeningChild and reads back what it writes into
 * its own temporary folder. The constructor picks an interpreter, builds the arguments from
 * Options and keeps the port, or a reason when the interpreter, script or folder is missing.
 * messages, rawMessage and events only read files from that folder, so they show whatever the
 * server has written by the time they are called. MakeCertificates prepares the PEM files that a
 * STARTTLS or TLS run needs.
 */
#include "SmtpTestServer.h"

#include "TestCertificates.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QStandardPaths>

namespace {

// The system's interpreter first: the mail server library is a system package.
QString python()
{
    // Searches /usr/bin only; when nothing is found there, python() falls back to a search of
    // PATH.
    const QString system = QStandardPaths::findExecutable(QStringLiteral("python3"), { QStringLiteral("/usr/bin") });
    return system.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("python3")) : system;
}

} // namespace

SmtpTestServer::SmtpTestServer(const Options &options)
{
    const QString script = QDir(TestSourceDir()).filePath(QStringLiteral("tests/support/smtp_test_server.py"));
    if (python().isEmpty() || !QFile::exists(script) || !m_dir.isValid()) {
        m_failure = QStringLiteral("python3, the SMTP test server (QVR_SOURCE_DIR) or a temporary folder not found");
        return;
    }
    // Indexed by the Mode value, so this order must match the enum: Mode::Tls is 3 and maps to
    // "tls".
    static const char *const modes[] = { "plain", "auth", "starttls", "tls", "drop", "reject", "stall" };
    QStringList arguments { script, QStringLiteral("--mode"), QLatin1String(modes[int(options.mode)]),
        QStringLiteral("--dir"), m_dir.path(), QStringLiteral("--login"), options.login, QStringLiteral("--password"),
        options.password };
    // The key is passed only together with a certificate; an empty certificate leaves both out.
    if (!options.certificate.isEmpty())
        arguments << QStringLiteral("--cert") << options.certificate << QStringLiteral("--key") << options.key;
    m_port = m_child.Start(python(), arguments, QStringLiteral("SMTP test server"), m_failure);
}

QList<QJsonObject> SmtpTestServer::messages() const
{
    QList<QJsonObject> result;
    // Files are numbered from 1 and read up to the first one that cannot be opened, so a gap ends
    // the list: msg-1 and msg-2 give two summaries.
    for (int index = 1;; ++index) {
        QFile file(QDir(m_dir.path()).filePath(QStringLiteral("msg-%1.json").arg(index)));
        if (!file.open(QIODevice::ReadOnly))
            return result;
        result.append(QJsonDocument::fromJson(file.readAll()).object());
    }
}

QByteArray SmtpTestServer::rawMessage(int index) const
{
    // index is zero-based like the list from messages(), so index 0 reads msg-1.eml; a missing
    // file gives an empty array.
    QFile file(QDir(m_dir.path()).filePath(QStringLiteral("msg-%1.eml").arg(index + 1)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList SmtpTestServer::events() const
{
    QFile file(QDir(m_dir.path()).filePath(QStringLiteral("events.log")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString SmtpTestServer::MakeCertificates(const QString &dir)
{
    // The server certificate is made only after the authority succeeded; the first failure text is
    // returned, and an empty text means both steps worked.
    QString failure = TestCertificates::MakeAuthority(dir, QStringLiteral("ca"));
    if (failure.isEmpty()) {
        failure = TestCertificates::MakeServerCertificate(
            dir, QStringLiteral("ca"), QStringLiteral("server"), QStringLiteral("IP:127.0.0.1,DNS:localhost"));
    }
    return failure;
}
