/*
 * Checks that the updater's settings reader and the main program's settings agree on key names,
 * defaults and file name, and how the updater normalizes what it reads. One TUpdateSettings object
 * is created and the file is then rewritten under it, so each accessor is expected to read the
 * current file rather than a copy taken at construction.
 */
#include "UpdateSettings.h"
#include "QvrSettings.h"
#include "TempProgramDir.h"
#include "UpdaterTestSupport.h"

#include <gtest/gtest.h>

#include <QFileInfo>

using namespace UpdaterTest;

TEST(UpdateSettings, ProgramSettingsFile_IsTheOneTheUpdaterReads)
{
    // The two programs declare the key each; they must agree on name and default.
    EXPECT_STREQ(TUpdateSettings::BaseAddress.key, TQvrSettings::UpdateBaseAddress.key);
    EXPECT_EQ(TUpdateSettings::BaseAddress.defaultValue, TQvrSettings::UpdateBaseAddress.defaultValue);
    EXPECT_STREQ(TUpdateSettings::PublicKey.key, TQvrSettings::UpdatePublicKey.key);
    EXPECT_EQ(TUpdateSettings::PublicKey.defaultValue, TQvrSettings::UpdatePublicKey.defaultValue);
    EXPECT_EQ(TUpdateSettings::FileName(), QFileInfo(TQvrSettings::FilePath()).fileName());

    TempProgramDir dir;
    // The main program writes its settings file with its defaults, and the updater must find the
    // same base address there.
    TQvrSettings::EnsureFile();
    const TUpdateSettings settings(dir.path());
    EXPECT_EQ(settings.BaseUrl().toString(), TQvrSettings::Text(TQvrSettings::UpdateBaseAddress));
    writeSettings(dir.path(),
        { { QString::fromLatin1(TUpdateSettings::BaseAddress.key),
            QStringLiteral(" http://updates.example:8080/pub ") } });
    // Surrounding spaces are trimmed and a trailing slash is added to the path.
    EXPECT_EQ(settings.BaseUrl().toString(), QStringLiteral("http://updates.example:8080/pub/"));
    // The key as a deployer pastes it: Base64 with "+", "/" and "=" kept whole.
    EXPECT_TRUE(settings.PublicKeyBase64().isEmpty());
    // Trimming must remove the leading space without turning "+" into a space or dropping the "="
    // padding.
    const QString key = QStringLiteral("q+/k0Xy1ZfzYlW1HdmS3Hx4K9c2Xb9h7Kk5p3j8gS0E=");
    writeSettings(
        dir.path(), { { QString::fromLatin1(TUpdateSettings::PublicKey.key), QString(QStringLiteral(" ") + key) } });
    EXPECT_EQ(settings.PublicKeyBase64(), key);
}

TEST(UpdateSettings, TimeoutAndAuthorities_FallBackToSaneValues)
{
    TempProgramDir dir;
    const TUpdateSettings settings(dir.path());
    EXPECT_EQ(settings.TimeoutMs(), 30000);
    EXPECT_TRUE(settings.CaFilePath().isEmpty());
    const struct {
        QVariant value;
        int ms;
    } cases[] = { { 5, 5000 }, { 0, 30000 }, { -3, 30000 }, { QStringLiteral("abc"), 30000 }, { 999999, 3600000 } };
    for (const auto &c : cases) {
        writeSettings(dir.path(), { { QString::fromLatin1(TUpdateSettings::TimeoutSeconds.key), c.value } });
        EXPECT_EQ(settings.TimeoutMs(), c.ms) << c.value.toString().toStdString();
    }
    writeSettings(dir.path(), { { QString::fromLatin1(TUpdateSettings::CaFile.key), QStringLiteral("certs/ca.pem") } });
    // A relative CA path is resolved against the program directory; an absolute one is kept as it
    // is.
    EXPECT_EQ(settings.CaFilePath(), dir.path() + QStringLiteral("/certs/ca.pem"));
    writeSettings(
        dir.path(), { { QString::fromLatin1(TUpdateSettings::CaFile.key), QStringLiteral("/etc/qvr/ca.pem") } });
    EXPECT_EQ(settings.CaFilePath(), QStringLiteral("/etc/qvr/ca.pem"));
}
