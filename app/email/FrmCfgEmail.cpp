/*
 * Edits the single e-mail configuration row through the base form's cycle. LoadRecord selects it
 * into FObjCfgEmail, ShowRecord copies it to the widgets, and SaveRecord validates and writes the
 * row with an empty password column before putting the password in the credential store. Picking a
 * provider fills server settings from its preset. The test button builds a direct sender from the
 * values on screen and sends through the wait window.
 */
#include "FrmCfgEmail.h"
#include "ui_FrmCfgEmail.h"

#include "CfgEmailSenha.h"
#include "CharCaseValidator.h"
#include "DbaCfgemails.h"
#include "DigitsValidator.h"
#include "EnviarEmail.h"
#include "EnviarEmailAguardando.h"
#include "QvrDialogs.h"

#include <QRegularExpressionValidator>

namespace {
const QString kNaoInformado = QStringLiteral(" Não Informado(a)");
const QString kTestar = QStringLiteral("Testar configurações");
// The only row used; ClearForm always puts this ID back in the key field.
constexpr int kIdEmail = 1;
} // namespace

TFrmCfgEmail::TFrmCfgEmail(QWidget *parent)
    : TFrmFormBaseCadastro(parent)
    , ui(std::make_unique<Ui::TFrmCfgEmail>())
    , FObjCfgEmail(std::make_unique<TObjCfgemails>())
    , FPerCfgEmail(std::make_unique<TDbaCfgemails>())
{
    auto *content = new QWidget(PanMaster());
    ui->setupUi(content);
    MasterLayout()->addWidget(content, 1);
    setObjectName(QStringLiteral("FrmCfgEmail"));
    setWindowTitle(QStringLiteral("Configuração de e-mail"));
    SetPrimaryKeyCaption(QStringLiteral("Código"));
    FPerCfgEmail->SetObject(FObjCfgEmail.get());
    for (const char *hidden : { "ActExcluir", "ActRetornar", "ActConsultar" })
        Action(QLatin1String(hidden))->setVisible(false);

    TCharCaseValidator::Apply(ui->EdtEmail, TCharCaseValidator::Case::Lower);
    TCharCaseValidator::Apply(ui->EdtServidor, TCharCaseValidator::Case::Lower);
    TDigitsValidator::Apply(ui->EdtPorta);
    // The password keeps the case it is typed in (edits without a rule type in upper case).
    ui->EdtSenha->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral(".*")), ui->EdtSenha));
    // No provider is selected at start, so nothing overwrites the server fields until one is
    // picked.
    ui->CmbSmtp->setCurrentIndex(-1);

    connect(ui->CmbSmtp, &QComboBox::activated, this, [this] { CmbSmtpCloseUp(); });
    connect(ui->BtnTestar, &QPushButton::clicked, this, [this] { BtnTestarClick(); });
    resize(600, 560);
    Initialize();
    // No lookup and no deletion on this window.
    SetStatusPanel(1, QString());
    SetStatusPanel(5, QString());
}

TFrmCfgEmail::~TFrmCfgEmail() = default;

void TFrmCfgEmail::ClearForm()
{
    TFrmFormBaseCadastro::ClearForm();
    ui->CmbSmtp->setCurrentIndex(-1);
    ui->EdtAssinatura->clear();
    ui->CbkAutenticado->setChecked(false);
    ui->CmbConexaoCriptografada->setCurrentIndex(0);
    // The key is set back to row 1 before LoadOrNew runs with it.
    EdtPrimaryKey()->setText(QString::number(kIdEmail));
    LoadOrNew(false, true);
    // IsAvailable probes the store with a read, so the warning shows only when a real call failed.
    ui->LabSenhaAviso->setVisible(!TCfgEmailSenha::IsAvailable());
    ui->EdtEmail->setFocus();
}

bool TFrmCfgEmail::LoadRecord()
{
    FObjCfgEmail->Default();
    FObjCfgEmail->SetIdemail(ToIntDef(EdtPrimaryKey()->text()));
    const bool found = FPerCfgEmail->Select(true);
    // The reason is copied whether or not the row was found, so a failed select leaves it for the
    // caller.
    FMessageError = FPerCfgEmail->MessageError();
    return found;
}

void TFrmCfgEmail::ShowRecord()
{
    TFrmFormBaseCadastro::ShowRecord();
    ui->EdtEmail->setText(FObjCfgEmail->GetEmail());
    // The old encoded PASSWRD value is passed along; it is decrypted only when the store has no
    // password for this database.
    ui->EdtSenha->setText(TCfgEmailSenha::Read(FObjCfgEmail->GetPasswrd()));
    ui->EdtServidor->setText(FObjCfgEmail->GetServersmtp());
    ui->EdtPorta->setText(QString::number(FObjCfgEmail->GetPortaEnvio()));
    ui->EdtAssinatura->setPlainText(FObjCfgEmail->GetAssinatura());
    // Stored as 1 or 0; any other value shows unchecked.
    ui->CbkAutenticado->setChecked(FObjCfgEmail->GetAutenticado() == 1);
    // The combo index is the stored number, the same one SaveRecord writes back.
    ui->CmbConexaoCriptografada->setCurrentIndex(FObjCfgEmail->GetCripto());
}

bool TFrmCfgEmail::ValidateRequiredFields()
{
    const std::pair<QLineEdit *, QLabel *> required[] = {
        { ui->EdtEmail, ui->LabEmail },
        { ui->EdtSenha, ui->LabSenha },
        { ui->EdtServidor, ui->LabServidor },
        { ui->EdtPorta, ui->LabPorta },
    };
    for (const auto &[edit, label] : required) {
        // Trimmed, so a field holding only spaces counts as empty.
        if (edit->text().trimmed().isEmpty()) {
            TQvrDialogs::Error(this, label->text() + kNaoInformado);
            return false;
        }
    }
    return true;
}

bool TFrmCfgEmail::SaveRecord()
{
    FMessageError.clear();
    if (!ValidateRequiredFields())
        return false;
    FObjCfgEmail->Default();
    FObjCfgEmail->SetIdemail(ToIntDef(EdtPrimaryKey()->text()));
    FObjCfgEmail->SetEmail(ui->EdtEmail->text());
    // There is no separate login field; the address is the login.
    FObjCfgEmail->SetLogin(ui->EdtEmail->text());
    // The password goes to the credential store; the column keeps no secret.
    FObjCfgEmail->SetPasswrd(QString());
    FObjCfgEmail->SetServersmtp(ui->EdtServidor->text());
    FObjCfgEmail->SetAutenticado(ui->CbkAutenticado->isChecked() ? 1 : 0);
    FObjCfgEmail->SetPortaEnvio(ToIntDef(ui->EdtPorta->text()));
    FObjCfgEmail->SetAssinatura(ui->EdtAssinatura->toPlainText());
    FObjCfgEmail->SetCripto(qint16(ui->CmbConexaoCriptografada->currentIndex()));
    // Form state chooses between adding row 1 and updating it.
    const bool saved = FState == TStatePersistent::stInsert ? FPerCfgEmail->Insert() : FPerCfgEmail->Update();
    if (!saved) {
        FMessageError = FPerCfgEmail->MessageError();
        return false;
    }
    // The row is written before the password. An empty password field removes the stored password.
    TCfgEmailSenha::Write(ui->EdtSenha->text());
    TQvrDialogs::Information(this, QStringLiteral("Registro Salvo com sucesso!"));
    return true;
}

void TFrmCfgEmail::CmbSmtpCloseUp()
{
    // Combo index 0 maps to enum value 1, so nothing selected (-1) maps to 0. A preset with an
    // empty server leaves every field untouched.
    const auto server = static_cast<TQvrSmtpServers>(ui->CmbSmtp->currentIndex() + 1);
    const TQvrSmtpDefault preset = TQvrEnviarEmail::GetSmtpDefault(server);
    if (preset.SmtpServer.isEmpty())
        return;
    ui->EdtServidor->setText(preset.SmtpServer);
    ui->EdtPorta->setText(QString::number(preset.Port));
    ui->CbkAutenticado->setChecked(preset.Authentication);
    ui->CmbConexaoCriptografada->setCurrentIndex(int(preset.Encryption));
}

void TFrmCfgEmail::BtnTestarClick()
{
    if (!ValidateRequiredFields())
        return;
    const std::unique_ptr<TQvrEnviarEmailBase> sender
        = TQvrEnviarEmail::GetEnviarEmail(TQvrGerenciadorEmailFactory::geDireto);
    sender->SetDefault();
    const QString email = ui->EdtEmail->text();
    TQvrEmailUsuarioBase &usuario = sender->ServerSmtp().Usuario();
    usuario.SetEmail(email);
    usuario.SetLogin(email);
    usuario.SetNome(email);
    usuario.SetSenha(ui->EdtSenha->text());
    TQvrEmailSmtpBase &smtp = sender->ServerSmtp();
    smtp.SetServerSmtp(ui->EdtServidor->text());
    smtp.SetAutenticado(ui->CbkAutenticado->isChecked());
    smtp.SetPorta(ToIntDef(ui->EdtPorta->text()));
    // qMax turns an unselected combo (-1) into the first encryption value.
    smtp.SetCriptografia(static_cast<TQvrSmtpEncryption>(qMax(0, ui->CmbConexaoCriptografada->currentIndex())));
    // The test goes to the typed address itself, as both To and Cc.
    sender->SetDestinoPara(email);
    sender->SetDestinoCc(email);
    sender->SetAssunto(kTestar);
    sender->SetCorpo(kTestar + QStringLiteral("\r\n") + ui->EdtAssinatura->toPlainText());
    sender->SetAnexo(QString());
    sender->SetEnviarEmailAgrupado(false);
    // Blocks until the send ends; on failure the sender's own message is shown.
    if (EnviarEmailAguardando(*sender, this))
        TQvrDialogs::Information(this, QStringLiteral("e-mail enviado com sucesso!"));
    else
        TQvrDialogs::Error(this, sender->MensagemErro());
}
