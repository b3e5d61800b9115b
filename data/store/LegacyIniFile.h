#pragma once

#include <QHash>
#include <QString>

// Read-only access to a Windows INI file (the legacy settings file):
// section and key names are case-insensitive, values are trimmed, and a
// value that cannot be read falls back to the caller's default.
class TLegacyIniFile
{
public:
    explicit TLegacyIniFile(const QString &path);

    QString ReadString(const QString &section, const QString &key, const QString &defaultValue) const;
    int ReadInteger(const QString &section, const QString &key, int defaultValue) const;
    // Dates in the Brazilian regional format (dd/mm/yyyy, optionally with the time).
    double ReadDateTime(const QString &section, const QString &key, double defaultValue) const;

private:
    bool find(const QString &section, const QString &key, QString *value) const;

    QHash<QString, QString> m_values; // "section\nkey", both lower-cased
};
