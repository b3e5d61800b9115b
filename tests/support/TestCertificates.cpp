/*
 * Creates TLS test certificates by running the openssl command-line tool in a given folder. Any
 * failure becomes a readable message, and an empty string means success. MakeAuthority self-signs
 * a new EC key. MakeServerCertificate writes a subjectAltName extension file, makes a key and a
 * signing request, and then signs the request with the authority's key. The authority's .pem and
 * .key must therefore already be in the same folder.
 */
#include "TestCertificates.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>

namespace {

// Runs the openssl command in `dir`.
QString openssl(const QString &dir, const QStringList &arguments)
{
    QProcess process;
    process.setWorkingDirectory(dir);
    process.start(QStringLiteral("openssl"), arguments);
    // Success needs all three: the process finishes within 60 seconds, exits normally and returns
    // 0. Anything else yields the full command line, Qt's process error and openssl's stderr.
    if (process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return QString();
    return QStringLiteral("openssl ") + arguments.join(QLatin1Char(' ')) + QStringLiteral(": ") + process.errorString()
        + QLatin1Char(' ') + QString::fromLocal8Bit(process.readAllStandardError());
}

QStringList newKey(const QString &name)
{
    // A fresh P-256 elliptic-curve key, written unencrypted to <name>.key.
    return { QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
        QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
        name + QStringLiteral(".key") };
}

} // namespace

QString TestCertificates::MakeAuthority(const QString &dir, const QString &name)
{
    return openssl(dir,
        QStringList { QStringLiteral("req"), QStringLiteral("-x509") } + newKey(name)
            + QStringList { QStringLiteral("-out"), name + QStringLiteral(".pem"), QStringLiteral("-days"),
                QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=") + name });
}

QString TestCertificates::MakeServerCertificate(
    const QString &dir, const QString &authority, const QString &name, const QString &altNames)
{
    QFile extensions(QDir(dir).filePath(name + QStringLiteral(".ext")));
    // A failed open or write returns the file name before openssl is run at all.
    if (!extensions.open(QIODevice::WriteOnly) || extensions.write("subjectAltName=" + altNames.toLatin1() + '\n') < 0)
        return QStringLiteral("cannot write ") + extensions.fileName();
    extensions.close();
    QString failure = openssl(dir,
        QStringList { QStringLiteral("req") } + newKey(name)
            + QStringList { QStringLiteral("-out"), name + QStringLiteral(".csr"), QStringLiteral("-subj"),
                QStringLiteral("/CN=") + name });
    // Signing only runs when the request was made; otherwise the request's failure is what gets
    // returned.
    if (failure.isEmpty()) {
        failure = openssl(dir,
            { QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), name + QStringLiteral(".csr"),
                QStringLiteral("-CA"), authority + QStringLiteral(".pem"), QStringLiteral("-CAkey"),
                authority + QStringLiteral(".key"), QStringLiteral("-set_serial"), QStringLiteral("2"),
                QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-extfile"), name + QStringLiteral(".ext"),
                QStringLiteral("-out"), name + QStringLiteral(".pem") });
    }
    return failure;
}
