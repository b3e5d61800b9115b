/*
 * Keeps program settings in an INI file in the application directory, where each Setting pairs a
 * key with a default value. EnsureFile writes every setting listed in kAllSettings that the file
 * lacks. Value calls it before each read, so a missing key is filled with its default before it is
 * looked up.
 */
#include "QvrSettings.h"

#include "QVRDir.h"

#include <QFile>
#include <QSettings>

const TQvrSettings::Setting TQvrSettings::LocalDatabasePassword{"Database/Password", QStringLiteral("plomvarte")};

namespace {
const TQvrSettings::Setting *const kAllSettings[] = {
    &TQvrSettings::LocalDatabasePassword,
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
        if (!settings.contains(key)) {
            settings.setValue(key, setting->defaultValue);
            added = true;
        }
    }
    // The file is written and restricted to owner read and write only when a default was added, so
    // a file that already has every key is left untouched.
    if (added) {
        settings.sync();
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
}

QVariant TQvrSettings::Value(const Setting &setting)
{
    EnsureFile();
    QSettings settings(FilePath(), QSettings::IniFormat);
    return settings.value(QString::fromLatin1(setting.key), setting.defaultValue);
}

QString TQvrSettings::Text(const Setting &setting)
{
    return Value(setting).toString();
}
