/*
 * Edits one environment record in the ORM client store. LoadRecord fills the widgets from the
 * record named by the key. SaveRecord trims and checks the fields, then updates an existing record
 * or adds a new one together with its database. DeleteRecord refuses to remove the last
 * environment. The local database's server and port are not on screen; FDB_Server and FDB_Port
 * carry them from load to save. Synced values sit in read-only labels whose text is parsed back on
 * save.
 */
#include "FrmEnvironment.h"
#include "ui_FrmEnvironment.h"

#include "CharCaseValidator.h"
#include "DBConnection.h"
#include "DigitsValidator.h"
#include "PersistMessages.h"
#include "QVROrmClient.h"
#include "QvrDateTime.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QVBoxLayout>

namespace {

const QString kNaoInformado = QStringLiteral(" Não Informado(a)");

QString regionalDateTime(double dayCount)
{
    // 0 means no date and shows empty; readRegionalDateTime turns empty text back into 0.
    if (dayCount == 0)
        return QString();
    return QLocale(QLocale::Portuguese, QLocale::Brazil)
        .toString(TQvrDateTime::ToQDateTime(dayCount), QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

double readRegionalDateTime(const QString &text)
{
    // Label text with a time matches the first format, a date alone matches the second; anything
    // else gives 0.
    for (const QLatin1String format : {QLatin1String("dd/MM/yyyy HH:mm:ss"), QLatin1String("dd/MM/yyyy")}) {
        const QDateTime value = QDateTime::fromString(text.trimmed(), QString(format));
        if (value.isValid())
            return TQvrDateTime::FromQDateTime(value);
    }
    return 0;
}

int readInt(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    // Empty or non-numeric text gives 0, for example a cleared label.
    return ok ? value : 0;
}

} // namespace

TFrmEnvironment::TFrmEnvironment(QWidget *parent)
    : TFrmFormBaseCadastro(parent)
    , ui(std::make_unique<Ui::TFrmEnvironment>())
{
    auto *content = new QWidget(PanMaster());
    ui->setupUi(content);
    MasterLayout()->addWidget(content, 1);
    setObjectName(QStringLiteral("FrmEnvironment"));
    setWindowTitle(QStringLiteral("Ambiente de Trabalho"));
    SetPrimaryKeyCaption(QStringLiteral("Nº Identificador (ID)"));
    TDigitsValidator::Apply(EdtPrimaryKey());
    TCharCaseValidator::Apply(ui->EdtServerURL, TCharCaseValidator::Case::Lower);
    TDigitsValidator::Apply(ui->EdtServerPortNumber);
    connect(ui->BtnDBDatabase, &QPushButton::clicked, this, &TFrmEnvironment::chooseDatabaseFile);
    resize(660, 520);
    Initialize();
}

TFrmEnvironment::~TFrmEnvironment() = default;

void TFrmEnvironment::ShowForm(QWidget *AOwner, TTypeFormOpen, int AId, bool IsFormClose)
{
    TFrmEnvironment form(AOwner);
    if (AId > 0)
        form.SetPrimaryKey(qint64(AId));
    form.SetCloseForm(IsFormClose);
    form.exec();
}

QString TFrmEnvironment::DatabaseFileName(qint64 id)
{
    return TQVROrmClient::NumberedDatabasePath(id);
}

void TFrmEnvironment::ClearForm()
{
    TFrmFormBaseCadastro::ClearForm();
    FDB_Server = QStringLiteral("127.0.0.1");
    FDB_Port = 3050;
    ui->EdtDBDatabase->clear();
    ui->CbkEnabled->setChecked(true);
    ui->CbkKeepConnected->setChecked(true);
    for (QLabel *label : {ui->LabUserID, ui->LabDateLastSync, ui->LabSaleManID, ui->LabPriceTable, ui->LabCompanyID})
        label->clear();
    ui->EdtDateUpdateDB->Clear();
}

bool TFrmEnvironment::LoadRecord()
{
    bool ok = false;
    const qint64 id = EdtPrimaryKey()->text().trimmed().toLongLong(&ok);
    TQVROrmClient *store = TQVROrmClient::Client();
    // A key that is not a positive number, or a missing client, loads nothing.
    if (!ok || id <= 0 || !store)
        return false;
    TSQLSSysEnvironment environment;
    store->Retrieve(id, environment);
    // An ID still 0 after Retrieve means no such record.
    if (environment.ID == 0)
        return false;
    ui->EdtDisplayName->setText(environment.DisplayName);
    ui->EdtServerURL->setText(environment.HttpServer);
    ui->EdtServerURI->setText(environment.HttpUri);
    ui->EdtServerPortNumber->setText(QString::number(environment.HttpPort));
    ui->EdtUserName->setText(environment.UserName);
    ui->EdtUserPWS->setText(environment.UserPWS);
    ui->CbkEnabled->setChecked(environment.Enabled);
    ui->CbkKeepConnected->setChecked(environment.KeepConnected);
    ui->LabUserID->setText(QString::number(environment.UserID));
    ui->LabDateLastSync->setText(regionalDateTime(environment.DateLastSync));
    ui->LabSaleManID->setText(QString::number(environment.SalesManID));
    ui->LabPriceTable->setText(environment.PriceTable);
    ui->LabCompanyID->setText(QString::number(environment.CompanyID));
    if (environment.DateUpdateDB == 0)
        ui->EdtDateUpdateDB->Clear();
    else
        ui->EdtDateUpdateDB->setDate(TQvrDateTime::ToQDate(environment.DateUpdateDB));
    ui->EdtDBDatabase->setText(environment.DB_Database);
    // Kept so that SaveRecord writes them back unchanged.
    FDB_Server = environment.DB_Server;
    FDB_Port = environment.DB_Port;
    return true;
}

bool TFrmEnvironment::SaveRecord()
{
    FMessageError.clear();
    for (QLineEdit *edit : {ui->EdtDisplayName, ui->EdtServerURL, ui->EdtServerURI, ui->EdtUserName, ui->EdtUserPWS})
        edit->setText(edit->text().trimmed());
    if (ui->EdtDisplayName->text().isEmpty()) {
        FMessageError = QStringLiteral("Descrição") + kNaoInformado;
        return false;
    }
    if (ui->EdtServerURL->text().isEmpty()) {
        FMessageError = QStringLiteral("Servidor (URL)") + kNaoInformado;
        return false;
    }
    const int port = readInt(ui->EdtServerPortNumber->text());
    if (port <= 0) {
        FMessageError = QStringLiteral("Nº Porta") + kNaoInformado;
        return false;
    }
    // A TCP port ends at 65535; a larger one was typed but could never connect.
    if (port > 65535) {
        FMessageError = QStringLiteral("Nº Porta ") + TPersistMessages::Invalido();
        return false;
    }
    if (ui->EdtUserName->text().isEmpty()) {
        FMessageError = QStringLiteral("Usuário") + kNaoInformado;
        return false;
    }
    TQVROrmClient *store = TQVROrmClient::Client();
    if (!store)
        return false;

    bool ok = false;
    qint64 id = EdtPrimaryKey()->text().trimmed().toLongLong(&ok);
    // An unparsable key becomes 0, which never counts as existing.
    if (!ok)
        id = 0;
    TSQLSSysEnvironment stored;
    store->Retrieve(id, stored);
    const bool exists = stored.ID != 0 && id != 0;
    // An existing record above ID 1 with no file gets its numbered name before the record is
    // built, so the update saves it; ID 5 gets DatabaseFileName(5).
    if (exists && ui->EdtDBDatabase->text().trimmed().isEmpty() && id > 1)
        ui->EdtDBDatabase->setText(DatabaseFileName(id));

    TSQLSSysEnvironment record;
    record.ID = exists ? id : 0;
    // Created and DescMax come from the stored record because the form does not show them.
    record.Created = stored.Created;
    record.DisplayName = ui->EdtDisplayName->text();
    record.HttpServer = ui->EdtServerURL->text();
    record.HttpUri = ui->EdtServerURI->text();
    record.HttpPort = readInt(ui->EdtServerPortNumber->text());
    record.UserID = readInt(ui->LabUserID->text());
    record.SalesManID = readInt(ui->LabSaleManID->text());
    record.CompanyID = readInt(ui->LabCompanyID->text());
    record.PriceTable = ui->LabPriceTable->text();
    // The label holds seconds, so the saved sync time keeps only that precision.
    record.DateLastSync = readRegionalDateTime(ui->LabDateLastSync->text());
    record.UserName = ui->EdtUserName->text();
    record.UserPWS = ui->EdtUserPWS->text();
    record.DB_Server = FDB_Server;
    record.DB_Port = FDB_Port;
    record.DB_Database = ui->EdtDBDatabase->text();
    record.Enabled = ui->CbkEnabled->isChecked();
    record.KeepConnected = ui->CbkKeepConnected->isChecked();
    record.DateUpdateDB = ui->EdtDateUpdateDB->IsEmpty() ? 0 : TQvrDateTime::FromQDate(ui->EdtDateUpdateDB->date());
    record.DescMax = exists ? stored.DescMax : 0;

    bool saved = false;
    if (exists) {
        saved = store->Update(record);
        // Only ID 1 can still be empty here. Once the update succeeds, its numbered path is
        // written into that one field.
        if (saved && ui->EdtDBDatabase->text().trimmed().isEmpty()) {
            ui->EdtDBDatabase->setText(DatabaseFileName(id));
            store->UpdateField(id, QStringLiteral("DB_Database"), ui->EdtDBDatabase->text());
        }
        const QString database = ui->EdtDBDatabase->text();
        // CopyTemplate runs only when the named file is absent, so an existing file is left as it
        // is.
        if (!database.isEmpty() && !QFileInfo::exists(database))
            TQVROrmClient::CopyTemplate(database);
    } else {
        // A new environment never takes over a database file left on disk, and it is
        // seen only with its own file in place.
        record.DB_Database.clear();
        // Returns the new ID, above 0 on success; the file name shown afterwards is read back from
        // the record.
        id = store->AddWithDatabase(record);
        saved = id > 0;
        if (saved)
            ui->EdtDBDatabase->setText(record.DB_Database);
    }
    TDBConnection *connection = TDBConnection::Instance();
    // The connection's environment is set again only when it is the one just saved.
    if (saved && connection && connection->EnvironmentID() == id)
        connection->SetEnvironmentID(int(id));
    return saved;
}

bool TFrmEnvironment::DeleteRecord()
{
    FMessageError.clear();
    TQVROrmClient *store = TQVROrmClient::Client();
    // Also refuses when there is no client, and the message is the same.
    if (!store || store->Count() <= 1) {
        FMessageError = QStringLiteral("Atenção!\n\nDeve ser mantida ao menos uma configuração de Ambiente de Trabalho "
                                       "para o funcionamento correto do sistema");
        return false;
    }
    bool ok = false;
    const qint64 id = EdtPrimaryKey()->text().trimmed().toLongLong(&ok);
    // A non-numeric key or an ID of 0 or less is reported as not given.
    if (!ok || id <= 0) {
        FMessageError = QStringLiteral("Nº Identificador (ID)") + kNaoInformado;
        return false;
    }
    return store->Delete(id);
}

void TFrmEnvironment::chooseDatabaseFile()
{
    const QString file = QFileDialog::getOpenFileName(this, QString(), ui->EdtDBDatabase->text(),
                                                      QStringLiteral("Database (*.fdb)"));
    if (!file.isEmpty())
        ui->EdtDBDatabase->setText(file);
}
