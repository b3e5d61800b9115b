#pragma once

#include "EmailBase.h"

#include <memory>

// Where senders and the providers' server presets come from.
class TQvrEnviarEmail {
public:
    // A new sender for geDireto; no other kind of sender exists here (nullptr).
    static std::unique_ptr<TQvrEnviarEmailBase> GetEnviarEmail(TQvrGerenciadorEmailFactory GerenciadorEmail);
    static TQvrSmtpDefault GetSmtpDefault(TQvrSmtpServers AServer);
};
