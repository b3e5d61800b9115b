/*
 * Edits one customer record inside the base registration form: the base drives the cycle through
 * NewRecord, LoadRecord, ShowRecord, SaveRecord and DeleteRecord, while this class maps screen
 * fields to the customer, phone and address objects through their DAOs. The three phone kinds and
 * three address pages share one phone object and one address object, each reset with Default and
 * keyed by kind, origin and customer code before every select, delete or insert. Saving checks
 * required fields, the document and its uniqueness, then writes the customer, phones and addresses
 * in one transaction; deleting refuses customers with orders. The event filter checks the document
 * when focus leaves it and saves on Enter in a state field.
 */
#include "FrmCliente.h"
#include "ui_FrmCliente.h"

#include "CharCaseValidator.h"
#include "DAOPedidos.h"
#include "DataSetModel.h"
#include "DataSetVirtual.h"
#include "DbaClientes.h"
#include "DbaClientesSituacao.h"
#include "DbaCommon.h"
#include "DbaEnderecos.h"
#include "DbaListConfiguracoes.h"
#include "DbaTelefones.h"
#include "DbaTransaction.h"
#include "DigitsValidator.h"
#include "FrmConsultas.h"
#include "QvrDateTime.h"
#include "QvrDialogs.h"
#include "QvrLibCmmFuncoes.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QRegularExpression>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Appended to a field's caption, as in "Código" followed by this text, to build each "not
// informed" message.
const QString kNaoInformado = QStringLiteral(" Não Informado(a)");
// In Qt input masks "9" is a required digit and ";_" makes "_" the blank character shown for
// untyped positions.
const QString kMaskCnpj = QStringLiteral("99.999.999/9999-99;_");
const QString kMaskCpf = QStringLiteral("999.999.999-99;_");
// Written as the origin of every phone and address this form selects, writes and deletes, next to
// the customer code.
constexpr int kOrigemCliente = 1;
// Address kinds, also the keys of m_addresses; deleteOwned reuses 1 to 3 to reach all three pages.
constexpr int kEnderPrincipal = 1;
constexpr int kEnderCobranca = 2;
constexpr int kEnderEntrega = 3;

// The two letters of a Brazilian state, in upper case; anything else cannot be typed.
class TUfValidator : public QValidator {
public:
    using QValidator::QValidator;

    // Upper-cases in place so a typed "sp" becomes "SP"; empty text is Acceptable, so the
    // required-field check and isUf are what catch a blank or unknown state.
    State validate(QString &input, int &) const override
    {
        input = input.toUpper();
        for (const QChar c : input) {
            if (c < QLatin1Char('A') || c > QLatin1Char('Z'))
                return Invalid;
        }
        return Acceptable;
    }
};

bool isUf(const QString &text)
{
    // The 27 codes, built once; contains() is case-sensitive, which the validator's upper-casing
    // satisfies.
    static const QStringList states
        = QStringLiteral("AC AL AP AM BA CE DF ES GO MA MT MS MG PA PB PR PE PI RJ RN RS RO "
                         "RR SC SP SE TO")
              .split(QLatin1Char(' '));
    return states.contains(text);
}

QString digits(const QLineEdit *edit)
{
    return TQvrLibCmmFuncoes::ToOnlyNumber(edit->text());
}

// The width a line edit needs to show the text whole: the text, its frame and inner margins.
int wholeTextWidth(const QLineEdit *edit, const QString &text)
{
    const int frame = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit);
    return edit->fontMetrics().horizontalAdvance(text) + 2 * frame + 8;
}

QString money(double value)
{
    // Brazilian format with two decimals: 1234.5 shows as "1.234,50".
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(value, 'f', 2);
}

// A leaving the user did by moving on (Tab, Enter, a click elsewhere in the window),
// not the focus going to a message box or another window.
bool leftByTheUser(QEvent *event)
{
    // Only meaningful for focus events; the event filter checks the type before calling it.
    const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && reason != Qt::OtherFocusReason;
}

// Moving on to the next field (Tab, or Enter through the base's navigation).
bool movedOn(QEvent *event)
{
    return static_cast<QFocusEvent *>(event)->reason() == Qt::TabFocusReason;
}

} // namespace

TFrmCliente::TFrmCliente(QWidget *parent)
    : TFrmFormBaseCadastro(parent)
    , ui(std::make_unique<Ui::TFrmCliente>())
    , m_common(std::make_unique<TDbaCommon>())
    , m_clientes(std::make_unique<TDbaClientes>())
    , m_telefones(std::make_unique<TDbaTelefones>())
    , m_enderecos(std::make_unique<TDbaEnderecos>())
    , FCliente(std::make_unique<TObjClientes>())
    , FTelefone(std::make_unique<TObjTelefones>())
    , FEndereco(std::make_unique<TObjEnderecos>())
    , m_receberModel(new TDataSetModel(this))
{
    // The generated form is built on its own widget and added to the base's master layout with
    // stretch 1, so it takes the spare height.
    auto *content = new QWidget(PanMaster());
    ui->setupUi(content);
    MasterLayout()->addWidget(content, 1);
    setObjectName(QStringLiteral("FrmCliente"));
    setWindowTitle(QStringLiteral("Cliente"));
    SetPrimaryKeyCaption(QStringLiteral("Código"));
    m_clientes->SetObject(FCliente.get());
    m_telefones->SetObject(FTelefone.get());
    m_enderecos->SetObject(FEndereco.get());

    // Page order here is main, billing, delivery; address() finds entries by Tipo, not by
    // position.
    m_addresses = {
        { kEnderPrincipal, ui->EdtEnderCep, ui->EdtEnderLogradouro, ui->EdtEnderNumero, ui->EdtEnderComplemento,
            ui->EdtEnderBairro, ui->EdtEnderCidade, ui->EdtEnderUF, ui->LabEnderLogradouro, ui->LabEnderNumero,
            ui->LabEnderBairro, ui->LabEnderCidade, ui->LabEnderUF },
        { kEnderCobranca, ui->EdtEnderCobCep, ui->EdtEnderCobLograd, ui->EdtEnderCobNumero, ui->EdtEnderCobComplem,
            ui->EdtEnderCobBairro, ui->EdtEnderCobCidade, ui->EdtEnderCobUF, ui->LabEnderCobLograd,
            ui->LabEnderCobNumero, ui->LabEnderCobBairro, ui->LabEnderCobCidade, ui->LabEnderCobUF },
        { kEnderEntrega, ui->EdtEnderEntCep, ui->EdtEnderEntLograd, ui->EdtEnderEntNumero, ui->EdtEnderEntComplem,
            ui->EdtEnderEntBairro, ui->EdtEnderEntCidade, ui->EdtEnderEntUF, ui->LabEnderEntLograd,
            ui->LabEnderEntNumero, ui->LabEnderEntBairro, ui->LabEnderEntCidade, ui->LabEnderEntUF },
    };

    TDigitsValidator::Apply(EdtPrimaryKey());
    for (QLineEdit *edit : { ui->EdtTelefoneDDD, ui->EdtTelefoneNumero, ui->EdtFaxDDD, ui->EdtFaxNumero,
             ui->EdtCelularDDD, ui->EdtCelularNumero })
        TDigitsValidator::Apply(edit);
    for (QLineEdit *edit : { ui->EdtEmail, ui->EdtHttp, ui->EdtFacebook, ui->EdtInstagram, ui->EdtTwitter })
        TCharCaseValidator::Apply(edit, TCharCaseValidator::Case::Lower);
    // Each validator is parented to its edit, which owns and frees it.
    for (const TAddressControls &address : m_addresses)
        address.UF->setValidator(new TUfValidator(address.UF));

    connect(ui->CmbPessoa, &QComboBox::currentIndexChanged, this, [this] { applyDocumentMask(); });
    // Coming back to the main address page while a record is open puts the cursor on its CEP; with
    // no record open nothing is focused.
    connect(ui->PcEnderecos, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 0 && FState != TStatePersistent::stEmpty)
            focusMainCep();
    });
    connect(ui->BtnFacebook, &QToolButton::clicked, this,
        [this] { openSocial(TQvrLibCmmFuncoes::FacebookUrl(), ui->EdtFacebook, ui->LabFacebook); });
    connect(ui->BtnInstagram, &QToolButton::clicked, this,
        [this] { openSocial(TQvrLibCmmFuncoes::InstagramUrl(), ui->EdtInstagram, ui->LabInstagram); });
    connect(ui->BtnTwitter, &QToolButton::clicked, this,
        [this] { openSocial(TQvrLibCmmFuncoes::TwitterUrl(), ui->EdtTwitter, ui->LabTwitter); });

    ui->DbgReceberVencidos->setModel(m_receberModel);
    ui->DbgReceberVencidos->verticalHeader()->hide();
    m_receberModel->SetColumns({ { QStringLiteral("NUMERO_DOCUMENTO"), QStringLiteral("Nº Documento") },
        { QStringLiteral("DATA_VENCIMENTO"), QStringLiteral("Vencimento") },
        { QStringLiteral("VALOR"), QStringLiteral("Valor") },
        { QStringLiteral("CODIGO_PEDIDO"), QStringLiteral("Pedido") },
        { QStringLiteral("NOTA_FISCAL"), QStringLiteral("Nota Fiscal") } });

    // Index 1 is the legal person, so a new screen starts with the CNPJ mask; applyDocumentMask
    // gives index 0 the CPF mask.
    ui->CmbPessoa->setCurrentIndex(1);
    applyDocumentMask();
    // A whole CNPJ and a whole registration number, whatever the font.
    ui->EdtCnpj->setMinimumWidth(wholeTextWidth(ui->EdtCnpj, QStringLiteral("00.000.000/0000-00")));
    ui->EdtIE->setMinimumWidth(wholeTextWidth(ui->EdtIE, QStringLiteral("000.000.000.0000")));
    resize(1000, 660);
    AdjustToScreen();
    Initialize();
    SetStatusPanel(6, QStringLiteral(" * Campos Obrigatórios"));
}

TFrmCliente::~TFrmCliente() = default;

void TFrmCliente::applyDocumentMask()
{
    ui->EdtCnpj->setInputMask(ui->CmbPessoa->currentIndex() == 0 ? kMaskCpf : kMaskCnpj);
}

const TFrmCliente::TAddressControls &TFrmCliente::address(int ATipo) const
{
    for (const TAddressControls &candidate : m_addresses) {
        if (candidate.Tipo == ATipo)
            return candidate;
    }
    // An unknown kind falls back to the first entry, the main address.
    return m_addresses.first();
}

void TFrmCliente::ClearForm()
{
    // Base first, then this form's extras; the grid is detached before its data set is freed so
    // the model never points at a deleted set.
    TFrmFormBaseCadastro::ClearForm();
    ui->PcEnderecos->setCurrentIndex(0);
    m_receberModel->SetDataSet(nullptr);
    m_receberVencidos.reset();
    FCliente->Default();
    FTelefone->Default();
    FEndereco->Default();
}

void TFrmCliente::NewRecord()
{
    // Only a preview: the code is taken from the generator when the customer is saved.
    EdtPrimaryKey()->setText(m_clientes->SequenceStr(0));
}

bool TFrmCliente::LoadRecord()
{
    FMessageError.clear();
    FCliente->Default();
    // The code field is converted to a number; zero or less stops here before any query.
    FCliente->SetCliente(TQvrLibCmmFuncoes::ToInteger(EdtPrimaryKey()->text()));
    if (FCliente->GetCliente() <= 0) {
        FMessageError = QStringLiteral("Código") + kNaoInformado;
        return false;
    }
    // Select fills FCliente, the object bound to m_clientes in the constructor.
    if (m_clientes->Select(true))
        return true;
    FMessageError = m_clientes->MessageError();
    return false;
}

void TFrmCliente::ShowRecord()
{
    // Any other stored value leaves the person combo as it was.
    if (FCliente->GetPessoa() == QLatin1String("F"))
        ui->CmbPessoa->setCurrentIndex(0);
    else if (FCliente->GetPessoa() == QLatin1String("J"))
        ui->CmbPessoa->setCurrentIndex(1);
    // Called directly because setCurrentIndex with an unchanged index emits nothing, and the mask
    // must fit the person type before the document text is set.
    applyDocumentMask();
    ui->EdtCnpj->setText(FCliente->GetCnpj());
    ui->EdtIE->setText(FCliente->GetIe());
    ui->EdtIM->setText(FCliente->GetIm());
    ui->EdtFantasia->setText(FCliente->GetFantasia());
    ui->EdtRazaoSocial->setText(FCliente->GetRazaoSocial());
    ui->EdtContato->setText(FCliente->GetContato());
    ui->EdtEmail->setText(FCliente->GetEmail());
    ui->EdtHttp->setText(FCliente->GetHttp());
    ui->EdtFacebook->setText(FCliente->GetFacebook());
    ui->EdtInstagram->setText(FCliente->GetInstagram());
    ui->EdtTwitter->setText(FCliente->GetTwitter());
    ui->EdtObservacoes->setPlainText(FCliente->GetObservacoes());

    // Zero values leave the back-office code and update-time fields untouched.
    if (FCliente->GetQvradmCliente() > 0)
        ui->EdtQvrAdmCodigoCliente->setText(QString::number(FCliente->GetQvradmCliente()));
    if (FCliente->GetDataUpdate() > 0)
        ui->EdtQvrAdmDataAtualiza->setText(
            TQvrDateTime::ToQDateTime(FCliente->GetDataUpdate()).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
    // The description comes from a local object and DAO; a zero situation or a failed select
    // leaves the field as it was.
    TObjClientesSituacao situacao;
    situacao.SetClienteSituacao(FCliente->GetClienteSituacao());
    TDbaClientesSituacao situacoes;
    situacoes.SetObject(&situacao);
    if (situacao.GetClienteSituacao() > 0 && situacoes.Select())
        ui->EdtQvrAdmSituacao->setText(situacao.GetDescricao());
    ui->EdtQvrAdmLimiteTotal->setText(money(FCliente->GetLimiteTotal()));
    ui->EdtQvrAdmLimiteUtilizado->setText(money(FCliente->GetLimiteUtilizado()));
    ui->EdtQvrAdmLimiteDisponivel->setText(money(FCliente->GetLimiteDisponivel()));

    // Phone kinds 1 to 3 are the phone, fax and mobile fields, as mapped in LoadPhone.
    for (int tipo = 1; tipo <= 3; ++tipo)
        LoadPhone(tipo);
    for (int tipo : { kEnderPrincipal, kEnderEntrega, kEnderCobranca })
        LoadAddress(tipo);
    LoadOverdueReceivables();
}

void TFrmCliente::LoadPhone(int ATipo)
{
    // Any kind other than 1 or 2 lands on the mobile fields.
    QLineEdit *ddd = ATipo == 1 ? ui->EdtTelefoneDDD : ATipo == 2 ? ui->EdtFaxDDD : ui->EdtCelularDDD;
    QLineEdit *numero = ATipo == 1 ? ui->EdtTelefoneNumero : ATipo == 2 ? ui->EdtFaxNumero : ui->EdtCelularNumero;
    FTelefone->Default();
    FTelefone->SetTipo(qint16(ATipo));
    FTelefone->SetOrigem(qint16(kOrigemCliente));
    FTelefone->SetCodigo(FCliente->GetCliente());
    // A phone that does not exist leaves both fields empty (a "0" area code would read as typed).
    const bool found = m_telefones->Select(true);
    ddd->setText(found && FTelefone->GetDdd() > 0 ? QString::number(FTelefone->GetDdd()) : QString());
    numero->setText(found ? FTelefone->GetTelefone() : QString());
}

void TFrmCliente::LoadAddress(int ATipo)
{
    const TAddressControls &controls = address(ATipo);
    FEndereco->Default();
    FEndereco->SetTipo(qint16(ATipo));
    FEndereco->SetOrigem(qint16(kOrigemCliente));
    FEndereco->SetCodigo(FCliente->GetCliente());
    // A missing address resets the object, so the page shows empty fields rather than the previous
    // page's values.
    if (!m_enderecos->Select(true))
        FEndereco->Default();
    controls.Cep->setText(FEndereco->GetEnderCep());
    controls.Lograd->setText(FEndereco->GetEnderLograd());
    controls.Numero->setText(FEndereco->GetEnderNumero());
    controls.Complem->setText(FEndereco->GetEnderComplem());
    controls.Bairro->setText(FEndereco->GetEnderBairro());
    controls.Cidade->setText(FEndereco->GetEnderNomeCidade());
    controls.UF->setText(FEndereco->GetEnderUf());
}

void TFrmCliente::LoadOverdueReceivables()
{
    // Detached before the assignment below destroys the previous data set.
    m_receberModel->SetDataSet(nullptr);
    m_receberVencidos = m_common->GetReceberVencidos(FCliente->GetCliente());
    m_receberModel->SetDataSet(m_receberVencidos.get());
}

// ---------------------------------------------------------------- validation

void TFrmCliente::failField(QWidget *field, const QString &message)
{
    // Each page holding the field comes to the front before the dialog, so the user sees which
    // address is wrong; fields outside the tabs leave the current page as it is.
    for (int page = 0; page < ui->PcEnderecos->count(); ++page) {
        if (ui->PcEnderecos->widget(page)->isAncestorOf(field))
            ui->PcEnderecos->setCurrentIndex(page);
    }
    TQvrDialogs::Error(this, message);
    if (auto *edit = qobject_cast<QLineEdit *>(field))
        edit->selectAll();
    // Focus comes last, after the modal message has closed.
    field->setFocus();
}

bool TFrmCliente::validateAddress(const TAddressControls &address)
{
    // Exactly eight digits, as in "01310-100"; a partly typed CEP fails here before the other
    // fields are looked at.
    if (digits(address.Cep).size() != 8) {
        failField(address.Cep, QStringLiteral("CEP Inválido"));
        return false;
    }
    const std::pair<QLineEdit *, QLabel *> required[] = { { address.Lograd, address.LabLograd },
        { address.Numero, address.LabNumero }, { address.Bairro, address.LabBairro },
        { address.Cidade, address.LabCidade }, { address.UF, address.LabUF } };
    // The label's own caption names the field in the message, so renaming a label changes the
    // error text.
    for (const auto &[edit, label] : required) {
        if (edit->text().trimmed().isEmpty()) {
            failField(edit, label->text() + kNaoInformado);
            return false;
        }
    }
    // Checked after the emptiness loop, so a blank state reads as not informed rather than
    // invalid.
    if (!isUf(address.UF->text())) {
        failField(address.UF, QStringLiteral("UF Inválido"));
        return false;
    }
    return true;
}

bool TFrmCliente::ValidateRequiredFields()
{
    bool valid = true;
    // Only presence is checked here; the check digits belong to ValidateDocument.
    if (digits(ui->EdtCnpj).isEmpty()) {
        failField(ui->EdtCnpj, ui->LabCnpjCpf->text() + kNaoInformado);
        valid = false;
    }
    const std::pair<QLineEdit *, QLabel *> required[]
        = { { ui->EdtIE, ui->LabIE }, { ui->EdtFantasia, ui->LabFantasia }, { ui->EdtRazaoSocial, ui->LabRazaoSocial },
              { ui->EdtEmail, ui->LabEmail } };
    // Each check runs only while everything before it passed, so the main fields yield at most one
    // message.
    for (const auto &[edit, label] : required) {
        if (valid && edit->text().trimmed().isEmpty()) {
            failField(edit, label->text() + kNaoInformado);
            valid = false;
        }
    }
    // A DDD that converts to zero or less, or a blank number, fails and is reported on the number
    // field.
    if (valid
        && (ui->EdtTelefoneDDD->text().isEmpty() || TQvrLibCmmFuncoes::ToInteger(ui->EdtTelefoneDDD->text()) <= 0
            || ui->EdtTelefoneNumero->text().isEmpty())) {
        failField(ui->EdtTelefoneNumero, QStringLiteral("Ddd/Telefone") + kNaoInformado);
        valid = false;
    }
    const TAddressControls &principal = address(kEnderPrincipal);
    if (valid && TQvrLibCmmFuncoes::ToOnlyNumberInt(principal.Cep->text()) <= 0) {
        failField(principal.Cep, QStringLiteral("Cep") + kNaoInformado);
        valid = false;
    }
    // validateAddress then applies the stricter eight-digit CEP rule and the street-to-state
    // checks.
    if (valid)
        valid = validateAddress(principal);
    // Billing and delivery are checked only when their CEP was typed, whatever came before.
    for (int tipo : { kEnderCobranca, kEnderEntrega }) {
        const TAddressControls &other = address(tipo);
        // A failure here can show a second message after an earlier one and leaves the focus on
        // the last field that failed.
        if (TQvrLibCmmFuncoes::ToOnlyNumberInt(other.Cep->text()) > 0 && !validateAddress(other))
            valid = false;
    }
    return valid;
}

bool TFrmCliente::ValidateDocument()
{
    // Index 0 is the individual, so the CPF rule; any other index takes the CNPJ rule.
    if (ui->CmbPessoa->currentIndex() == 0) {
        if (!TQvrLibCmmFuncoes::IsCpfValid(ui->EdtCnpj->text())) {
            failField(ui->EdtCnpj, QStringLiteral("CPF Inválido"));
            return false;
        }
    } else if (!TQvrLibCmmFuncoes::IsCnpjValid(ui->EdtCnpj->text())) {
        failField(ui->EdtCnpj, QStringLiteral("CNPJ Inválido"));
        return false;
    }
    return true;
}

bool TFrmCliente::isDocumentOfAnotherCustomer()
{
    // When the DAO reports the document for this code and text, its message is shown and the check
    // fails.
    if (!m_clientes->IsClienteCnpjCpf(EdtPrimaryKey()->text(), ui->EdtCnpj->text()))
        return false;
    const QString message = m_clientes->MessageError();
    // While editing, the field goes back to the stored document before the message, so the screen
    // does not keep the conflicting one.
    if (FState == TStatePersistent::stUpdate)
        ui->EdtCnpj->setText(FCliente->GetCnpj());
    failField(ui->EdtCnpj, message);
    return true;
}

bool TFrmCliente::checkDocumentOnLeave()
{
    // Nothing typed yet: the save asks for it.
    if (digits(ui->EdtCnpj).isEmpty())
        return true;
    // The uniqueness query runs first, so another customer's document is reported before its check
    // digits are looked at.
    return !isDocumentOfAnotherCustomer() && ValidateDocument();
}

// ---------------------------------------------------------------- writing

bool TFrmCliente::writePhone(int ATipo, int ACodigo, QLineEdit *ddd, QLineEdit *numero)
{
    // An empty number keeps the stored phone of this kind.
    if (numero->text().trimmed().isEmpty())
        return true;
    FTelefone->Default();
    FTelefone->SetTipo(qint16(ATipo));
    FTelefone->SetOrigem(qint16(kOrigemCliente));
    FTelefone->SetCodigo(ACodigo);
    // Delete then insert replaces the row of this kind; a failed delete stops before inserting.
    if (!m_telefones->Delete())
        return false;
    FTelefone->SetDdd(TQvrLibCmmFuncoes::ToInteger(ddd->text()));
    FTelefone->SetTelefone(numero->text().trimmed());
    return m_telefones->Insert();
}

bool TFrmCliente::writeAddress(const TAddressControls &address, int ACodigo, bool AInsert)
{
    FEndereco->Default();
    FEndereco->SetTipo(qint16(address.Tipo));
    FEndereco->SetOrigem(qint16(kOrigemCliente));
    FEndereco->SetCodigo(ACodigo);
    // The old row always goes; with AInsert false the kind ends with no address, which is how a
    // cleared billing or delivery CEP removes the stored one.
    if (!m_enderecos->Delete())
        return false;
    if (!AInsert)
        return true;
    FEndereco->SetEnderCep(address.Cep->text());
    FEndereco->SetEnderLograd(address.Lograd->text());
    FEndereco->SetEnderNumero(address.Numero->text());
    FEndereco->SetEnderComplem(address.Complem->text());
    FEndereco->SetEnderBairro(address.Bairro->text());
    FEndereco->SetEnderNomeCidade(address.Cidade->text());
    FEndereco->SetEnderCodigoCidade(0);
    FEndereco->SetEnderUf(address.UF->text());
    return m_enderecos->Insert();
}

bool TFrmCliente::SaveRecord()
{
    FMessageError.clear();
    // Presence, then check digits, then the uniqueness query, each stopping the save on failure.
    if (!ValidateRequiredFields() || !ValidateDocument() || isDocumentOfAnotherCustomer())
        return false;

    const bool inserting = FState == TStatePersistent::stInsert;
    // Inserting takes the next generator value here; NewRecord only showed a preview.
    const int codigo = inserting ? int(m_clientes->Sequence(1)) : TQvrLibCmmFuncoes::ToInteger(EdtPrimaryKey()->text());
    // The loaded record keeps the stored values (situation, limits, the document to restore).
    TObjClientes cliente(*FCliente);
    cliente.SetCliente(codigo);
    cliente.SetPessoa(PessoaCode(ui->CmbPessoa->currentIndex()));
    cliente.SetFantasia(ui->EdtFantasia->text());
    cliente.SetRazaoSocial(ui->EdtRazaoSocial->text());
    cliente.SetCnpj(ui->EdtCnpj->text());
    cliente.SetIe(ui->EdtIE->text());
    cliente.SetIm(ui->EdtIM->text());
    cliente.SetVendedor(TDbaListConfiguracoes::GetInstance()->GetCfgPedidoVendedorPadrao());
    cliente.SetContato(ui->EdtContato->text());
    cliente.SetEmail(ui->EdtEmail->text());
    cliente.SetHttp(ui->EdtHttp->text());
    cliente.SetObservacoes(ui->EdtObservacoes->toPlainText());
    cliente.SetDataUpdate(TQvrDateTime::Now());
    cliente.SetQvradmCliente(TQvrLibCmmFuncoes::ToInteger(ui->EdtQvrAdmCodigoCliente->text()));
    cliente.SetFacebook(ui->EdtFacebook->text());
    cliente.SetInstagram(ui->EdtInstagram->text());
    cliente.SetTwitter(ui->EdtTwitter->text());
    // New customers start in situation 1 with zero limits; updates keep the values copied from
    // FCliente.
    if (inserting) {
        cliente.SetClienteSituacao(1);
        cliente.SetLimiteTotal(0);
        cliente.SetLimiteUtilizado(0);
        cliente.SetLimiteDisponivel(0);
    }

    // The customer, its phones and its addresses are written whole or not at all.
    TDbaClientes clientes;
    // A local DAO on the copy, so FCliente stays as loaded, which the document comparison below
    // needs.
    clientes.SetObject(&cliente);
    // Cleared so the message scan after a rollback reports only errors from this save.
    m_telefones->SetMessageError(QString());
    m_enderecos->SetMessageError(QString());
    TDbaTransaction transaction;
    // Without an active transaction nothing is written at all.
    if (!transaction.IsActive()) {
        FMessageError = transaction.Error();
        return false;
    }
    bool saved = inserting ? clientes.Insert() : clientes.Update();
    // Orders point to their customer by its document: they follow a corrected one.
    if (saved && !inserting && !FCliente->GetCnpj().isEmpty() && FCliente->GetCnpj() != cliente.GetCnpj())
        saved = TDAOPedidos::MudarDocumentoCliente(FCliente->GetCnpj(), cliente.GetCnpj(), &FMessageError);
    // Each step runs only if every earlier one succeeded; the first failure skips the rest and
    // leads to the rollback.
    saved = saved && writePhone(1, codigo, ui->EdtTelefoneDDD, ui->EdtTelefoneNumero)
        && writePhone(2, codigo, ui->EdtFaxDDD, ui->EdtFaxNumero)
        && writePhone(3, codigo, ui->EdtCelularDDD, ui->EdtCelularNumero);
    // The main address is always rewritten; billing and delivery are inserted only when their CEP
    // has digits, and otherwise just deleted.
    saved = saved && writeAddress(address(kEnderPrincipal), codigo, true);
    for (int tipo : { kEnderCobranca, kEnderEntrega }) {
        const TAddressControls &other = address(tipo);
        saved = saved && writeAddress(other, codigo, TQvrLibCmmFuncoes::ToOnlyNumberInt(other.Cep->text()) > 0);
    }
    // FCodigoSalvo and the code field change only after a successful commit.
    if (saved && transaction.Commit()) {
        FCodigoSalvo = codigo;
        EdtPrimaryKey()->setText(QString::number(codigo));
        return true;
    }
    transaction.Rollback();
    // The first non-empty message wins, so one already set by the order update comes before the
    // DAO ones.
    for (const QString &message :
        { clientes.MessageError(), m_telefones->MessageError(), m_enderecos->MessageError(), transaction.Error() }) {
        if (FMessageError.isEmpty() && !message.isEmpty())
            FMessageError = message;
    }
    if (FMessageError.isEmpty())
        FMessageError = QStringLiteral("O Cliente não foi gravado: o banco de dados recusou a gravação.");
    // Added to every failure message, so the user knows the rollback left the stored record
    // unchanged.
    FMessageError += QStringLiteral("\n\nNenhuma alteração foi gravada.");
    return false;
}

bool TFrmCliente::deleteOwned(int ACodigo)
{
    // Phone kinds and address kinds share 1 to 3, so one pass clears phone, fax and mobile and the
    // main, billing and delivery addresses.
    for (int tipo = 1; tipo <= 3; ++tipo) {
        FTelefone->Default();
        FTelefone->SetTipo(qint16(tipo));
        FTelefone->SetOrigem(qint16(kOrigemCliente));
        FTelefone->SetCodigo(ACodigo);
        // writeAddress with false only deletes.
        if (!m_telefones->Delete() || !writeAddress(address(tipo), ACodigo, false))
            return false;
    }
    return true;
}

bool TFrmCliente::DeleteRecord()
{
    FMessageError.clear();
    const int codigo = TQvrLibCmmFuncoes::ToInteger(EdtPrimaryKey()->text());
    m_clientes->SetMessageError(QString());
    m_telefones->SetMessageError(QString());
    m_enderecos->SetMessageError(QString());
    // m_clientes deletes through FCliente, so its code is set to the one on screen.
    FCliente->SetCliente(codigo);
    // Its orders would lose their customer: name, address and e-mail on every document.
    const QString pedidos = TDAOPedidos::GetPedidosCliente(codigo);
    // The orders named by the DAO are listed in the message and nothing is deleted.
    if (!pedidos.isEmpty()) {
        FMessageError = QStringLiteral("Cliente possui pedido(s): ") + pedidos + QLatin1Char('.');
        return false;
    }
    // The phones and addresses go with their customer, in the same transaction.
    TDbaTransaction transaction;
    if (!transaction.IsActive()) {
        FMessageError = transaction.Error();
        return false;
    }
    // Short-circuit order: the customer first, then its phones and addresses, then the commit; any
    // failure rolls all of it back.
    const bool deleted = m_clientes->Delete() && deleteOwned(codigo) && transaction.Commit();
    if (deleted)
        return true;
    transaction.Rollback();
    for (const QString &message :
        { m_clientes->MessageError(), m_telefones->MessageError(), m_enderecos->MessageError(), transaction.Error() }) {
        if (FMessageError.isEmpty() && !message.isEmpty())
            FMessageError = message;
    }
    if (FMessageError.isEmpty())
        FMessageError = QStringLiteral("O Cliente não foi excluído: o banco de dados recusou a exclusão.");
    return false;
}

// ---------------------------------------------------------------- navigation

void TFrmCliente::Consult()
{
    // Searching is only offered with no record open.
    if (FState != TStatePersistent::stEmpty)
        return;
    TObjClientes chosen;
    TFrmConsultas::FrmClientesConsulta(&chosen);
    // A cancelled search leaves the code at zero or below, and the screen stays empty.
    if (chosen.GetCliente() <= 0)
        return;
    EdtPrimaryKey()->setText(QString::number(chosen.GetCliente()));
    LoadOrNew(true, false);
}

void TFrmCliente::focusMainCep()
{
    ui->EdtEnderCep->selectAll();
    ui->EdtEnderCep->setFocus();
}

QUrl TFrmCliente::SocialAddress(const QString &ABaseUrl, const QString &ATyped)
{
    static const QRegularExpression blank(QStringLiteral("\\s"));
    // A profile name: letters, digits, dots, hyphens and underscores, maybe after an "@".
    static const QRegularExpression profile(QStringLiteral("^@?([A-Za-z0-9._-]+)$"));
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    static const QRegularExpression host(QStringLiteral("^[a-z0-9-]+(\\.[a-z0-9-]+)+$"));
    const QString typed = ATyped.trimmed();
    // Any whitespace inside the text refuses it.
    if (typed.isEmpty() || typed.contains(blank))
        return QUrl();
    const QRegularExpressionMatch name = profile.match(typed);
    if (name.hasMatch())
        return QUrl(TQvrLibCmmFuncoes::ProfileUrl(ABaseUrl, name.captured(1)));
    // An address typed without its scheme is a web address; any other scheme (file:, a program's) is refused.
    const QUrl url(scheme.match(typed).hasMatch() ? typed : QStringLiteral("https://") + typed, QUrl::StrictMode);
    // The host must have at least one dot and only lowercase letters, digits and hyphens per
    // label, so "localhost" is refused.
    if (url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
        && host.match(url.host()).hasMatch())
        return url;
    return QUrl();
}

void TFrmCliente::openSocial(const QString &ABaseUrl, QLineEdit *edit, const QLabel *label)
{
    // An empty field gets the "not informed" message; anything SocialAddress refuses gets the
    // format message.
    if (edit->text().trimmed().isEmpty()) {
        failField(edit, label->text() + kNaoInformado);
        return;
    }
    const QUrl url = SocialAddress(ABaseUrl, edit->text());
    if (url.isEmpty()) {
        failField(
            edit, QStringLiteral("Endereço inválido: informe o nome do perfil ou um endereço http:// ou https://."));
        return;
    }
    TQvrLibCmmFuncoes::OpenLink(url.toString(QUrl::FullyEncoded));
}

bool TFrmCliente::eventFilter(QObject *watched, QEvent *event)
{
    // The document and focus checks below apply only while a record is open.
    const bool editing = FState != TStatePersistent::stEmpty;
    if (event->type() == QEvent::FocusOut && editing && isVisible() && leftByTheUser(event)) {
        // Changing the person type is still allowed with a document that does not fit it.
        if (watched == ui->EdtCnpj && QApplication::focusWidget() != ui->CmbPessoa && !checkDocumentOnLeave())
            return true;
        // Tab out of the mobile number leads to the main CEP only when the main address page is
        // showing.
        if (watched == ui->EdtCelularNumero && movedOn(event) && ui->PcEnderecos->currentIndex() == 0)
            focusMainCep();
        else if (watched == ui->EdtObservacoes && movedOn(event))
            focusMainCep();
    }
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Enter in any of the three state fields saves the record and is consumed, so the base
        // filter does not handle it as well.
        if (enter && editing) {
            for (const TAddressControls &address : m_addresses) {
                if (watched == address.UF) {
                    Salvar();
                    return true;
                }
            }
        }
    }
    // Every other event, including the focus-outs handled above, still reaches the base filter.
    return TFrmFormBaseCadastro::eventFilter(watched, event);
}
