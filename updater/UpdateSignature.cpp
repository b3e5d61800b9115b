/*
 * Verifies a whole package file against an Ed25519 signature with OpenSSL. The constructor keeps
 * the key only when the Base64 text decodes without error to exactly 32 bytes, so a bad setting
 * leaves it empty and makes every Verify false. Verify maps the file and checks it in one call,
 * with the key and context freed by the unique_ptr deleters.
 */
#include "UpdateSignature.h"

#include <QFile>

#include <openssl/evp.h>

#include <memory>

namespace {
struct KeyFree {
    void operator()(EVP_PKEY *Key) const { EVP_PKEY_free(Key); }
};
struct ContextFree {
    void operator()(EVP_MD_CTX *Context) const { EVP_MD_CTX_free(Context); }
};
} // namespace

TUpdateSignature::TUpdateSignature(const QString &PublicKeyBase64)
{
    const auto decoded
        = QByteArray::fromBase64Encoding(PublicKeyBase64.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (decoded && decoded.decoded.size() == KeySize)
        m_key = decoded.decoded;
}

bool TUpdateSignature::Verify(const QString &PackageFile, const QByteArray &Signature) const
{
    if (!IsKeyValid() || Signature.size() != SignatureSize)
        return false;
    QFile file(PackageFile);
    // An empty or unreadable file is refused before any key work.
    if (!file.open(QIODevice::ReadOnly) || file.size() <= 0)
        return false;
    // Ed25519 signs the message whole: the file is read through a mapping, not copied.
    const uchar *bytes = file.map(0, file.size());
    if (bytes == nullptr)
        return false;
    const std::unique_ptr<EVP_PKEY, KeyFree> key(EVP_PKEY_new_raw_public_key(
        EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char *>(m_key.constData()), size_t(m_key.size())));
    const std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
    // Each step short-circuits: a null key or context, or any OpenSSL result other than 1, leaves
    // valid false, and the mapping is still released below.
    bool valid = key && context && EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) == 1
        && EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char *>(Signature.constData()),
               size_t(Signature.size()), bytes, size_t(file.size()))
            == 1;
    file.unmap(const_cast<uchar *>(bytes));
    return valid;
}
