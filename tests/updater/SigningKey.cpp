/*
 * Holds one Ed25519 key pair that OpenSSL generates in the constructor, owned by a unique_ptr
 * whose Free deleter calls EVP_PKEY_free. publicKeyBase64 exports the raw public key as Base64,
 * sign makes a one-shot signature over the whole data, and privatePem writes the private key
 * through a memory BIO. None of the three changes the key, so one object can sign many packages.
 */
#include "SigningKey.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

void SigningKey::Free::operator()(EVP_PKEY *Key) const
{
    EVP_PKEY_free(Key);
}

SigningKey::SigningKey()
    : m_key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"))
{
}

SigningKey::~SigningKey() = default;

QString SigningKey::publicKeyBase64() const
{
    // An Ed25519 public key is 32 bytes; the call sets size to the length it wrote, and left()
    // trims to that length.
    QByteArray raw(32, '\0');
    size_t size = size_t(raw.size());
    EVP_PKEY_get_raw_public_key(m_key.get(), reinterpret_cast<unsigned char *>(raw.data()), &size);
    return QString::fromLatin1(raw.left(qsizetype(size)).toBase64());
}

QByteArray SigningKey::sign(const QByteArray &Data) const
{
    // An Ed25519 signature is 64 bytes; if init or signing fails, the array is cleared, so callers
    // get an empty signature rather than zeros.
    QByteArray signature(64, '\0');
    size_t size = size_t(signature.size());
    EVP_MD_CTX *context = EVP_MD_CTX_new();
    // Ed25519 takes no separate digest, so the digest argument is null and EVP_DigestSign signs
    // the data itself in one call.
    if (EVP_DigestSignInit(context, nullptr, nullptr, nullptr, m_key.get()) != 1
        || EVP_DigestSign(context, reinterpret_cast<unsigned char *>(signature.data()), &size,
               reinterpret_cast<const unsigned char *>(Data.constData()), size_t(Data.size()))
            != 1)
        signature.clear();
    EVP_MD_CTX_free(context);
    return signature;
}

QByteArray SigningKey::privatePem() const
{
    BIO *bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(bio, m_key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    const QByteArray pem(data, qsizetype(size));
    BIO_free(bio);
    return pem;
}
