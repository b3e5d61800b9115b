#pragma once

#include <QString>
#include <QVariant>

// Settings file beside the program (QuiveroRepresentantes.conf, INI format).
// Values that must not be built into the code live here; each setting is
// declared once with its key and default. The file is written with the
// defaults on first use and kept readable by its owner only.
class TQvrSettings
{
public:
    struct Setting
    {
        const char *key;
        QVariant defaultValue;
    };

    static const Setting LocalDatabasePassword;
    // The text agreed with the back office from which the connection's
    // authentication user and password are derived.
    static const Setting BackOfficeAuthConstant;
    // Longest silence, in seconds, while waiting for a back-office reply.
    static const Setting BackOfficeReadTimeout;
    // Largest back-office reply accepted, in megabytes.
    static const Setting BackOfficeMaxReplyMB;
    // PEM file of the certificate authorities trusted for an https back office
    // besides the system's; empty for the system's only.
    static const Setting BackOfficeCaFile;
    // Connections, each with a session of its own, over which a synchronization step
    // spreads the server calls it makes for every row (1 to 16; 1: none besides the
    // run's own).
    static const Setting BackOfficeParallelCalls;
    // The key text mixed into the stored e-mail password.
    static const Setting EmailCipherKey;
    // PEM file of the certificate authorities trusted for the SMTP server
    // besides the system's; empty for the system's only.
    static const Setting EmailCaFile;
    // Longest time, in seconds, a whole SMTP exchange may take.
    static const Setting EmailTimeoutSeconds;
    // Where the updater fetches update packages from (it reads this key itself).
    static const Setting UpdateBaseAddress;
    // The deployer's public key that update packages are checked against (the
    // updater reads it itself); empty accepts only https.
    static const Setting UpdatePublicKey;
    // The deployer's company line in the main window's footer (name, address,
    // telephone, e-mail separated by " | "); empty shows nothing.
    static const Setting CompanyLine;
    // Free space, in megabytes, the disk of the local database must have before a
    // schema update and before a synchronization starts.
    static const Setting SchemaUpdateMinFreeMB;
    static const Setting SyncMinFreeMB;

    static QString FilePath();
    static QVariant Value(const Setting &setting);
    // The value as text; an unquoted value with commas, which the INI format
    // reads as a list, comes back joined with ", ".
    static QString Text(const Setting &setting);
    // Writes every declared setting that is missing from the file.
    static void EnsureFile();
};
