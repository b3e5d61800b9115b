/*
 * Hands out senders and provider presets. GetEnviarEmail builds a new direct SMTP sender for
 * geDireto, and GetSmtpDefault maps a provider to its host, port, authentication and security. The
 * caller owns the sender and copies a preset into the sender's server settings.
 */
#include "EnviarEmail.h"

#include "EnviarEmailDireto.h"

std::unique_ptr<TQvrEnviarEmailBase> TQvrEnviarEmail::GetEnviarEmail(TQvrGerenciadorEmailFactory GerenciadorEmail)
{
    if (GerenciadorEmail == TQvrGerenciadorEmailFactory::geDireto)
        return std::make_unique<TQvrEnviarEmailDireto>();
    // Any other manager kind yields nullptr, so a caller must check the result before using it.
    return nullptr;
}

TQvrSmtpDefault TQvrEnviarEmail::GetSmtpDefault(TQvrSmtpServers AServer)
{
    using E = TQvrSmtpEncryption;
    switch (AServer) {
    case TQvrSmtpServers::ssNone:
        break;
    case TQvrSmtpServers::ssHotmail:
        return { QStringLiteral("smtp-mail.outlook.com"), 587, true, E::ecTLS };
    case TQvrSmtpServers::ssGmail:
        return { QStringLiteral("smtp.gmail.com"), 587, true, E::ecTLS };
    case TQvrSmtpServers::ssYahoo:
        return { QStringLiteral("smtp.mail.yahoo.com"), 465, true, E::ecSSL };
    case TQvrSmtpServers::ssUol:
        return { QStringLiteral("smtps.uol.com.br"), 587, true, E::ecNone };
    case TQvrSmtpServers::ssBol:
        return { QStringLiteral("smtps.bol.com.br"), 587, true, E::ecNone };
    case TQvrSmtpServers::ssTerra:
        return { QStringLiteral("smtp.terra.com.br"), 587, true, E::ecNone };
    }
    // ssNone gets no host, port 25, no authentication and no encryption.
    return { QString(), 25, false, E::ecNone };
}
