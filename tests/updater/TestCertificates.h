#pragma once

#include <QSslConfiguration>
#include <QString>
#include <QTemporaryDir>

// A certificate authority and two server certificates it signed, made with the
// openssl command for the life of the object: one for 127.0.0.1 and localhost,
// one for another host name only.
class TestCertificates {
public:
    TestCertificates();

    bool isValid() const { return m_valid; }
    QString failure() const { return m_failure; }
    // PEM file of the authority, to be trusted through the settings.
    QString caFile() const;
    // Server configurations presenting each certificate.
    QSslConfiguration loopbackServer() const;
    QSslConfiguration otherHostServer() const;

private:
    bool run(const QStringList &Arguments);
    bool makeServer(const QString &Name, const QString &AltNames);
    QSslConfiguration server(const QString &Name) const;

    QTemporaryDir m_dir;
    bool m_valid = false;
    QString m_failure;
};
