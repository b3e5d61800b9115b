/*
 * Lists orders filtered by branch, emission or delivery period, customer, collection and status,
 * with totals for the listed set, and opens, duplicates or schedules deliveries for the chosen
 * order. The constructor creates the option widgets, places them in the base form's panels, then
 * fills the branch and collection combos before Initialize runs. Filter turns the current options
 * into a TDbaFilterPedido, fetches a TPedidosLista and hands its order table to m_model while
 * m_pedidos keeps ownership of it. Every action on the selected order ends by calling Filter again
 * and reselecting that order, because a refetch resets the model and its selection.
 */
#include "FrmPedidoRelatorios.h"

#include "DAOPedidos.h"
#include "DataSetModel.h"
#include "DataSetVirtual.h"
#include "DbaCommon.h"
#include "DbaFilterPedido.h"
#include "DbaListPedidos.h"
#include "DisplayFormat.h"
#include "DmoProdutos.h"
#include "FrmCadastros.h"
#include "FrmConsultas.h"
#include "FrmDuplicarPedido.h"
#include "FrmPedidoEntregas.h"
#include "LookupBinding.h"
#include "MemTable.h"
#include "ObjClientes.h"
#include "QvrDateEdit.h"
#include "QvrDateTime.h"
#include "QvrDialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The position of each entry is the status code sent by Filter, so the order of this list must not
// change; the style hook paints code 5, the sixth entry, in red.
const char *const kStatus[] = { "Pendentes", "Pedido Gerado", "Em Producao", "Expedicao", "Faturado", "Cancelado" };

// Shared by the totals-panel legend and the background of grid column 0, so the legend always
// matches the grid.
const QColor kSincronizado(0, 128, 128);
const QColor kNaoEnviado(Qt::gray);

// Creates a read-only, right-aligned box for one total; Filter writes into it and the user cannot
// edit it.
QLineEdit *totalEdit(const QString &name)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(name);
    edit->setReadOnly(true);
    edit->setAlignment(Qt::AlignRight);
    return edit;
}

// Draws a small swatch of four non-breaking spaces in the given colour, whose name() gives the
// #rrggbb form that CSS accepts, followed by the caption.
QLabel *legend(const QColor &colour, const QString &text)
{
    auto *label = new QLabel(QStringLiteral("<span style=\"background-color:%1\">&nbsp;&nbsp;&nbsp;&nbsp;</span> %2")
                                 .arg(colour.name(), text));
    return label;
}

} // namespace

// Branches and collections are loaded before Initialize so that their combos already have rows
// when the form is first cleared.
TFrmPedidoRelatorios::TFrmPedidoRelatorios(QWidget *parent)
    : TFrmFormBaseRelatorio(parent)
    , DblFilial(new QComboBox)
    , CmbPeriodo(new QComboBox)
    , EdtPeriodoInicial(new TQvrDateEdit)
    , EdtPeriodoFinal(new TQvrDateEdit)
    , EdtCliente(new QLineEdit)
    , BtnConsultaCliente(new QToolButton)
    , DBLColecoes(new QComboBox)
    , CbkStatus(new QListWidget)
    , BtnDuplicarPedido(new QPushButton(QStringLiteral("Duplicar Pedido")))
    , BtnGerarEntregas(new QPushButton(QStringLiteral("Gerar Entregas")))
    , EdtTotalItens(totalEdit(QStringLiteral("EdtTotalItens")))
    , EdtQtdeTotal(totalEdit(QStringLiteral("EdtQtdeTotal")))
    , EdtTotalProdutos(totalEdit(QStringLiteral("EdtTotalProdutos")))
    , EdtTotalDescontos(totalEdit(QStringLiteral("EdtTotalDescontos")))
    , EdtPercentualDescontos(totalEdit(QStringLiteral("EdtPercentualDescontos")))
    , EdtTotalPedidos(totalEdit(QStringLiteral("EdtTotalPedidos")))
    , m_model(new TDataSetModel(this))
    , FCliente(std::make_unique<TObjClientes>())
    , FDmoProdutos(std::make_unique<TDmoProdutos>())
{
    setObjectName(QStringLiteral("FrmPedidoRelatorios"));
    setWindowTitle(QStringLiteral("Relatório de Pedidos"));
    buildOptions();
    buildEntryButtons();
    buildTotals();
    setupGrid();
    // This list has no printed reports.
    PcPrincipal()->setTabVisible(1, false);
    loadBranches();
    loadCollections();
    Initialize();
}

TFrmPedidoRelatorios::~TFrmPedidoRelatorios()
{
    // Detaches the table from the model before m_pedidos, a member, frees it, so the model never
    // keeps a pointer to a freed table.
    m_model->SetDataSet(nullptr);
}

void TFrmPedidoRelatorios::buildOptions()
{
    DblFilial->setObjectName(QStringLiteral("DblFilial"));
    CmbPeriodo->setObjectName(QStringLiteral("CmbPeriodo"));
    CmbPeriodo->addItems({ QStringLiteral("Emissão"), QStringLiteral("Entrega") });
    EdtPeriodoInicial->setObjectName(QStringLiteral("EdtPeriodoInicial"));
    EdtPeriodoFinal->setObjectName(QStringLiteral("EdtPeriodoFinal"));
    EdtCliente->setObjectName(QStringLiteral("EdtCliente"));
    EdtCliente->setReadOnly(true);
    BtnConsultaCliente->setObjectName(QStringLiteral("BtnConsultaCliente"));
    BtnConsultaCliente->setText(QStringLiteral("..."));
    BtnConsultaCliente->setToolTip(QStringLiteral("Consultar Cliente"));
    DBLColecoes->setObjectName(QStringLiteral("DBLColecoes"));
    CbkStatus->setObjectName(QStringLiteral("CbkStatus"));
    // Each status is a checkable row that starts unticked; Filter later reads the check states by
    // row index.
    for (const char *status : kStatus) {
        auto *item = new QListWidgetItem(QString::fromUtf8(status), CbkStatus);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    // Sizes the list to show exactly six rows plus its frame, one for each entry in kStatus, so no
    // scroll bar appears.
    CbkStatus->setFixedHeight(6 * CbkStatus->sizeHintForRow(0) + 2 * CbkStatus->frameWidth());

    auto *grid = new QGridLayout(GpbOpcoes());
    grid->addWidget(new QLabel(QStringLiteral("Filial:")), 0, 0);
    grid->addWidget(DblFilial, 0, 1, 1, 3);
    grid->addWidget(CmbPeriodo, 1, 0);
    grid->addWidget(EdtPeriodoInicial, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("a")), 1, 2);
    grid->addWidget(EdtPeriodoFinal, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Cliente:")), 2, 0);
    auto *cliente = new QHBoxLayout;
    cliente->addWidget(EdtCliente, 1);
    cliente->addWidget(BtnConsultaCliente);
    grid->addLayout(cliente, 2, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Coleção:")), 3, 0);
    grid->addWidget(DBLColecoes, 3, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Status:")), 0, 4);
    // The status list takes rows 1 to 3 of column 4, beside the other options; the stretch on
    // column 5 keeps all options packed to the left.
    grid->addWidget(CbkStatus, 1, 4, 3, 1);
    grid->setColumnStretch(5, 1);
    connect(BtnConsultaCliente, &QToolButton::clicked, this, &TFrmPedidoRelatorios::chooseCustomer);
}

void TFrmPedidoRelatorios::buildEntryButtons()
{
    BtnDuplicarPedido->setObjectName(QStringLiteral("BtnDuplicarPedido"));
    BtnGerarEntregas->setObjectName(QStringLiteral("BtnGerarEntregas"));
    auto *layout = new QHBoxLayout(PanOpcoesLancamentos());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(BtnDuplicarPedido);
    layout->addWidget(BtnGerarEntregas);
    layout->addStretch(1);
    // The grid comes before the options in creation order; Tab goes from it to its buttons.
    setTabOrder(DbgLancamentos(), BtnDuplicarPedido);
    setTabOrder(BtnDuplicarPedido, BtnGerarEntregas);
    connect(BtnDuplicarPedido, &QPushButton::clicked, this, &TFrmPedidoRelatorios::duplicarPedido);
    connect(BtnGerarEntregas, &QPushButton::clicked, this, &TFrmPedidoRelatorios::gerarEntregas);
}

void TFrmPedidoRelatorios::buildTotals()
{
    auto *layout = new QHBoxLayout(PanTotais());
    auto *legends = new QVBoxLayout;
    legends->addWidget(legend(kSincronizado, QStringLiteral("Sincronizados")));
    legends->addWidget(legend(kNaoEnviado, QStringLiteral("Não Enviados")));
    layout->addLayout(legends);
    layout->addStretch(1);
    // Each edit is paired with its caption; the loop below puts every pair in its own labelled
    // column to the right of the legends.
    const std::pair<QLineEdit *, const char *> totals[] = {
        { EdtTotalItens, "Nº Itens" },
        { EdtQtdeTotal, "Qtde Total" },
        { EdtTotalProdutos, "Total Produtos" },
        { EdtTotalDescontos, "Descontos" },
        { EdtPercentualDescontos, "% Descontos" },
        { EdtTotalPedidos, "TOTAL PEDIDOS" },
    };
    for (const auto &[edit, caption] : totals) {
        auto *column = new QVBoxLayout;
        column->addWidget(new QLabel(QString::fromUtf8(caption)));
        column->addWidget(edit);
        layout->addLayout(column);
    }
}

void TFrmPedidoRelatorios::setupGrid()
{
    // Column 0 is bound to no field, so it shows only the sync colour from the style hook. The
    // hook also refers to column 11, which is "Total Pedido", by position, so inserting or moving
    // a column here means updating those indexes.
    m_model->SetColumns({ { QString(), QStringLiteral("Syc") }, { QStringLiteral("PEDIDO"), QStringLiteral("Pedido") },
        { QStringLiteral("FANTASIA_FILIAL"), QStringLiteral("Filial") },
        { QStringLiteral("DESCRICAO_STATUS"), QStringLiteral("Status") },
        { QStringLiteral("EMISSAO"), QStringLiteral("Emissão") },
        { QStringLiteral("ENTREGA"), QStringLiteral("Entrega") },
        { QStringLiteral("TIPENT_DESCRICAO"), QStringLiteral("Tipo") },
        { QStringLiteral("CODIGO_CLIENTE"), QStringLiteral("Empresa") },
        { QStringLiteral("FANTASIA_CLIENTE"), QStringLiteral("Nome/Fantasia") },
        { QStringLiteral("TOTAL_PRODUTOS"), QStringLiteral("Total Bruto") },
        { QStringLiteral("TOTAL_ACRESCIMO"), QStringLiteral("Acréscimos") },
        { QStringLiteral("TOTAL_PEDIDO_LIQUIDO"), QStringLiteral("Total Pedido") },
        { QStringLiteral("TOTAL_DESCONTOS"), QStringLiteral("Desc.") },
        { QStringLiteral("TABELA"), QStringLiteral("Tabela") },
        { QStringLiteral("DESCRICAO_TIPO_COBRANCA"), QStringLiteral("Cobrança") },
        { QStringLiteral("DESCRICAO_COND_PGTO"), QStringLiteral("Condições Pgto") },
        { QStringLiteral("QVRADM_PEDIDO"), QStringLiteral("Nº Pedido") },
        { QStringLiteral("QVRADM_ORCAMENTO"), QStringLiteral("Nº Orçamento") },
        { QStringLiteral("EXPORTACAO"), QStringLiteral("Data Sincronização") },
        { QStringLiteral("PEDIDO_HASH_CODE"), QStringLiteral("Código Hash") } });
    // Colours the text of a whole row by CODIGO_STATUS: 5 is red, 0 keeps the default colour, and
    // any other code is navy. It does nothing while no table is attached.
    m_model->SetStyleHook([this](int row, int column, TCellStyle &style) {
        TMemTable *pedidos = m_model->DataSet();
        if (!pedidos)
            return;
        const int status = pedidos->ValueAt(row, QStringLiteral("CODIGO_STATUS")).toInt();
        if (status == 5)
            style.Foreground = QColor(Qt::red);
        else if (status != 0)
            style.Foreground = QColor(0, 0, 128);
        if (column == 0)
            style.Background = pedidos->ValueAt(row, QStringLiteral("QVRADM_SINCRONIZADO")).toInt() == 1 ? kSincronizado
                                                                                                         : kNaoEnviado;
        else if (column == 11)
            style.Background = QColor(240, 240, 240);
    });
    QTableView *grid = DbgLancamentos();
    grid->setModel(m_model);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Whole rows are chosen: Tab leaves the grid for the buttons under it.
    grid->setTabKeyNavigation(false);
    fitColumnTitles();
    grid->verticalHeader()->setDefaultSectionSize(22);
    connect(grid, &QTableView::doubleClicked, this, &TFrmPedidoRelatorios::openSelected);
}

void TFrmPedidoRelatorios::fitColumnTitles()
{
    // A reset model gives every column its default width again: every title whole
    // ("Condições Pgto" in a wider font), the synchronization mark narrow.
    QTableView *grid = DbgLancamentos();
    // Starts at 1 and gives each column at least 100 pixels, or more if its title needs it. For
    // example, a header hint of 130 gives 130, while "Tipo" gets 100.
    for (int column = 1; column < m_model->columnCount(); ++column)
        grid->setColumnWidth(column, qMax(100, grid->horizontalHeader()->sectionSizeHint(column)));
    grid->setColumnWidth(0, 30);
}

// The combo starts empty, so each table row matches the combo index that setItemData uses. The
// shown text is FANTASIA, the item data is the CNPJ that Filter sends, and the tooltip is "FILIAL;
// FANTASIA".
void TFrmPedidoRelatorios::loadBranches()
{
    TDbaCommon common;
    TDataSetVirtual *filiais = common.GetFiliais(this, true);
    for (int row = 0; row < filiais->RecordCount(); ++row) {
        DblFilial->addItem(filiais->ValueAt(row, QStringLiteral("FANTASIA")).toString(),
            filiais->ValueAt(row, QStringLiteral("CNPJ_FILIAL")));
        const QString listed = filiais->ValueAt(row, QStringLiteral("FILIAL")).toString() + QStringLiteral("; ")
            + filiais->ValueAt(row, QStringLiteral("FANTASIA")).toString();
        DblFilial->setItemData(row, listed, Qt::ToolTipRole);
    }
}

void TFrmPedidoRelatorios::loadCollections()
{
    TLookupBinding colecoes;
    colecoes.Width = 300;
    FDmoProdutos->SetColecoes(colecoes);
    // The empty first row stands for every collection.
    DBLColecoes->addItem(QString(), 0);
    // Each collection's item data is its COLECAO code, which Filter reads with toInt; the empty
    // first row gives 0.
    TMemTable *lista = colecoes.ListSource;
    for (int row = 0; row < lista->RecordCount(); ++row)
        DBLColecoes->addItem(lista->ValueAt(row, QStringLiteral("DESCRICAO")).toString(),
            lista->ValueAt(row, QStringLiteral("COLECAO")));
}

// Returns to the list tab and the emission period each time the base form initializes.
void TFrmPedidoRelatorios::InitForm()
{
    TFrmFormBaseRelatorio::InitForm();
    PcPrincipal()->setCurrentIndex(0);
    CmbPeriodo->setCurrentIndex(0);
}

void TFrmPedidoRelatorios::ClearForm()
{
    TFrmFormBaseRelatorio::ClearForm();
    // The model is detached before m_pedidos is reset, so the grid never reads a freed table. The
    // titles are refitted because the reset restores default widths.
    m_model->SetDataSet(nullptr);
    fitColumnTitles();
    m_pedidos.reset();
    const QDate today = QDate::currentDate();
    EdtPeriodoInicial->setDate(FirstDayOfMonth(today));
    EdtPeriodoFinal->setDate(LastDayOfMonth(today));
    // Selects the "ALL" branch; if no branch carries that data, findData gives -1 and qMax falls
    // back to the first row.
    DblFilial->setCurrentIndex(qMax(0, DblFilial->findData(QStringLiteral("ALL"))));
    DBLColecoes->setCurrentIndex(0);
    for (int row = 0; row < CbkStatus->count(); ++row)
        CbkStatus->item(row)->setCheckState(Qt::Unchecked);
    *FCliente = TObjClientes();
}

// Reads every option directly from its widget, so the list always reflects what is on screen at
// the moment Filter is called.
void TFrmPedidoRelatorios::Filter()
{
    TDbaFilterPedido filter;
    filter.SetTipoPeriodo(CmbPeriodo->currentIndex() == 1 ? TDbaTipoPeriodo::tpEntrega : TDbaTipoPeriodo::tpEmissao);
    filter.Periodo().SetDataInicial(TQvrDateTime::FromQDate(EdtPeriodoInicial->date()));
    filter.Periodo().SetDataFinal(TQvrDateTime::FromQDate(EdtPeriodoFinal->date()));
    // qMax turns a negative code for no customer into 0 in the filter.
    filter.SetCodigoCliente(qMax(0, FCliente->GetCliente()));
    filter.SetCnpjFilial(DblFilial->currentData().toString().trimmed());
    QStringList status;
    // Sends the row indexes of the ticked statuses. For example, ticking Pendentes and Faturado
    // gives "0,4", and ticking none gives an empty list.
    for (int row = 0; row < CbkStatus->count(); ++row) {
        if (CbkStatus->item(row)->checkState() == Qt::Checked)
            status << QString::number(row);
    }
    filter.SetListaStatus(status.join(QLatin1Char(',')));
    filter.SetColecao(DBLColecoes->currentData().toInt());

    TPedidosLista lista = TDbaListPedidos().GetPedidosLista(filter);
    const TVwsPedidosTotais &totais = lista.Totais;
    // The new table is attached before the move into m_pedidos frees the previous one, so the
    // model stops using the old table before it is destroyed.
    m_model->SetDataSet(lista.Pedidos.get());
    fitColumnTitles();
    m_pedidos = std::move(lista.Pedidos);
    // A reset model shows every column again.
    DbgLancamentos()->setColumnHidden(m_model->ColumnOfField(QStringLiteral("EXPORTACAO")), true);
    // "0.###" shows up to three decimals and drops trailing zeros, so 12.5 is shown as 12.5.
    EdtTotalItens->setText(TDisplayFormat::FormatFloat(QStringLiteral("0.###"), totais.Itens));
    EdtQtdeTotal->setText(TDisplayFormat::FormatFloat(QStringLiteral("0.###"), totais.Quantidade));
    const QString money = QStringLiteral("###,###,##0.00");
    EdtTotalProdutos->setText(TDisplayFormat::FormatFloat(money, totais.TotalProdutos));
    EdtTotalDescontos->setText(TDisplayFormat::FormatFloat(money, totais.TotalDescontos));
    EdtPercentualDescontos->setText(TDisplayFormat::FormatFloat(money, totais.MediaPercentualDescontos));
    // The sum of the "Total Pedido" column, surcharges included.
    EdtTotalPedidos->setText(TDisplayFormat::FormatFloat(money, totais.TotalPedidoLiquido));
    // Selects the first row so that the selection-based actions and Enter have an order to work on
    // right after a fetch.
    if (m_model->rowCount() > 0)
        DbgLancamentos()->selectRow(0);
}

// Returns null before the first fetch and after ClearForm.
TMemTable *TFrmPedidoRelatorios::Lancamentos() const
{
    return m_pedidos.get();
}

// Gives 0 when there is no table or no current cell. Otherwise it reads PEDIDO from the table row
// with the same number as the grid row, which works because the grid shows m_model directly with
// no proxy in between.
int TFrmPedidoRelatorios::PedidoSelecionado() const
{
    const QModelIndex current = DbgLancamentos()->currentIndex();
    if (!m_pedidos || !current.isValid())
        return 0;
    return m_pedidos->ValueAt(current.row(), QStringLiteral("PEDIDO")).toInt();
}

void TFrmPedidoRelatorios::chooseCustomer()
{
    // The customer lookup fills FCliente; the edit changes only when a company name comes back, so
    // an empty result keeps the previous text.
    TFrmConsultas::FrmClientesConsulta(FCliente.get());
    if (!FCliente->GetRazaoSocial().isEmpty())
        EdtCliente->setText(FCliente->GetRazaoSocial());
}

// Shows an error and returns false when no order is selected; the actions that need an order call
// this first.
bool TFrmPedidoRelatorios::checkSelected()
{
    if (PedidoSelecionado() > 0)
        return true;
    TQvrDialogs::Error(this, QStringLiteral("Pedido não selecionado!"));
    return false;
}

// Does nothing without a selected order. Once the order form call returns, the list is fetched
// again and the same order is selected, so changes made there show up.
void TFrmPedidoRelatorios::openSelected()
{
    const int pedido = PedidoSelecionado();
    if (pedido <= 0)
        return;
    TFrmCadastros::FrmPedido(TTypeFormOpen::foFormNormal, pedido, true);
    Filter();
    selectPedido(pedido);
}

void TFrmPedidoRelatorios::gerarEntregas()
{
    if (!checkSelected())
        return;
    const int pedido = PedidoSelecionado();
    // The stored order decides, by the rule every change of an order follows.
    const QString bloqueio = TDAOPedidos::BloqueioAlteracao(pedido);
    if (!bloqueio.isEmpty()) {
        TQvrDialogs::Error(this, TDAOPedidos::MensagemBloqueio(bloqueio));
        return;
    }
    TFrmPedidoEntregas::ShowForm(this, pedido);
    Filter();
    selectPedido(pedido);
}

void TFrmPedidoRelatorios::duplicarPedido()
{
    if (!checkSelected())
        return;
    const int pedido = PedidoSelecionado();
    TFrmDuplicarPedido::ShowForm(this, pedido);
    Filter();
    selectPedido(pedido);
}

// Searches row by row for the order number. If it is not found, the grid keeps the first-row
// selection that Filter set, but still gets focus.
void TFrmPedidoRelatorios::selectPedido(int APedido)
{
    if (!m_pedidos)
        return;
    // Back from another window the representative goes on in the list.
    DbgLancamentos()->setFocus();
    for (int row = 0; row < m_pedidos->RecordCount(); ++row) {
        if (m_pedidos->ValueAt(row, QStringLiteral("PEDIDO")).toInt() == APedido) {
            DbgLancamentos()->selectRow(row);
            return;
        }
    }
}

// Compares each option with the defaults ClearForm sets: no status ticked, the current month, the
// emission period, the ALL branch, the empty collection and no customer. Any difference counts as
// a change.
bool TFrmPedidoRelatorios::optionsChanged() const
{
    const QDate today = QDate::currentDate();
    bool statusTicked = false;
    for (int row = 0; row < CbkStatus->count(); ++row)
        statusTicked = statusTicked || CbkStatus->item(row)->checkState() == Qt::Checked;
    return statusTicked || EdtPeriodoInicial->date() != FirstDayOfMonth(today)
        || EdtPeriodoFinal->date() != LastDayOfMonth(today) || CmbPeriodo->currentIndex() != 0
        || DblFilial->currentData().toString() != QStringLiteral("ALL") || DBLColecoes->currentIndex() > 0
        || FCliente->GetCliente() > 0;
}

void TFrmPedidoRelatorios::showEvent(QShowEvent *event)
{
    TFrmFormBaseRelatorio::showEvent(event);
    // The representative looks at this month's orders first.
    if (!event->spontaneous() && !m_pedidos)
        Filter();
}

void TFrmPedidoRelatorios::keyPressEvent(QKeyEvent *event)
{
    // ESC clears what was chosen (listing this month again); with nothing to clear it closes.
    if (event->key() == Qt::Key_Escape) {
        // ClearForm resets the options, but the period type and the customer text are set here
        // too. The list is then fetched again, so a second ESC finds nothing changed and closes
        // the window.
        if (optionsChanged()) {
            ClearForm();
            CmbPeriodo->setCurrentIndex(0);
            EdtCliente->clear();
            Filter();
        } else {
            close();
        }
        event->accept();
        return;
    }
    // Enter on a listed order opens it, as a double click does.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && QApplication::focusWidget() == DbgLancamentos()) {
        openSelected();
        event->accept();
        return;
    }
    TFrmFormBaseRelatorio::keyPressEvent(event);
}
