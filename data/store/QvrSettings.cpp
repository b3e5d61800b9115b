/*
 * Declares each setting's key and default, lists them all for the file check, and reads values
 * from the INI file in the application folder. Every read first calls EnsureFile, which opens the
 * file and adds any declared key it lacks, with that key's default. Only when something was added
 * does it sync the file and narrow its permissions to owner read and write. Value then opens a
 * fresh QSettings on the same path and falls back to the declared default when the key is absent.
 * Text turns the list that an INI value can become back into one string.
 */
#include "QvrSettings.h"

#include "QVRDir.h"

#include <QFile>
#include <QSettings>

const TQvrSettings::Setting TQvrSettings::LocalDatabasePassword{"Database/Password", QStringLiteral("plomvarte")};
const TQvrSettings::Setting TQvrSettings::BackOfficeAuthConstant{
    "BackOffice/AuthConstant", QStringLiteral("5A17C3E90B4D28F61E7A93C05D8B2F46A1C9E3570B8D24F69E1A7C35B0D84F2E")};
const TQvrSettings::Setting TQvrSettings::BackOfficeReadTimeout{"BackOffice/ReadTimeoutSeconds", 120};
const TQvrSettings::Setting TQvrSettings::BackOfficeMaxReplyMB{"BackOffice/MaxReplyMB", 128};
const TQvrSettings::Setting TQvrSettings::BackOfficeCaFile{"BackOffice/CaFile", QString()};
const TQvrSettings::Setting TQvrSettings::BackOfficeParallelCalls{"BackOffice/ParallelCalls", 16};
const TQvrSettings::Setting TQvrSettings::EmailCipherKey{"Email/CipherKey",
                                                       QStringLiteral("[5C0FA2E9B4D17386E0A5C2F8D3B61749]")};
const TQvrSettings::Setting TQvrSettings::EmailCaFile{"Email/CaFile", QString()};
const TQvrSettings::Setting TQvrSettings::EmailTimeoutSeconds{"Email/TimeoutSeconds", 60};
const TQvrSettings::Setting TQvrSettings::UpdateBaseAddress{"Update/BaseAddress",
                                                          QStringLiteral("https://download.quivero.com.br/download/")};
const TQvrSettings::Setting TQvrSettings::UpdatePublicKey{"Update/PublicKey", QString()};
const TQvrSettings::Setting TQvrSettings::CompanyLine{"Footer/CompanyLine", QString()};
// The template with every script applied takes under 3 MB; a synchronization
// brings the whole catalogue with its pictures and grows the database and the
// logo folder with it.
const TQvrSettings::Setting TQvrSettings::SchemaUpdateMinFreeMB{"Disk/SchemaUpdateMinFreeMB", 64};
const TQvrSettings::Setting TQvrSettings::SyncMinFreeMB{"Disk/SyncMinFreeMB", 256};

namespace {
// The settings EnsureFile writes when they are missing; a setting left out of this list is never
// written to the file, though Value still returns its default.
const TQvrSettings::Setting *const kAllSettings[] = {
    &TQvrSettings::LocalDatabasePassword,
    &TQvrSettings::BackOfficeAuthConstant,
    &TQvrSettings::BackOfficeReadTimeout,
    &TQvrSettings::BackOfficeMaxReplyMB,
    &TQvrSettings::BackOfficeCaFile,
    &TQvrSettings::BackOfficeParallelCalls,
    &TQvrSettings::EmailCipherKey,
    &TQvrSettings::EmailCaFile,
    &TQvrSettings::EmailTimeoutSeconds,
    &TQvrSettings::UpdateBaseAddress,
    &TQvrSettings::UpdatePublicKey,
    &TQvrSettings::CompanyLine,
    &TQvrSettings::SchemaUpdateMinFreeMB,
    &TQvrSettings::SyncMinFreeMB,
};
} // namespace

QString TQvrSettings::FilePath()
{
    return TQVRDir::Combine(TQVRDir::PathApp(), QStringLiteral("QuiveroRepresentantes.conf"));
}

void TQvrSettings::EnsureFile()
{
    const QString path = FilePath();
    QSettings settings(path, QSettings::IniFormat);
    bool added = false;
    for (const Setting *setting : kAllSettings) {
        const QString key = QString::fromLatin1(setting->key);
        // Existing keys are kept as they are, even with an empty value; only absent keys get their
        // default.
        if (!settings.contains(key)) {
            settings.setValue(key, setting->defaultValue);
            added = true;
        }
    }
    // The file is synced and its permissions are set only when a key was added, so a complete file
    // keeps whatever permissions it already has.
    if (added) {
        settings.sync();
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
}

QVariant TQvrSettings::Value(const Setting &setting)
{
    // Runs on every read, so a deleted or partial file is refilled before the value is looked up.
    EnsureFile();
    QSettings settings(FilePath(), QSettings::IniFormat);
    // From the INI file a stored value comes back as text, not in the default's type, so callers
    // convert it, for example with toInt for the timeouts.
    return settings.value(QString::fromLatin1(setting.key), setting.defaultValue);
}

QString TQvrSettings::Text(const Setting &setting)
{
    const QVariant value = Value(setting);
    // Example: the unquoted value a,b,c reads as a three-item list and is returned as "a, b, c".
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}
