/*
 * Checks the verification of a detached package signature against a Base64 public key. SigningKey
 * makes fresh key pairs for the deployer and for another party; the verifier must accept only the
 * deployer's signature over the exact bytes of the file, and must reject keys that do not decode
 * to 32 bytes.
 */
#include "UpdateSignature.h"
#include "SigningKey.h"
#include "UpdaterTestSupport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace UpdaterTest;

TEST(UpdateSignature, OnlyTheDeployersSignatureOfTheseBytesVerifies)
{
    QTemporaryDir dir;
    const QString package = dir.filePath(QStringLiteral("QuiveroRepresentantes_.zip"));
    const QByteArray bytes = "PK\x03\x04 the package";
    writeFile(package, bytes);
    const SigningKey deployer;
    const SigningKey other;
    QByteArray flipped = deployer.sign(bytes);
    // One bit flipped inside an otherwise valid signature.
    flipped[10] = char(flipped[10] ^ 1);
    const struct {
        const char *what;
        QByteArray signature;
        bool valid;
    } cases[] = {
        { "the deployer's signature", deployer.sign(bytes), true },
        { "of other bytes", deployer.sign(bytes + "x"), false },
        { "by another key", other.sign(bytes), false },
        { "one bit changed", flipped, false },
        { "cut short", deployer.sign(bytes).left(63), false },
        { "empty", QByteArray(), false },
    };
    const TUpdateSignature signature(deployer.publicKeyBase64());
    ASSERT_TRUE(signature.IsKeyValid());
    for (const auto &c : cases)
        EXPECT_EQ(signature.Verify(package, c.signature), c.valid) << c.what;
    // A missing file fails even against the signature of empty bytes, so it is not read as empty
    // content.
    EXPECT_FALSE(signature.Verify(dir.filePath(QStringLiteral("missing.zip")), deployer.sign(QByteArray())));
}

TEST(UpdateSignature, KeyThatIsNotA32ByteBase64Text_IsNotUsable)
{
    const SigningKey key;
    // Whitespace around the key is trimmed.
    EXPECT_TRUE(TUpdateSignature(QStringLiteral("  ") + key.publicKeyBase64() + QStringLiteral(" ")).IsKeyValid());
    // Keys that decode to 31 or 33 bytes are refused as well as text that is not Base64, so the
    // length has to be exactly 32.
    for (const QString &text : { QString(), QStringLiteral("not base64 at all!"),
             QString::fromLatin1(QByteArray(31, 'k').toBase64()), QString::fromLatin1(QByteArray(33, 'k').toBase64()) })
        EXPECT_FALSE(TUpdateSignature(text).IsKeyValid()) << text.toStdString();
}
