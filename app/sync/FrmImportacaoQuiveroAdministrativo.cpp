/*
 * The synchronization window: the user checks what to synchronize, and Enter or the button starts
 * one TSyncRun. The run reports back through the TSyncRunReport methods implemented here, as log
 * lines, a status label and a progress bar. The run executes on the GUI thread inside
 * BtnImportarClick. The report methods call processEvents so the window repaints, and m_running
 * keeps the button, the shortcuts, ESC and the close box from starting a second run or closing the
 * window meanwhile. Status label updates are throttled, and a pending one is shown before each log
 * line, each progress step and at the end of a run.
 */
#include "FrmImportacaoQuiveroAdministrativo.h"
#include "ui_FrmImportacaoQuiveroAdministrativo.h"

#include "BackOfficeConnection.h"
#include "DBConnection.h"
#include "DisplayFormat.h"
#include "QVRIOUtils.h"
#include "QvrDialogs.h"
#include "SyncFailureText.h"
#include "SyncRun.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QPushButton>

namespace {

// 50 ms between label updates is about twenty per second.
constexpr qint64 kStatusIntervalMs = 50;

} // namespace

TFrmImportacaoQuiveroAdministrativo::TFrmImportacaoQuiveroAdministrativo(QWidget *parent)
    : TFrmFormBase(parent)
    , ui(std::make_unique<Ui::TFrmImportacaoQuiveroAdministrativo>())
{
    // The generated controls sit in a content widget inside the base form's master panel.
    auto *content = new QWidget(PanMaster());
    ui->setupUi(content);
    MasterLayout()->addWidget(content);
    setObjectName(QStringLiteral("FrmImportacaoQuiveroAdministrativo"));
    setWindowTitle(TSyncRun::Caption());
    connect(ui->BtnImportar, &QPushButton::clicked, this, &TFrmImportacaoQuiveroAdministrativo::BtnImportarClick);
    connect(ui->BtnFechar, &QPushButton::clicked, this, &QDialog::close);
    // Enter starts the run and ESC closes the window, wherever the focus is; neither during a run.
    auto *sincronizar = new QAction(this);
    sincronizar->setObjectName(QStringLiteral("ActSincronizar"));
    // Both the main Return key and the keypad Enter start a run.
    sincronizar->setShortcuts({ QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter) });
    connect(sincronizar, &QAction::triggered, this, &TFrmImportacaoQuiveroAdministrativo::BtnImportarClick);
    addAction(sincronizar);
    auto *fechar = new QAction(this);
    fechar->setObjectName(QStringLiteral("ActFechar"));
    fechar->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(fechar, &QAction::triggered, this, &QDialog::close);
    addAction(fechar);

    ui->EdtStatus->clear();
    ResetProgress();
    ui->SttStatus->clear();
    ui->CbkAtualizaTodos->setToolTip(
        QStringLiteral("Sincroniza todos os dados, desconsiderando a ultima data da atualização."));
    // mkpath does nothing when the Log folder already exists.
    QDir().mkpath(TQVRIOUtils::AppDir() + QStringLiteral("Log"));

    TDBConnection *connection = GetConnection();
    // This window is the run's report target, and the run is destroyed with it.
    m_run = std::make_unique<TSyncRun>(*connection, *this);
    ui->LabDataUltimaSincroniza->clear();
    // A date of zero or less leaves the label empty.
    if (m_run->UltimaDataUpdate() > 0)
        ui->LabDataUltimaSincroniza->setText(
            QStringLiteral("Última Sincronização em ") + TDisplayFormat::DateTimeText(m_run->UltimaDataUpdate()));
    ui->LabCodigoVendedor->setText(QString::number(connection->SalesManID()));
    // Every data kind starts checked; the update-all option does not.
    for (QCheckBox *option : { ui->CbkClientes, ui->CbkProdutos, ui->CbkPedidos, ui->CbkReceber })
        option->setChecked(true);
    resize(560, 460);
    Initialize();
}

TFrmImportacaoQuiveroAdministrativo::~TFrmImportacaoQuiveroAdministrativo() = default;

void TFrmImportacaoQuiveroAdministrativo::setRunning(bool running)
{
    // Disabling the buttons does not stop the shortcuts or the close box. BtnImportarClick, reject
    // and closeEvent each test m_running.
    m_running = running;
    ui->BtnImportar->setEnabled(!running);
    ui->BtnFechar->setEnabled(!running);
}

void TFrmImportacaoQuiveroAdministrativo::BtnImportarClick()
{
    // Events processed during a run can deliver Enter again, and this makes that call return at
    // once.
    if (m_running)
        return;
    setRunning(true);
    ui->EdtStatus->clear();
    // The options are read once, when the run starts.
    m_run->Options.AtualizaTodos = ui->CbkAtualizaTodos->isChecked();
    m_run->Options.Clientes = ui->CbkClientes->isChecked();
    m_run->Options.Produtos = ui->CbkProdutos->isChecked();
    m_run->Options.Pedidos = ui->CbkPedidos->isChecked();
    m_run->Options.Receber = ui->CbkReceber->isChecked();
    QString failure;
    try {
        m_run->Run();
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
        // An exception with a blank text still gives a non-empty failure, so the success branch
        // below is not taken.
        if (failure.trimmed().isEmpty())
            failure = QStringLiteral("Erro inesperado.");
    }
    setRunning(false);
    // The last throttled status text is shown before the result box.
    showStatusText();
    // The log and the progress bar stay as the run left them, for reading afterwards.
    if (failure.isEmpty()) {
        TQvrDialogs::Information(this, m_run->ResultMessage());
        ui->SttStatus->clear();
    } else {
        failure = TSyncFailureText::Plain(failure);
        ui->EdtStatus->append(QStringLiteral("Sincronização interrompida: ") + failure);
        ui->SttStatus->setText(QStringLiteral("Sincronização interrompida."));
        TQvrDialogs::Error(this, failure);
    }
}

void TFrmImportacaoQuiveroAdministrativo::reject()
{
    // QDialog's own ESC would hide the window under a run.
    if (!m_running)
        TFrmFormBase::reject();
}

void TFrmImportacaoQuiveroAdministrativo::closeEvent(QCloseEvent *event)
{
    // Closing from the title bar during a run is refused as well.
    if (m_running) {
        event->ignore();
        return;
    }
    // The next window that needs the server logs in again.
    if (TDBConnection *connection = GetConnection())
        if (TBackOfficeConnection *server = connection->GetDbxQuiveroDSAdm())
            server->Close();
    TFrmFormBase::closeEvent(event);
}

void TFrmImportacaoQuiveroAdministrativo::AddStatusLine(const QString &text)
{
    showStatusText();
    ui->EdtStatus->append(text);
    // Delivers input as well as repaints, which is why m_running guards every way in.
    QApplication::processEvents();
}

void TFrmImportacaoQuiveroAdministrativo::SetStatusText(const QString &text)
{
    m_statusText = text;
    m_statusPending = true;
    // Rows come far faster than anyone reads them, and a repaint costs more than a row:
    // the label follows about twenty times a second.
    if (m_statusShown.isValid() && m_statusShown.elapsed() < kStatusIntervalMs)
        return;
    showStatusText();
    QApplication::processEvents();
    m_statusShown.start();
}

void TFrmImportacaoQuiveroAdministrativo::showStatusText()
{
    // Skips the label update when the last text is already on screen.
    if (!m_statusPending)
        return;
    ui->SttStatus->setText(m_statusText);
    m_statusPending = false;
}

void TFrmImportacaoQuiveroAdministrativo::ResetProgress()
{
    // Ten steps fill the bar.
    ui->PgbProgress->setMaximum(10);
    ui->PgbProgress->setValue(0);
}

void TFrmImportacaoQuiveroAdministrativo::StepProgress()
{
    showStatusText();
    // The value stops at the maximum: another step at 10 of 10 stays at 10.
    ui->PgbProgress->setValue(qMin(ui->PgbProgress->value() + 1, ui->PgbProgress->maximum()));
    QApplication::processEvents();
}

void TFrmImportacaoQuiveroAdministrativo::OrderRefused(const QString &message)
{
    TQvrDialogs::Warning(this, message);
}
