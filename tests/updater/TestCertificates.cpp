/*
 * Builds a short-lived certificate set by running the openssl command. It makes a self-signed EC
 * authority first, then, for each server name, a key, a signing request and a certificate that the
 * authority signs using an extensions file. All files live in m_dir and are removed with the
 * object. m_valid is true only if every step succeeded; the first failing step leaves its command
 * and error in m_failure. server() loads one certificate and key pair into a Qt TLS configuration.
 */
#include "TestCertificates.h"

#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>

TestCertificates::TestCertificates()
{
    // A P-256 key written without a pass phrase (-nodes), so the later steps and QSslKey can read
    // it as it is.
    const QStringList ecKey { QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
        QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes") };
    // The && chain stops at the first failure, so later steps never run without the authority, and
    // m_failure keeps the message of that one step. Both the authority and the server certificates
    // are valid for 2 days.
    m_valid = run(QStringList { QStringLiteral("req"), QStringLiteral("-x509") } + ecKey
                  + QStringList { QStringLiteral("-keyout"), m_dir.filePath(QStringLiteral("ca.key")),
                      QStringLiteral("-out"), caFile(), QStringLiteral("-days"), QStringLiteral("2"),
                      QStringLiteral("-subj"), QStringLiteral("/CN=Quivero Test CA"), QStringLiteral("-addext"),
                      QStringLiteral("basicConstraints=critical,CA:TRUE"), QStringLiteral("-addext"),
                      QStringLiteral("keyUsage=critical,keyCertSign,cRLSign") })
        && makeServer(QStringLiteral("loopback"), QStringLiteral("IP:127.0.0.1,DNS:localhost"))
        && makeServer(QStringLiteral("other"), QStringLiteral("DNS:other.invalid"));
}

QString TestCertificates::caFile() const
{
    return m_dir.filePath(QStringLiteral("ca.pem"));
}

bool TestCertificates::run(const QStringList &Arguments)
{
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"), Arguments);
    // A run fails if it takes longer than 30 seconds, crashes, or exits with a code other than 0;
    // the message joins the arguments, Qt's error string and openssl's stderr.
    if (!openssl.waitForFinished(30000) || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0) {
        m_failure = QStringLiteral("openssl %1: %2%3")
                        .arg(Arguments.join(QLatin1Char(' ')), openssl.errorString(),
                            QString::fromLocal8Bit(openssl.readAllStandardError()));
        return false;
    }
    return true;
}

bool TestCertificates::makeServer(const QString &Name, const QString &AltNames)
{
    const QString extensions = m_dir.filePath(Name + QStringLiteral(".ext"));
    QFile file(extensions);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\nsubjectAltName=" + AltNames.toLatin1() + "\n");
    file.close();
    const QString key = m_dir.filePath(Name + QStringLiteral(".key"));
    const QString request = m_dir.filePath(Name + QStringLiteral(".csr"));
    return run({ QStringLiteral("req"), QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
               QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"), QStringLiteral("-keyout"), key,
               QStringLiteral("-out"), request, QStringLiteral("-subj"), QStringLiteral("/CN=") + Name })
        && run({ QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), request, QStringLiteral("-CA"),
            caFile(), QStringLiteral("-CAkey"), m_dir.filePath(QStringLiteral("ca.key")),
            QStringLiteral("-CAcreateserial"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-extfile"),
            extensions, QStringLiteral("-out"), m_dir.filePath(Name + QStringLiteral(".pem")) });
}

QSslConfiguration TestCertificates::server(const QString &Name) const
{
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    // value(0) gives a null certificate when the PEM file is missing or empty, so a failed build
    // shows up at the TLS handshake.
    config.setLocalCertificate(QSslCertificate::fromPath(m_dir.filePath(Name + QStringLiteral(".pem"))).value(0));
    QFile key(m_dir.filePath(Name + QStringLiteral(".key")));
    // If the key file cannot be opened, no private key is set.
    if (key.open(QIODevice::ReadOnly))
        config.setPrivateKey(QSslKey(key.readAll(), QSsl::Ec));
    // The server does not ask the client for a certificate.
    config.setPeerVerifyMode(QSslSocket::VerifyNone);
    return config;
}

QSslConfiguration TestCertificates::loopbackServer() const
{
    return server(QStringLiteral("loopback"));
}

QSslConfiguration TestCertificates::otherHostServer() const
{
    return server(QStringLiteral("other"));
}
