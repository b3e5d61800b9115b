#pragma once

#include "ObjBase.h"

// The e-mail account that sends order confirmations. The password lives in the
// OS credential store: PASSWRD stays empty (older versions kept it encoded there).
class TObjCfgemails : public TObjBase
{
public:
    TObjCfgemails();
    static const TTableDef &Definition();

    QVR_COLUMN_INT(Idemail, 0)
    QVR_COLUMN_TEXT(Email, 1)
    QVR_COLUMN_TEXT(Login, 2)
    QVR_COLUMN_TEXT(Passwrd, 3)
    QVR_COLUMN_TEXT(Serversmtp, 4)
    QVR_COLUMN_SMALLINT(Autenticado, 5)
    QVR_COLUMN_INT(PortaEnvio, 6)
    QVR_COLUMN_TEXT(Assinatura, 7)
    // Connection security: 0 none, 1 SSL, 2 TLS.
    QVR_COLUMN_SMALLINT(Cripto, 8)
};
