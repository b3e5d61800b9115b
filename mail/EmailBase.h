#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

enum class TQvrSmtpServers { ssNone, ssHotmail, ssGmail, ssYahoo, ssUol, ssBol, ssTerra };
enum class TQvrSmtpEncryption { ecNone, ecSSL, ecTLS };
enum class TQvrGerenciadorEmailFactory { geDireto, geOutlookExpress, geLiveEmail, geOutlookOffice };

struct TQvrSmtpDefault {
    QString SmtpServer;
    int Port = 25;
    bool Authentication = false;
    TQvrSmtpEncryption Encryption = TQvrSmtpEncryption::ecNone;
};

// Counts validation errors and keeps one message line per error. Setters of the
// descendants validate as they store, so a caller sets everything and then asks once.
class TQvrEmailBase {
public:
    TQvrEmailBase();
    virtual ~TQvrEmailBase() = default;
    TQvrEmailBase(const TQvrEmailBase &) = delete;
    TQvrEmailBase &operator=(const TQvrEmailBase &) = delete;

    virtual void SetDefault();
    bool IsValidar() const { return FTotalErros == 0; }
    void LimparMensagemErro();
    int TotalErros() const { return FTotalErros; }

    // With errors, the lines come after a header that counts them.
    QString MensagemErro() const;
    // Appends the trimmed text as one line.
    void SetMensagemErro(const QString &Value);

protected:
    // One more error, described by the pieces joined with single spaces after "* ".
    void AddErro(const QStringList &pieces);
    void AddErroLinha(const QString &line);

    int FTotalErros = 0;
    QString FMensagemErro;
};

class TQvrEmailUsuarioBase : public TQvrEmailBase {
public:
    TQvrEmailUsuarioBase();
    void SetDefault() override;

    void SetEmail(const QString &Value);
    void SetLogin(const QString &Value);
    void SetNome(const QString &Value);
    void SetSenha(const QString &Value);
    QString GetEmail() const { return FEmail; }
    QString GetLogin() const { return FLogin; }
    QString GetNome() const { return FNome; }
    QString GetSenha() const { return FSenha; }

private:
    QString FEmail;
    QString FLogin;
    QString FNome;
    QString FSenha;
};

class TQvrEmailSmtpBase : public TQvrEmailBase {
public:
    TQvrEmailSmtpBase();
    void SetDefault() override;

    void SetServerSmtp(const QString &Value);
    void SetPorta(int Value);
    void SetAutenticado(bool Value) { FAutenticado = Value; }
    // The stored form: 1 is authenticated.
    void SetAutenticado(qint16 Value) { FAutenticado = Value == 1; }
    void SetCriptografia(TQvrSmtpEncryption Value) { FCriptografia = Value; }
    QString GetServerSmtp() const { return FServerSmtp; }
    int GetPorta() const { return FPorta; }
    bool IsAutenticado() const { return FAutenticado; }
    TQvrSmtpEncryption GetCriptografia() const { return FCriptografia; }
    TQvrEmailUsuarioBase &Usuario() { return *FUsuario; }
    const TQvrEmailUsuarioBase &Usuario() const { return *FUsuario; }

    // The security a known provider's host needs: SSL for Gmail, TLS for Hotmail/Outlook.
    TQvrSmtpEncryption GetCriptografiaServerSmtp() const;

private:
    QString FServerSmtp;
    bool FAutenticado = false;
    int FPorta = 25;
    std::unique_ptr<TQvrEmailUsuarioBase> FUsuario;
    TQvrSmtpEncryption FCriptografia = TQvrSmtpEncryption::ecNone;
};

// One message: recipients, subject, HTML body and attachments, and the server to send it through.
class TQvrEnviarEmailBase : public TQvrEmailBase {
public:
    TQvrEnviarEmailBase();
    void SetDefault() override;
    // Sends synchronously; false leaves the reasons in MensagemErro.
    virtual bool EnviarEmail() = 0;
    // Asks a sending under way on another thread to give up; it ends with a failure.
    void Cancelar() { FCancelado = true; }
    bool Cancelado() const { return FCancelado; }

    void SetDestinoPara(const QString &Value);
    void SetDestinoCc(const QString &Value);
    void SetAssunto(const QString &Value);
    void SetCorpo(const QString &Value);
    // Adds an existing file; an empty path is ignored.
    void SetAnexo(const QString &Arquivo);
    void SetEnviarEmailAgrupado(bool Value) { FEnviarEmailAgrupado = Value; }
    QString GetDestinoPara() const { return FDestinoPara; }
    QString GetDestinoCc() const { return FDestinoCc; }
    QString GetAssunto() const { return FAssunto; }
    QString GetCorpo() const { return FCorpo; }
    QStringList GetAnexos() const { return FAnexos; }
    bool GetEnviarEmailAgrupado() const { return FEnviarEmailAgrupado; }
    TQvrEmailSmtpBase &ServerSmtp() { return *FServerSmtp; }
    const TQvrEmailSmtpBase &ServerSmtp() const { return *FServerSmtp; }

private:
    QString FDestinoPara;
    QString FDestinoCc;
    QString FAssunto;
    QString FCorpo;
    QStringList FAnexos;
    bool FEnviarEmailAgrupado = false;
    std::unique_ptr<TQvrEmailSmtpBase> FServerSmtp;
    std::atomic<bool> FCancelado { false };
};
