/*
 * The server login window: it checks the four fields, opens the back-office connection, asks the
 * server whether the user and password digest match and, on success, writes what the server
 * returns into the local environment record and settings before closing as accepted. The window's
 * result is kept in the base form's modal result, set to rejected at construction and on every
 * failure. done() ends the dialog with that stored value, whatever code the closing path passes.
 * The login button and Enter in the password field both reach Login, and a failed attempt leaves
 * the window open for another try.
 */
#include "FrmLoginServidor.h"
#include "ui_FrmLoginServidor.h"

#include "CharCaseValidator.h"
#include "DBConnection.h"
#include "DbaConfiguracoes.h"
#include "DigitsValidator.h"
#include "FrmAguarde.h"
#include "ObjConfiguracoes.h"
#include "PxyQuiveroAdministrativo.h"
#include "QVROrmClient.h"
#include "QvrCredentialStore.h"
#include "QvrDialogs.h"

#include <QCryptographicHash>
#include <QKeyEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Said once a run: every login window would otherwise repeat it.
bool g_toldNoCredentialStore = false;

} // namespace

TFrmLoginServidor::TFrmLoginServidor(QWidget *parent)
    : TFrmFormBase(parent)
    , ui(std::make_unique<Ui::TFrmLoginServidor>())
{
    // The designer form is built on a plain widget placed inside the base form's master panel, so
    // the base keeps its own frame around it.
    auto *content = new QWidget(PanMaster());
    ui->setupUi(content);
    MasterLayout()->addWidget(content);
    setObjectName(QStringLiteral("FrmLoginServidor"));
    setWindowTitle(QStringLiteral("Login Servidor"));
    // Server is forced to lower case, port to digits, user and password to upper case; the
    // password's case is dropped again by PasswordDigest.
    TCharCaseValidator::Apply(ui->EdtServidor, TCharCaseValidator::Case::Lower);
    TDigitsValidator::Apply(ui->EdtPorta);
    TCharCaseValidator::Apply(ui->EdtUsuario, TCharCaseValidator::Case::Upper);
    TCharCaseValidator::Apply(ui->EdtSenha, TCharCaseValidator::Case::Upper);
    connect(ui->btnLogin, &QPushButton::clicked, this, &TFrmLoginServidor::Login);
    connect(ui->btnCancelar, &QPushButton::clicked, this, &TFrmLoginServidor::Cancelar);

    // Rejected until a login succeeds, so closing the window any other way reports no login.
    SetFormModalResult(QDialog::Rejected);
    if (const TDBConnection *connection = GetConnection()) {
        ui->EdtServidor->setText(connection->HttpServer());
        ui->EdtPorta->setText(QString::number(connection->HttpPort()));
        ui->EdtUsuario->setText(connection->UserName());
        // The saved password is shown again only when the connection keeps the user connected.
        if (connection->KeepConnected())
            ui->EdtSenha->setText(connection->UserPWS());
    }
    SetStatusPanel(1, QString()); // this window's status bar carries no panels
    resize(448, 222);
    FixFormSize();
    // Initialize runs last, after the controls are filled and the size is fixed.
    Initialize();
}

TFrmLoginServidor::~TFrmLoginServidor() = default;

QString TFrmLoginServidor::PasswordDigest(const QString &password)
{
    // Upper-cases before hashing, so "abc" and "ABC" give the same digest; the hex text is
    // upper-cased as well.
    return QString::fromLatin1(QCryptographicHash::hash(password.toUpper().toUtf8(), QCryptographicHash::Sha256).toHex())
        .toUpper();
}

void TFrmLoginServidor::showEvent(QShowEvent *event)
{
    TFrmFormBase::showEvent(event);
    // Show events from the window system, such as a restore from minimized, are skipped: focus is
    // chosen only when the application itself shows the window.
    if (event->spontaneous())
        return;
    // Focus goes to the first empty field in this order; with server and port filled from the
    // connection and the user empty, the user field gets it.
    for (QLineEdit *edit : {ui->EdtServidor, ui->EdtPorta, ui->EdtUsuario, ui->EdtSenha}) {
        if (edit->text().trimmed().isEmpty()) {
            edit->setFocus();
            break;
        }
    }
    // "Manter Conectado" keeps the password in the OS credential store; without one the
    // password field stays empty, and the user should know why.
    const TDBConnection *connection = GetConnection();
    // The notice is given at most once per process, and only when the saved connection asks to
    // keep the password but no store is available.
    if (connection && connection->KeepConnected() && !TQvrCredentialStore::IsAvailable() && !g_toldNoCredentialStore) {
        g_toldNoCredentialStore = true;
        // Posted through a zero timer so the message box opens after the window is on screen, not
        // inside its show event.
        QTimer::singleShot(0, this, [this] {
            TQvrDialogs::Information(this, QStringLiteral("Nenhum cofre de senhas do sistema está disponível: a opção "
                                                          "\"Manter Conectado\" não guarda a senha, que deve ser "
                                                          "informada a cada login."));
        });
    }
}

bool TFrmLoginServidor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->EdtSenha && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Both Enter keys log in, and the key press is consumed so it does not also reach the
        // field or a default button.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Login();
            return true;
        }
    }
    return TFrmFormBase::eventFilter(watched, event);
}

void TFrmLoginServidor::done(int)
{
    // Any close, Escape included, ends the dialog with the stored result instead of the code
    // passed in.
    QDialog::done(FormModalResult());
}

void TFrmLoginServidor::Cancelar()
{
    SetFormModalResult(QDialog::Rejected);
    close();
}

bool TFrmLoginServidor::validate()
{
    const std::pair<QLineEdit *, QLabel *> fields[] = {
        {ui->EdtServidor, ui->LabServidor}, {ui->EdtPorta, ui->LabPorta},
        {ui->EdtUsuario, ui->LabUsuario}, {ui->EdtSenha, ui->LabSenha}};
    for (const auto &[edit, label] : fields) {
        // A field of only spaces counts as empty; the first such field, in the order listed, is
        // named by its label's text and focused.
        if (edit->text().trimmed().isEmpty()) {
            TQvrDialogs::Error(this, QStringLiteral("\"%1\" não informado(a).").arg(label->text()));
            edit->setFocus();
            return false;
        }
    }
    return true;
}

void TFrmLoginServidor::Login()
{
    if (!validate())
        return;
    TDBConnection *connection = GetConnection();
    if (!connection)
        return;
    // The wait window is local and disappears when Login returns; repaint draws it before the
    // blocking connection call.
    TFrmAguarde wait(this);
    wait.SetText(QStringLiteral("Conectando Servidor. Aguarde..."));
    wait.show();
    wait.repaint();
    // A refused connection shows the connection's message, leaves the result rejected and keeps
    // the window open.
    if (!connection->SetCnxQuiveroDSAdm(ui->EdtServidor->text(), ui->EdtPorta->text())) {
        wait.hide();
        TQvrDialogs::Error(this, connection->MessageError());
        return;
    }
    try {
        TQvrSrvDbaLoginUsuarioClient client(connection->GetDbxQuiveroDSAdm(), false);
        client.Default();
        client.SetLogin(ui->EdtUsuario->text());
        client.SetSenha(PasswordDigest(ui->EdtSenha->text()));
        if (client.IsLogin()) {
            // Stored before the result is set: if storeLogin throws, the catch below leaves the
            // result rejected.
            storeLogin(client);
            SetFormModalResult(QDialog::Accepted);
            wait.hide();
        } else {
            // Hidden first so the error box is not covered by it.
            wait.hide();
            TQvrDialogs::Error(this, client.GetMensagem());
        }
        client.Close();
    } catch (const std::exception &error) {
        // A remote call that failed midway: tell the user and stay for another try.
        wait.hide();
        TQvrDialogs::Error(this, QString::fromUtf8(error.what()));
        SetFormModalResult(QDialog::Rejected);
    }
    // Only a successful login closes the window; done then ends it as accepted.
    if (FormModalResult() == QDialog::Accepted)
        close();
}

void TFrmLoginServidor::storeLogin(TQvrSrvDbaLoginUsuarioClient &client)
{
    TDBConnection *connection = GetConnection();
    TQVROrmClient *store = TQVROrmClient::Client();
    TSQLSSysEnvironment environment;
    if (store)
        store->Retrieve(connection->EnvironmentID(), environment);
    // The record is changed only when a store exists and the retrieve found the connection's
    // environment, seen by the matching ID.
    if (store && environment.ID == connection->EnvironmentID()) {
        environment.UserID = client.GetCodigoUsuario();
        environment.SalesManID = client.GetCodigoVendedor();
        environment.PriceTable = client.GetTabelas();
        environment.CompanyID = client.GetFilial();
        environment.DescMax = client.GetDescontoMaximo();
        // The connection's environment ID is set again, to the same value, only after the update
        // succeeds.
        if (store->Update(environment))
            connection->SetEnvironmentID(connection->EnvironmentID());
    }
    TObjConfiguracoes setting;
    setting.SetConfig(7);
    setting.SetDescricao(QStringLiteral("(002) Nome do Vendedor/Representante"));
    setting.SetTipo(2);
    setting.SetTextos(client.GetNomeVendedor());
    TDbaConfiguracoes settings;
    settings.SetObject(&setting);
    // Upserts the settings row: Select tells whether it exists, then it is updated or inserted.
    if (settings.Select(false))
        settings.Update();
    else
        settings.Insert();
}
