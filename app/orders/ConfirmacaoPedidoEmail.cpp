/*
 * Reads the sending account and builds a ready direct sender from it. The account read by LerConta
 * is passed to Preparar along with the password and the message parts.
 */
#include "ConfirmacaoPedidoEmail.h"

#include "DbaCfgemails.h"
#include "EmailBase.h"
#include "EnviarEmail.h"
#include "ObjCfgemails.h"

namespace {

constexpr int kIdEmail = 1;

} // namespace

bool TConfirmacaoPedidoEmail::LerConta(TObjCfgemails &AConta)
{
    TDbaCfgemails table;
    table.SetObject(&AConta);
    // The account is reset to defaults and given id 1 before Select reads into it; the return
    // value is Select's.
    AConta.Default();
    AConta.SetIdemail(kIdEmail);
    return table.Select(true);
}

QString TConfirmacaoPedidoEmail::Assunto(const QString &APedido)
{
    return QStringLiteral("Confirmação de Pedido Nº ") + APedido;
}

std::unique_ptr<TQvrEnviarEmailBase> TConfirmacaoPedidoEmail::Preparar(const TObjCfgemails &AConta,
    const QString &ASenha, const QString &APara, const QString &AAssunto, const QString &ACorpo, const QString &AAnexo)
{
    std::unique_ptr<TQvrEnviarEmailBase> sender = TQvrEnviarEmail::GetEnviarEmail(TQvrGerenciadorEmailFactory::geDireto);
    sender->SetDefault();
    TQvrEmailUsuarioBase &usuario = sender->ServerSmtp().Usuario();
    usuario.SetEmail(AConta.GetEmail());
    usuario.SetLogin(AConta.GetLogin());
    usuario.SetNome(AConta.GetEmail());
    usuario.SetSenha(ASenha);
    TQvrEmailSmtpBase &smtp = sender->ServerSmtp();
    smtp.SetServerSmtp(AConta.GetServersmtp());
    smtp.SetAutenticado(AConta.GetAutenticado());
    smtp.SetPorta(AConta.GetPortaEnvio());
    const int cripto = AConta.GetCripto();
    // Only 0 to 2 are cast to the encryption enum; any other stored value, such as 5, means no
    // encryption.
    smtp.SetCriptografia(cripto >= 0 && cripto <= 2 ? static_cast<TQvrSmtpEncryption>(cripto) : TQvrSmtpEncryption::ecNone);
    sender->SetDestinoPara(APara);
    // The account's own address is copied on every confirmation.
    sender->SetDestinoCc(AConta.GetEmail());
    sender->SetAssunto(AAssunto);
    sender->SetCorpo(ACorpo);
    sender->SetAnexo(AAnexo);
    sender->SetEnviarEmailAgrupado(false);
    return sender;
}
