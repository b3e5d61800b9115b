/*
 * Holds e-mail settings whose setters also validate: each one trims and stores its value, and an
 * empty value adds a line to the object's error text and raises its error count. MensagemErro
 * returns those lines, headed by the count whenever errors were counted. The SMTP settings own a
 * user, and the sending settings own the SMTP settings; each SetDefault clears its own fields and
 * errors, then resets the object it owns. Each object keeps its own error list, so a user's errors
 * never appear in the message of the SMTP object holding it.
 */
#include "EmailBase.h"

#include <QFileInfo>

namespace {
const QString kNaoInformado = QStringLiteral("não informado(a)");
const QString kDoUsuario = QStringLiteral("do Usuário");
} // namespace

TQvrEmailBase::TQvrEmailBase()
{
    // The qualified call runs this class's own SetDefault.
    TQvrEmailBase::SetDefault();
}

void TQvrEmailBase::SetDefault()
{
    LimparMensagemErro();
}

void TQvrEmailBase::LimparMensagemErro()
{
    FMensagemErro.clear();
    FTotalErros = 0;
}

QString TQvrEmailBase::MensagemErro() const
{
    if (FTotalErros > 0 && !FMensagemErro.isEmpty())
        return QStringLiteral("Encontrado(s) \"%1\" erro(s) de validação:").arg(FTotalErros) + QStringLiteral("\r\r")
            + FMensagemErro;
    return FMensagemErro;
}

void TQvrEmailBase::SetMensagemErro(const QString &Value)
{
    // Appends a line without counting it, so text added only here comes back without the header.
    FMensagemErro += Value.trimmed() + QStringLiteral("\r\n");
}

void TQvrEmailBase::AddErro(const QStringList &pieces)
{
    // The pieces are joined with spaces after "* ", so an empty name gives "* Nome do Usuário não
    // informado(a)".
    AddErroLinha(QStringLiteral("* ") + pieces.join(QLatin1Char(' ')));
}

void TQvrEmailBase::AddErroLinha(const QString &line)
{
    ++FTotalErros;
    SetMensagemErro(line);
}

TQvrEmailUsuarioBase::TQvrEmailUsuarioBase()
{
    TQvrEmailUsuarioBase::SetDefault();
}

void TQvrEmailUsuarioBase::SetDefault()
{
    TQvrEmailBase::SetDefault();
    FEmail.clear();
    FLogin.clear();
    FNome.clear();
    FSenha.clear();
}

void TQvrEmailUsuarioBase::SetEmail(const QString &Value)
{
    FEmail = Value.trimmed();
    if (FEmail.isEmpty())
        AddErro({ QStringLiteral("e-mail"), kDoUsuario, kNaoInformado });
}

void TQvrEmailUsuarioBase::SetLogin(const QString &Value)
{
    FLogin = Value.trimmed();
    if (FLogin.isEmpty())
        AddErro({ QStringLiteral("Login"), kDoUsuario, kNaoInformado });
}

void TQvrEmailUsuarioBase::SetNome(const QString &Value)
{
    FNome = Value.trimmed();
    if (FNome.isEmpty())
        AddErro({ QStringLiteral("Nome"), kDoUsuario, kNaoInformado });
}

void TQvrEmailUsuarioBase::SetSenha(const QString &Value)
{
    FSenha = Value.trimmed();
    if (FSenha.isEmpty())
        AddErro({ QStringLiteral("Senha"), kDoUsuario, kNaoInformado });
}

TQvrEmailSmtpBase::TQvrEmailSmtpBase()
    : FUsuario(std::make_unique<TQvrEmailUsuarioBase>())
{
    TQvrEmailSmtpBase::SetDefault();
}

void TQvrEmailSmtpBase::SetDefault()
{
    TQvrEmailBase::SetDefault();
    FServerSmtp.clear();
    FAutenticado = false;
    // A reset port goes to 25, and the reset also clears the owned user's fields and errors.
    FPorta = 25;
    FUsuario->SetDefault();
}

void TQvrEmailSmtpBase::SetServerSmtp(const QString &Value)
{
    FServerSmtp = Value.trimmed();
    if (FServerSmtp.isEmpty())
        AddErro({ QStringLiteral("Servidor Smtp"), kNaoInformado });
}

void TQvrEmailSmtpBase::SetPorta(int Value)
{
    FPorta = Value;
    // Only 0 is flagged; negative or out-of-range ports are stored without an error.
    if (FPorta == 0)
        AddErro({ QStringLiteral("Porta do Servidor Smtp"), kNaoInformado });
}

TQvrSmtpEncryption TQvrEmailSmtpBase::GetCriptografiaServerSmtp() const
{
    // Matching is by substring and ignores case, so any host containing the first domain gets SSL,
    // either of the other two gets TLS, and all others get none.
    if (FServerSmtp.contains(QLatin1String("gmail.com"), Qt::CaseInsensitive))
        return TQvrSmtpEncryption::ecSSL;
    if (FServerSmtp.contains(QLatin1String("hotmail.com"), Qt::CaseInsensitive)
        || FServerSmtp.contains(QLatin1String("outlook.com"), Qt::CaseInsensitive))
        return TQvrSmtpEncryption::ecTLS;
    return TQvrSmtpEncryption::ecNone;
}

TQvrEnviarEmailBase::TQvrEnviarEmailBase()
    : FServerSmtp(std::make_unique<TQvrEmailSmtpBase>())
{
    TQvrEnviarEmailBase::SetDefault();
}

void TQvrEnviarEmailBase::SetDefault()
{
    TQvrEmailBase::SetDefault();
    FDestinoPara.clear();
    FDestinoCc.clear();
    FAssunto.clear();
    FCorpo.clear();
    FEnviarEmailAgrupado = false;
    FServerSmtp->SetDefault();
    FAnexos.clear();
}

void TQvrEnviarEmailBase::SetDestinoPara(const QString &Value)
{
    FDestinoPara = Value.trimmed();
    if (FDestinoPara.isEmpty())
        AddErro({ QStringLiteral("e-mail do destinatário (Para)"), kNaoInformado });
}

void TQvrEnviarEmailBase::SetDestinoCc(const QString &Value)
{
    FDestinoCc = Value.trimmed();
    if (FDestinoCc.isEmpty())
        AddErro({ QStringLiteral("e-mail do destinatário (Cc)"), kNaoInformado });
}

void TQvrEnviarEmailBase::SetAssunto(const QString &Value)
{
    FAssunto = Value.trimmed();
    if (FAssunto.isEmpty())
        AddErro({ QStringLiteral("Descrição do Assunto"), kNaoInformado });
}

void TQvrEnviarEmailBase::SetCorpo(const QString &Value)
{
    // The body is not trimmed, so text made only of spaces is stored and raises no error.
    FCorpo = Value;
    if (FCorpo.isEmpty())
        AddErro({ QStringLiteral("Descrição do Corpo(Detalhes) do e-mail"), kNaoInformado });
}

void TQvrEnviarEmailBase::SetAnexo(const QString &Arquivo)
{
    const QString path = Arquivo.trimmed();
    // A blank path is ignored and raises no error.
    if (path.isEmpty())
        return;
    if (QFileInfo(path).isFile())
        FAnexos.append(path);
    else
        AddErro({ QStringLiteral("Anexo \"%1\" não encontrado").arg(path) });
}
