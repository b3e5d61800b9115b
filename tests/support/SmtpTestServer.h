#pragma once

#include "ListeningChild.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The SMTP peer (smtp_test_server.py, aiosmtpd) as a child process on a free
// loopback port, for the length of the object. Received messages land in a
// temporary folder and come back parsed by the standard mail parser.
class SmtpTestServer {
public:
    enum class Mode { Plain, Auth, StartTls, Tls, Drop, Reject, Stall };

    struct Options {
        Mode mode = Mode::Plain;
        QString certificate; // PEM of the server's certificate and its key (STARTTLS, TLS)
        QString key;
        QString login; // the only login accepted when the server asks for one
        QString password;
    };

    explicit SmtpTestServer(const Options &options);

    bool isRunning() const { return m_port > 0; }
    int port() const { return m_port; }
    QString failure() const { return m_failure; }

    // One summary per received message: from, to, cc, subject (decoded), content_type,
    // rcpt_tos, mail_from, tls, login, parts [{content_type_header, content_type, charset,
    // filename, size, sha256, text}].
    QList<QJsonObject> messages() const;
    QByteArray rawMessage(int index) const;
    // "AUTH <login> tls=0", "MAIL <address> tls=1", "RCPT ...", "DATA ...", "DROPPED ...".
    QStringList events() const;

    // A certificate authority (ca.pem) and a server certificate it signed for
    // 127.0.0.1 and localhost (server.pem, server.key) in `dir`; what went wrong, or nothing.
    static QString MakeCertificates(const QString &dir);

private:
    QTemporaryDir m_dir;
    ListeningChild m_child;
    int m_port = 0;
    QString m_failure;
};
