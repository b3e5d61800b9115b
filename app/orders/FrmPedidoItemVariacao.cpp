/*
 * Enters sizes for all colours of one reference at once and writes them into the order. LoadData
 * fills three memory tables. FDMItems has one row per colour with the quantity already in the
 * order. FDMItemsVar holds the sizes of every colour, filtered to the current colour. FDMSomaItems
 * holds one total per size across all colours. Hooks installed by followTotals keep a colour's
 * quantity and the size totals in step with each posted size. Confirm runs the limit, notice and
 * stock checks. It then writes each colour with a quantity in its own transaction and mirrors it
 * into the order data module's item and size tables.
 */
#include "FrmPedidoItemVariacao.h"

#include "DAOPedidos.h"
#include "DAOProdutos.h"
#include "DataSetModel.h"
#include "DbaPedidosItens.h"
#include "DbaPedidosItensGrade.h"
#include "DbaProdutos.h"
#include "DbaReadScope.h"
#include "DbaStatement.h"
#include "DbaTransaction.h"
#include "DisplayFormat.h"
#include "DmoPedido.h"
#include "EstoqueIndisponivel.h"
#include "LimitesPedido.h"
#include "MemField.h"
#include "MemTable.h"
#include "QtdeGridEditor.h"
#include "QvrDialogs.h"
#include "QvrNumericEdit.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Field names of the three memory tables defined in the constructor; kItemID is also the key of
// the size filter.
const QString kItemID = QStringLiteral("ItemID");
const QString kQuantidade = QStringLiteral("Quantidade");
const QString kEstoque = QStringLiteral("Estoque");
const QString kTamanho = QStringLiteral("Tamanho");
const QString kAcrescimo = QStringLiteral("ValorAcrescimo");
const QString kMoney = QStringLiteral("###,###,##0.00");

QTableView *newGrid(QWidget *parent, const QString &name, TDataSetModel *model)
{
    auto *grid = new QTableView(parent);
    grid->setObjectName(name);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    grid->setModel(model);
    return grid;
}

// Wraps the text in single quotes and doubles any quote inside it for the filter expression, so
// O'K becomes 'O''K'.
QString quoted(const QString &text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

} // namespace

TfrmPedidoItemVariacao::TfrmPedidoItemVariacao(QWidget *parent)
    : TFrmFormBase(parent)
    , FDMItems(new TMemTable(this))
    , FDMItemsVar(new TMemTable(this))
    , FDMSomaItems(new TMemTable(this))
    , m_itemsModel(new TDataSetModel(this))
    , m_itemsVarModel(new TDataSetModel(this))
    , m_somaModel(new TDataSetModel(this))
    , FPedidoItens(std::make_unique<TObjPedidosItens>())
    , FPedidoItensGrade(std::make_unique<TObjPedidosItensGrade>())
    , FPersPedidoItens(std::make_unique<TDbaPedidosItens>())
    , FPersPedidoItensGrade(std::make_unique<TDbaPedidosItensGrade>())
{
    setObjectName(QStringLiteral("frmPedidoItemVariacao"));
    FPersPedidoItens->SetObject(FPedidoItens.get());
    FPersPedidoItensGrade->SetObject(FPedidoItensGrade.get());

    FDMItems->setObjectName(QStringLiteral("FDMItems"));
    FDMItems->AddField(kItemID, TFieldType::String, 50)->SetDisplayLabel(QStringLiteral("Código"));
    FDMItems->AddField(QStringLiteral("DescricaoVaricao"), TFieldType::String, 120)
        ->SetDisplayLabel(QStringLiteral("Descrição"));
    FDMItems->AddField(kQuantidade, TFieldType::Float)->SetDisplayFormat(QStringLiteral("#.####"));
    FDMItems->AddField(QStringLiteral("SequenciaItem"), TFieldType::Integer);
    FDMItems->AddField(QStringLiteral("DescricaoProduto"), TFieldType::String, 200);
    FDMItems->AddField(QStringLiteral("UnidadeProduto"), TFieldType::String, 10);
    FDMItems->AddField(QStringLiteral("ValorUnitario"), TFieldType::Float)->SetDisplayFormat(kMoney);
    FDMItems->AddField(kEstoque, TFieldType::Float)->SetDisplayFormat(QStringLiteral("#.####"));
    FDMItems->AddField(QStringLiteral("Foto"), TFieldType::Graphic);
    // The colours are kept ordered by their code.
    FDMItems->SetIndexFieldNames(kItemID);

    FDMItemsVar->setObjectName(QStringLiteral("FDMItemsVar"));
    FDMItemsVar->AddField(kItemID, TFieldType::String, 50);
    FDMItemsVar->AddField(QStringLiteral("Sequencia"), TFieldType::Smallint);
    FDMItemsVar->AddField(kTamanho, TFieldType::String, 15);
    FDMItemsVar->AddField(kQuantidade, TFieldType::Float)->SetDisplayFormat(QStringLiteral("#.####"));
    FDMItemsVar->AddField(kEstoque, TFieldType::Float)->SetDisplayFormat(QStringLiteral("#.####"));
    FDMItemsVar->AddField(kAcrescimo, TFieldType::Float)->SetDisplayFormat(kMoney);
    // followTotals stores SumQtde as the current colour's quantity, so this sum has to cover only
    // the filtered sizes of that colour.
    FDMItemsVar->AddAggregate(QStringLiteral("SumQtde"), QStringLiteral("sum(Quantidade)"));
    FDMItemsVar->AddAggregate(
        QStringLiteral("SumAcrescimo"), QStringLiteral("sum(Quantidade * ValorAcrescimo)"), QStringLiteral("0.00"));
    FDMItemsVar->SetAggregatesActive(true);

    FDMSomaItems->setObjectName(QStringLiteral("FDMSomaItems"));
    FDMSomaItems->AddField(kTamanho, TFieldType::String, 15);
    FDMSomaItems->AddField(kQuantidade, TFieldType::Float)->SetDisplayFormat(QStringLiteral("#.####"));

    buildControls();
    FixFormSize();
    Initialize();
}

TfrmPedidoItemVariacao::~TfrmPedidoItemVariacao() = default;

// Runs the dialog on the stack; returns true only when Confirm wrote at least one colour.
bool TfrmPedidoItemVariacao::ShowForm(
    QWidget *AOwner, int APedidoID, const QString &AItemID, int ATabelaID, int AFilialID)
{
    TfrmPedidoItemVariacao dialog(AOwner);
    dialog.SetPedidoID(APedidoID);
    dialog.SetItemID(AItemID);
    dialog.SetTabelaID(ATabelaID);
    dialog.SetFilialID(AFilialID);
    return dialog.exec() == QDialog::Accepted;
}

void TfrmPedidoItemVariacao::buildControls()
{
    auto *header = new QHBoxLayout;
    header->addWidget(new QLabel(QStringLiteral("Referência:"), this));
    LabReferencia = new QLabel(this);
    LabReferencia->setObjectName(QStringLiteral("LabReferencia"));
    header->addWidget(LabReferencia, 1);
    header->addWidget(new QLabel(QStringLiteral("Estoque:"), this));
    LabStatus = new QLabel(this);
    LabStatus->setObjectName(QStringLiteral("LabStatus"));
    header->addWidget(LabStatus);
    MasterLayout()->addLayout(header);

    m_itemsModel->SetDataSet(FDMItems);
    m_itemsModel->SetColumns({ { kItemID, QStringLiteral("Código") }, { kQuantidade, QStringLiteral("Quantidade") },
        { kEstoque, QStringLiteral("Estoque") }, { QStringLiteral("DescricaoVaricao"), QStringLiteral("Descrição") },
        { QStringLiteral("DescricaoProduto"), QStringLiteral("Produto") },
        { QStringLiteral("UnidadeProduto"), QStringLiteral("Un") },
        { QStringLiteral("ValorUnitario"), QStringLiteral("Valor Unitário") } });
    // The current colour's row gets the tooltip background; colourChanged repaints the grid so
    // this highlight moves. When FGerenciaEstoque is 0, a colour whose total exceeds its stock is
    // red and bold.
    m_itemsModel->SetStyleHook([this](int row, int, TCellStyle &style) {
        if (row == FDMItems->CurrentRow())
            style.Background = QApplication::palette().color(QPalette::ToolTipBase);
        if (FGerenciaEstoque == 0
            && FDMItems->ValueAt(row, kQuantidade).toDouble() > FDMItems->ValueAt(row, kEstoque).toDouble()) {
            style.Foreground = Qt::red;
            style.Bold = true;
        }
    });
    DBGridItems = newGrid(this, QStringLiteral("DBGridItems"), m_itemsModel);
    DBGridItems->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Click-only focus keeps the keyboard on the size editor.
    DBGridItems->setFocusPolicy(Qt::ClickFocus);
    // The colour grid follows the table; choosing a colour goes on to its sizes.
    connect(DBGridItems->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        [this](const QModelIndex &current) {
            // The row check stops a loop between the grid's selection and the table's current row.
            if (current.isValid() && current.row() != FDMItems->CurrentRow())
                FDMItems->MoveTo(current.row());
        });
    connect(DBGridItems, &QTableView::clicked, this, [this] { m_editor->FocusQuantity(); });
    // The reverse direction: a move made by the table, as nextColour does, selects that row in the
    // grid.
    connect(m_itemsModel, &TDataSetModel::currentRowChanged, this, [this](int row) {
        if (row >= 0 && row < m_itemsModel->rowCount())
            DBGridItems->selectionModel()->setCurrentIndex(
                m_itemsModel->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    });
    // Each change of the current colour refilters the sizes.
    connect(FDMItems, &TMemTable::currentChanged, this, &TfrmPedidoItemVariacao::colourChanged);

    m_itemsVarModel->SetDataSet(FDMItemsVar);
    m_itemsVarModel->SetColumns(
        { { kTamanho, QStringLiteral("Tamanho") }, { kQuantidade, QStringLiteral("Quantidade") },
            { kEstoque, QStringLiteral("Estoque") }, { kAcrescimo, QStringLiteral("Acréscimo R$") } });
    m_itemsVarModel->SetStyleHook([this](int row, int column, TCellStyle &style) {
        if (FGerenciaEstoque == 0
            && FDMItemsVar->ValueAt(row, kQuantidade).toDouble() > FDMItemsVar->ValueAt(row, kEstoque).toDouble()) {
            style.Foreground = Qt::red;
            style.Bold = true;
        }
        // Column 3 is Acréscimo R$ in the SetColumns order above.
        if (column == 3 && FDMItemsVar->ValueAt(row, kAcrescimo).toDouble() > 0)
            style.Bold = true;
    });
    DBGridItemsVar = newGrid(this, QStringLiteral("DBGridItemsVar"), m_itemsVarModel);

    m_somaModel->SetDataSet(FDMSomaItems);
    m_somaModel->SetColumns({ { kTamanho, QStringLiteral("Tam") }, { kQuantidade, QStringLiteral("Total") } });
    DBGSomaGrade = newGrid(this, QStringLiteral("DBGSomaGrade"), m_somaModel);
    // The totals grid only displays and never takes focus.
    DBGSomaGrade->setFocusPolicy(Qt::NoFocus);

    auto *body = new QGridLayout;
    ImgFoto = new QLabel(this);
    ImgFoto->setObjectName(QStringLiteral("ImgFoto"));
    ImgFoto->setFixedSize(48, 48);
    auto *left = new QVBoxLayout;
    left->addWidget(DBGridItems, 1);
    left->addWidget(ImgFoto);
    body->addLayout(left, 0, 0);
    auto *right = new QVBoxLayout;
    auto *price = new QHBoxLayout;
    price->addWidget(new QLabel(QStringLiteral("Valor Unitário:"), this));
    LabValorUnitario = new QLabel(this);
    LabValorUnitario->setObjectName(QStringLiteral("LabValorUnitario"));
    price->addWidget(LabValorUnitario, 1);
    right->addLayout(price);
    right->addWidget(DBGridItemsVar, 1);
    right->addWidget(DBGSomaGrade, 1);
    LabAviso = TQtdeGridEditor::NewWarningLabel(this);
    right->addWidget(LabAviso);
    body->addLayout(right, 0, 1);
    body->setColumnStretch(0, 3);
    body->setColumnStretch(1, 2);
    TQtdeGridEditor::FitColumns(DBGridItems, 4);
    TQtdeGridEditor::FitColumns(DBGridItemsVar, 0);
    TQtdeGridEditor::FitColumns(DBGSomaGrade, 0);
    // Room between the window's edge and the captions at its sides.
    MasterLayout()->setContentsMargins(6, 6, 6, 0);
    MasterLayout()->addLayout(body, 1);

    MasterLayout()->addLayout(TQtdeGridEditor::NewConfirmRow(this, BtnConfirm, BtnCancel));
    connect(BtnConfirm, &QPushButton::clicked, this, &TfrmPedidoItemVariacao::Confirm);
    connect(BtnCancel, &QPushButton::clicked, this, &TfrmPedidoItemVariacao::reject);
    SetStatusPanel(1, QStringLiteral("Consulta (F1)"));
    SetStatusPanel(2, QStringLiteral("<F2> Confirmar"));

    EdtQtde = new TQvrNumericEdit(this);
    EdtQtde->setObjectName(QStringLiteral("EdtQtde"));
    m_editor = new TQtdeGridEditor(DBGridItemsVar, m_itemsVarModel, kQuantidade, EdtQtde, LabAviso);
    // Going past a colour's last size moves on to the next colour, wrapping from the last to the
    // first.
    m_editor->SetOnPastLast([this] { nextColour(); });

    resize(1000, 560);
}

// The size totals and the colour's quantity follow every posted size; set once the tables
// are filled, which posts rows too.
void TfrmPedidoItemVariacao::followTotals()
{
    // BeforeEdit takes the size's old quantity off the totals and AfterPost adds the new one back.
    // If size M goes from 4 to 6, its total gets -4 then +6, a net +2. AfterPost also stores
    // SumQtde as the current colour's quantity.
    FDMItemsVar->SetBeforeEdit([this](TMemTable &table) {
        addToSoma(table.FieldByName(kTamanho)->AsString(), -table.FieldByName(kQuantidade)->AsFloat());
    });
    FDMItemsVar->SetAfterPost([this](TMemTable &table) {
        const QVariant sum = table.AggregateValue(QStringLiteral("SumQtde"));
        // Nothing is stored when there is no current colour or the sum is null.
        if (!sum.isNull() && FDMItems->CurrentRow() >= 0) {
            FDMItems->Edit();
            FDMItems->FieldByName(kQuantidade)->SetAsFloat(sum.toDouble());
            FDMItems->Post();
        }
        const double quantidade = table.FieldByName(kQuantidade)->AsFloat();
        // Only positive quantities are added; addToSoma ignores 0 anyway.
        if (quantidade > 0)
            addToSoma(table.FieldByName(kTamanho)->AsString(), quantidade);
    });
}

void TfrmPedidoItemVariacao::SetItemID(const QString &Value)
{
    FItemID = Value.trimmed();
    LabReferencia->setText(FItemID + QStringLiteral(" - ") + TDAOProdutos::GetDescricao(FItemID));
    // A title of its own: an empty one would show the program's file name.
    setWindowTitle(QStringLiteral("Referência: ") + FItemID);
    QString status;
    // A result of 0 turns on the red styling and checkStock.
    FGerenciaEstoque = TDAOProdutos::GerenciaEstoque(FItemID, status);
    LabStatus->setText(status);
}

void TfrmPedidoItemVariacao::showEvent(QShowEvent *event)
{
    TFrmFormBase::showEvent(event);
    // Loads only on the first show, so showing the dialog again keeps what was typed.
    if (!m_loaded) {
        m_loaded = true;
        LoadData();
    }
}

// The sizes shown are those of the current colour. A filter rather than a master link:
// storing a colour's new total would refresh a linked detail under the editor at every key.
void TfrmPedidoItemVariacao::colourChanged()
{
    // Does nothing until LoadData has created the sizes table.
    if (!FDMItemsVar->Active())
        return;
    const int row = FDMItems->CurrentRow();
    // With no current colour the filter uses an empty code.
    const QString colour = row < 0 ? QString() : FDMItems->ValueAt(row, kItemID).toString();
    // The filter, first size, price and photo change only when the colour really changed. A
    // repeated currentChanged on the same colour, such as when its new total is stored, leaves the
    // editor on its size.
    if (FDMItemsVar->Filter() != QStringLiteral("ItemID = ") + quoted(colour)) {
        FDMItemsVar->SetFilter(QStringLiteral("ItemID = ") + quoted(colour));
        FDMItemsVar->SetFiltered(true);
        FDMItemsVar->First();
        LabValorUnitario->setText(row < 0 ? QString()
                                          : TDisplayFormat::FormatFloat(kMoney,
                                              FDMItems->ValueAt(row, QStringLiteral("ValorUnitario")).toDouble()));
        ImgFoto->clear();
        QPixmap foto;
        if (row >= 0 && foto.loadFromData(FDMItems->ValueAt(row, QStringLiteral("Foto")).toByteArray()))
            ImgFoto->setPixmap(foto.scaled(48, 48, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    // The highlight of the current colour moves with it.
    if (m_itemsModel->rowCount() > 0)
        Q_EMIT m_itemsModel->dataChanged(m_itemsModel->index(0, 0),
            m_itemsModel->index(m_itemsModel->rowCount() - 1, m_itemsModel->columnCount() - 1));
}

void TfrmPedidoItemVariacao::nextColour()
{
    if (FDMItems->IsEmpty())
        return;
    // From the last colour it wraps to the first.
    if (FDMItems->CurrentRow() >= FDMItems->RecordCount() - 1)
        FDMItems->First();
    else
        FDMItems->Next();
    m_editor->FocusQuantity();
}

void TfrmPedidoItemVariacao::addToSoma(const QString &ATamanho, double AQuantidade)
{
    // Zero changes are skipped, and nothing is done before LoadData creates the totals table.
    if (AQuantidade == 0 || !FDMSomaItems->Active())
        return;
    // An existing size total is adjusted; otherwise a new row is started. A total that falls to 0
    // keeps its row.
    if (FDMSomaItems->Locate(kTamanho, ATamanho)) {
        FDMSomaItems->Edit();
        FDMSomaItems->FieldByName(kQuantidade)
            ->SetAsFloat(FDMSomaItems->FieldByName(kQuantidade)->AsFloat() + AQuantidade);
    } else {
        FDMSomaItems->Append();
        FDMSomaItems->FieldByName(kTamanho)->SetAsString(ATamanho);
        FDMSomaItems->FieldByName(kQuantidade)->SetAsFloat(AQuantidade);
    }
    FDMSomaItems->Post();
}

void TfrmPedidoItemVariacao::LoadData()
{
    // The hooks come off during the reload so that filling does not count quantities twice;
    // followTotals sets them again at the end. The filter is cleared before the tables are
    // recreated empty.
    FDMItemsVar->SetBeforeEdit({});
    FDMItemsVar->SetAfterPost({});
    FDMSomaItems->Close();
    FDMSomaItems->CreateDataSet();
    FDMItemsVar->SetFiltered(false);
    FDMItemsVar->SetFilter(QString());
    FDMItemsVar->Close();
    FDMItems->Close();
    FDMItems->CreateDataSet();
    FDMItemsVar->CreateDataSet();
    LabAviso->clear();

    struct TColour {
        QVariantList values;
    };
    QList<TColour> colours;
    {
        // The colour rows are copied into a list and the read scope ends before GetPedidoItem is
        // called for each colour.
        TDbaReadScope read;
        std::unique_ptr<QSqlQuery> reader
            = TDbaStatement::Open(TDAOPedidos::GetSQLProdutoVariacao(FFilialID, FItemID, FTabelaID));
        while (reader->next()) {
            // PRODUTO, DESCRICAO, CODIGO_VARIACAO, DESCRICAO_VARIACAO, DESCRICAO, UNIDADE, VALOR, ESTOQUE, IMAGEM48X48
            colours.append({ { reader->value(0), reader->value(3), reader->value(1), reader->value(5), reader->value(6),
                reader->value(7), reader->value(8) } });
        }
    }
    // The values list holds query columns 0, 3, 1, 5, 6, 7 and 8: the code, the variation
    // description, the product description, the unit, the price, the stock and the photo, in that
    // order, and the fields below read it by index.
    FDMItems->BeginBatch();
    for (const TColour &colour : std::as_const(colours)) {
        int sequencia = -1;
        double quantidade = 0;
        // The sequence and quantity already on the order for this colour, starting from -1 and 0.
        TDAOPedidos::GetPedidoItem(FPedidoID, colour.values[0].toString(), sequencia, quantidade);
        FDMItems->Append();
        FDMItems->FieldByName(kItemID)->SetValue(colour.values[0]);
        FDMItems->FieldByName(QStringLiteral("DescricaoVaricao"))->SetValue(colour.values[1]);
        FDMItems->FieldByName(kQuantidade)->SetAsFloat(quantidade);
        FDMItems->FieldByName(QStringLiteral("SequenciaItem"))->SetAsInteger(sequencia);
        FDMItems->FieldByName(QStringLiteral("DescricaoProduto"))->SetValue(colour.values[2]);
        FDMItems->FieldByName(QStringLiteral("UnidadeProduto"))->SetValue(colour.values[3]);
        FDMItems->FieldByName(QStringLiteral("ValorUnitario"))->SetAsFloat(colour.values[4].toDouble());
        FDMItems->FieldByName(kEstoque)->SetAsFloat(colour.values[5].toDouble());
        // A null image leaves Foto empty.
        if (!colour.values[6].isNull())
            FDMItems->FieldByName(QStringLiteral("Foto"))->SetValue(colour.values[6]);
        FDMItems->Post();
    }
    FDMItems->EndBatch();

    {
        TDbaReadScope read;
        std::unique_ptr<QSqlQuery> reader
            = TDbaStatement::Open(TDAOPedidos::GetSQLProdutoVariacao(FFilialID, FPedidoID, FTabelaID, FItemID));
        FDMItemsVar->BeginBatch();
        while (reader->next()) {
            // PRODUTO, GRADE, TAMANHO, QUANTIDADE, ESTOQUE, VALOR_ACRESCIMO; a colour without sizes has a null GRADE.
            if (reader->isNull(1))
                continue;
            // Appended while the hooks are off; the totals are built directly from the quantities
            // already on the order.
            FDMItemsVar->AppendRecord({ reader->value(0), reader->value(1), reader->value(2),
                reader->value(3).toDouble(), reader->value(4).toDouble(), reader->value(5).toDouble() });
            if (reader->value(3).toDouble() > 0)
                addToSoma(reader->value(2).toString(), reader->value(3).toDouble());
        }
        FDMItemsVar->EndBatch();
    }
    if (colours.isEmpty())
        LabAviso->setText(QStringLiteral("A referência não tem variações ativas."));
    FDMItems->First();
    // Applies the first colour's filter, price and photo; the check inside colourChanged makes a
    // second call for the same colour refresh only the highlight.
    colourChanged();
    // Set last, after the loads above have posted their rows.
    followTotals();
    // Once the window is laid out, so the editor has a cell to sit on.
    QMetaObject::invokeMethod(m_editor, &TQtdeGridEditor::FocusQuantity, Qt::QueuedConnection);
}

double TfrmPedidoItemVariacao::aggregate(const QString &AName) const
{
    const QVariant value = FDMItemsVar->AggregateValue(AName);
    return value.isNull() ? 0 : value.toDouble();
}

bool TfrmPedidoItemVariacao::checkNotices()
{
    for (int row = 0; row < FDMItems->RecordCount(); ++row) {
        if (FDMItems->ValueAt(row, kQuantidade).toDouble() <= 0)
            continue;
        QString notice;
        bool blocked = false;
        // Only a notice flagged as blocking stops the confirmation, and only the first one, for a
        // colour with a positive quantity, is shown.
        if (TDAOProdutos::AvisoProduto(FDMItems->ValueAt(row, kItemID).toString(), notice, blocked) && blocked) {
            // The data layer breaks lines with a carriage return, which a message box does not show.
            notice.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
            TQvrDialogs::Information(this, notice);
            return false;
        }
    }
    return true;
}

// Each colour becomes a line: its quantity (the sum of its sizes) and price must fit one.
bool TfrmPedidoItemVariacao::checkLimits()
{
    for (int row = 0; row < FDMItems->RecordCount(); ++row) {
        const double quantidade = FDMItems->ValueAt(row, kQuantidade).toDouble();
        if (quantidade <= 0)
            continue;
        // The price is checked only once the quantity passes, so one message is shown at a time.
        QString acima = TLimitesPedido::VerificarQuantidade(quantidade);
        if (acima.isEmpty())
            acima = TLimitesPedido::VerificarValorUnitario(
                FDMItems->ValueAt(row, QStringLiteral("ValorUnitario")).toDouble());
        if (!acima.isEmpty()) {
            // Makes the offending colour current, so its sizes are the ones shown.
            FDMItems->MoveTo(row);
            TQvrDialogs::Error(this, FDMItems->ValueAt(row, kItemID).toString() + QStringLiteral(": ") + acima);
            m_editor->FocusQuantity();
            return false;
        }
    }
    return true;
}

bool TfrmPedidoItemVariacao::checkStock()
{
    // Stock is checked only when FGerenciaEstoque is 0.
    if (FGerenciaEstoque != 0)
        return true;
    for (int row = 0; row < FDMItems->RecordCount(); ++row) {
        const double quantidade = FDMItems->ValueAt(row, kQuantidade).toDouble();
        if (quantidade <= 0)
            continue;
        // The colour by its name, with its code: colours of one reference often differ only there.
        const QString nome = FDMItems->ValueAt(row, QStringLiteral("DescricaoVaricao")).toString().trimmed();
        const QString codigo = FDMItems->ValueAt(row, kItemID).toString();
        const QString cor = nome.isEmpty() ? codigo : nome + QStringLiteral(" (") + codigo + QLatin1Char(')');
        QString message;
        // The colour's total is checked against the colour's stock first; only if it passes are
        // its sizes checked one by one.
        if (quantidade > FDMItems->ValueAt(row, kEstoque).toDouble())
            message = TEstoqueIndisponivel::Mensagem(cor, QString(), quantidade,
                                                     FDMItems->ValueAt(row, kEstoque).toDouble());
        // The move refilters FDMItemsVar, so the loop below sees only this colour's sizes, and the
        // colour stays current for the message.
        FDMItems->MoveTo(row);
        for (int size = 0; message.isEmpty() && size < FDMItemsVar->RecordCount(); ++size) {
            const double sizeQuantidade = FDMItemsVar->ValueAt(size, kQuantidade).toDouble();
            const double sizeEstoque = FDMItemsVar->ValueAt(size, kEstoque).toDouble();
            if (sizeQuantidade > 0 && sizeQuantidade > sizeEstoque) {
                FDMItemsVar->MoveTo(size);
                message = TEstoqueIndisponivel::Mensagem(cor, FDMItemsVar->ValueAt(size, kTamanho).toString(),
                                                         sizeQuantidade, sizeEstoque);
            }
        }
        if (!message.isEmpty()) {
            TQvrDialogs::Information(this, message);
            m_editor->FocusQuantity();
            return false;
        }
    }
    return true;
}

void TfrmPedidoItemVariacao::Confirm()
{
    // Reset on every attempt, so a failed check leaves the result as Rejected.
    SetFormModalResult(QDialog::Rejected);
    // Posts the size being typed so the colour totals include it.
    FDMItemsVar->CheckBrowseMode();
    // The order is limits, then notices, then stock; the first failure stops the confirmation.
    if (!checkLimits() || !checkNotices() || !checkStock())
        return;

    TDmoPedido *dmo = TDmoPedido::Instance();
    if (!dmo)
        return;
    TMemTable *itens = dmo->CdsPedidoItens();
    TMemTable *grades = dmo->CdsPedidoItemGrades();
    const bool itensReadOnly = itens->ReadOnly();
    const bool gradesReadOnly = grades->ReadOnly();
    itens->SetReadOnly(false);
    grades->SetReadOnly(false);
    // The size table is unlinked from the items so that Locate in writeColour sees the rows of
    // every line; the guard restores the link and both read-only states.
    grades->SetMasterSource(nullptr, QString());
    const auto restore = qScopeGuard([&] {
        grades->SetMasterSource(itens, TDmoPedido::GetIdxCdsPedidoItemGrades());
        itens->SetReadOnly(itensReadOnly);
        grades->SetReadOnly(gradesReadOnly);
    });

    double confirmed = 0;
    QStringList failures;
    // Each colour with a positive quantity is written on its own; colours at 0 are skipped and so
    // not written.
    for (int row = 0; row < FDMItems->RecordCount(); ++row) {
        const double quantidade = FDMItems->ValueAt(row, kQuantidade).toDouble();
        if (quantidade <= 0)
            continue;
        int sequencia = 0;
        QString error;
        if (writeColour(row, sequencia, error))
            confirmed += quantidade;
        else
            failures << FDMItems->ValueAt(row, kItemID).toString() + QStringLiteral(": ") + error;
    }
    // The other colours are written all the same; the user learns which were not.
    if (!failures.isEmpty())
        TQvrDialogs::Error(this, QStringLiteral("Não foi possível gravar:\n") + failures.join(QLatin1Char('\n')));
    // Closes only if at least one colour was written; when every colour fails, the dialog stays
    // open after the error.
    if (confirmed > 0) {
        SetFormModalResult(QDialog::Accepted);
        done(QDialog::Accepted);
    }
}

// The line and its sizes go in one transaction: a failure leaves neither half behind.
bool TfrmPedidoItemVariacao::writeColour(int ARow, int &ASequencia, QString &AError)
{
    TDmoPedido *dmo = TDmoPedido::Instance();
    TMemTable *itens = dmo->CdsPedidoItens();
    TMemTable *grades = dmo->CdsPedidoItemGrades();
    const QString colour = FDMItems->ValueAt(ARow, kItemID).toString();
    const double quantidade = FDMItems->ValueAt(ARow, kQuantidade).toDouble();
    const double unitario = FDMItems->ValueAt(ARow, QStringLiteral("ValorUnitario")).toDouble();

    // The move refilters FDMItemsVar, so the loop collects this colour's sizes only.
    FDMItems->MoveTo(ARow);
    struct TSize {
        int grade;
        QString tamanho;
        double quantidade;
        double acrescimo;
    };
    QList<TSize> sizes;
    double totalAcrescimo = 0;
    for (int size = 0; size < FDMItemsVar->RecordCount(); ++size) {
        const TSize one { FDMItemsVar->ValueAt(size, QStringLiteral("Sequencia")).toInt(),
            FDMItemsVar->ValueAt(size, kTamanho).toString(), FDMItemsVar->ValueAt(size, kQuantidade).toDouble(),
            FDMItemsVar->ValueAt(size, kAcrescimo).toDouble() };
        // Quantity times surcharge summed over the sizes: 3 at 2.00 plus 1 at 5.00 gives 11.00.
        totalAcrescimo += one.quantidade * one.acrescimo;
        sizes << one;
    }

    // A colour already in the order data module keeps its sequence; a new one gets one more than
    // GetCdsPedidoItensSomaSequencia returns.
    const bool existing = itens->Locate(QStringLiteral("PRODUTO"), colour);
    ASequencia = existing ? itens->FieldByName(QStringLiteral("SEQUENCIA"))->AsInteger()
                          : dmo->GetCdsPedidoItensSomaSequencia() + 1;
    {
        TDbaTransaction transaction;
        // Each early return below leaves the scope without calling Commit.
        FPedidoItens->Default();
        FPedidoItens->SetPedido(FPedidoID);
        FPedidoItens->SetSequencia(qint16(ASequencia));
        FPedidoItens->SetProduto(colour);
        FPedidoItens->SetQuantidade(quantidade);
        FPedidoItens->SetValorUnitario(unitario);
        FPedidoItens->SetValorTotal(unitario * quantidade);
        // Select(false) tells whether the line is already stored, which chooses Update or Insert.
        const bool stored = FPersPedidoItens->Select(false);
        if (!(stored ? FPersPedidoItens->Update() : FPersPedidoItens->Insert())) {
            AError = FPersPedidoItens->MessageError();
            return false;
        }
        for (const TSize &size : std::as_const(sizes)) {
            FPedidoItensGrade->Default();
            FPedidoItensGrade->SetPedido(FPedidoID);
            FPedidoItensGrade->SetSequencia(qint16(ASequencia));
            FPedidoItensGrade->SetProduto(colour);
            FPedidoItensGrade->SetGrade(qint16(size.grade));
            FPedidoItensGrade->SetQuantidade(size.quantidade);
            // The size's surcharge goes into its unit price.
            FPedidoItensGrade->SetValorUnitario(size.acrescimo);
            // A line just inserted has no sizes yet (they hang on it by a foreign key).
            const bool sizeStored = stored && FPersPedidoItensGrade->Select(false);
            if (!(sizeStored ? FPersPedidoItensGrade->Update() : FPersPedidoItensGrade->Insert())) {
                AError = FPersPedidoItensGrade->MessageError();
                return false;
            }
        }
        if (!transaction.Commit()) {
            AError = transaction.Error();
            return false;
        }
    }

    // The colour's delivery term, shown at once as for a line entered in the order form.
    TObjProdutos produto;
    TDbaProdutos persProduto;
    persProduto.SetObject(&produto);
    produto.SetProduto(colour);
    // If the product is not found, the delivery type is 0.
    const int tipoEntrega = persProduto.Select() ? produto.GetTipoEntrega() : 0;
    QString termo;
    int dias = 0;
    // The term and days are written to the line only when this returns true.
    const bool comTermo = TDAOProdutos::GetTipoEntregaItem(tipoEntrega, termo, dias);

    // The colour's record is located again so the existing line is edited rather than duplicated.
    if (existing && itens->Locate(QStringLiteral("PRODUTO"), colour))
        itens->Edit();
    else
        itens->Append();
    itens->FieldByName(QStringLiteral("PEDIDO"))->SetAsInteger(FPedidoID);
    itens->FieldByName(QStringLiteral("SEQUENCIA"))->SetAsInteger(ASequencia);
    itens->FieldByName(QStringLiteral("PRODUTO"))->SetAsString(colour);
    itens->FieldByName(QStringLiteral("DESCRICAO"))
        ->SetValue(FDMItems->ValueAt(ARow, QStringLiteral("DescricaoProduto")));
    itens->FieldByName(QStringLiteral("DESCRICAO_VARIACAO"))
        ->SetValue(FDMItems->ValueAt(ARow, QStringLiteral("DescricaoVaricao")));
    itens->FieldByName(QStringLiteral("UNIDADE"))->SetValue(FDMItems->ValueAt(ARow, QStringLiteral("UnidadeProduto")));
    itens->FieldByName(QStringLiteral("QUANTIDADE"))->SetAsFloat(quantidade);
    itens->FieldByName(QStringLiteral("VALOR_UNITARIO"))->SetAsFloat(unitario);
    itens->FieldByName(QStringLiteral("VALOR_TOTAL"))->SetAsFloat(unitario * quantidade);
    itens->FieldByName(QStringLiteral("TOTAL_ACRESCIMO"))->SetAsFloat(totalAcrescimo);
    itens->FieldByName(QStringLiteral("TIPO_ENTREGA_ITEM"))->SetAsInteger(tipoEntrega);
    if (comTermo) {
        itens->FieldByName(QStringLiteral("TEITEM_DESCRICAO"))->SetAsString(termo);
        itens->FieldByName(QStringLiteral("TEITEM_DIAS_ENTREGA"))->SetAsInteger(dias);
    }
    itens->Post();

    for (const TSize &size : std::as_const(sizes)) {
        // Each size is found by order, sequence, colour and grade and edited in place, or appended
        // when missing.
        if (grades->Locate(QStringLiteral("PEDIDO;SEQUENCIA;PRODUTO;GRADE"),
                QVariantList { FPedidoID, ASequencia, colour, size.grade }))
            grades->Edit();
        else
            grades->Append();
        grades->FieldByName(QStringLiteral("PEDIDO"))->SetAsInteger(FPedidoID);
        grades->FieldByName(QStringLiteral("SEQUENCIA"))->SetAsInteger(ASequencia);
        grades->FieldByName(QStringLiteral("PRODUTO"))->SetAsString(colour);
        grades->FieldByName(QStringLiteral("GRADE"))->SetAsInteger(size.grade);
        grades->FieldByName(QStringLiteral("QUANTIDADE"))->SetAsFloat(size.quantidade);
        grades->FieldByName(QStringLiteral("TAMANHO"))->SetAsString(size.tamanho);
        grades->FieldByName(QStringLiteral("VALOR_ACRESCIMO"))->SetAsFloat(size.acrescimo);
        grades->Post();
    }
    // The memory tables change only after the commit; every failure returns before reaching them.
    return true;
}

void TfrmPedidoItemVariacao::reject()
{
    // Closes only if the editor's discard question is accepted.
    if (m_editor->ConfirmDiscard(this))
        done(QDialog::Rejected);
}

void TfrmPedidoItemVariacao::keyPressEvent(QKeyEvent *event)
{
    // The editor handles the dialog keys first, with Confirm as its confirm action; other keys go
    // to the base form.
    if (m_editor->HandleDialogKey(event, this, [this] { Confirm(); })) {
        event->accept();
        return;
    }
    TFrmFormBase::keyPressEvent(event);
}
