/*
 * Lets the user pick a work environment from a combo box filled from the ORM client's environment
 * list, each item carrying its ID after the last "=". SelectItem keeps FEnvironmentID in step with
 * the current item, Confirmar accepts only when that ID is positive, and ShowForm runs the dialog
 * modally and hands the ID back.
 */
#include "FrmAmbienteTrabalhoSelecao.h"
#include "ui_FrmAmbienteTrabalhoSelecao.h"

#include "QVROrmClient.h"
#include "QvrDialogs.h"

#include <QAbstractItemView>

namespace {

// Items read "NAME=ID"; the ID is what follows the last "=".
int idOfItem(const QString &item)
{
    // The last "=" is used, so a display name that itself holds "=" still works: "A=B=7" yields 7.
    const qsizetype equals = item.lastIndexOf(QLatin1Char('='));
    if (equals < 0)
        return -1;
    bool ok = false;
    const int id = item.mid(equals + 1).toInt(&ok);
    // No "=" or a tail that is not a whole number gives -1, which Confirmar refuses.
    return ok ? id : -1;
}

} // namespace

TFrmAmbienteTrabalhoSelecao::TFrmAmbienteTrabalhoSelecao(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TFrmAmbienteTrabalhoSelecao>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("FrmAmbienteTrabalhoSelecao"));
    QFont listFont = ui->CmbAmbiente->font();
    listFont.setPixelSize(16);
    ui->CmbAmbiente->setFont(listFont);
    ui->CmbAmbiente->view()->setStyleSheet(QStringLiteral("QAbstractItemView::item { min-height: 22px; }"));
    // The environment list screen arrives with the form framework.
    ui->BtnAmbiente->setEnabled(false);
    setFixedSize(sizeHint().expandedTo(QSize(460, 150)));

    connect(ui->CmbAmbiente, &QComboBox::currentIndexChanged, this, &TFrmAmbienteTrabalhoSelecao::SelectItem);
    connect(ui->BtnConfirmar, &QPushButton::clicked, this, &TFrmAmbienteTrabalhoSelecao::Confirmar);
    connect(ui->BtnFechar, &QPushButton::clicked, this, &QDialog::reject);
    RefreshList();
}

TFrmAmbienteTrabalhoSelecao::~TFrmAmbienteTrabalhoSelecao() = default;

bool TFrmAmbienteTrabalhoSelecao::ShowForm(QWidget *AOwner, int &AEnvironmentID)
{
    // Set before the dialog runs, so a cancelled dialog leaves the caller with -1.
    AEnvironmentID = -1;
    TFrmAmbienteTrabalhoSelecao form(AOwner);
    if (form.exec() != QDialog::Accepted)
        return false;
    AEnvironmentID = form.EnvironmentID();
    return true;
}

void TFrmAmbienteTrabalhoSelecao::RefreshList()
{
    // Blocks currentIndexChanged while the list is rebuilt; SelectItem is then called once by hand
    // below.
    const QSignalBlocker blocker(ui->CmbAmbiente);
    ui->CmbAmbiente->clear();
    // Reset so an empty list, or no store at all, leaves nothing selected.
    FEnvironmentID = -1;
    if (TQVROrmClient *store = TQVROrmClient::Client()) {
        for (const TSQLSSysEnvironment &environment : store->RetrieveList())
            ui->CmbAmbiente->addItem(environment.DisplayName + QLatin1Char('=') + QString::number(environment.ID));
    }
    if (ui->CmbAmbiente->count() > 0) {
        ui->CmbAmbiente->setCurrentIndex(0);
        SelectItem(0);
    }
}

void TFrmAmbienteTrabalhoSelecao::SelectItem(int index)
{
    // Qt reports -1 when the combo has no current item.
    FEnvironmentID = index < 0 ? -1 : idOfItem(ui->CmbAmbiente->itemText(index));
}

void TFrmAmbienteTrabalhoSelecao::Confirmar()
{
    // Zero or negative, including the -1 of no selection, counts as nothing chosen.
    if (FEnvironmentID <= 0) {
        TQvrDialogs::Warning(this, QStringLiteral("Nenhuma opção foi Selecionada"));
        return;
    }
    accept();
}
