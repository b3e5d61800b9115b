#pragma once

#include <QString>

// Certificates made with openssl, in a folder of the test's, for its TLS peers. Each
// returns what went wrong, or nothing.
namespace TestCertificates {

// A certificate authority of its own: <name>.pem and <name>.key in `dir`.
QString MakeAuthority(const QString &dir, const QString &name);

// A server certificate signed by `authority` for the subject alternative names
// `altNames` ("IP:127.0.0.1", "DNS:host", joined by commas): <name>.pem and <name>.key in `dir`.
QString MakeServerCertificate(const QString &dir, const QString &authority, const QString &name, const QString &altNames);

} // namespace TestCertificates
