/*
 * Edits the per-size quantities of one order line. The constructor defines the memory table's
 * fields and sums and builds the grid. Each show then loads the sizes for the order, sequence,
 * product, branch and price table, so the setters must run before ShowModal. Typing, keys and
 * focus in the Qtde column go through TQtdeGridEditor. Confirm checks the total, the quantity
 * limit and, when stock is managed, each size's stock; it then replaces the line's rows in the
 * order data module's size table and passes the total to the order form's quantity edit. reject
 * asks before dropping typed quantities.
 */
#include "FrmPedidoItemGrade.h"

#include "DAOProdutos.h"
#include "DataSetModel.h"
#include "DbaListPedidos.h"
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
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Field names used by the display formats, the style hook, the checks and the copy into the
// order's size table; FieldByName needs them to match the fields DefineItensGradesFields creates.
const QString kQuantidade = QStringLiteral("QUANTIDADE");
const QString kEstoque = QStringLiteral("ESTOQUE");
const QString kAcrescimo = QStringLiteral("VALOR_ACRESCIMO");
const QString kMoney = QStringLiteral("###,###,##0.00");

} // namespace

TFrmPedidoItemGrade::TFrmPedidoItemGrade(QWidget *parent)
    : TFrmFormBase(parent)
    , FDbaList(std::make_unique<TDbaListPedidos>())
    , FDMItems(new TMemTable(this))
    , m_model(new TDataSetModel(this))
{
    setObjectName(QStringLiteral("FrmPedidoItemGrade"));
    FDMItems->setObjectName(QStringLiteral("FDMItems"));
    TDbaListPedidos::DefineItensGradesFields(*FDMItems);
    FDMItems->FieldByName(kQuantidade)->SetDisplayFormat(QStringLiteral("#.###"));
    FDMItems->FieldByName(kEstoque)->SetDisplayFormat(QStringLiteral("#.###"));
    FDMItems->FieldByName(kAcrescimo)->SetDisplayFormat(kMoney);
    // QUANTIDADE_TOTAL feeds the total label and Confirm's checks, which read it through
    // aggregate() so that a null sum counts as 0.
    FDMItems->AddAggregate(
        QStringLiteral("QUANTIDADE_TOTAL"), QStringLiteral("sum(QUANTIDADE)"), QStringLiteral("#.###"));
    FDMItems->AddAggregate(
        QStringLiteral("ACRESCIMO_TOTAL"), QStringLiteral("sum(QUANTIDADE * VALOR_ACRESCIMO)"), QStringLiteral("0.00"));
    FDMItems->CreateDataSet();
    buildControls();
    // The label only exists after buildControls; it shows 0,00 until the caller sets a price.
    SetValorUnitario(0);
    setWindowTitle(QString());
    FixFormSize();
    Initialize();
}

TFrmPedidoItemGrade::~TFrmPedidoItemGrade() = default;

void TFrmPedidoItemGrade::buildControls()
{
    auto *body = new QHBoxLayout;
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DbgProdutosGrade"));
    m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    m_model->SetDataSet(FDMItems);
    m_model->SetColumns({ { QStringLiteral("TAMANHO"), QStringLiteral("Tam") }, { kQuantidade, QStringLiteral("Qtde") },
        { kEstoque, QStringLiteral("Saldo Estoque") }, { kAcrescimo, QStringLiteral("Acréscimo R$") } });
    // These indexes follow the SetColumns order above (Tam 0, Qtde 1, Saldo Estoque 2, Acréscimo
    // R$ 3), so they must change if the columns are reordered.
    const int quantidadeColumn = 1;
    const int acrescimoColumn = 3;
    // When FGerenciaEstoque is 0, a row whose quantity exceeds its stock is red and bold in every
    // column, for example quantity 5 against stock 3. Otherwise only the Qtde cell of a positive
    // quantity turns dark green and bold. A positive surcharge is bold in either case.
    m_model->SetStyleHook([this, quantidadeColumn, acrescimoColumn](int row, int column, TCellStyle &style) {
        const double quantidade = FDMItems->ValueAt(row, kQuantidade).toDouble();
        if (FGerenciaEstoque == 0 && quantidade > FDMItems->ValueAt(row, kEstoque).toDouble()) {
            style.Foreground = Qt::red;
            style.Bold = true;
        } else if (column == quantidadeColumn && quantidade > 0) {
            style.Foreground = Qt::darkGreen;
            style.Bold = true;
        }
        if (column == acrescimoColumn && FDMItems->ValueAt(row, kAcrescimo).toDouble() > 0)
            style.Bold = true;
    });
    m_grid->setModel(m_model);
    m_grid->setColumnWidth(0, 60);
    m_grid->setColumnWidth(1, 80);
    m_grid->setColumnWidth(2, 100);
    m_grid->setColumnWidth(3, 100);
    TQtdeGridEditor::FitColumns(m_grid, 2);
    MasterLayout()->setContentsMargins(6, 6, 6, 0);
    m_grid->setMinimumWidth(360);
    body->addWidget(m_grid, 1);

    auto *side = new QVBoxLayout;
    auto *values = new QFormLayout;
    LabelValorUnitario = new QLabel(this);
    LabelValorUnitario->setObjectName(QStringLiteral("LabelValorUnitario"));
    values->addRow(QStringLiteral("Valor Unitário"), LabelValorUnitario);
    LabStatus = new QLabel(this);
    LabStatus->setObjectName(QStringLiteral("LabStatus"));
    values->addRow(QStringLiteral("Estoque"), LabStatus);
    LabQuantidadeTotal = new QLabel(this);
    LabQuantidadeTotal->setObjectName(QStringLiteral("LabQuantidadeTotal"));
    QFont bold = LabQuantidadeTotal->font();
    bold.setBold(true);
    LabQuantidadeTotal->setFont(bold);
    values->addRow(QStringLiteral("Quantidade Total:"), LabQuantidadeTotal);
    side->addLayout(values);
    ImgFoto = new QLabel(this);
    ImgFoto->setObjectName(QStringLiteral("ImgFoto"));
    ImgFoto->setFixedSize(48, 48);
    side->addWidget(ImgFoto);
    LabAviso = TQtdeGridEditor::NewWarningLabel(this);
    side->addWidget(LabAviso);
    side->addStretch();
    body->addLayout(side);
    MasterLayout()->addLayout(body, 1);

    MasterLayout()->addLayout(TQtdeGridEditor::NewConfirmRow(this, BtnConfirm, BtnCancel));
    connect(BtnConfirm, &QPushButton::clicked, this, &TFrmPedidoItemGrade::Confirm);
    connect(BtnCancel, &QPushButton::clicked, this, &TFrmPedidoItemGrade::Cancel);
    SetStatusPanel(1, QStringLiteral("Salvar (F2)"));
    SetStatusPanel(2, QStringLiteral("Retornar (ESC)"));

    EdtQtde = new TQvrNumericEdit(this);
    EdtQtde->setObjectName(QStringLiteral("EdtQtde"));
    // The editor works on the QUANTIDADE cells of m_grid through EdtQtde and writes its warnings
    // to LabAviso; going past the last size confirms the dialog.
    m_editor = new TQtdeGridEditor(m_grid, m_model, kQuantidade, EdtQtde, LabAviso);
    m_editor->SetOnPastLast([this] { Confirm(); });
    // Each row change refreshes the total label, so the label follows typing.
    connect(FDMItems, &TMemTable::rowChanged, this, &TFrmPedidoItemGrade::showTotal);
    resize(620, 420);
}

void TFrmPedidoItemGrade::SetProduto(const QString &Produto)
{
    FProduto = Produto.trimmed();
    setWindowTitle(QStringLiteral("Produto: ") + FProduto);
    QString status;
    // A result of 0 turns on the red stock styling and the stock check in Confirm; the default of
    // 1 leaves both off until a product is set.
    FGerenciaEstoque = TDAOProdutos::GerenciaEstoque(FProduto, status);
    LabStatus->setText(status);
}

void TFrmPedidoItemGrade::SetValorUnitario(double Value)
{
    FValorUnitario = Value;
    LabelValorUnitario->setText(TDisplayFormat::FormatFloat(kMoney, Value));
}

int TFrmPedidoItemGrade::ShowModal()
{
    // Set to Rejected before showing, so any close other than a successful Confirm returns
    // Rejected.
    SetFormModalResult(QDialog::Rejected);
    exec();
    return FormModalResult();
}

void TFrmPedidoItemGrade::showEvent(QShowEvent *event)
{
    TFrmFormBase::showEvent(event);
    // Runs on every show, so reopening the dialog reloads the sizes from the query.
    loadItems();
}

void TFrmPedidoItemGrade::loadItems()
{
    // The sums are switched on before the fill, so they cover the loaded rows.
    FDMItems->SetAggregatesActive(true);
    FDbaList->SetPedidosItensGrades(FPedido, FSequencia, FProduto, FCodigoFilial, FCodigoTabela, *FDMItems);
    ImgFoto->clear();
    if (!FDMItems->IsEmpty()) {
        // The photo comes from the current record's FOTO bytes; if decoding fails, the picture
        // stays empty.
        QPixmap foto;
        if (foto.loadFromData(FDMItems->FieldByName(QStringLiteral("FOTO"))->AsBytes()))
            ImgFoto->setPixmap(foto.scaled(48, 48, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    } else {
        LabAviso->setText(QStringLiteral("O produto não tem tamanhos cadastrados."));
    }
    showTotal();
    FDMItems->First();
    // Once the window is laid out, so the editor has a cell to sit on.
    QMetaObject::invokeMethod(m_editor, &TQtdeGridEditor::FocusQuantity, Qt::QueuedConnection);
}

double TFrmPedidoItemGrade::aggregate(const QString &AName) const
{
    const QVariant value = FDMItems->AggregateValue(AName);
    // A null sum, as with no rows, counts as 0, so Confirm treats an empty grade as no quantity.
    return value.isNull() ? 0 : value.toDouble();
}

void TFrmPedidoItemGrade::showTotal()
{
    LabQuantidadeTotal->setText(FDMItems->AggregateText(QStringLiteral("QUANTIDADE_TOTAL")));
}

void TFrmPedidoItemGrade::Confirm()
{
    // Posts the cell being typed so that the sum includes it.
    FDMItems->CheckBrowseMode();
    const double total = aggregate(QStringLiteral("QUANTIDADE_TOTAL"));
    if (total <= 0) {
        TQvrDialogs::Error(this, QStringLiteral("Quantidade não informada!"));
        m_editor->FocusQuantity();
        return;
    }
    // The line's quantity is the sum of its sizes.
    const QString acima = TLimitesPedido::VerificarQuantidade(total);
    // An empty string means the total is within the limit; any other text is the message to show.
    if (!acima.isEmpty()) {
        TQvrDialogs::Error(this, acima);
        m_editor->FocusQuantity();
        return;
    }
    // The first size whose quantity is above its stock stops the confirmation and becomes current
    // with the focus on it. Sizes at 0 never block, even when their stock is negative.
    if (FGerenciaEstoque == 0) {
        for (int row = 0; row < FDMItems->RecordCount(); ++row) {
            const double quantidade = FDMItems->ValueAt(row, kQuantidade).toDouble();
            const double estoque = FDMItems->ValueAt(row, kEstoque).toDouble();
            if (quantidade > 0 && quantidade > estoque) {
                TQvrDialogs::Information(this, TEstoqueIndisponivel::Mensagem(
                                                   QString(), FDMItems->ValueAt(row, QStringLiteral("TAMANHO")).toString(),
                                                   quantidade, estoque));
                FDMItems->MoveTo(row);
                m_editor->FocusQuantity();
                return;
            }
        }
    }
    writeOrderSizes();
    // Without a quantity edit, the sizes are still written but the result stays Rejected from
    // ShowModal.
    if (FEdtQtde) {
        FEdtQtde->SetValue(total);
        SetFormModalResult(QDialog::Accepted);
    }
    done(FormModalResult());
}

// Every size of the line, also those at 0, so a later change shows the whole grade. The
// line's earlier rows go first in either mode: a line confirmed here but refused by the
// order form afterwards would otherwise leave a second set under the same number.
void TFrmPedidoItemGrade::writeOrderSizes()
{
    TDmoPedido *dmo = TDmoPedido::Instance();
    // With no order data module nothing is written, yet Confirm still closes the dialog.
    if (!dmo)
        return;
    TMemTable *itens = dmo->CdsPedidoItens();
    TMemTable *grades = dmo->CdsPedidoItemGrades();
    const bool readOnly = grades->ReadOnly();
    grades->SetReadOnly(false);
    // With the master link dropped, every line's rows are visible, so the scan below finds this
    // line's rows wherever they are. The guard restores the link and the read-only state on every
    // exit.
    grades->SetMasterSource(nullptr, QString());
    const auto relink = qScopeGuard([&] {
        grades->SetMasterSource(itens, TDmoPedido::GetIdxCdsPedidoItemGrades());
        grades->SetReadOnly(readOnly);
    });
    grades->DisableControls();
    // The scan runs backwards so that a deletion does not shift the rows still to be checked.
    for (int row = grades->RecordCount() - 1; row >= 0; --row) {
        if (grades->ValueAt(row, QStringLiteral("SEQUENCIA")).toInt() == FSequencia
            && grades->ValueAt(row, QStringLiteral("PRODUTO")).toString() == FProduto) {
            grades->MoveTo(row);
            grades->Delete();
        }
    }
    // Every loaded size is appended, zeros included, keyed by the PEDIDO, SEQUENCIA and PRODUTO
    // given to the setters.
    for (int row = 0; row < FDMItems->RecordCount(); ++row) {
        grades->Append();
        grades->FieldByName(QStringLiteral("PEDIDO"))->SetAsInteger(FPedido);
        grades->FieldByName(QStringLiteral("SEQUENCIA"))->SetAsInteger(FSequencia);
        grades->FieldByName(QStringLiteral("PRODUTO"))->SetAsString(FProduto);
        grades->FieldByName(QStringLiteral("GRADE"))->SetValue(FDMItems->ValueAt(row, QStringLiteral("GRADE")));
        grades->FieldByName(kQuantidade)->SetAsFloat(FDMItems->ValueAt(row, kQuantidade).toDouble());
        grades->FieldByName(QStringLiteral("TAMANHO"))->SetValue(FDMItems->ValueAt(row, QStringLiteral("TAMANHO")));
        grades->FieldByName(kEstoque)->SetAsFloat(FDMItems->ValueAt(row, kEstoque).toDouble());
        grades->FieldByName(kAcrescimo)->SetAsFloat(FDMItems->ValueAt(row, kAcrescimo).toDouble());
        grades->Post();
    }
    grades->EnableControls();
}

void TFrmPedidoItemGrade::Cancel()
{
    reject();
}

void TFrmPedidoItemGrade::reject()
{
    // If the user declines to discard, the dialog stays open with its quantities.
    if (!m_editor->ConfirmDiscard(this))
        return;
    // Drops an unposted cell edit before closing.
    if (FDMItems->State() != TDataSetState::Browse && FDMItems->Active())
        FDMItems->Cancel();
    done(QDialog::Rejected);
}

void TFrmPedidoItemGrade::keyPressEvent(QKeyEvent *event)
{
    // The editor handles the dialog keys first, with Confirm as its confirm action; other keys go
    // to the base form.
    if (m_editor->HandleDialogKey(event, this, [this] { Confirm(); })) {
        event->accept();
        return;
    }
    TFrmFormBase::keyPressEvent(event);
}
