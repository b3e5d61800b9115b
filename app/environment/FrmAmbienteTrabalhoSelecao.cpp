/*
 * Fills a combo with the environments from the ORM client as "NAME=ID" items and keeps the current
 * item's ID in FEnvironmentID. Confirmation is refused while that ID is not positive. An extra
 * button opens the environment list for editing and refills the combo afterwards. Enter pressed in
 * the combo confirms through eventFilter.
 */
#include "FrmAmbienteTrabalhoSelecao.h"
#include "ui_FrmAmbienteTrabalhoSelecao.h"

#include "FrmEnvironmentSearch.h"
#include "QVROrmClient.h"
#include "QvrDialogs.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>

namespace {

// Items read "NAME=ID"; the ID is what follows the last "=", so a name may hold "=" too.
int idOfItem(const QString &item)
{
    const qsizetype equals = item.lastIndexOf(QLatin1Char('='));
    // For example "Loja=7" gives 7 and "A=B=3" gives 3, while "Loja" or "Loja=x" gives -1.
    if (equals < 0)
        return -1;
    bool ok = false;
    const int id = item.mid(equals + 1).toInt(&ok);
    return ok ? id : -1;
}

} // namespace

TFrmAmbienteTrabalhoSelecao::TFrmAmbienteTrabalhoSelecao(QWidget *parent)
    : TFrmFormBaseConfirmar(parent)
    , ui(std::make_unique<Ui::TFrmAmbienteTrabalhoSelecao>())
    , m_btnAmbiente(new QPushButton(QStringLiteral("Configuração do Ambiente"), PanMaster()))
{
    ui->setupUi(Content());
    setObjectName(QStringLiteral("FrmAmbienteTrabalhoSelecao"));
    setWindowTitle(QStringLiteral("Selecionar Ambiente de Trabalho"));
    QFont listFont = ui->CmbAmbiente->font();
    listFont.setPixelSize(16);
    ui->CmbAmbiente->setFont(listFont);
    ui->CmbAmbiente->view()->setStyleSheet(QStringLiteral("QAbstractItemView::item { min-height: 22px; }"));

    m_btnAmbiente->setObjectName(QStringLiteral("BtnAmbiente"));
    // Not auto-default, so it never becomes the dialog's default button for Enter.
    m_btnAmbiente->setAutoDefault(false);
    ButtonsLayout()->insertWidget(0, m_btnAmbiente);
    connect(m_btnAmbiente, &QPushButton::clicked, this, [this] {
        TFrmEnvironmentSearch::ShowForm(this, true);
        // Refilled because environments may have been added, renamed or deleted in the list.
        RefreshList();
    });

    connect(ui->CmbAmbiente, &QComboBox::currentIndexChanged, this, &TFrmAmbienteTrabalhoSelecao::SelectItem);
    resize(460, 150);
    FixFormSize();
    RefreshList();
    Initialize();
}

TFrmAmbienteTrabalhoSelecao::~TFrmAmbienteTrabalhoSelecao() = default;

bool TFrmAmbienteTrabalhoSelecao::ShowForm(QWidget *AOwner, int &AEnvironmentID)
{
    AEnvironmentID = -1;
    TFrmAmbienteTrabalhoSelecao form(AOwner);
    if (form.exec() != QDialog::Accepted)
        return false;
    AEnvironmentID = form.EnvironmentID();
    return true;
}

void TFrmAmbienteTrabalhoSelecao::RefreshList()
{
    // Blocks currentIndexChanged while the list is rebuilt; the ID is then set once, by the
    // explicit SelectItem(0).
    const QSignalBlocker blocker(ui->CmbAmbiente);
    ui->CmbAmbiente->clear();
    // With no client or no environments the ID stays -1, and Confirm refuses.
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
    FEnvironmentID = index < 0 ? -1 : idOfItem(ui->CmbAmbiente->itemText(index));
}

bool TFrmAmbienteTrabalhoSelecao::Confirm()
{
    // An unparsable item's -1, like any ID of 0 or less, counts as no choice.
    if (FEnvironmentID <= 0) {
        TQvrDialogs::Warning(this, QStringLiteral("Nenhuma opção foi Selecionada"));
        return false;
    }
    return true;
}

bool TFrmAmbienteTrabalhoSelecao::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->CmbAmbiente && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Confirmar();
            // Returning true consumes the key, so the combo does not also handle it.
            return true;
        }
    }
    return TFrmFormBaseConfirmar::eventFilter(watched, event);
}
