#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

struct evp_pkey_st;

// An Ed25519 key pair made for one test, as a deployer makes theirs.
class SigningKey {
public:
    SigningKey();
    ~SigningKey();

    // The raw public key in Base64, as Update/PublicKey holds it.
    QString publicKeyBase64() const;
    // The 64-byte signature of Data.
    QByteArray sign(const QByteArray &Data) const;
    // The private key in PEM, as scripts/package --key reads it.
    QByteArray privatePem() const;

private:
    struct Free {
        void operator()(evp_pkey_st *Key) const;
    };
    std::unique_ptr<evp_pkey_st, Free> m_key;
};
