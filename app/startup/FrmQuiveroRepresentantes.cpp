/*
 * Main window of the program. It builds the side menu from kCategories and kMenu with every item
 * disabled, then enables the implemented items by handler name and attaches their actions. The
 * header shows the environment, the user, the count of orders to send and the last
 * synchronization. It is refreshed on show, on reactivation, after the menu actions that can
 * change it, and when TAvisoPedidos signals. An application-wide event filter turns the C and P
 * keys into the two "Novo" items. Closing first closes open modal screens and then asks for
 * confirmation. Updating closes the database, starts the updater and leaves the event loop.
 */
#include "FrmQuiveroRepresentantes.h"
#include "ui_FrmQuiveroRepresentantes.h"

#include "AvisoPedidos.h"
#include "DBConnection.h"
#include "DbaListPedidos.h"
#include "DisplayFormat.h"
#include "DmoImages.h"
#include "FrmAmbienteTrabalhoSelecao.h"
#include "FrmCadastros.h"
#include "FrmConsultas.h"
#include "FrmEnvironmentSearch.h"
#include "FrmRelatorios.h"
#include "QVRDir.h"
#include "QVRIOUtils.h"
#include "QvrDialogs.h"
#include "QvrSettings.h"
#include "QvrTerminationSignals.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>

namespace {

// category indexes kCategories, which matches AddCategory's returned index because the categories
// are added in order. icon indexes ImageListMenu, and handler becomes the button's object name.
struct MenuEntry
{
    int category;
    const char *caption;
    int icon;
    const char *handler;
};

const char *const kCategories[] = {"Representantes", "Consultas/Relatórios", "Sincronização", "Configurações", "Outros"};

// The handler names serve only as lookup keys and do not follow the position: "Produtos" sits in
// category 1 yet is named ...Categories2Items1Click. enable() and the key shortcuts find items by
// these exact strings.
const MenuEntry kMenu[] = {
    {0, "Novo Cliente <C>", 0, "CtbBarraLateralCategories0Items0Click"},
    {0, "Novo Pedido <P>", 1, "CtbBarraLateralCategories0Items1Click"},
    {1, "Clientes", 0, "CtbBarraLateralCategories1Items0Click"},
    {1, "Produtos", 5, "CtbBarraLateralCategories2Items1Click"},
    {1, "Condições de Pagamentos", 7, "CtbBarraLateralCategories2Items2Click"},
    {1, "Tipos de Cobrança", 4, "CtbBarraLateralCategories2Items3Click"},
    {1, "Pedidos", 1, "CtbBarraLateralCategories1Items4Click"},
    {2, "Sincronizar Dados e Enviar Pedidos", 2, "CtbBarraLateralCategories2Items0Click"},
    {3, "e-Mail", 3, "CtbBarraLateralCategories3Items0Click"},
    {3, "Ambiente de Trabalho", 9, "CtbBarraLateralCategories3Items1Click"},
    {3, "Selecionar Ambiente", 10, "CtbBarraLateralCategories3Items2Click"},
    {4, "Atualizar Versão do Sistema", 11, "CtbBarraLateralCategories4Items0Click"},
    {4, "Finalizar", 6, "CtbBarraLateralCategories4Items1Click"},
};

// These are the same strings as the first two kMenu entries; FormKeyPress finds the "Novo" items
// through them.
const QString kNewCustomerItem = QStringLiteral("CtbBarraLateralCategories0Items0Click");
const QString kNewOrderItem = QStringLiteral("CtbBarraLateralCategories0Items1Click");

} // namespace

TFrmQuiveroRepresentantes::TFrmQuiveroRepresentantes(QWidget *parent)
    : QMainWindow(parent)
    , ui(std::make_unique<Ui::TFrmQuiveroRepresentantes>())
{
    ui->setupUi(this);
    TQVRDir::CreateDir(TQVRDir::Combine(TQVRDir::PathApp(), QStringLiteral("Imagens")));

    ui->ImgEnvironment->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(20, 20));
    ui->Image2->setPixmap(style()->standardIcon(QStyle::SP_DirHomeIcon).pixmap(20, 20));
    ui->Label1->setText(TQvrSettings::Text(TQvrSettings::CompanyLine));
    ui->Image1->setPixmap(TdmoImages::CompanyLogo(QSize(90, 24)));
    // The menu must exist before the width below is computed, since sizeHint depends on the
    // captions.
    buildMenu();
    // An order saved or deleted behind an open order window changes the count at once.
    connect(TAvisoPedidos::Instance(), &TAvisoPedidos::PedidosAlterados, this,
            &TFrmQuiveroRepresentantes::showPendingOrders);
    // The bar is as wide as its longest caption, with room for a scroll bar on a low screen.
    ui->ScrBarraLateral->setFixedWidth(
        qMax(ui->CtbBarraLateral->minimumWidth(), ui->CtbBarraLateral->sizeHint().width())
        + ui->ScrBarraLateral->verticalScrollBar()->sizeHint().width());
    // Every object's events in the application pass through eventFilter from here on.
    qApp->installEventFilter(this);
}

TFrmQuiveroRepresentantes::~TFrmQuiveroRepresentantes() = default;

void TFrmQuiveroRepresentantes::buildMenu()
{
    for (const char *category : kCategories)
        ui->CtbBarraLateral->AddCategory(QString::fromUtf8(category));

    // Without the image module the list is empty and value() yields null icons, which itemIcon
    // turns into blank canvases.
    const QList<QIcon> noIcons;
    const QList<QIcon> &icons = TdmoImages::Instance() ? TdmoImages::Instance()->ImageListMenu : noIcons;
    for (const MenuEntry &entry : kMenu) {
        const QString handler = QString::fromLatin1(entry.handler);
        // The empty action makes AddItem's own handler only select. The real action is connected
        // later in enable(), and Qt calls slots in connection order, so selection still happens
        // first.
        QToolButton *item = ui->CtbBarraLateral->AddItem(entry.category, QString::fromUtf8(entry.caption),
                                                         icons.value(entry.icon), handler, {});
        // Screens that are not part of this version yet stay visible but disabled.
        item->setEnabled(false);
    }
    // Each handler passed here must be one of the kMenu names.
    auto enable = [this](const char *handler, const std::function<void()> &action) {
        QToolButton *item = MenuItem(QString::fromLatin1(handler));
        item->setEnabled(true);
        connect(item, &QToolButton::clicked, this, action);
    };
    enable("CtbBarraLateralCategories0Items0Click", [] { TFrmCadastros::FrmCliente(TTypeFormOpen::foFormNormal, 0); });
    enable("CtbBarraLateralCategories0Items1Click",
           [] { TFrmCadastros::FrmPedido(TTypeFormOpen::foFormNormal, 0, false); });
    enable("CtbBarraLateralCategories1Items0Click", [] { TFrmConsultas::FrmClientesConsulta(nullptr); });
    enable("CtbBarraLateralCategories1Items4Click", [] { TFrmRelatorios::FrmPedidoRelatorios(); });
    // The header is refreshed whether or not the server login succeeded.
    enable("CtbBarraLateralCategories2Items0Click", [this] {
        if (TFrmConsultas::frmLoginServidor(this))
            TFrmCadastros::FrmImportacaoQuiveroAdministrativo(this);
        RefreshHeader();
    });
    enable("CtbBarraLateralCategories2Items1Click", [] { TFrmConsultas::FrmProdutosConsulta(nullptr); });
    enable("CtbBarraLateralCategories2Items2Click", [] { TFrmConsultas::FrmCondicaoPagamentoConsulta(nullptr); });
    enable("CtbBarraLateralCategories2Items3Click", [] { TFrmConsultas::FrmTiposCobrancaConsulta(nullptr); });
    enable("CtbBarraLateralCategories3Items0Click", [] { TFrmCadastros::FrmCfgEmail(); });
    enable("CtbBarraLateralCategories3Items1Click", [this] {
        TFrmEnvironmentSearch::ShowForm(this, true);
        RefreshHeader();
    });
    enable("CtbBarraLateralCategories3Items2Click", [this] { SelecionarAmbiente(); });
    enable("CtbBarraLateralCategories4Items0Click", [this] { AtualizarVersao(); });
    enable("CtbBarraLateralCategories4Items1Click", [this] { close(); });
}

QToolButton *TFrmQuiveroRepresentantes::MenuItem(const QString &handlerName) const
{
    return ui->CtbBarraLateral->Item(handlerName);
}

void TFrmQuiveroRepresentantes::RefreshHeader()
{
    const TDBConnection *connection = TDBConnection::Instance();
    // With no connection the labels are cleared.
    ui->LabEnvironmentName->setText(connection ? connection->DisplayName() : QString());
    ui->LabUserName->setText(connection ? connection->UserName() : QString());
    showPendingOrders();
    // A value of 0 or below means no synchronization has happened yet.
    const double lastSync = connection ? connection->DateLastSync() : 0;
    ui->LabUltimaSincronizacao->setText(
        lastSync > 0 ? QStringLiteral("Última sincronização: ")
                + TDisplayFormat::FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), lastSync)
                     : QStringLiteral("Nenhuma sincronização"));
}

void TFrmQuiveroRepresentantes::showPendingOrders()
{
    // What a representative asks before leaving a customer.
    const TDBConnection *connection = TDBConnection::Instance();
    // The count is queried only on an open connection; otherwise it shows 0.
    const int pending = connection && connection->IsOpen() ? TDbaListPedidos::GetExportarPedidoCount() : 0;
    ui->LabPedidosPendentes->setText(QStringLiteral("Pedidos a enviar: %1").arg(pending));
}

void TFrmQuiveroRepresentantes::changeEvent(QEvent *event)
{
    // Back from a modal window (an order saved, a synchronization): the counts may have changed.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        RefreshHeader();
    QMainWindow::changeEvent(event);
}

void TFrmQuiveroRepresentantes::showEvent(QShowEvent *event)
{
    // Without a window manager "maximised" is only a wish: fill the screen ourselves too.
    if (const QScreen *screen = this->screen())
        setGeometry(screen->availableGeometry());
    setWindowState(windowState() | Qt::WindowMaximized);
    QMainWindow::showEvent(event);
    RefreshHeader();
}

void TFrmQuiveroRepresentantes::closeEvent(QCloseEvent *event)
{
    // A screen still open closes first and asks about what it holds; it may keep the program open.
    for (QWidget *screen = QApplication::activeModalWidget(); screen && screen != this;
         screen = QApplication::activeModalWidget()) {
        if (!screen->close() || screen == QApplication::activeModalWidget()) {
            event->ignore();
            return;
        }
    }
    if (TQvrDialogs::Confirm(this, QStringLiteral("Deseja Finalizar o Sistema?")))
        event->accept();
    else
        event->ignore();
}

bool TFrmQuiveroRepresentantes::eventFilter(QObject *watched, QEvent *event)
{
    // The window sees key presses before its controls, but only while it is the active window.
    if (event->type() == QEvent::KeyPress && QApplication::activeModalWidget() == nullptr) {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (widget && widget->window() == this) {
            const auto *key = static_cast<QKeyEvent *>(event);
            // Any modifier besides Shift or keypad, such as Ctrl or Alt, lets the key pass
            // untouched, so Ctrl+C is not caught.
            if (key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier))
                return QMainWindow::eventFilter(watched, event);
            // Returning true swallows the key, so a C or P typed while any control of this window
            // has focus never reaches that control.
            if (FormKeyPress(key->text()))
                return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

bool TFrmQuiveroRepresentantes::FormKeyPress(const QString &text)
{
    // Keys with no text or more than one character, such as arrows, are not shortcuts.
    if (text.size() != 1)
        return false;
    QChar key = text.at(0);
    // ASCII lowercase becomes uppercase by subtracting 32: 'c' (99) becomes 'C' (67).
    if (key >= QLatin1Char('a') && key <= QLatin1Char('z'))
        key = QChar(key.unicode() - 32);
    QToolButton *item = nullptr;
    if (key == QLatin1Char('C'))
        item = MenuItem(kNewCustomerItem);
    else if (key == QLatin1Char('P'))
        item = MenuItem(kNewOrderItem);
    if (!item)
        return false;
    // Exactly what the menu item does (nothing while its screen is not available).
    if (item->isEnabled())
        item->click();
    // The key counts as handled even when the item is disabled, so it is still swallowed.
    return true;
}

void TFrmQuiveroRepresentantes::SelecionarAmbiente()
{
    // The ID stays -1 unless the dialog returns true, and only then is it applied.
    int environmentID = -1;
    if (TFrmAmbienteTrabalhoSelecao::ShowForm(nullptr, environmentID)) {
        if (TDBConnection *connection = TDBConnection::Instance())
            connection->SetEnvironmentID(environmentID);
        RefreshHeader();
    }
}

void TFrmQuiveroRepresentantes::AtualizarVersao()
{
    if (!TQvrDialogs::Confirm(this, QStringLiteral("Deseja Atualizar a Aplicação?")))
        return;
    // Ending without an updater to take over would leave the user with nothing.
    const QString updater = QDir::toNativeSeparators(TQVRIOUtils::AppDir() + TQVRIOUtils::UpdaterFileName());
    if (!QFileInfo::exists(updater)) {
        TQvrDialogs::Error(this, QStringLiteral("O atualizador do sistema não foi encontrado:\n%1\n\n"
                                                "A atualização não foi iniciada.")
                                     .arg(updater));
        return;
    }
    // The updater starts this program again on the same database: it must find it closed.
    TDBConnection *connection = TDBConnection::Instance();
    if (connection)
        connection->CloseDatabase();
    if (!TQVRIOUtils::UpdateApp(QApplication::applicationFilePath(), QString())) {
        // After a failed start, the current environment ID is applied again on the connection that
        // was just closed, and then the error is shown.
        if (connection)
            connection->SetEnvironmentID(connection->EnvironmentID());
        TQvrDialogs::Error(this, QStringLiteral("Não foi possível iniciar o atualizador do sistema:\n%1\n\n"
                                                "A atualização não foi iniciada.")
                                     .arg(updater));
        return;
    }
    // Ends through the event loop, not through close(): no "Finalizar" question.
    QCoreApplication::exit(0);
}
