/*
 * The order entry form. Its header fields are bound to record objects, each read and written
 * through its own persistence object, and its lines and their sizes are held in the memory tables
 * of a data module owned by the form. The base form drives the record's life cycle: ClearForm for
 * a new or empty form, LoadRecord then ShowRecord to read, BeforeSave then SaveRecord to write,
 * and DeleteRecord. A line typed in the product strip goes through EnterProduct, which finds the
 * product and its price and then takes a plain quantity, opens the size dialog or opens the
 * variation dialog. ConfirmItem then applies the limits and the discount check, and SaveItem
 * writes the line and its sizes, first storing the order itself if it was never stored. A
 * synchronized order, or one whose sending awaits confirmation, is shown read-only, and the
 * packing list and the e-mail confirmation save pending changes before they run.
 */
#include "FrmPedido.h"
#include "ui_FrmPedido.h"

#include "AvisoPedidos.h"
#include "ClienteSituacao.h"
#include "DAOPedidos.h"
#include "DAOProdutos.h"
#include "DBConnection.h"
#include "DataSetModel.h"
#include "DataSetVirtual.h"
#include "DbaClientes.h"
#include "DbaCommon.h"
#include "DbaCondicoesPagamento.h"
#include "DbaListConfiguracoes.h"
#include "DbaListPedidos.h"
#include "DisplayFormat.h"
#include "DbaPedidoHashCode.h"
#include "DbaPedidos.h"
#include "DbaPedidosItens.h"
#include "DbaPedidosItensGrade.h"
#include "DbaProdutos.h"
#include "DbaProdutosTabela.h"
#include "DbaReadScope.h"
#include "DbaTabelas.h"
#include "DbaTipoCobranca.h"
#include "DbaTransaction.h"
#include "DigitsValidator.h"
#include "DmoPedido.h"
#include "FrmCadastros.h"
#include "FrmConsultas.h"
#include "FrmPedidoItemGrade.h"
#include "FrmPedidoItemVariacao.h"
#include "LimitesPedido.h"
#include "LookupFieldTyping.h"
#include "LookupBinding.h"
#include "MemField.h"
#include "MemTable.h"
#include "CfgEmailSenha.h"
#include "ConfirmacaoPedidoCorpo.h"
#include "ConfirmacaoPedidoEmail.h"
#include "EmailBase.h"
#include "EnviarEmailAguardando.h"
#include "ObjCfgemails.h"
#include "QVRIOUtils.h"
#include "QvrCmmFuncoes.h"
#include "QvrDateTime.h"
#include "QvrDialogs.h"
#include "RomaneioPedido.h"
#include "TotaisPedido.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QToolBar>
#include <QUrl>

#include <cmath>

namespace {

// Thousands separators and two decimals, for the totals, the prices and the credit message.
QString money(double value)
{
    return TDisplayFormat::FormatFloat(QStringLiteral("#,##0.00"), value);
}

// Up to three decimals and none when the value is whole: 2 shows as 2, and 1.5 as 1,5.
QString quantity(double value)
{
    return TDisplayFormat::FormatFloat(QStringLiteral("0.###"), value);
}

// "0.##%": 10 shows as 10%, 7.5 as 7,5%.
QString percent(double value)
{
    return TDisplayFormat::FormatFloat(QStringLiteral("0.##"), value) + QLatin1Char('%');
}

// "0.00": two decimals after a comma, no thousands dots.
QString decimal2(double value)
{
    return TDisplayFormat::FormatFloat(QStringLiteral("0.00"), value);
}

// Rounds to cents: 33.333 becomes 3333.3, rounds to 3333, and comes back as 33.33.
double round2(double value)
{
    return std::round(value * 100.0) / 100.0;
}

// Texts of the data layer break lines with a carriage return, which a message box does not show.
QString withLineBreaks(QString text)
{
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

// Appended to a field's name in the header problems, such as the payment condition.
const QString kNaoInformado = QStringLiteral(" Não Informado(a) e/ou Não Cadastrado");

// Both the main Return key and the keypad Enter count.
bool isEnter(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

} // namespace

// Held in a static std::function so it can be replaced or emptied; PrintPackingList skips it when
// it is empty, and calls it only when printing, not when e-mailing.
std::function<void(const QString &)> TFrmPedido::PackingListOpener = [](const QString &AFileName) {
    // The viewer must not keep the database open after the program ends.
    TQVRIOUtils::CloseOnExec();
    // Without a PDF viewer the file would be made with no sign of it.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(AFileName))) {
        // The opener belongs to no form, so the warning is parented to whatever window is active.
        TQvrDialogs::Warning(QApplication::activeWindow(),
            QStringLiteral("O romaneio foi gerado em \"%1\", mas não há um programa para abrir arquivos PDF.")
                .arg(QDir::toNativeSeparators(AFileName)));
    }
};

// Each persistence object is paired below with the record object it fills, and those record
// objects carry the values between the form's calls. Setup runs in a fixed order: widgets, header
// boxes, grids, tab order, connections, and then Initialize.
TFrmPedido::TFrmPedido(QWidget *parent)
    : TFrmFormBaseCadastro(parent)
    , ui(std::make_unique<Ui::TFrmPedido>())
    , m_dmo(new TDmoPedido(this))
    , m_itensModel(new TDataSetModel(this))
    , m_gradesModel(new TDataSetModel(this))
    , m_eventosModel(new TDataSetModel(this))
    , PmnItens(new QMenu(this))
    , ActRomaneio(new QAction(this))
    , LabStatus(new QLabel(this))
    , LabSincronizado(new QLabel(this))
    , FCliente(std::make_unique<TObjClientes>())
    , FTipoCobranca(std::make_unique<TObjTipoCobranca>())
    , FCondicoesPagamento(std::make_unique<TObjCondicoesPagamento>())
    , FTabela(std::make_unique<TObjTabelas>())
    , FProduto(std::make_unique<TObjProdutos>())
    , FProdutoTabela(std::make_unique<TObjProdutosTabela>())
    , FPedido(std::make_unique<TObjPedidos>())
    , FPedidoItens(std::make_unique<TObjPedidosItens>())
    , FPedidoItensGrade(std::make_unique<TObjPedidosItensGrade>())
    , FPersPedido(std::make_unique<TDbaPedidos>())
    , FPersPedidoItens(std::make_unique<TDbaPedidosItens>())
    , FPersPedidoItensGrade(std::make_unique<TDbaPedidosItensGrade>())
    , FPersTipoCobranca(std::make_unique<TDbaTipoCobranca>())
    , FPersCondicoesPagamento(std::make_unique<TDbaCondicoesPagamento>())
    , FPersCliente(std::make_unique<TDbaClientes>())
    , FPersProduto(std::make_unique<TDbaProdutos>())
    , FPersProdutoTabela(std::make_unique<TDbaProdutosTabela>())
    , FPersTabela(std::make_unique<TDbaTabelas>())
    , FDbaComm(std::make_unique<TDbaCommon>())
{
    // The designer content sits inside the base form's master panel and takes the remaining space.
    auto *content = new QWidget(PanMaster());
    ui->setupUi(content);
    MasterLayout()->addWidget(content, 1);
    setObjectName(QStringLiteral("FrmPedido"));
    setWindowTitle(QStringLiteral("Pedido"));
    SetPrimaryKeyCaption(QStringLiteral("Pedido"));
    // Digits only and at most 9 of them, so the largest key, 999999999, still fits the int that
    // PedidoNumber returns.
    TDigitsValidator::Apply(EdtPrimaryKey());
    EdtPrimaryKey()->setMaxLength(9);

    FPersPedido->SetObject(FPedido.get());
    FPersPedidoItens->SetObject(FPedidoItens.get());
    FPersPedidoItensGrade->SetObject(FPedidoItensGrade.get());
    FPersTipoCobranca->SetObject(FTipoCobranca.get());
    FPersCondicoesPagamento->SetObject(FCondicoesPagamento.get());
    FPersCliente->SetObject(FCliente.get());
    FPersProduto->SetObject(FProduto.get());
    FPersProdutoTabela->SetObject(FProdutoTabela.get());
    FPersTabela->SetObject(FTabela.get());

    // Status and synchronization beside the toolbar's buttons.
    if (auto *toolbar = findChild<QToolBar *>(QStringLiteral("TlbBarraSuperior"))) {
        auto *caption = new QLabel(QStringLiteral("Status:"), toolbar);
        caption->setObjectName(QStringLiteral("LabStatusCaption"));
        toolbar->addSeparator();
        toolbar->addWidget(caption);
        toolbar->addWidget(LabStatus);
        toolbar->addSeparator();
        toolbar->addWidget(LabSincronizado);
    }
    LabStatus->setObjectName(QStringLiteral("LabStatus"));
    LabSincronizado->setObjectName(QStringLiteral("LabSincronizado"));
    QFont bold = LabStatus->font();
    bold.setBold(true);
    LabStatus->setFont(bold);
    LabSincronizado->setFont(bold);
    // The lookups open from F1 in their own fields, so the toolbar's Consultar stays away.
    Action(QStringLiteral("ActConsultar"))->setVisible(false);

    // As many decimals as the stored discount has, so the totals shown are those stored.
    ui->EdtPercDesconto->SetDecimals(4);
    ui->EdtPercDesconto->SetSuffix(QStringLiteral("%"));
    // Six decimals, shown empty at zero, so a new strip starts from the 1 that ClearItemEntry
    // sets.
    ui->EdtQtde->SetDecimals(6);
    ui->EdtQtde->SetEmptyWhenZero(true);
    // Two decimals, matching the money format that showPrice writes.
    ui->EdtValorUnitario->SetDecimals(2);
    ui->EdtCodigoProduto->setMaxLength(50);
    ui->EdtObservacoes->setTabChangesFocus(true);
    ActRomaneio->setObjectName(QStringLiteral("ActRomaneio"));
    ActRomaneio->setShortcut(QKeySequence(Qt::Key_F8));
    addAction(ActRomaneio);
    // The packing list stays off until NewRecord or ShowRecord gives the form an order number.
    enablePackingList(false);
    QFont totalFont = ui->EdtTotalPedido->font();
    totalFont.setBold(true);
    ui->EdtTotalPedido->setFont(totalFont);

    setupHeaderBoxes();
    setupGrids();
    setupTabOrder();
    connectControls();
    AdjustToScreen();
    Initialize();
    SetStatusPanel(6, QStringLiteral("<Del> Excluir Itens"));
}

TFrmPedido::~TFrmPedido()
{
    // A form destroyed while shown loses the focus in the base's destructor: the slots of
    // this form must not run on its members then.
    disconnect(qApp, nullptr, this, nullptr);
    // The discount field's textChanged would otherwise call UpdateTotals while the form is being
    // destroyed.
    ui->EdtPercDesconto->disconnect(this);
    // The data module is a child created before these models, so it can be gone before them;
    // detached here, the models never reach a deleted table.
    m_itensModel->SetDataSet(nullptr);
    m_gradesModel->SetDataSet(nullptr);
    m_eventosModel->SetDataSet(nullptr);
}

void TFrmPedido::setupHeaderBoxes()
{
    TLookupBinding tiposEntregas;
    // The key of each delivery type is the item data, which selectTipoEntrega and SaveRecord use.
    TDAOPedidos::TiposEntregas(this, tiposEntregas);
    TMemTable *tipos = tiposEntregas.ListSource;
    for (int row = 0; row < tipos->RecordCount(); ++row)
        ui->CmbTipoEntrega->addItem(tipos->ValueAt(row, tiposEntregas.ListField).toString(),
                                    tipos->ValueAt(row, tiposEntregas.KeyField));
    // The first type is selected, or none when the list is empty.
    ui->CmbTipoEntrega->setCurrentIndex(tipos->IsEmpty() ? -1 : 0);

    // Kept as a member, so the branch list read here lives as long as the form.
    FCdsFiliais = FDbaComm->GetFiliais(this, false);
    for (int row = 0; row < FCdsFiliais->RecordCount(); ++row) {
        ui->DblFilial->addItem(FCdsFiliais->ValueAt(row, QStringLiteral("FANTASIA")).toString(),
                               FCdsFiliais->ValueAt(row, QStringLiteral("CNPJ_FILIAL")));
        // The default role holds the branch's CNPJ, read by currentFilialCnpj and selectFilial,
        // and UserRole + 1 holds its code, read by GetFilialCode.
        ui->DblFilial->setItemData(row, FCdsFiliais->ValueAt(row, QStringLiteral("FILIAL")), Qt::UserRole + 1);
        const QString listed = FCdsFiliais->ValueAt(row, QStringLiteral("FILIAL")).toString() + QStringLiteral("; ")
                               + FCdsFiliais->ValueAt(row, QStringLiteral("FANTASIA")).toString();
        ui->DblFilial->setItemData(row, listed, Qt::ToolTipRole);
    }
}

void TFrmPedido::setupGrids()
{
    m_itensModel->SetDataSet(m_dmo->CdsPedidoItens());
    m_itensModel->SetColumns({{QStringLiteral("SEQUENCIA"), QStringLiteral("Item")},
                              {QStringLiteral("PRODUTO"), QStringLiteral("Produto")},
                              {QStringLiteral("DESCRICAO"), QStringLiteral("Descrição do Produto")},
                              {QStringLiteral("UNIDADE"), QStringLiteral("UN")},
                              {QStringLiteral("QUANTIDADE"), QStringLiteral("Qtde")},
                              {QStringLiteral("VALOR_UNITARIO"), QStringLiteral("Valor Unitário")},
                              {QStringLiteral("VALOR_TOTAL"), QStringLiteral("Valor Total")},
                              {QStringLiteral("TOTAL_ACRESCIMO"), QStringLiteral("Acréscimo")},
                              {QStringLiteral("TEITEM_DESCRICAO"), QStringLiteral("Entrega")},
                              {QStringLiteral("TEITEM_DIAS_ENTREGA"), QStringLiteral("Dias")}});
    // The column index is found once here and captured, so the hook compares numbers only.
    const int totalColumn = m_itensModel->ColumnOfField(QStringLiteral("VALOR_TOTAL"));
    m_itensModel->SetStyleHook([totalColumn](int, int column, TCellStyle &style) {
        if (column == totalColumn)
            style.Bold = true;
    });
    const int descricaoColumn = m_itensModel->ColumnOfField(QStringLiteral("DESCRICAO"));
    TMemTable *itens = m_dmo->CdsPedidoItens();
    // The model's row is the table's row, so the hook reads the colour from the same record it is
    // drawing.
    m_itensModel->SetTextHook([descricaoColumn, itens](int row, int column, QString &text) {
        if (column == descricaoColumn)
            text = TDmoPedido::DescricaoComCor(text, itens->ValueAt(row, QStringLiteral("DESCRICAO_VARIACAO")).toString());
    });
    ui->DbgProdutos->setModel(m_itensModel);
    // Ten widths for the ten columns above. When no title is wider, the sum is 770, which with the
    // starting 60 gives FDbgProdutosWidth 830.
    const int widths[] = {40, 100, 130, 35, 60, 90, 90, 75, 110, 40};
    FDbgProdutosWidth = 60;
    for (int column = 0; column < int(std::size(widths)); ++column) {
        // Never narrower than its title ("Valor Unitário" in a wider font).
        const int width = qMax(widths[column], ui->DbgProdutos->horizontalHeader()->sectionSizeHint(column));
        ui->DbgProdutos->setColumnWidth(column, width);
        FDbgProdutosWidth += width;
    }
    ui->DbgProdutos->verticalHeader()->hide();
    ui->DbgProdutos->verticalHeader()->setDefaultSectionSize(22);

    m_gradesModel->SetDataSet(m_dmo->CdsPedidoItemGrades());
    m_gradesModel->SetColumns({{QStringLiteral("TAMANHO"), QStringLiteral("Tam")},
                               {QStringLiteral("QUANTIDADE"), QStringLiteral("Qtde")}});
    TMemTable *grades = m_dmo->CdsPedidoItemGrades();
    // Sizes with a positive quantity show bold in dark cyan, so the ordered sizes stand out from
    // the empty ones.
    m_gradesModel->SetStyleHook([grades](int row, int, TCellStyle &style) {
        if (grades->ValueAt(row, QStringLiteral("QUANTIDADE")).toDouble() > 0) {
            style.Bold = true;
            style.Foreground = QColor(Qt::darkCyan);
        }
    });
    ui->DbgProdutosGrade->setModel(m_gradesModel);
    ui->DbgProdutosGrade->verticalHeader()->hide();
    ui->DbgProdutosGrade->setColumnWidth(0, 60);
    ui->DbgProdutosGrade->setColumnWidth(1, 70);

    // No data set yet: LoadStatusEvents attaches the order's events, and ClearForm detaches them.
    m_eventosModel->SetColumns({{QStringLiteral("DESCRICAO_STATUS"), QStringLiteral("Status")},
                                {QStringLiteral("DATA"), QStringLiteral("Data")},
                                {QStringLiteral("OBSERVACAO"), QString()}});
    ui->DblListaStatus->setModel(m_eventosModel);
    ui->DblListaStatus->verticalHeader()->hide();
    ui->DblListaStatus->horizontalHeader()->setStretchLastSection(true);
    ui->DblListaStatus->setColumnWidth(0, 220);
    ui->DblListaStatus->setColumnWidth(1, 140);
    // Room for the header and four rows of 24 plus a 4-pixel margin; more events than that scroll.
    ui->DblListaStatus->setMaximumHeight(ui->DblListaStatus->horizontalHeader()->sizeHint().height() + 4 * 24 + 4);

    followCurrentItem(ui->DbgProdutos, m_itensModel);
    followCurrentItem(ui->DbgProdutosGrade, m_gradesModel);

    QAction *alterar = PmnItens->addAction(QStringLiteral("Alterar"));
    alterar->setObjectName(QStringLiteral("PmnItensAlterar"));
    connect(alterar, &QAction::triggered, this, &TFrmPedido::changeCurrentItem);
    QAction *excluir = PmnItens->addAction(QStringLiteral("Excluir"));
    excluir->setObjectName(QStringLiteral("PmnItensExcluir"));
    connect(excluir, &QAction::triggered, this, &TFrmPedido::deleteCurrentItem);
    // The menu pops up at the click point, mapped from the viewport to screen coordinates.
    connect(ui->DbgProdutos, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &position) { PmnItens->popup(ui->DbgProdutos->viewport()->mapToGlobal(position)); });
}

void TFrmPedido::setupTabOrder()
{
    // The header as the screen reads it, then the products. The approval box, seldom used,
    // sits before the key field (Shift+Tab from the customer) so the run stays unbroken.
    const QList<QWidget *> chain = {ui->CbkAguardaAprovacao, EdtPrimaryKey(),   ui->EdtCliente,
                                    ui->DblFilial,           ui->EdtCondPgto,    ui->EdtTipoCobranca,
                                    ui->EdtTabelaPreco,      ui->CmbTipoEntrega, ui->EdtEmissao,
                                    ui->EdtEntrega,          ui->EdtPercDesconto, ui->EdtCodigoProduto,
                                    ui->EdtQtde,             ui->EdtValorUnitario, ui->DbgProdutos,
                                    ui->DbgProdutosGrade};
    // Each control tabs to the next one in the list.
    for (qsizetype index = 1; index < chain.size(); ++index)
        setTabOrder(chain.at(index - 1), chain.at(index));
}

// The grid's highlighted row and the table's current record move together.
void TFrmPedido::followCurrentItem(QTableView *grid, TDataSetModel *model)
{
    // Skipping a row the table is already on keeps the two connections from answering each other
    // in a loop.
    connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [model](const QModelIndex &current) {
                if (model->DataSet() && current.isValid() && current.row() != model->DataSet()->CurrentRow())
                    model->DataSet()->MoveTo(current.row());
            });
    connect(model, &TDataSetModel::currentRowChanged, this, [grid, model](int row) {
        // A row outside the model, such as -1 on an empty table, leaves the selection as it is.
        if (row < 0 || row >= model->rowCount())
            return;
        // Keeps the column the user was on, or 0 when there is no current index.
        const int column = qMax(0, grid->currentIndex().column());
        grid->selectionModel()->setCurrentIndex(model->index(row, column),
                                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    });
}

void TFrmPedido::connectControls()
{
    const struct
    {
        QLineEdit *field;
        QToolButton *button;
        void (TFrmPedido::*open)(const QString &);
    } lookups[] = {
        {ui->EdtCliente, ui->BtnConsultaCliente, &TFrmPedido::openCustomerLookup},
        {ui->EdtCondPgto, ui->BtnConsultaCongPgto, &TFrmPedido::openCondicaoLookup},
        {ui->EdtTipoCobranca, ui->BtnConsultaTipoCobranca, &TFrmPedido::openTipoCobrancaLookup},
        {ui->EdtTabelaPreco, ui->BtnConsultaTabelaPreco, &TFrmPedido::openTabelaLookup},
    };
    for (const auto &lookup : lookups) {
        // Each lookup field gets a typing helper that opens its lookup with the text typed; the
        // helpers are kept in m_lookupTyping so that keyPressEvent and Consult can find the
        // focused one.
        auto *typing = new TLookupFieldTyping(lookup.field, [this, open = lookup.open](const QString &ABusca) {
            (this->*open)(ABusca);
        }, this);
        m_lookupTyping << typing;
        // "..." searches what was typed, as the pause would have.
        connect(lookup.button, &QToolButton::clicked, this,
                [this, typing, open = lookup.open] { (this->*open)(typing->TakeTyped()); });
    }
    connect(ui->BtnInserirCliente, &QToolButton::clicked, this, &TFrmPedido::openCustomerForm);
    connect(ui->BtnCodigoProduto, &QToolButton::clicked, this, &TFrmPedido::openProductLookup);
    // F8 and the packing list button print; the e-mail button makes the same file and sends it
    // instead of opening it.
    connect(ActRomaneio, &QAction::triggered, this, [this] { PrintPackingList(false); });
    connect(ui->BtnRomaneio, &QPushButton::clicked, ActRomaneio, &QAction::trigger);
    connect(ui->BtnEnviarEmail, &QPushButton::clicked, this, [this] { PrintPackingList(true); });
    // Closing the branch list goes on to the emission date.
    ui->DblFilial->view()->window()->installEventFilter(this);
    // Every change of the discount text redraws the totals, without the credit check.
    connect(ui->EdtPercDesconto, &QLineEdit::textChanged, this, [this] { UpdateTotals(false); });
    // Listens to focus changes in the whole application, which the destructor disconnects.
    connect(qApp, &QApplication::focusChanged, this, &TFrmPedido::headerFocusChanged);
}

int TFrmPedido::PedidoNumber() const
{
    bool ok = false;
    const int number = EdtPrimaryKey()->text().trimmed().toInt(&ok);
    // Any text that is not a positive number gives 0: "12a", "", "-3" and "0" all do.
    return ok && number > 0 ? number : 0;
}

QString TFrmPedido::StatusText(int AStatus)
{
    // Only 0 to 5 have a name; any other status, 99 included, shows an empty label.
    switch (AStatus) {
    case 0:
        return QStringLiteral("Pendente");
    case 1:
        return QStringLiteral("Pedido Gerado");
    case 2:
        return QStringLiteral("Em Produção");
    case 3:
        return QStringLiteral("Expedição Concluída");
    case 4:
        return QStringLiteral("Faturado");
    case 5:
        return QStringLiteral("Cancelado");
    default:
        return QString();
    }
}

QString TFrmPedido::GetStatusText() const
{
    return StatusText(FStatusPedido);
}

int TFrmPedido::GetFilialCode() const
{
    const int index = ui->DblFilial->currentIndex();
    // The branch's code from UserRole + 1, or 0 when no branch is selected.
    return index < 0 ? 0 : ui->DblFilial->itemData(index, Qt::UserRole + 1).toInt();
}

QString TFrmPedido::currentFilialCnpj() const
{
    const int index = ui->DblFilial->currentIndex();
    return index < 0 ? QString() : ui->DblFilial->itemData(index).toString();
}

void TFrmPedido::selectFilial(const QString &ACnpjFilial)
{
    // A CNPJ not in the list gives -1 from findData, so no branch is selected.
    ui->DblFilial->setCurrentIndex(ui->DblFilial->findData(ACnpjFilial));
}

void TFrmPedido::selectTipoEntrega(int ATipoEntrega)
{
    ui->CmbTipoEntrega->setCurrentIndex(ui->CmbTipoEntrega->findData(ATipoEntrega));
}

void TFrmPedido::AdjustGridColumns()
{
    // The description takes whatever the other columns leave of the grid.
    const int column = m_itensModel->ColumnOfField(QStringLiteral("DESCRICAO"));
    const QHeaderView *header = ui->DbgProdutos->horizontalHeader();
    const int others = header->length() - header->sectionSize(column);
    // Never narrower than 130: with a viewport of 900 and 700 taken by the others it gets 200, and
    // with a viewport of 750 it still gets 130.
    ui->DbgProdutos->setColumnWidth(column, qMax(130, ui->DbgProdutos->viewport()->width() - others));
}

void TFrmPedido::showEvent(QShowEvent *event)
{
    TFrmFormBaseCadastro::showEvent(event);
    AdjustGridColumns();
}

void TFrmPedido::resizeEvent(QResizeEvent *event)
{
    TFrmFormBaseCadastro::resizeEvent(event);
    AdjustGridColumns();
}

// ---- Record life cycle -------------------------------------------------------------

void TFrmPedido::ClearForm()
{
    // Read-only mode is lifted first, so a form that last showed a synchronized order has its
    // panels and actions enabled again for the base to clear.
    SetReadOnlyMode(false);
    TFrmFormBaseCadastro::ClearForm();
    showHeaderProblem(QString());
    FValorPrecoOrigem = 0;
    m_itemTag = -1;
    ui->CbkAguardaAprovacao->setEnabled(true);
    ui->CbkAguardaAprovacao->setChecked(false);
    FValidItemsEmpty = true;
    // The first branch is the default, or none when there are no branches.
    ui->DblFilial->setCurrentIndex(ui->DblFilial->count() > 0 ? 0 : -1);
    FStatusPedido = 0;
    m_eventosModel->SetDataSet(nullptr);
    FCdsEventos.reset();
    FIsPedidoSincronizado = false;
    m_envioPendente = false;
    m_pedidoGravado = false;
    ui->PcPrincipal->setCurrentWidget(ui->TabProdutos);
    // A new record: resetting keeps a customer's situation and limits.
    *FCliente = TObjClientes();
    // These are reset in place with Default(), unlike the customer, which is replaced whole above.
    for (TObjBase *record : std::initializer_list<TObjBase *>{FTipoCobranca.get(),
                                                               FCondicoesPagamento.get(), FTabela.get(), FProduto.get(),
                                                               FProdutoTabela.get(), FPedido.get(), FPedidoItens.get(),
                                                               FPedidoItensGrade.get()})
        record->Default();

    const QDate today = QDate::currentDate();
    ui->EdtEmissao->setDate(today);
    TDbaListConfiguracoes *configuracoes = TDbaListConfiguracoes::GetInstance();
    // With the date locked, the delivery is today plus the configured days (with 7 days, a week
    // from today) and cannot be edited.
    if (configuracoes->GetCfgBloqueiarDataEntrega()) {
        ui->EdtEntrega->setDate(today.addDays(configuracoes->GetCfgPedidoDiasEntrada()));
        ui->EdtEntrega->setEnabled(false);
    } else {
        ui->EdtEntrega->Clear();
        ui->EdtEntrega->setEnabled(true);
    }
    // The price can be typed only when the configuration allows it; ConfirmItem's discount check
    // runs only then.
    ui->EdtValorUnitario->setEnabled(configuracoes->GetCfgPedidoAlteraValorUnitario());
    LabSincronizado->clear();
    LabStatus->clear();
    enablePackingList(false);
    // Delivery type 1 is the default; if the list has no such key, nothing is selected.
    selectTipoEntrega(1);
    if (const TDBConnection *connection = GetConnection())
        FTabela->SetTabela(connection->PriceTableDefault());
    showTabela();
    m_dmo->RecreateItemTables();
    // The hook is set again after the tables are recreated, so each posted line refreshes the
    // totals.
    m_dmo->CdsPedidoItens()->SetAfterPost([this](TMemTable &) { UpdateTotals(false); });
    ClearItemEntry();
    UpdateTotals(false);
    // The key field is where a new order starts.
    EdtPrimaryKey()->setFocus();
}

void TFrmPedido::showTabela()
{
    // A code above zero that is found shows its description; otherwise the field is cleared.
    if (FTabela->GetTabela() > 0 && FPersTabela->Select())
        ui->EdtTabelaPreco->setText(FTabela->GetDescricao());
    else
        ui->EdtTabelaPreco->clear();
}

void TFrmPedido::RecordSaved(const QString &AKey)
{
    // The form is empty again: the number tells where the order went.
    showHeaderProblem(QString());
    // The same panel 7 that showHeaderProblem uses, so its red style was cleared just before.
    SetStatusPanel(7, QStringLiteral("Pedido %1 salvo.").arg(AKey));
}

void TFrmPedido::NewRecord()
{
    // SequenceStr(0) only shows a number; on insert SaveRecord takes SequenceStr(1) and overwrites
    // this one.
    EdtPrimaryKey()->setText(FPersPedido->SequenceStr(0));
    enablePackingList(true);
}

bool TFrmPedido::LoadRecord()
{
    FMessageError.clear();
    FPedido->Default();
    FPedido->SetPedido(PedidoNumber());
    // A key of 0 or less, or a Select that fails, leaves an error message, with a fixed text when
    // the persistence layer gave none.
    if (FPedido->GetPedido() <= 0 || !FPersPedido->Select()) {
        FMessageError = FPersPedido->MessageError();
        if (FMessageError.isEmpty())
            FMessageError = QStringLiteral("Pedido Não Cadastrado");
        return false;
    }
    return true;
}

void TFrmPedido::ShowRecord()
{
    LabSincronizado->clear();
    LabStatus->clear();
    // Marks the order as stored, so later saves update it instead of inserting it.
    m_pedidoGravado = true;

    *FCliente = TObjClientes();
    // The customer is read again by its CNPJ with code -1; with no CNPJ on the order it stays
    // empty.
    FCliente->SetCliente(-1);
    FCliente->SetCnpj(FPedido->GetCnpjCliente());
    if (!FCliente->GetCnpj().isEmpty())
        FPersCliente->Select();
    FCondicoesPagamento->Default();
    FCondicoesPagamento->SetCondPgto(FPedido->GetCondPgto());
    FPersCondicoesPagamento->Select();
    FTipoCobranca->Default();
    FTipoCobranca->SetTipoCobranca(FPedido->GetTipoCobranca());
    FPersTipoCobranca->Select();
    FTabela->Default();
    FTabela->SetTabela(FPedido->GetTabela());
    showTabela();

    ui->EdtEmissao->setDate(TQvrDateTime::ToQDate(FPedido->GetEmissao()));
    if (FPedido->GetEntrega() > 0)
        ui->EdtEntrega->setDate(TQvrDateTime::ToQDate(FPedido->GetEntrega()));
    else
        ui->EdtEntrega->Clear();
    ui->EdtCliente->setText(FCliente->GetRazaoSocial());
    ui->EdtCondPgto->setText(FCondicoesPagamento->GetDescricao());
    ui->EdtTipoCobranca->setText(FTipoCobranca->GetDescricao());
    {
        // Blocked so that setting the discount does not trigger UpdateTotals before the lines are
        // loaded; UpdateTotals runs once at the end.
        const QSignalBlocker quiet(ui->EdtPercDesconto);
        ui->EdtPercDesconto->SetValue(FPedido->GetPerDesc());
    }
    ui->EdtObservacoes->setPlainText(FPedido->GetObservacoes());
    selectFilial(FPedido->GetCnpjFilial());
    FStatusPedido = FPedido->GetStatus();
    selectTipoEntrega(FPedido->GetTipoEntrega());

    ui->EdtQvrAdmLancamentoOrcamento->setText(QString::number(FPedido->GetQvradmOrcamento()));
    ui->EdtQvrAdmLancamentoPedido->setText(QString::number(FPedido->GetQvradmPedido()));
    ui->EdtQvrAdmDataSincroniza->setText(
        FPedido->GetExportacao() > 0
            ? TQvrDateTime::ToQDateTime(FPedido->GetExportacao()).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))
            : QString());
    // Only 1 counts as synchronized; any other value shows as pending.
    FIsPedidoSincronizado = FPedido->GetQvradmSincronizado() == 1;
    ui->EdtQvrAdmAdmStatusSincroniza->setText(FIsPedidoSincronizado ? QStringLiteral("Sincronizado")
                                                                    : QStringLiteral("Pendente"));
    // Not synchronized, but a hash code is stored for the order: the sending awaits confirmation.
    m_envioPendente = !FIsPedidoSincronizado && !TDbaPedidoHashCode::GetPedidoHashCode(FPedido->GetPedido()).isEmpty();

    // The approval box is usable only on an unsynchronized order with status 0 or 99, and is
    // checked only for 99. With status 2, for instance, it is disabled and unchecked.
    const bool approvalOpen = !FIsPedidoSincronizado && (FStatusPedido == 0 || FStatusPedido == 99);
    ui->CbkAguardaAprovacao->setEnabled(approvalOpen);
    ui->CbkAguardaAprovacao->setChecked(approvalOpen && FStatusPedido == 99);

    // Runs before SetReadOnlyMode below, because LoadItems makes the tables writable again and the
    // read-only mode must come after it.
    LoadItems();
    LoadStatusEvents();
    LabStatus->setText(GetStatusText());
    enablePackingList(true);
    if (FIsPedidoSincronizado) {
        SetReadOnlyMode(true);
        LabSincronizado->setText(QStringLiteral("Sincronizado em ") + ui->EdtQvrAdmDataSincroniza->text());
    } else if (m_envioPendente) {
        // The back office may already hold it: a change now would never reach it.
        SetReadOnlyMode(true);
        LabSincronizado->setText(QStringLiteral("Envio aguardando confirmação"));
    }
    UpdateTotals(false);
}

void TFrmPedido::LoadItems()
{
    const int pedido = PedidoNumber();
    TMemTable *itens = m_dmo->CdsPedidoItens();
    TMemTable *grades = m_dmo->CdsPedidoItemGrades();
    // One refresh of the totals after the whole load, not one per line.
    itens->SetAfterPost({});
    {
        // Both lines and sizes are read inside one read scope, which ends before the tables are
        // touched again.
        TDbaReadScope read;
        TDbaListPedidos list;
        std::unique_ptr<QSqlQuery> itensReader = list.GetPedidosItens(pedido);
        TDataSetVirtual::CopyToDataSet(*itensReader, *itens);
        std::unique_ptr<QSqlQuery> gradesReader = list.GetPedidosItensGrades(pedido);
        TDataSetVirtual::CopyToDataSet(*gradesReader, *grades);
    }
    // CopyToDataSet may leave the tables read-only; the lines are edited in place later, so they
    // are opened up again here.
    itens->SetReadOnly(false);
    grades->SetReadOnly(false);
    // Posts made after the load refresh the totals again.
    itens->SetAfterPost([this](TMemTable &) { UpdateTotals(false); });
    itens->First();
    grades->First();
}

void TFrmPedido::LoadStatusEvents()
{
    // Detached before FCdsEventos is replaced, so the model never points at the table being freed.
    m_eventosModel->SetDataSet(nullptr);
    FCdsEventos = FDbaComm->GetStatusPedido(PedidoNumber());
    FCdsEventos->SetDateTimeDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm"));
    m_eventosModel->SetDataSet(FCdsEventos.get());
}

// ---- Header ------------------------------------------------------------------------

TFrmPedido::THeaderProblem TFrmPedido::headerProblem(bool ACheckItems, bool ACheckCliente) const
{
    // Checks run in a fixed order and the first one that fails is the answer; an empty Text means
    // there is no problem. The customer is checked only when the focus check asks for it.
    if (ACheckCliente && FCliente->GetCnpj().isEmpty())
        return {QStringLiteral("Cliente Não Informado(a)"), TQvrDialogs::Kind::Error, ui->EdtCliente};
    const double descMax = GetConnection() ? GetConnection()->DescMax() : 0;
    // Compared in cents: with a limit of 5, a typed 5.004 rounds to 5.00 and passes, while 5.006
    // rounds to 5.01 and is refused. With no limit (0), only the 100 % ceiling applies, and the
    // message names the smaller of the two.
    const double desconto = round2(ui->EdtPercDesconto->Value());
    // Above 100 % the order would be worth less than nothing, whatever the representative's limit.
    const bool acimaDoMaximo = ui->EdtPercDesconto->Value() > TLimitesPedido::MaxPercDesconto;
    if (acimaDoMaximo || (desconto > 0 && descMax > 0 && desconto > descMax))
        return {QStringLiteral("O Desconto Máximo Permitido é de ")
                    + percent(descMax > 0 ? qMin(descMax, TLimitesPedido::MaxPercDesconto)
                                          : TLimitesPedido::MaxPercDesconto),
                TQvrDialogs::Kind::Warning, ui->EdtPercDesconto};
    if (FCondicoesPagamento->GetCondPgto() == 0 || FCondicoesPagamento->GetDescricao().isEmpty())
        return {QStringLiteral("Condições de pagamento") + kNaoInformado, TQvrDialogs::Kind::Error, ui->EdtCondPgto};
    if (FTipoCobranca->GetTipoCobranca().isEmpty() || FTipoCobranca->GetDescricao().isEmpty())
        return {QStringLiteral("Tipo de cobrança") + kNaoInformado, TQvrDialogs::Kind::Error, ui->EdtTipoCobranca};
    if (FTabela->GetTabela() == 0 || FTabela->GetDescricao().isEmpty())
        return {QStringLiteral("Código tabela") + kNaoInformado, TQvrDialogs::Kind::Error, ui->EdtTabelaPreco};
    // Callers turn FValidItemsEmpty off while a first line is on its way, so an order without
    // lines is refused only when saved without one.
    if (ACheckItems && FValidItemsEmpty && m_dmo->CdsPedidoItens()->IsEmpty())
        return {QStringLiteral("Nenhum Item Informado no Pedido de Venda!"), TQvrDialogs::Kind::Error, nullptr};
    // A delivery date locked by the configuration is fixed through the emission.
    QWidget *dateField = ui->EdtEntrega->isEnabled() ? static_cast<QWidget *>(ui->EdtEntrega) : ui->EdtEmissao;
    if (ui->EdtEntrega->IsEmpty())
        return {QStringLiteral("Data da Entrega Não Informada"), TQvrDialogs::Kind::Error, dateField};
    // Same-day delivery passes; only an emission date after the delivery is refused.
    if (ui->EdtEmissao->date() > ui->EdtEntrega->date())
        return {QStringLiteral("Data da Entrega é Menor que Data de Emissão do Pedido"), TQvrDialogs::Kind::Error,
                dateField};
    return {};
}

bool TFrmPedido::ValidateHeader(bool ACheckItems)
{
    // An empty form has nothing to check.
    if (FState == TStatePersistent::stEmpty)
        return true;
    // The customer is not checked here; SaveRecord checks it separately, together with its
    // situation.
    const THeaderProblem problem = headerProblem(ACheckItems, false);
    if (problem.Text.isEmpty())
        return true;
    if (problem.Kind == TQvrDialogs::Kind::Warning)
        TQvrDialogs::Warning(this, problem.Text);
    else
        TQvrDialogs::Error(this, problem.Text);
    // Only the discount field takes the focus back, and only when it can receive it.
    if (problem.Field == ui->EdtPercDesconto && isVisible() && ui->EdtPercDesconto->isEnabled()
        && ui->PanCabecalho->isEnabled()) {
        ui->EdtPercDesconto->setFocus();
        ui->EdtPercDesconto->selectAll();
    }
    return false;
}

void TFrmPedido::showHeaderProblem(const QString &AText)
{
    SetStatusPanel(7, AText);
    // Red and bold while there is a problem; the style is cleared when the text is empty.
    if (auto *panel = findChild<QLabel *>(QStringLiteral("StbRodapePanel7")))
        panel->setStyleSheet(AText.isEmpty() ? QString() : QStringLiteral("color: #C0392B; font-weight: bold;"));
    // Remembered so that the next focus check can clear a message that no longer applies.
    m_headerProblemShown = !AText.isEmpty();
}

bool TFrmPedido::CheckClienteSituacao()
{
    if (TClienteSituacao::PodeComprar(this, *FCliente))
        return true;
    // A customer who may not buy is removed, so the header's customer check fails until another
    // one is chosen.
    FCliente->Default();
    ui->EdtCliente->clear();
    return false;
}

void TFrmPedido::headerFocusChanged(QWidget *old, QWidget *now)
{
    // Leaving the header for another control of this window checks it; a dialog taking
    // the focus is no leaving.
    if (!old || !now || now->window() != this || old->window() != this || !isVisible())
        return;
    if (!ui->PanCabecalho->isAncestorOf(old) || ui->PanCabecalho->isAncestorOf(now))
        return;
    if (FState == TStatePersistent::stEmpty || !ui->PanCabecalho->isEnabled())
        return;
    // Told beside the other hints, not in a box: a box would swallow the keys already being
    // typed. The field to fix takes the focus, and with it what is typed next.
    FValidItemsEmpty = false;
    const THeaderProblem problem = headerProblem(true, true);
    FValidItemsEmpty = true;
    // A problem is shown, and an earlier one is cleared once the header is right again.
    if (!problem.Text.isEmpty() || m_headerProblemShown)
        showHeaderProblem(problem.Text);
    if (problem.Text.isEmpty() || !problem.Field)
        return;
    problem.Field->setFocus();
    if (auto *edit = qobject_cast<QLineEdit *>(problem.Field))
        edit->selectAll();
}

// A line entered in the strip but not confirmed yet is stored first, as Enter would store
// it; when it is refused (the reason was shown) the order is not saved and the line stays.
bool TFrmPedido::BeforeSave()
{
    // A line is pending when the code that was entered is still in the field, the quantity is
    // editable (it is not a sized line) and the strip is shown.
    const bool pendingLine = !m_enteredCode.isEmpty() && ui->EdtCodigoProduto->text().trimmed() == m_enteredCode
                             && !ui->EdtQtde->isReadOnly() && !ui->PanProdutos->isHidden();
    if (!pendingLine)
        return true;
    ConfirmItem(m_itemTag);
    // ConfirmItem clears m_enteredCode through ClearItemEntry only when the line was stored, so a
    // refused line stops the save.
    return m_enteredCode.isEmpty();
}

bool TFrmPedido::SaveRecord()
{
    FMessageError.clear();
    // Whatever path returns, the items check is demanded again for the next call.
    const auto itemsDemanded = qScopeGuard([this] { FValidItemsEmpty = true; });
    if (!ValidateHeader(true) || !CheckClienteSituacao())
        return false;
    // An order goes to the back office by its customer: one without would be refused there.
    if (FCliente->GetCnpj().isEmpty()) {
        FMessageError = QStringLiteral("Cliente Não Informado(a)");
        return false;
    }
    // A text that is not a number gives 0.
    const int qvrAdmPedido = ui->EdtQvrAdmLancamentoPedido->text().trimmed().toInt();
    const int qvrAdmOrcamento = ui->EdtQvrAdmLancamentoOrcamento->text().trimmed().toInt();

    // On insert the previewed number is replaced by the one the sequence hands out, and a new
    // order always starts unsynchronized.
    if (FState == TStatePersistent::stInsert) {
        EdtPrimaryKey()->setText(FPersPedido->SequenceStr(1));
        FIsPedidoSincronizado = false;
    }
    FPedido->Default();
    FPedido->SetPedido(PedidoNumber());
    FPedido->SetEmissao(TQvrDateTime::FromQDate(ui->EdtEmissao->date()));
    FPedido->SetEntrega(ui->EdtEntrega->IsEmpty() ? 0 : TQvrDateTime::FromQDate(ui->EdtEntrega->date()));
    FPedido->SetCnpjCliente(FCliente->GetCnpj());
    FPedido->SetCondPgto(FCondicoesPagamento->GetCondPgto());
    FPedido->SetTipoCobranca(FTipoCobranca->GetTipoCobranca());
    FPedido->SetTabela(FTabela->GetTabela());
    FPedido->SetVendedor(GetConnection() ? GetConnection()->SalesManID() : 0);
    FPedido->SetPerDesc(ui->EdtPercDesconto->Value());
    FPedido->SetObservacoes(ui->EdtObservacoes->toPlainText());
    FPedido->SetExportacao(TQvrDateTime::FromQDateTime(QDateTime::currentDateTime()));
    FPedido->SetQvradmPedido(qvrAdmPedido);
    FPedido->SetQvradmOrcamento(qvrAdmOrcamento);
    FPedido->SetCnpjFilial(currentFilialCnpj());
    FPedido->SetQvradmSincronizado(FIsPedidoSincronizado ? 1 : 0);
    FPedido->SetTipoEntrega(ui->CmbTipoEntrega->currentData().toInt());
    // Status 0 with the box checked is stored as 99, and 99 with the box unchecked goes back to 0;
    // every other status is kept.
    qint16 status = qint16(FStatusPedido);
    if (FStatusPedido == 0 && ui->CbkAguardaAprovacao->isChecked())
        status = 99;
    else if (FStatusPedido == 99)
        status = ui->CbkAguardaAprovacao->isChecked() ? 99 : 0;
    FPedido->SetStatus(status);

    bool saved = false;
    // m_pedidoGravado, not the form state, chooses between update and insert. A failed insert
    // leaves it false, so the next save inserts again.
    if (m_pedidoGravado) {
        saved = FPersPedido->Update();
    } else {
        saved = FPersPedido->Insert();
        m_pedidoGravado = saved;
        SetState(TStatePersistent::stUpdate);
        SetButtons(TStatePersistent::stUpdate);
    }
    if (saved) {
        // The form's status follows only a save that succeeded.
        FStatusPedido = status;
        TAvisoPedidos::Alterados();
    }
    // A line insert still open in the memory table is dropped.
    if (m_dmo->CdsPedidoItens()->State() == TDataSetState::Insert)
        m_dmo->CdsPedidoItens()->Cancel();
    if (!saved)
        FMessageError = FPersPedido->MessageError();
    return saved;
}

bool TFrmPedido::DeleteRecord()
{
    FMessageError.clear();
    const int pedido = PedidoNumber();
    ShowStatus(QStringLiteral("Excluindo Pedido. Aguarde..."));
    // The status text is hidden on every return.
    const auto hideStatus = qScopeGuard([this] { ShowStatus(QString()); });
    const QString entregas = TDAOPedidos::GetEntregasVinculadas(pedido);
    if (!entregas.isEmpty()) {
        FMessageError = QStringLiteral("Operação Inválida! O Pedido Contém Entregas Vinculadas\nPedido(s): ") + entregas;
        return false;
    }
    // A delivery's lines go back to its order, and it goes, together or not at all.
    TDbaTransaction transaction;
    if (!transaction.IsActive()) {
        FMessageError = transaction.Error();
        return false;
    }
    // An order above 0 here means this order is a delivery taken from that one.
    const int origem = TDAOPedidos::GetPedidoOrigem(pedido);
    // The lines would go back into an order the back office may hold already.
    const QString bloqueioOrigem = origem > 0 ? TDAOPedidos::BloqueioAlteracao(origem) : QString();
    if (!bloqueioOrigem.isEmpty()) {
        FMessageError = QStringLiteral("Operação Inválida! As linhas desta entrega voltariam ao Pedido Nº %1: %2")
                            .arg(origem)
                            .arg(bloqueioOrigem);
        return false;
    }
    // DevolverItensEntrega writes its own reason into FMessageError when it fails.
    if (origem > 0 && !TDAOPedidos::DevolverItensEntrega(pedido, origem, &FMessageError))
        return false;
    FPedido->Default();
    FPedido->SetPedido(pedido);
    if (!FPersPedido->Delete()) {
        FMessageError = FPersPedido->MessageError();
        return false;
    }
    // The lines' return and the deletion count only once the commit succeeds.
    if (!transaction.Commit()) {
        FMessageError = transaction.Error();
        return false;
    }
    TAvisoPedidos::Alterados();
    return true;
}

void TFrmPedido::SetReadOnlyMode(bool AReadOnly)
{
    ui->PanCabecalho->setEnabled(!AReadOnly);
    m_dmo->CdsPedidoItens()->SetReadOnly(AReadOnly);
    m_dmo->CdsPedidoItemGrades()->SetReadOnly(AReadOnly);
    ui->PanProdutos->setVisible(!AReadOnly);
    // The context menu's Change and Delete follow the same mode.
    for (QAction *action : PmnItens->actions())
        action->setEnabled(!AReadOnly);
    ui->EdtObservacoes->setReadOnly(AReadOnly);
    // Save and Delete are disabled only when entering the mode; leaving it does not enable them
    // here.
    if (AReadOnly) {
        Action(QStringLiteral("ActSalvar"))->setEnabled(false);
        Action(QStringLiteral("ActExcluir"))->setEnabled(false);
    }
}

// ---- Lines -------------------------------------------------------------------------

void TFrmPedido::ClearItemEntry()
{
    FValorPrecoOrigem = 0;
    m_itemTag = -1;
    // An empty m_enteredCode tells BeforeSave, Enter and the focus-out entry that no code is
    // waiting in the strip.
    m_enteredCode.clear();
    ui->EdtCodigoProduto->clear();
    ui->EdtDescricaoProduto->clear();
    ui->EdtUnidadeProduto->clear();
    ui->EdtValorUnitario->clear();
    // A new strip starts at quantity 1 and editable; the size path makes it read-only.
    ui->EdtQtde->SetValue(1);
    ui->EdtQtde->setReadOnly(false);
}

void TFrmPedido::abortProductEntry(const QString &AMessage)
{
    ClearItemEntry();
    ui->EdtCodigoProduto->setFocus();
    // The strip is cleared and focused before the error box shows.
    TQvrDialogs::Error(this, AMessage);
}

void TFrmPedido::showPrice(double AValue)
{
    ui->EdtValorUnitario->setText(money(AValue));
}

void TFrmPedido::EnterProduct(int ASequencia)
{
    // m_enteringProduct blocks a second entry, such as the one the code field's focus-out queues
    // while a dialog opened here holds the focus.
    if (FState == TStatePersistent::stEmpty || ui->PanProdutos->isHidden() || m_enteringProduct)
        return;
    const QString code = ui->EdtCodigoProduto->text().trimmed();
    if (code.isEmpty())
        return;
    ui->EdtCodigoProduto->setText(code);
    // Recorded as entered, so that leaving the field does not enter the same code again.
    m_enteredCode = code;
    m_enteringProduct = true;
    FValidItemsEmpty = false;
    const auto itemsDemanded = qScopeGuard([this] {
        FValidItemsEmpty = true;
        m_enteringProduct = false;
    });
    FValorPrecoOrigem = 0;

    QString notice;
    bool blocked = false;
    // A blocked product stops the entry; any other notice is shown, and the entry goes on.
    if (TDAOProdutos::AvisoProduto(code, notice, blocked)) {
        notice = withLineBreaks(notice);
        if (blocked) {
            abortProductEntry(notice);
            return;
        }
        TQvrDialogs::Error(this, notice);
    }

    TMemTable *itens = m_dmo->CdsPedidoItens();
    m_itemTag = ASequencia;
    // -1 means a new line, numbered one above GetCdsPedidoItensSomaSequencia. If the product is
    // already in the order, its line is changed instead, with its own sequence.
    if (ASequencia == -1) {
        m_itemTag = m_dmo->GetCdsPedidoItensSomaSequencia() + 1;
        if (itens->Locate(QStringLiteral("PRODUTO"), code)) {
            m_itemTag = itens->FieldByName(QStringLiteral("SEQUENCIA"))->AsInteger();
            ASequencia = m_itemTag;
        }
        itens->SetIndexName(TDmoPedido::IndexSequenciaDesc());
    }

    FProduto->Default();
    FProduto->SetProduto(code);
    // An unknown code ends the entry with the persistence layer's message.
    if (!FPersProduto->Select()) {
        abortProductEntry(FPersProduto->MessageError());
        return;
    }
    if (FProduto->GetAtivo() == 0) {
        abortProductEntry(QStringLiteral("Produto Inativo!"));
        return;
    }
    // An active value other than 0 or 1 also ends the entry, with the persistence message when
    // there is one.
    if (FProduto->GetAtivo() != 1) {
        abortProductEntry(FPersProduto->MessageError().isEmpty() ? QStringLiteral("Produto Inativo!")
                                                                 : FPersProduto->MessageError());
        return;
    }
    ui->EdtDescricaoProduto->setText(FProduto->GetDescricao());
    ui->EdtUnidadeProduto->setText(FProduto->GetUnidade());
    FProdutoTabela->Default();
    FProdutoTabela->SetProduto(code);
    FProdutoTabela->SetTabela(FTabela->GetTabela());
    // With no price in the order's table, FValorPrecoOrigem stays 0 and the price field stays as
    // ClearItemEntry left it.
    if (FPersProdutoTabela->Select()) {
        FValorPrecoOrigem = FProdutoTabela->GetValor();
        showPrice(FValorPrecoOrigem);
    }
    // A line changed with its own product keeps the price it was stored at (a negotiated one
    // too); the price checks still measure it against the table's.
    if (ASequencia > 0 && itens->Locate(QStringLiteral("SEQUENCIA"), ASequencia)
        && itens->FieldByName(QStringLiteral("PRODUTO"))->AsString() == code)
        showPrice(itens->FieldByName(QStringLiteral("VALOR_UNITARIO"))->AsFloat());

    // Three paths: ReferenciaBase other than 1 with Grade "S" takes the quantity in the field;
    // other than 1 without it opens the size dialog; ReferenciaBase 1 opens the variation dialog.
    if (FProduto->GetReferenciaBase() != 1 && FProduto->GetGrade() == QLatin1String("S")) {
        // Changing a line starts from what it holds.
        if (ASequencia > 0 && itens->Locate(QStringLiteral("SEQUENCIA"), ASequencia))
            ui->EdtQtde->SetValue(itens->FieldByName(QStringLiteral("QUANTIDADE"))->AsFloat());
        ui->EdtQtde->setReadOnly(false);
        ui->EdtQtde->setFocus();
        ui->EdtQtde->selectAll();
        return;
    }
    if (FProduto->GetReferenciaBase() != 1) {
        // Sized product: the dialog fills the line's sizes and the quantity field with their total.
        ui->EdtQtde->setReadOnly(true);
        // The dialog is given the quantity field to fill, and with SetUpdate whether an existing
        // line is being changed.
        TFrmPedidoItemGrade grade(this);
        grade.SetPedido(PedidoNumber());
        grade.SetSequencia(m_itemTag);
        grade.SetProduto(code);
        grade.SetCodigoFilial(GetFilialCode());
        grade.SetCodigoTabela(FTabela->GetTabela());
        grade.SetEdtQtde(ui->EdtQtde);
        grade.SetUpdate(ASequencia > 0);
        grade.SetValorUnitario(FValorPrecoOrigem);
        const bool confirmed = grade.ShowModal() == QDialog::Accepted;
        // The modal dialog has returned, so the order window is brought back to the front.
        activateWindow();
        if (confirmed) {
            ConfirmItem(m_itemTag);
        } else {
            ClearItemEntry();
            ui->EdtCodigoProduto->setFocus();
        }
        return;
    }
    // A base reference: its colours write their own lines, into an order that must exist.
    FMessageError.clear();
    // FMessageError was cleared just before, so a message here can only come from a save that was
    // refused.
    if (ValidateHeader(true) && (m_pedidoGravado || SaveRecord())) {
        const bool written = TfrmPedidoItemVariacao::ShowForm(this, PedidoNumber(), code, FTabela->GetTabela(),
                                                              GetFilialCode());
        activateWindow();
        // The dialog wrote the lines itself, so only the totals and the credit check are run here.
        if (written)
            UpdateTotals(true);
    } else if (!FMessageError.isEmpty()) {
        // The header's own checks speak for themselves; a refused save says why here.
        TQvrDialogs::Error(this, FMessageError);
    }
    // Every ending of the variation path leaves an empty strip.
    ClearItemEntry();
    ui->EdtCodigoProduto->setFocus();
}

void TFrmPedido::ConfirmItem(int ASequencia)
{
    // The header is checked without demanding lines, since this may be the first one.
    if (ui->EdtCodigoProduto->text().trimmed().isEmpty() || !ValidateHeader(false))
        return;
    if (ui->EdtQtde->Value() <= 0) {
        TQvrDialogs::Error(this, QStringLiteral("Quantidade não informada!"));
        ui->EdtQtde->setFocus();
        ui->EdtQtde->selectAll();
        return;
    }
    const QString quantidadeAcima = TLimitesPedido::VerificarQuantidade(ui->EdtQtde->Value());
    if (!quantidadeAcima.isEmpty()) {
        TQvrDialogs::Error(this, quantidadeAcima);
        // A sized line's quantity is the sum of its sizes, changed in its dialog.
        if (!ui->EdtQtde->isReadOnly()) {
            ui->EdtQtde->setFocus();
            ui->EdtQtde->selectAll();
        }
        return;
    }
    const QString precoAcima = TLimitesPedido::VerificarValorUnitario(ui->EdtValorUnitario->Value());
    if (!precoAcima.isEmpty()) {
        TQvrDialogs::Error(this, precoAcima);
        return;
    }
    // Checked only while the price may be typed. With a table price of 100, a price of 90 and a
    // limit of 5, the discount granted is 10.00 > 5: the warning names 5 %, 10 % and R$ 5,00
    // allowed, and the line is not stored. A price at or above the table's, or a table price of 0,
    // skips the check.
    if (ui->EdtValorUnitario->isEnabled()) {
        const double descMax = GetConnection() ? GetConnection()->DescMax() : 0;
        const double price = ui->EdtValorUnitario->Value();
        const double origem = FValorPrecoOrigem;
        if (origem - price > 0) {
            const double granted = round2((origem - price) / origem * 100.0);
            const double allowed = round2(descMax * origem * 0.01);
            if (granted > descMax) {
                TQvrDialogs::Warning(this, QStringLiteral("O Desconto Máximo Permitido é de ") + percent(descMax)
                                               + QStringLiteral("\n\n * Desconto Concedido: ") + percent(granted)
                                               + QStringLiteral("\n   Valor Permitido de R$ ")
                                               + decimal2(allowed));
                return;
            }
        }
    }
    if (!SaveItem(ASequencia)) {
        // An empty message means the reason was already shown, for instance by the header's own
        // check inside SaveRecord.
        if (!FMessageError.isEmpty())
            TQvrDialogs::Error(this, FMessageError);
        return;
    }
    UpdateTotals(true);
    ClearItemEntry();
    ui->EdtCodigoProduto->setFocus();
    // The line is in the database, but the form still counts as changed, since the header may hold
    // unsaved values.
    MarkUnsaved();
}

bool TFrmPedido::SaveItem(int ASequencia)
{
    FMessageError.clear();
    // A new order is stored before its first line (also after a first insert that failed).
    if (!m_pedidoGravado) {
        // Lines are not demanded for this save, since the first line is the one being stored.
        FValidItemsEmpty = false;
        if (!SaveRecord())
            return false;
    }
    const QString code = ui->EdtCodigoProduto->text().trimmed();
    if (code.isEmpty())
        return false;
    const int pedido = PedidoNumber();
    const double quantidade = ui->EdtQtde->Value();
    const double unitario = ui->EdtValorUnitario->Value();

    // The sizes a dialog typed for this line (any order number: a new order gets its
    // number only now).
    struct TSize
    {
        int grade;
        double quantidade;
        double acrescimo;
        TMemTable::TBookmark bookmark;
    };
    TMemTable *itens = m_dmo->CdsPedidoItens();
    TMemTable *grades = m_dmo->CdsPedidoItemGrades();
    QList<TSize> sizes;
    double totalAcrescimo = 0;
    // Without the master link every size row is visible, whichever line is current. The link is
    // restored on every exit below.
    grades->SetMasterSource(nullptr, QString());
    for (int row = 0; row < grades->RecordCount(); ++row) {
        // Sizes are matched by sequence and product only, since a new order's rows may still carry
        // another number.
        if (grades->ValueAt(row, QStringLiteral("SEQUENCIA")).toInt() != ASequencia
            || grades->ValueAt(row, QStringLiteral("PRODUTO")).toString() != code)
            continue;
        const TSize size{grades->ValueAt(row, QStringLiteral("GRADE")).toInt(),
                         grades->ValueAt(row, QStringLiteral("QUANTIDADE")).toDouble(),
                         grades->ValueAt(row, QStringLiteral("VALOR_ACRESCIMO")).toDouble(), grades->BookmarkAt(row)};
        // The line's surcharge is the sum of quantity times surcharge for each size: 2 × 1.50 plus
        // 3 × 0 gives 3.00.
        totalAcrescimo += size.quantidade * size.acrescimo;
        sizes << size;
    }

    {
        // The line and its sizes are stored whole or not at all.
        TDbaTransaction transaction;
        FPedidoItens->Default();
        FPedidoItens->SetPedido(pedido);
        FPedidoItens->SetSequencia(qint16(ASequencia));
        FPedidoItens->SetProduto(code);
        FPedidoItens->SetQuantidade(quantidade);
        FPedidoItens->SetValorUnitario(unitario);
        // Unrounded: 3 × 19.99 is stored as it comes out of the multiplication, about 59.97.
        FPedidoItens->SetValorTotal(unitario * quantidade);
        // Whether the line already exists decides between update and insert.
        const bool exists = FPersPedidoItens->Select(false);
        if (!(exists ? FPersPedidoItens->Update() : FPersPedidoItens->Insert())) {
            FMessageError = FPersPedidoItens->MessageError();
            grades->SetMasterSource(itens, TDmoPedido::GetIdxCdsPedidoItemGrades());
            return false;
        }
        for (const TSize &size : std::as_const(sizes)) {
            FPedidoItensGrade->Default();
            FPedidoItensGrade->SetPedido(pedido);
            FPedidoItensGrade->SetSequencia(qint16(ASequencia));
            FPedidoItensGrade->SetProduto(code);
            FPedidoItensGrade->SetGrade(qint16(size.grade));
            FPedidoItensGrade->SetQuantidade(size.quantidade);
            FPedidoItensGrade->SetValorUnitario(size.acrescimo);
            const bool sizeExists = FPersPedidoItensGrade->Select(false);
            if (!(sizeExists ? FPersPedidoItensGrade->Update() : FPersPedidoItensGrade->Insert())) {
                FMessageError = FPersPedidoItensGrade->MessageError();
                grades->SetMasterSource(itens, TDmoPedido::GetIdxCdsPedidoItemGrades());
                return false;
            }
        }
        if (!transaction.Commit()) {
            FMessageError = transaction.Error();
            grades->SetMasterSource(itens, TDmoPedido::GetIdxCdsPedidoItemGrades());
            return false;
        }
    }

    // The memory tables follow what was stored.
    for (const TSize &size : std::as_const(sizes)) {
        if (grades->GotoBookmark(size.bookmark)) {
            grades->Edit();
            grades->FieldByName(QStringLiteral("PEDIDO"))->SetAsInteger(pedido);
            grades->Post();
        }
    }
    // The memory line with this sequence is changed, or appended when there is none.
    if (itens->Locate(QStringLiteral("SEQUENCIA"), ASequencia))
        itens->Edit();
    else
        itens->Append();
    itens->FieldByName(QStringLiteral("PEDIDO"))->SetAsInteger(pedido);
    itens->FieldByName(QStringLiteral("SEQUENCIA"))->SetAsInteger(ASequencia);
    itens->FieldByName(QStringLiteral("PRODUTO"))->SetAsString(code);
    itens->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(ui->EdtDescricaoProduto->text());
    itens->FieldByName(QStringLiteral("DESCRICAO_VARIACAO"))->SetAsString(FProduto->GetDescricaoVariacao());
    itens->FieldByName(QStringLiteral("UNIDADE"))->SetAsString(ui->EdtUnidadeProduto->text());
    itens->FieldByName(QStringLiteral("QUANTIDADE"))->SetAsFloat(quantidade);
    itens->FieldByName(QStringLiteral("VALOR_UNITARIO"))->SetAsFloat(unitario);
    itens->FieldByName(QStringLiteral("VALOR_TOTAL"))->SetAsFloat(unitario * quantidade);
    itens->FieldByName(QStringLiteral("TOTAL_ACRESCIMO"))->SetAsFloat(totalAcrescimo);
    itens->FieldByName(QStringLiteral("TIPO_ENTREGA_ITEM"))->SetAsInteger(FProduto->GetTipoEntrega());
    QString termo;
    int dias = 0;
    // The delivery term and days are filled only when the product's delivery type is found.
    if (TDAOProdutos::GetTipoEntregaItem(FProduto->GetTipoEntrega(), termo, dias)) {
        itens->FieldByName(QStringLiteral("TEITEM_DESCRICAO"))->SetAsString(termo);
        itens->FieldByName(QStringLiteral("TEITEM_DIAS_ENTREGA"))->SetAsInteger(dias);
    }
    // The caller refreshes the totals once the line is in, with the credit check.
    itens->SetAfterPost({});
    itens->Post();
    itens->SetAfterPost([this](TMemTable &) { UpdateTotals(false); });
    // The master link comes back, so the size grid shows only the current line's sizes again.
    grades->SetMasterSource(itens, TDmoPedido::GetIdxCdsPedidoItemGrades());
    grades->First();
    return true;
}

void TFrmPedido::UpdateTotals(bool ACheckCredit)
{
    // An order never stored asks the database for the totals of order 0.
    const int pedido = m_pedidoGravado ? PedidoNumber() : 0;
    int itens = 0;
    double quantidade = 0;
    double totalProdutos = 0;
    double desconto = 0;
    double liquido = 0;
    double acrescimo = 0;
    TDAOPedidos::Totais(pedido, itens, quantidade, totalProdutos, desconto, liquido, acrescimo);
    // The discount as typed, not yet stored; the parts in cents add up to the total shown.
    const TTotaisPedido totais = TTotaisPedido::Calcular(totalProdutos, ui->EdtPercDesconto->Value(), acrescimo);
    totalProdutos = totais.Produtos;
    desconto = totais.Desconto;
    acrescimo = totais.Acrescimo;
    liquido = totais.Liquido;

    ui->EdtTotalItens->setText(quantity(itens));
    ui->EdtQuantidadeItens->setText(quantity(quantidade));
    ui->EdtTotalProdutos->setText(money(totalProdutos));
    ui->EdtTotalDescontos->setText(money(desconto));
    ui->EdtTotalAcrescimos->setText(money(acrescimo));
    ui->EdtTotalPedido->setText(money(liquido));

    // Shown only when asked and the customer has a limit: with a limit of 1000, 300 available and
    // a net total of 450, the message appears.
    if (ACheckCredit && FCliente->GetLimiteTotal() > 0 && FCliente->GetLimiteDisponivel() < liquido)
        TQvrDialogs::Information(this, QStringLiteral("Cliente com Limite de Crédito Indisponível!\n\nLimite de Crédito: ")
                                           + money(FCliente->GetLimiteTotal()) + QStringLiteral("\nLimite Utilizado: ")
                                           + money(FCliente->GetLimiteUtilizado())
                                           + QStringLiteral("\nLimite Disponível: ")
                                           + money(FCliente->GetLimiteDisponivel()));
    // Deliveries are listed only for a stored order.
    ui->EdtEntregas->setPlainText(pedido > 0 ? TDAOProdutos::GetEntregas(pedido) : QString());
}

void TFrmPedido::deleteCurrentItem()
{
    TMemTable *itens = m_dmo->CdsPedidoItens();
    // Nothing happens on a read-only order, an empty table or when no line is current.
    if (FIsPedidoSincronizado || m_envioPendente || itens->IsEmpty() || itens->CurrentRow() < 0)
        return;
    if (!TQvrDialogs::Confirm(this, QStringLiteral("Deseja Excluir a Referencia?")))
        return;
    const int pedido = itens->FieldByName(QStringLiteral("PEDIDO"))->AsInteger();
    const int sequencia = itens->FieldByName(QStringLiteral("SEQUENCIA"))->AsInteger();
    FPedidoItens->Default();
    FPedidoItens->SetPedido(pedido);
    FPedidoItens->SetSequencia(qint16(sequencia));
    // Its sizes go with it (the database cascades); the screen follows only what was deleted.
    if (!FPersPedidoItens->Delete()) {
        TQvrDialogs::Error(this, FPersPedidoItens->MessageError());
        return;
    }
    TMemTable *grades = m_dmo->CdsPedidoItemGrades();
    // With the master link on, the table shows only the current line's sizes, so emptying it
    // removes just those rows before the line itself is removed.
    while (!grades->IsEmpty()) {
        grades->First();
        grades->Delete();
    }
    itens->Delete();
    ui->DbgProdutos->setFocus();
    UpdateTotals(false);
}

void TFrmPedido::changeCurrentItem()
{
    TMemTable *itens = m_dmo->CdsPedidoItens();
    // Ignored while a line is being inserted or edited in the table.
    if (m_dmo->IsCdsPedidoItensInsertOrEdit() || itens->IsEmpty())
        return;
    const int pedido = itens->FieldByName(QStringLiteral("PEDIDO"))->AsInteger();
    const int sequencia = itens->FieldByName(QStringLiteral("SEQUENCIA"))->AsInteger();
    const QString produto = itens->FieldByName(QStringLiteral("PRODUTO"))->AsString();
    // Only a stored line with a sequence and a product can be changed.
    if (pedido <= 0 || sequencia <= 0 || produto.isEmpty())
        return;
    ui->EdtCodigoProduto->setText(produto);
    // A positive sequence sends EnterProduct down the path that changes an existing line.
    EnterProduct(sequencia);
}

// ---- Lookups -----------------------------------------------------------------------

TLookupFieldTyping *TFrmPedido::focusedLookupTyping() const
{
    // The helper of the first lookup field that has the focus, or nullptr when none has it.
    for (TLookupFieldTyping *typing : m_lookupTyping) {
        if (typing->Field()->hasFocus())
            return typing;
    }
    return nullptr;
}

void TFrmPedido::openCustomerLookup(const QString &ABusca)
{
    // A header value chosen with the mouse is a change as much as one chosen with F1.
    MarkUnsaved();
    TFrmConsultas::FrmClientesConsulta(FCliente.get(), ABusca);
    // The name is replaced only when the lookup returned one; the situation is checked either way.
    if (!FCliente->GetRazaoSocial().isEmpty())
        ui->EdtCliente->setText(FCliente->GetRazaoSocial());
    CheckClienteSituacao();
}

void TFrmPedido::openCustomerForm()
{
    // Opens the registration form on the current customer's code, or 0 when there is none.
    const qint64 saved = TFrmCadastros::FrmCliente(TTypeFormOpen::foFormNormal, qMax(0, FCliente->GetCliente()));
    // A customer registered for an order without one is the order's at once; a chosen
    // customer is never replaced behind the representative's back.
    if (saved <= 0 || !FCliente->GetCnpj().isEmpty() || FState == TStatePersistent::stEmpty)
        return;
    *FCliente = TObjClientes();
    FCliente->SetCliente(int(saved));
    if (FPersCliente->Select())
        ui->EdtCliente->setText(FCliente->GetRazaoSocial());
    CheckClienteSituacao();
}

void TFrmPedido::openCondicaoLookup(const QString &ABusca)
{
    MarkUnsaved();
    TFrmConsultas::FrmCondicaoPagamentoConsulta(FCondicoesPagamento.get(), ABusca);
    // The field shows whatever description the lookup left, possibly an empty one.
    ui->EdtCondPgto->setText(FCondicoesPagamento->GetDescricao());
}

void TFrmPedido::openTipoCobrancaLookup(const QString &ABusca)
{
    MarkUnsaved();
    TFrmConsultas::FrmTiposCobrancaConsulta(FTipoCobranca.get(), ABusca);
    ui->EdtTipoCobranca->setText(FTipoCobranca->GetDescricao());
}

void TFrmPedido::openTabelaLookup(const QString &ABusca)
{
    MarkUnsaved();
    const int before = FTabela->GetTabela();
    TFrmConsultas::FrmTabelasConsulta(FTabela.get(), ABusca);
    showTabela();
    // The same table, or none chosen, leaves the lines as they are.
    if (FTabela->GetTabela() == before || FTabela->GetTabela() <= 0)
        return;
    // The stored lines take the new table's prices at once.
    if (m_pedidoGravado)
        TDAOPedidos::RecalularTabelaPreco(PedidoNumber(), FTabela->GetTabela());
    // The lines are reloaded whether or not the order was stored.
    LoadItems();
    UpdateTotals(false);
}

void TFrmPedido::openProductLookup()
{
    if (FState == TStatePersistent::stEmpty || ui->PanProdutos->isHidden())
        return;
    // The header is checked without demanding lines; on failure the code field is emptied and
    // focused.
    FValidItemsEmpty = false;
    const bool valid = ValidateHeader(true);
    FValidItemsEmpty = true;
    if (!valid) {
        ui->EdtCodigoProduto->clear();
        ui->EdtCodigoProduto->setFocus();
        return;
    }
    FProduto->Default();
    TFrmConsultas::FrmProdutosConsulta(FProduto.get());
    // An empty code after the lookup means nothing was chosen.
    if (FProduto->GetProduto().isEmpty())
        return;
    ui->EdtCodigoProduto->setText(FProduto->GetProduto());
    ui->EdtCodigoProduto->setFocus();
    EnterProduct(-1);
}

void TFrmPedido::Consult()
{
    MarkUnsaved();
    QWidget *focus = QApplication::focusWidget();
    // What was typed in the field is searched at once.
    const QString busca = focusedLookupTyping() ? focusedLookupTyping()->TakeTyped() : QString();
    if (focus == ui->EdtCliente)
        openCustomerLookup(busca);
    else if (focus == ui->EdtCondPgto)
        openCondicaoLookup(busca);
    else if (focus == ui->EdtTipoCobranca)
        openTipoCobrancaLookup(busca);
    else if (focus == ui->EdtTabelaPreco)
        openTabelaLookup(busca);
    else if (focus == ui->EdtCodigoProduto)
        openProductLookup();
}

// ---- Packing list ------------------------------------------------------------------

void TFrmPedido::enablePackingList(bool AEnabled)
{
    ActRomaneio->setEnabled(AEnabled);
    ui->BtnRomaneio->setEnabled(AEnabled);
    ui->BtnEnviarEmail->setEnabled(AEnabled);
}

void TFrmPedido::PrintPackingList(bool ASendEmail)
{
    if (PedidoNumber() <= 0) {
        TQvrDialogs::MessageFrm(QStringLiteral("Código do Pedido não informado."));
        return;
    }
    enablePackingList(false);
    // The buttons are off while the list is being made and come back on every return.
    const auto enableAgain = qScopeGuard([this] { enablePackingList(true); });
    // Pending changes are saved first, so the list shows what the screen shows. A save the
    // validation refuses leaves the stored order to print; a read-only order is never written.
    const bool editable = !FIsPedidoSincronizado && !m_envioPendente;
    // Saves when the order can be edited and either its changes are not saved or it was never
    // stored. FRegistroSalvo is set only on success.
    if (editable && (!FRegistroSalvo || !m_pedidoGravado)) {
        FValidItemsEmpty = false;
        if (SaveRecord())
            FRegistroSalvo = true;
        else if (!FMessageError.isEmpty())
            TQvrDialogs::Error(this, FMessageError);
    }
    // A new order the save refused has nothing stored: the number shown is only a preview.
    if (!m_pedidoGravado)
        return;
    TRomaneioPedido romaneio;
    const QString fileName = romaneio.Gerar(PedidoNumber(), TQvrCmmFuncoes::GetPathApplication());
    // An empty file name means the list could not be made, and the reason comes from the
    // generator.
    if (fileName.isEmpty()) {
        TQvrDialogs::Error(this, romaneio.MessageError());
        return;
    }
    // Printing opens the file; e-mailing attaches it without opening it.
    if (!ASendEmail && PackingListOpener)
        PackingListOpener(fileName);
    SendConfirmationEmail(PedidoNumber(), fileName, ASendEmail);
}

void TFrmPedido::SendConfirmationEmail(int APedido, const QString &AAttachment, bool ASend)
{
    // The print path calls this with false, so nothing is sent.
    if (!ASend)
        return;
    if (FCliente->GetEmail().trimmed().isEmpty()) {
        if (!TQvrDialogs::Confirm(this, QStringLiteral("O e-mail do cliente não informado no cadastro. Deseja informar?")))
            return;
        // For this sending only: the customer is not saved.
        FCliente->SetEmail(QInputDialog::getText(this, windowTitle(), QStringLiteral("e-mail:")).trimmed());
    }
    const QString para = FCliente->GetEmail().trimmed();
    if (para.isEmpty())
        return;

    TObjCfgemails conta;
    if (!TConfirmacaoPedidoEmail::LerConta(conta)) {
        TQvrDialogs::Error(this, QStringLiteral("Configuração de e-mail inválida! Inserir uma Conta de e-email válida."));
        TFrmCadastros::FrmCfgEmail();
        return;
    }
    // The stored password is used; if there is none the user is asked, and cancelling or leaving
    // it empty sends nothing.
    QString senha = TCfgEmailSenha::Read(conta.GetPasswrd());
    if (senha.isEmpty()) {
        // No credential store here, or the password was never kept: ask for this sending.
        bool ok = false;
        senha = QInputDialog::getText(this, windowTitle(),
            QStringLiteral("Senha do e-mail %1:").arg(conta.GetEmail()), QLineEdit::Password, QString(), &ok);
        if (!ok || senha.isEmpty())
            return;
    }

    QString corpo;
    QString erro;
    if (!confirmationBody(APedido, conta.GetAssinatura(), corpo, erro)) {
        TQvrDialogs::Error(this, erro);
        return;
    }
    const std::unique_ptr<TQvrEnviarEmailBase> sender = TConfirmacaoPedidoEmail::Preparar(
        conta, senha, para, TConfirmacaoPedidoEmail::Assunto(EdtPrimaryKey()->text().trimmed()), corpo, AAttachment);
    if (EnviarEmailAguardando(*sender, this))
        TQvrDialogs::Information(this, QStringLiteral("e-mail enviado com sucesso!"));
    else
        TQvrDialogs::Error(this, sender->MensagemErro());
}

bool TFrmPedido::confirmationBody(int APedido, const QString &AAssinatura, QString &ACorpo, QString &AErro) const
{
    QString modelo;
    if (!TConfirmacaoPedidoCorpo::LerModelo(
            TConfirmacaoPedidoCorpo::ModeloFileName(TQvrCmmFuncoes::GetPathApplication()), modelo, AErro))
        return false;
    TDbaFilterPedido filter;
    filter.SetCodigoPedido(APedido);
    const std::unique_ptr<TDataSetVirtual> pedido = TDbaListPedidos().GetPedidosCds(filter);
    if (pedido->IsEmpty()) {
        AErro = QStringLiteral("Pedido Não Cadastrado");
        return false;
    }
    pedido->First();
    TConfirmacaoPedidoCorpo::TDados dados = TConfirmacaoPedidoCorpo::FromPedido(*pedido);
    // The totals, billing type and payment condition come from the screen as shown, not from the
    // stored order.
    dados.TotalProdutos = ui->EdtTotalProdutos->text();
    dados.TotalPedido = ui->EdtTotalPedido->text();
    dados.TipoCobranca = ui->EdtTipoCobranca->text();
    dados.CondPgtos = ui->EdtCondPgto->text();
    dados.Hoje = TQvrDateTime::Today();
    ACorpo = TConfirmacaoPedidoCorpo::Montar(modelo, dados, AAssinatura);
    return true;
}

// ---- Keys --------------------------------------------------------------------------

void TFrmPedido::keyPressEvent(QKeyEvent *event)
{
    QWidget *focus = QApplication::focusWidget();
    TLookupFieldTyping *typing = focusedLookupTyping();
    // The typing helper gets the key first, but only while the header can be edited.
    if (typing && FState != TStatePersistent::stEmpty && ui->PanCabecalho->isEnabled() && typing->HandleKey(event)) {
        event->accept();
        return;
    }
    // A keypad key still counts as plain; any other modifier does not.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    // F1 opens the lookup of the focused field, and does nothing on an empty form.
    if (plain && event->key() == Qt::Key_F1 && FState != TStatePersistent::stEmpty) {
        Consult();
        event->accept();
        return;
    }
    if (plain && event->key() == Qt::Key_F5) {
        // F5 is taken even when the product strip is hidden, so it never reaches the base form.
        if (!ui->PanProdutos->isHidden()) {
            MarkUnsaved();
            ui->PcPrincipal->setCurrentWidget(ui->TabProdutos);
            ui->EdtCodigoProduto->setFocus();
        }
        event->accept();
        return;
    }
    if (plain && event->key() == Qt::Key_F6) {
        MarkUnsaved();
        ui->PcPrincipal->setCurrentWidget(ui->TbsOBS);
        ui->EdtObservacoes->setFocus();
        event->accept();
        return;
    }
    if (plain && event->key() == Qt::Key_Delete && focus == ui->DbgProdutos) {
        deleteCurrentItem();
        event->accept();
        return;
    }
    // Enter in the discount field moves on to the product code, selecting it.
    if (isEnter(event) && focus == ui->EdtPercDesconto) {
        ui->PcPrincipal->setCurrentWidget(ui->TabProdutos);
        ui->EdtCodigoProduto->setFocus();
        ui->EdtCodigoProduto->selectAll();
        event->accept();
        return;
    }
    if (isEnter(event) && focus == ui->EdtCodigoProduto) {
        EnterProduct(-1);
        event->accept();
        return;
    }
    // The price, when it may be changed, is typed after the quantity: Enter there stores the line too.
    if (isEnter(event) && (focus == ui->EdtQtde || (focus == ui->EdtValorUnitario && !m_enteredCode.isEmpty()))) {
        // On a sized line the quantity is read-only, and Enter does nothing.
        if (!ui->EdtQtde->isReadOnly())
            ConfirmItem(m_itemTag);
        event->accept();
        return;
    }
    TFrmFormBaseCadastro::keyPressEvent(event);
}

bool TFrmPedido::eventFilter(QObject *watched, QEvent *event)
{
    // After the list gives the focus back to its box.
    if (watched == ui->DblFilial->view()->window() && event->type() == QEvent::Hide && isVisible()) {
        // Queued so that it runs after the list has returned the focus to the branch box.
        QMetaObject::invokeMethod(
            this,
            [this] {
                ui->EdtEmissao->setFocus();
                ui->EdtEmissao->selectAll();
            },
            Qt::QueuedConnection);
    }
    if (watched == ui->EdtCodigoProduto) {
        // Entering the code field on a loaded form counts as a change.
        if (event->type() == QEvent::FocusIn && FState != TStatePersistent::stEmpty)
            MarkUnsaved();
        // Leaving a code not entered yet enters it, once the focus has settled where the
        // user moved it (the entry then moves it on itself).
        if (event->type() == QEvent::FocusOut) {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            const QString code = ui->EdtCodigoProduto->text().trimmed();
            // Switching windows or opening a popup does not enter the code. Neither does an empty
            // code or the one already entered, and the entry itself is queued.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && isVisible()
                && !code.isEmpty() && code != m_enteredCode)
                QMetaObject::invokeMethod(this, [this] { EnterProduct(-1); }, Qt::QueuedConnection);
        }
    }
    return TFrmFormBaseCadastro::eventFilter(watched, event);
}
