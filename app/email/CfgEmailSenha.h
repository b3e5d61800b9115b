#pragma once

#include <QString>

// The password of the e-mail account. It lives in the OS credential store, one per
// local database (as CFGEMAILS is); the PASSWRD column holds no secret.
class TCfgEmailSenha {
public:
    // The stored password; a row written by an older version still carries it encoded
    // in PASSWRD (`APasswrd`), which is read when the store has none.
    static QString Read(const QString &APasswrd = QString());
    // An empty password removes the stored one; false when it could not be kept.
    static bool Write(const QString &ASenha);
    // False when this computer has no reachable credential store.
    static bool IsAvailable();

private:
    static QString key();
};
