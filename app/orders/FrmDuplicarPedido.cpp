/*
 * A modal dialog that builds a list of customers in the duplication table of a data module of its
 * own, shows it in a grid, and then copies one order once for each row. F3 or the toolbar button
 * appends a customer from the lookup, Del removes the grid's current row, and F2 or Gerar walks
 * the rows in order. For each row it checks the stored customer and calls the duplication
 * procedure, then writes the new order's number back into the row. SetCodigoPedido must run before
 * the window shows, since both the title and the generation read that number.
 */
#include "FrmDuplicarPedido.h"

#include "AvisoPedidos.h"
#include "ClienteSituacao.h"
#include "DataSetModel.h"
#include "DatabaseError.h"
#include "DbaClientes.h"
#include "DbaDuplicarPedido.h"
#include "DmoPedido.h"
#include "FrmConsultas.h"
#include "MemTable.h"
#include "ObjClientes.h"
#include "QvrDialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QShowEvent>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// The data module here is this form's own, not the order form's; only its duplication table is
// used. Each record holds the CNPJ, the name shown and the generated order number, in that field
// order, and the grid shows only the last two.
TFrmDuplicarPedido::TFrmDuplicarPedido(QWidget *parent)
    : TFrmFormBaseExecutar(parent)
    , m_dmo(std::make_unique<TDmoPedido>())
    , m_model(new TDataSetModel(this))
    , DbgClientes(new QTableView)
    , BtnSelecionarCliente(new QToolButton)
{
    setObjectName(QStringLiteral("FrmDuplicarPedido"));
    resize(520, 400);
    BtnSelecionarCliente->setObjectName(QStringLiteral("BtnSelecionarCliente"));
    BtnSelecionarCliente->setText(QStringLiteral("Selecionar Cliente"));
    BtnSelecionarCliente->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    BtnSelecionarCliente->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // The button joins the base form's toolbar, found by its object name; without that toolbar the
    // button is never shown, though F3 still opens the lookup.
    if (auto *toolbar = findChild<QToolBar *>(QStringLiteral("TlbBarraSuperior")))
        toolbar->addWidget(BtnSelecionarCliente);

    TMemTable *clientes = m_dmo->CdsDuplicarPedido();
    m_model->SetDataSet(clientes);
    m_model->SetColumns({ { QStringLiteral("PedidoGerado"), QStringLiteral("Nº Pedido") },
        { QStringLiteral("FantasiaCliente"), QStringLiteral("Empresa/Cliente") } });
    DbgClientes->setObjectName(QStringLiteral("DbgClientes"));
    DbgClientes->setModel(m_model);
    DbgClientes->setSelectionBehavior(QAbstractItemView::SelectRows);
    DbgClientes->setSelectionMode(QAbstractItemView::SingleSelection);
    DbgClientes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DbgClientes->verticalHeader()->hide();
    DbgClientes->horizontalHeader()->setStretchLastSection(true);
    // Column 0 is the generated order number, narrow; the last column, the customer name,
    // stretches over the rest.
    DbgClientes->setColumnWidth(0, 90);
    MasterLayout()->addWidget(DbgClientes, 1);

    connect(BtnSalvar(), &QToolButton::clicked, this, &TFrmDuplicarPedido::gerar);
    connect(BtnSelecionarCliente, &QToolButton::clicked, this, &TFrmDuplicarPedido::selecionarCliente);
    Initialize();
}

TFrmDuplicarPedido::~TFrmDuplicarPedido()
{
    // m_dmo is destroyed with the members, before the model, which as a child of this form goes
    // later with the QObject base; detached here, the model never reads a deleted table.
    m_model->SetDataSet(nullptr);
}

void TFrmDuplicarPedido::ShowForm(QWidget *AOwner, int ACodigoPedido)
{
    // On the stack: exec blocks until the window closes, and the form, its data module and the
    // customer list are gone when ShowForm returns.
    TFrmDuplicarPedido form(AOwner);
    form.SetCodigoPedido(ACodigoPedido);
    form.exec();
}

void TFrmDuplicarPedido::InitForm()
{
    TFrmFormBaseExecutar::InitForm();
    BtnSalvar()->setText(QStringLiteral("Gerar"));
    BtnSalvar()->setToolTip(QStringLiteral("Gerar"));
    SetStatusPanel(6, QStringLiteral("<Del> Excluir Item"));
}

TMemTable *TFrmDuplicarPedido::Clientes() const
{
    return m_dmo->CdsDuplicarPedido();
}

void TFrmDuplicarPedido::showEvent(QShowEvent *event)
{
    TFrmFormBaseExecutar::showEvent(event);
    // Panels 1 to 5 are emptied each time the window shows, while panel 6 keeps the Del hint that
    // InitForm set.
    for (int panel = 1; panel <= 5; ++panel)
        SetStatusPanel(panel, QString());
    // Reads FCodigoPedido, so the number must already be set; ShowForm sets it before exec.
    setWindowTitle(QStringLiteral("Duplicar Pedido Nº ") + QString::number(FCodigoPedido));
    DbgClientes->setFocus();
}

void TFrmDuplicarPedido::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Delete:
        // Del removes a customer only while the grid has the focus; anywhere else the key goes on
        // to the base form.
        if (QApplication::focusWidget() != DbgClientes) {
            TFrmFormBaseExecutar::keyPressEvent(event);
            return;
        }
        excluirCliente();
        break;
    case Qt::Key_F2:
        gerar();
        break;
    case Qt::Key_F3:
        selecionarCliente();
        break;
    case Qt::Key_F4:
    case Qt::Key_Escape:
        close();
        break;
    default:
        TFrmFormBaseExecutar::keyPressEvent(event);
        return;
    }
    // Only the keys handled here are accepted; the default branch returned early after passing the
    // key to the base.
    event->accept();
}

void TFrmDuplicarPedido::closeEvent(QCloseEvent *event)
{
    // Runs on every close, including the one at the end of gerar, so the list never outlives the
    // window.
    Clientes()->Close();
    TFrmFormBaseExecutar::closeEvent(event);
}

void TFrmDuplicarPedido::selecionarCliente()
{
    TObjClientes cliente;
    TFrmConsultas::FrmClientesConsulta(&cliente);
    // A code of zero or less after the lookup is taken as no choice, and nothing is appended.
    if (cliente.GetCliente() <= 0)
        return;
    TMemTable *clientes = Clientes();
    const QString fantasia = cliente.GetFantasia().trimmed();
    // The name shown is the trimmed trade name, or the legal name when that is blank; the
    // generated order starts at 0. A customer already listed is appended again as another row, and
    // each row gets its own copy.
    clientes->AppendRecord({ cliente.GetCnpj(), fantasia.isEmpty() ? cliente.GetRazaoSocial() : fantasia, 0 });
    // The new record is the last one, so the grid moves to it.
    DbgClientes->selectRow(clientes->RecordCount() - 1);
}

void TFrmDuplicarPedido::excluirCliente()
{
    TMemTable *clientes = Clientes();
    const QModelIndex current = DbgClientes->currentIndex();
    // With no current grid row, or an empty table, there is nothing to remove.
    if (!current.isValid() || clientes->IsEmpty())
        return;
    // Grid rows and table rows share one index, so the table moves to the grid's row before
    // deleting.
    clientes->MoveTo(current.row());
    clientes->Delete();
}

// The order form's checks of its customer, on the customer as stored now.
bool TFrmDuplicarPedido::podeComprar(const QString &ACnpj, const QString &AFantasia)
{
    TObjClientes cliente;
    TDbaClientes clientes;
    clientes.SetObject(&cliente);
    cliente.SetCliente(-1);
    cliente.SetCnpj(ACnpj);
    // A blank CNPJ and a failed Select both count as no customer, and the error names the row by
    // the name the list shows.
    if (ACnpj.trimmed().isEmpty() || !clientes.Select()) {
        TQvrDialogs::Error(this, AFantasia + QStringLiteral("\nCliente Não Informado(a)"));
        return false;
    }
    // The answer is the situation check's answer, given the freshly read customer and the row's
    // name.
    return TClienteSituacao::PodeComprar(this, cliente, AFantasia);
}

void TFrmDuplicarPedido::gerar()
{
    TMemTable *clientes = Clientes();
    // An empty list keeps the window open for a customer to be added.
    if (clientes->IsEmpty()) {
        TQvrDialogs::Error(this, QStringLiteral("Nenhum Cliente foi selecionado!"));
        return;
    }
    // One duplication object serves every row.
    TDbaDuplicarPedido duplicar;
    for (int row = 0; row < clientes->RecordCount(); ++row) {
        clientes->MoveTo(row);
        // Selecting the row being handled, together with the processEvents calls, lets the grid
        // repaint between customers.
        DbgClientes->selectRow(row);
        // Column 0 is the CNPJ and column 1 the name. A refused customer is skipped, and its order
        // column stays 0.
        if (!podeComprar(clientes->CurrentValue(0).toString(), clientes->CurrentValue(1).toString())) {
            QCoreApplication::processEvents();
            continue;
        }
        // Stays 0 when the procedure throws, so a failed copy writes nothing into its row.
        int novo = 0;
        try {
            novo = duplicar.DuplicarPedido(FCodigoPedido, clientes->CurrentValue(0).toString());
        } catch (const TDatabaseError &error) {
            // That customer's copy was rolled back; the others still get theirs.
            TQvrDialogs::Error(this, error.Message());
        }
        // Only a positive number is written back, into field 2, and the change notice goes out
        // once for each copy made.
        if (novo > 0) {
            clientes->Edit();
            clientes->SetCurrentValue(2, novo);
            clientes->Post();
            TAvisoPedidos::Alterados();
        }
        QCoreApplication::processEvents();
    }
    // The box is modal, so the filled order numbers can be read until it is dismissed; the window
    // then closes, and closing closes the table.
    TQvrDialogs::Information(this, QStringLiteral("Operação Concluída!"));
    close();
}
