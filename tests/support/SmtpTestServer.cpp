#include "SmtpTestServer.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QStandardPaths>

namespace {

QString sourceDir()
{
    const QString dir = qEnvironmentVariable("QVR_SOURCE_DIR");
    return dir.isEmpty() ? QStringLiteral(QVR_DEFAULT_SOURCE_DIR) : dir; // run by hand, outside CTest
}

// The system's interpreter first: the mail server library is a system package.
QString python()
{
    const QString system = QStandardPaths::findExecutable(QStringLiteral("python3"), { QStringLiteral("/usr/bin") });
    return system.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("python3")) : system;
}

QString openssl(const QString &dir, const QStringList &arguments)
{
    QProcess process;
    process.setWorkingDirectory(dir);
    process.start(QStringLiteral("openssl"), arguments);
    if (process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return QString();
    return QStringLiteral("openssl ") + arguments.join(QLatin1Char(' ')) + QStringLiteral(": ") + process.errorString()
        + QLatin1Char(' ') + QString::fromLocal8Bit(process.readAllStandardError());
}

QStringList newKey(const QString &name)
{
    return { QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
        QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
        name + QStringLiteral(".key") };
}

} // namespace

SmtpTestServer::SmtpTestServer(const Options &options)
{
    const QString script = QDir(sourceDir()).filePath(QStringLiteral("tests/support/smtp_test_server.py"));
    if (python().isEmpty() || !QFile::exists(script) || !m_dir.isValid()) {
        m_failure = QStringLiteral("python3, the SMTP test server (QVR_SOURCE_DIR) or a temporary folder not found");
        return;
    }
    static const char *const modes[] = { "plain", "auth", "starttls", "tls", "drop" };
    QStringList arguments { script, QStringLiteral("--mode"), QLatin1String(modes[int(options.mode)]),
        QStringLiteral("--dir"), m_dir.path(), QStringLiteral("--login"), options.login, QStringLiteral("--password"),
        options.password };
    if (!options.certificate.isEmpty())
        arguments << QStringLiteral("--cert") << options.certificate << QStringLiteral("--key") << options.key;
    m_process.start(python(), arguments);
    // Generous: the machine may be busy; nothing here measures time.
    while (m_process.state() != QProcess::NotRunning && !m_process.canReadLine())
        m_process.waitForReadyRead(60000);
    const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
    if (!line.startsWith(QLatin1String("LISTENING "))) {
        m_failure = QStringLiteral("SMTP test server did not start: ") + line
            + QString::fromUtf8(m_process.readAllStandardError());
        return;
    }
    m_port = line.mid(10).toInt();
}

SmtpTestServer::~SmtpTestServer()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(10000)) {
        m_process.kill();
        m_process.waitForFinished(10000);
    }
}

QList<QJsonObject> SmtpTestServer::messages() const
{
    QList<QJsonObject> result;
    for (int index = 1;; ++index) {
        QFile file(QDir(m_dir.path()).filePath(QStringLiteral("msg-%1.json").arg(index)));
        if (!file.open(QIODevice::ReadOnly))
            return result;
        result.append(QJsonDocument::fromJson(file.readAll()).object());
    }
}

QByteArray SmtpTestServer::rawMessage(int index) const
{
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
    QString failure = openssl(dir,
        QStringList { QStringLiteral("req"), QStringLiteral("-x509") } + newKey(QStringLiteral("ca"))
            + QStringList { QStringLiteral("-out"), QStringLiteral("ca.pem"), QStringLiteral("-days"),
                QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=Teste CA") });
    QFile extensions(QDir(dir).filePath(QStringLiteral("server.ext")));
    if (failure.isEmpty()
        && (!extensions.open(QIODevice::WriteOnly)
            || extensions.write("subjectAltName=IP:127.0.0.1,DNS:localhost\n") < 0))
        failure = QStringLiteral("cannot write ") + extensions.fileName();
    extensions.close();
    if (failure.isEmpty())
        failure = openssl(dir,
            QStringList { QStringLiteral("req") } + newKey(QStringLiteral("server"))
                + QStringList { QStringLiteral("-out"), QStringLiteral("server.csr"), QStringLiteral("-subj"),
                    QStringLiteral("/CN=localhost") });
    if (failure.isEmpty())
        failure = openssl(dir,
            { QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), QStringLiteral("server.csr"),
                QStringLiteral("-CA"), QStringLiteral("ca.pem"), QStringLiteral("-CAkey"), QStringLiteral("ca.key"),
                QStringLiteral("-set_serial"), QStringLiteral("2"), QStringLiteral("-days"), QStringLiteral("2"),
                QStringLiteral("-extfile"), QStringLiteral("server.ext"), QStringLiteral("-out"),
                QStringLiteral("server.pem") });
    return failure;
}
