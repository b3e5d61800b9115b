#pragma once

#include <QString>
#include <QUrl>
#include <QVariant>

// The updater's settings, read from the program's settings file
// (QuiveroRepresentantes.conf beside the programs, INI format). The updater only
// reads it: the program writes the file with its defaults at its first start.
class TUpdateSettings {
public:
    struct Setting {
        const char *key;
        QVariant defaultValue;
    };

    // Where packages are fetched from: the package name is appended to it. The
    // program's settings declare the same key and default.
    static const Setting BaseAddress;
    // A PEM file of certificate authorities trusted besides the system's ones.
    static const Setting CaFile;
    // Longest silence, in seconds, while waiting for the server.
    static const Setting TimeoutSeconds;
    // The deployer's Ed25519 public key (the raw 32 bytes in Base64). With it every
    // package must carry its signature; without it only https is accepted.
    static const Setting PublicKey;

    static QString FileName() { return QStringLiteral("QuiveroRepresentantes.conf"); }

    // Reads the settings file of the program directory ProgramDir.
    explicit TUpdateSettings(const QString &ProgramDir);

    // The base address with a trailing "/", so that a name resolves beneath it.
    QUrl BaseUrl() const;
    QString CaFilePath() const;
    int TimeoutMs() const;
    QString PublicKeyBase64() const;

private:
    QVariant value(const Setting &setting) const;

    QString m_file;
    QString m_programDir;
};
