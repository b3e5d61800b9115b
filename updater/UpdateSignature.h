#pragma once

#include <QByteArray>
#include <QString>

// The deployer's Ed25519 signature of a package: 64 bytes, the signature of the
// whole package file, made with the private key whose public half is in the
// settings (Update/PublicKey, the raw 32-byte key in Base64).
class TUpdateSignature {
public:
    static constexpr qsizetype KeySize = 32;
    static constexpr qsizetype SignatureSize = 64;

    explicit TUpdateSignature(const QString &PublicKeyBase64);

    // The settings hold a usable key.
    bool IsKeyValid() const { return m_key.size() == KeySize; }
    // True when Signature is the key's signature of the file's bytes.
    bool Verify(const QString &PackageFile, const QByteArray &Signature) const;

private:
    QByteArray m_key;
};
