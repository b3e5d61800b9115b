#pragma once

#include "EmailBase.h"

// Sends straight to the SMTP server over libcurl. EnviarEmail blocks until the
// server took the message or the attempt failed, and touches no Qt GUI object,
// so callers may run it on a worker thread.
class TQvrEnviarEmailDireto : public TQvrEnviarEmailBase {
public:
    // Reads the CA file and the time limit from the settings: create the sender on the thread that owns them.
    TQvrEnviarEmailDireto();
    bool EnviarEmail() override;

    // PEM file of certificate authorities trusted besides the system's; empty for the system's only.
    // A relative name is taken from the program directory.
    QString CaFile() const { return m_caFile; }
    void SetCaFile(const QString &path) { m_caFile = path; }

private:
    // Adds the errors of the account and the server, and of recipients that cannot go into a header.
    bool validarEnvio();
    // What went wrong, or empty when the server took the message.
    QString enviar() const;

    QString m_caFile;
    long m_timeoutMs;
};
