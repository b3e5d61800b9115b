/*
 * Keeps the e-mail password in the credential store under a key made from the open database's
 * absolute file path, so each local database has its own entry. Read falls back to the old encoded
 * column only when the store has nothing. Write stores the password, or removes it when it is
 * empty. IsAvailable makes one read first, so its answer reflects a real call.
 */
#include "CfgEmailSenha.h"

#include "DBConnection.h"
#include "DbaCommon.h"
#include "QvrCredentialStore.h"

#include <QFileInfo>

QString TCfgEmailSenha::key()
{
    const TDBConnection *connection = TDBConnection::Instance();
    // With no connection or no database file there is no key, so Read gives only the decrypted
    // fallback and Write returns false.
    if (!connection || connection->DB_Database().isEmpty())
        return {};
    return QStringLiteral("CFGEMAILS#") + QFileInfo(connection->DB_Database()).absoluteFilePath();
}

QString TCfgEmailSenha::Read(const QString &APasswrd)
{
    const QString stored = key().isEmpty() ? QString() : TQvrCredentialStore::Read(key());
    // A stored password wins; decrypting happens only when the store gave nothing and the column
    // still holds a value.
    if (!stored.isEmpty() || APasswrd.isEmpty())
        return stored;
    return TDbaCommon::Decrypt(APasswrd, TDbaCommon::GetKeyCfgEmail());
}

bool TCfgEmailSenha::Write(const QString &ASenha)
{
    if (key().isEmpty())
        return false;
    return ASenha.isEmpty() ? TQvrCredentialStore::Remove(key()) : TQvrCredentialStore::Write(key(), ASenha);
}

bool TCfgEmailSenha::IsAvailable()
{
    // The store is known to be missing only after a call to it failed.
    if (TQvrCredentialStore::IsAvailable() && !key().isEmpty())
        TQvrCredentialStore::Read(key());
    return TQvrCredentialStore::IsAvailable();
}
