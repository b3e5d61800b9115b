/*
 * Splits one stored order into a chosen number of deliveries inside a modal dialog. On show, the
 * order's lines are read into one in-memory table and spread over deliveries by running value
 * (Distribuir), while a second in-memory table holds each delivery's number, date, total and the
 * order number it was written to. The user can move a line by typing a delivery number in the
 * first column, which only recomputes totals, and can change dates through a date editor laid over
 * the deliveries grid. Confirming checks the lock, the lines and the dates, then writes the
 * deliveries one by one through TDbaPedidoEntregas.
 */
#include "FrmPedidoEntregas.h"

#include "AvisoPedidos.h"
#include "DAOPedidos.h"
#include "DataSetModel.h"
#include "DbaListPedidos.h"
#include "DbaPedidoEntregas.h"
#include "DbaReadScope.h"
#include "DbaStatement.h"
#include "DisplayFormat.h"
#include "MemField.h"
#include "MemTable.h"
#include "QvrDateEdit.h"
#include "QvrDateTime.h"
#include "QvrDialogs.h"
#include "QvrNumericEdit.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QTableView>

#include <cmath>

namespace {

// Display format shared by the money columns of both tables and by the average and total labels.
const QString kMoney = QStringLiteral("###,###,##0.00");

// Writes one field of one row through the table's move, edit and post cycle, so it also moves the
// table to that row.
void setValue(TMemTable *table, int row, const QString &field, const QVariant &value)
{
    table->MoveTo(row);
    table->Edit();
    table->FieldByName(field)->SetValue(value);
    table->Post();
}

// "Nº Entrega" typed as digits; the form decides whether the number names a delivery.
class TNumEntregaDelegate : public QStyledItemDelegate {
public:
    // The form is kept only so edits can be passed back to it; the delegate does not own it.
    TNumEntregaDelegate(TFrmPedidoEntregas *form, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_form(form)
    {
    }

    // Zero decimals, so only whole delivery numbers can be typed.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *editor = new TQvrNumericEdit(parent);
        editor->setObjectName(QStringLiteral("EdtNumEntregaItem"));
        editor->SetDecimals(0);
        return editor;
    }

    // The editor opens with the cell's current delivery number as its text.
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        static_cast<QLineEdit *>(editor)->setText(index.data(Qt::EditRole).toString());
    }

    // The model is never written here: the text goes to MoverItem, which validates it and changes
    // the table itself, so a rejected number leaves the cell as it was.
    void setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const override
    {
        m_form->MoverItem(index.row(), static_cast<QLineEdit *>(editor)->text());
    }

private:
    TFrmPedidoEntregas *m_form;
};

} // namespace

// Widgets made without a parent get one when buildScreen puts them into layouts. EdtDataEntrega is
// a child of the deliveries grid's viewport so it can sit over a cell, and it relies on
// GridEntregas being constructed before it.
TFrmPedidoEntregas::TFrmPedidoEntregas(QWidget *parent)
    : TFrmFormBase(parent)
    , FDMemItems(new TMemTable(this))
    , FDMemEntregas(new TMemTable(this))
    , m_itensModel(new TDataSetModel(this))
    , m_entregasModel(new TDataSetModel(this))
    , EdtNumEntregas(new TQvrNumericEdit)
    , BtnCalcularEntregas(new QPushButton(QStringLiteral("Calcular Entregas")))
    , LabMediaEntrega(new QLabel)
    , GridItems(new QTableView)
    , GridEntregas(new QTableView)
    , EdtDataEntrega(new TQvrDateEdit(GridEntregas->viewport()))
    , LabCodigoPedido(new QLabel)
    , LabNumItems(new QLabel)
    , LanQuantidade(new QLabel)
    , LabValorTotal(new QLabel)
    , BtnConfirmarEntregas(new QPushButton(QStringLiteral("Confirmar Entregas")))
    , BtnCancelar(new QPushButton(QStringLiteral("Cancelar")))
{
    setObjectName(QStringLiteral("FrmPedidoEntregas"));
    setWindowTitle(QStringLiteral("Pedido | Entregas"));
    resize(1000, 600);

    // Field order matters: RecuperarPedido appends values by position in exactly this order, with
    // NumEntrega last.
    FDMemItems->AddField(QStringLiteral("PedidoID"), TFieldType::LargeInt);
    FDMemItems->AddField(QStringLiteral("PedidoSequencia"), TFieldType::Integer)
        ->SetDisplayLabel(QStringLiteral("Item"));
    FDMemItems->AddField(QStringLiteral("CodigoItem"), TFieldType::String, 50);
    FDMemItems->AddField(QStringLiteral("DescricaoItem"), TFieldType::String, 200);
    FDMemItems->AddField(QStringLiteral("UnidadeItem"), TFieldType::String, 10);
    FDMemItems->AddField(QStringLiteral("Quantidade"), TFieldType::Float)->SetDisplayFormat(QStringLiteral("0.###"));
    FDMemItems->AddField(QStringLiteral("ValorUnitario"), TFieldType::Float)->SetDisplayFormat(kMoney);
    FDMemItems->AddField(QStringLiteral("ValorTotal"), TFieldType::Float)->SetDisplayFormat(kMoney);
    FDMemItems->AddField(QStringLiteral("NumEntrega"), TFieldType::Integer);
    // Every field but the last one (NumEntrega) is read-only, so the delivery number is the only
    // value a user edits in the lines grid.
    for (int field = 0; field < FDMemItems->FieldCount() - 1; ++field)
        FDMemItems->Field(field)->SetReadOnly(true);

    // Appended by position in CalcularEntregas as number, date, total and PedidoGerado, so this
    // order must be kept.
    FDMemEntregas->AddField(QStringLiteral("NumEntrega"), TFieldType::Integer)->SetReadOnly(true);
    FDMemEntregas->AddField(QStringLiteral("DataEntrega"), TFieldType::Date)->SetReadOnly(true);
    FDMemEntregas->AddField(QStringLiteral("ValorTotal"), TFieldType::Float)->SetDisplayFormat(kMoney);
    FDMemEntregas->FieldByName(QStringLiteral("ValorTotal"))->SetReadOnly(true);
    FDMemEntregas->AddField(QStringLiteral("PedidoGerado"), TFieldType::LargeInt)->SetReadOnly(true);

    // The date editor stays hidden until a date cell becomes current.
    buildScreen();
    EdtDataEntrega->hide();
    Initialize();
}

// Detaches both models before teardown so neither one refers to a table while the form's children
// are destroyed.
TFrmPedidoEntregas::~TFrmPedidoEntregas()
{
    m_itensModel->SetDataSet(nullptr);
    m_entregasModel->SetDataSet(nullptr);
}

// Modal and on the stack: all the work happens inside exec, and the result is not returned to the
// caller.
void TFrmPedidoEntregas::ShowForm(QWidget *AOwner, int APedidoID)
{
    TFrmPedidoEntregas form(AOwner);
    form.SetPedidoID(APedidoID);
    form.exec();
}

void TFrmPedidoEntregas::buildScreen()
{
    EdtNumEntregas->setObjectName(QStringLiteral("EdtNumEntregas"));
    EdtNumEntregas->SetDecimals(0);
    EdtNumEntregas->SetEmptyWhenZero(true);
    BtnCalcularEntregas->setObjectName(QStringLiteral("BtnCalcularEntregas"));
    LabMediaEntrega->setObjectName(QStringLiteral("LabMediaEntrega"));
    GridItems->setObjectName(QStringLiteral("GridItems"));
    GridEntregas->setObjectName(QStringLiteral("GridEntregas"));
    EdtDataEntrega->setObjectName(QStringLiteral("EdtDataEntrega"));
    LabCodigoPedido->setObjectName(QStringLiteral("LabCodigoPedido"));
    LabNumItems->setObjectName(QStringLiteral("LabNumItems"));
    LanQuantidade->setObjectName(QStringLiteral("LanQuantidade"));
    LabValorTotal->setObjectName(QStringLiteral("LabValorTotal"));
    BtnConfirmarEntregas->setObjectName(QStringLiteral("BtnConfirmarEntregas"));
    BtnCancelar->setObjectName(QStringLiteral("BtnCancelar"));

    m_itensModel->SetDataSet(FDMemItems);
    // NumEntrega is column 0, which is why the delegate is set on column 0 and MoverItem reselects
    // column 0; column 3 is the description, widened below.
    m_itensModel->SetColumns({ { QStringLiteral("NumEntrega"), QStringLiteral("Nº Entrega") },
        { QStringLiteral("PedidoSequencia"), QStringLiteral("Item") },
        { QStringLiteral("CodigoItem"), QStringLiteral("Código") },
        { QStringLiteral("DescricaoItem"), QStringLiteral("Descrição") },
        { QStringLiteral("UnidadeItem"), QStringLiteral("UN") },
        { QStringLiteral("Quantidade"), QStringLiteral("Quantidade") },
        { QStringLiteral("ValorUnitario"), QStringLiteral("Valor Unitário") },
        { QStringLiteral("ValorTotal"), QStringLiteral("Valor Total") } });
    // Shades lines of even-numbered deliveries, such as 2 and 4, so neighbouring deliveries stand
    // apart. Odd deliveries and delivery 0 stay plain.
    m_itensModel->SetStyleHook([this](int row, int, TCellStyle &style) {
        const int entrega = FDMemItems->ValueAt(row, QStringLiteral("NumEntrega")).toInt();
        if (entrega > 0 && entrega % 2 == 0)
            style.Background = QColor(255, 255, 236);
    });
    GridItems->setModel(m_itensModel);
    GridItems->setItemDelegateForColumn(0, new TNumEntregaDelegate(this, GridItems));
    GridItems->setSelectionBehavior(QAbstractItemView::SelectItems);
    GridItems->setSelectionMode(QAbstractItemView::SingleSelection);
    // Any key press starts editing the delivery number directly, because every other column is
    // read-only.
    GridItems->setEditTriggers(
        QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
    GridItems->verticalHeader()->hide();
    // Only "Nº Entrega" is typed in: Tab goes on to the deliveries and the buttons.
    GridItems->setTabKeyNavigation(false);
    GridItems->setColumnWidth(3, 260);

    m_entregasModel->SetDataSet(FDMemEntregas);
    m_entregasModel->SetColumns({ { QStringLiteral("NumEntrega"), QStringLiteral("Nº") },
        { QStringLiteral("DataEntrega"), QStringLiteral("Data Entrega") },
        { QStringLiteral("ValorTotal"), QStringLiteral("Valor Total") } });
    GridEntregas->setModel(m_entregasModel);
    GridEntregas->setSelectionMode(QAbstractItemView::SingleSelection);
    GridEntregas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridEntregas->verticalHeader()->hide();
    GridEntregas->setTabKeyNavigation(false);
    GridEntregas->setColumnWidth(0, 40);
    GridEntregas->setColumnWidth(1, 110);
    GridEntregas->horizontalHeader()->setStretchLastSection(true);
    // Each change of the current cell shows, moves or hides the date editor.
    connect(GridEntregas->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { placeDateEditor(); });
    // A date is written only when the editor is visible, a cell is current, the date is valid and
    // it differs from the stored one. This keeps placeDateEditor's own setDate from posting an
    // edit that changes nothing.
    connect(EdtDataEntrega, &QDateEdit::dateChanged, this, [this](const QDate &date) {
        const QModelIndex current = GridEntregas->currentIndex();
        if (!EdtDataEntrega->isVisible() || !current.isValid() || !date.isValid() || dataEntrega(current.row()) == date)
            return;
        setValue(FDMemEntregas, current.row(), QStringLiteral("DataEntrega"), date);
    });

    auto *produtos = new QGroupBox(QStringLiteral(" Produtos "));
    auto *produtosLayout = new QVBoxLayout(produtos);
    auto *count = new QHBoxLayout;
    auto *labNum = new QLabel(QStringLiteral("Nº Entregas:"));
    labNum->setObjectName(QStringLiteral("LabNumEntregas"));
    labNum->setBuddy(EdtNumEntregas);
    count->addWidget(labNum);
    EdtNumEntregas->setMaximumWidth(60);
    count->addWidget(EdtNumEntregas);
    count->addWidget(BtnCalcularEntregas);
    count->addWidget(LabMediaEntrega, 1);
    produtosLayout->addLayout(count);
    produtosLayout->addWidget(GridItems, 1);

    auto *entregas = new QGroupBox(QStringLiteral(" Entregas "));
    auto *entregasLayout = new QVBoxLayout(entregas);
    entregasLayout->addWidget(GridEntregas);

    auto *groups = new QHBoxLayout;
    // The products group gets twice the width of the deliveries group.
    groups->addWidget(produtos, 2);
    groups->addWidget(entregas, 1);
    MasterLayout()->addLayout(groups, 1);

    auto *footer = new QGridLayout;
    // Captions go in row 0 and bold values in row 1; a stretching column after them pushes the two
    // buttons to the right.
    const std::pair<const char *, QLabel *> captions[] = { { "Nº Pedido", LabCodigoPedido },
        { "Nº Itens", LabNumItems }, { "Quantidade", LanQuantidade }, { "Valor Total", LabValorTotal } };
    int column = 0;
    for (const auto &[caption, label] : captions) {
        footer->addWidget(new QLabel(QString::fromUtf8(caption)), 0, column);
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        footer->addWidget(label, 1, column++);
    }
    footer->setColumnStretch(column++, 1);
    footer->addWidget(BtnConfirmarEntregas, 1, column++);
    footer->addWidget(BtnCancelar, 1, column);
    MasterLayout()->addLayout(footer);

    connect(BtnCalcularEntregas, &QPushButton::clicked, this, &TFrmPedidoEntregas::CalcularEntregas);
    connect(BtnConfirmarEntregas, &QPushButton::clicked, this, &TFrmPedidoEntregas::ConfirmarEntregas);
    connect(BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

// Only the form's own shows reset it: the tables are closed, the count goes back to 2, and the
// order is reread and split again. Spontaneous shows from the window system keep the user's edits.
void TFrmPedidoEntregas::showEvent(QShowEvent *event)
{
    TFrmFormBase::showEvent(event);
    if (event->spontaneous())
        return;
    FDMemItems->Close();
    FDMemEntregas->Close();
    EdtNumEntregas->SetValue(2);
    RecuperarPedido();
    EdtNumEntregas->setFocus();
    EdtNumEntregas->selectAll();
}

// Under the default round-to-nearest-even mode, exact halves go to the even cent. For example,
// 0.125 becomes 12.5 cents, which nearbyint turns into 12, giving 0.12. Likewise 0.135 becomes
// 13.5 cents, rounded to 14, giving 0.14.
double TFrmPedidoEntregas::Round2(double AValue)
{
    // Cents with the binary noise of the value taken off first, so 0.125 is an exact half.
    const double cents = std::round(AValue * 100.0 * 1e6) / 1e6;
    return std::nearbyint(cents) / 100.0;
}

// Greedy split in list order, returning one delivery number per value. A value stays in the
// current delivery if that delivery is the last one, if the running sum is still below the average
// by more than half the value, or if adding it keeps the sum at or under the average. For example,
// values 30, 80 and 90 with a total of 200 over 2 deliveries give an average of 100. The 30 fits,
// and the 80 fits because 30 < 100-40. The 90 does not fit (110 is not below 55), so the result is
// [1,1,2]. A count of zero or less gives an empty list.
QList<int> TFrmPedidoEntregas::Distribuir(const QList<double> &AValores, int ANumEntregas, double ATotal)
{
    QList<int> entregas;
    if (ANumEntregas <= 0)
        return entregas;
    const double media = Round2(ATotal / ANumEntregas);
    int atual = 1;
    double soma = 0;
    for (const double valor : AValores) {
        const bool cabe = atual == ANumEntregas || soma < media - Round2(valor * 0.5) || soma + valor <= media;
        if (!cabe) {
            ++atual;
            soma = 0;
        }
        soma += valor;
        entregas << atual;
    }
    return entregas;
}

// Each call first clears the labels and rebuilds both tables empty, so an order number of zero or
// less, or an order that cannot be found, leaves an empty form.
void TFrmPedidoEntregas::RecuperarPedido()
{
    for (QLabel *label : { LabCodigoPedido, LabNumItems, LanQuantidade, LabValorTotal, LabMediaEntrega })
        label->clear();
    FDateEntregaPedido = QDate::currentDate();
    FValorTotalPedido = 0;
    FDMemItems->CreateDataSet();
    FDMemItems->SetIndexFieldNames(QStringLiteral("PedidoSequencia"));
    FDMemEntregas->CreateDataSet();
    FDMemEntregas->SetIndexFieldNames(QStringLiteral("NumEntrega"));
    if (FPedidoID <= 0)
        return;
    // The order's own delivery date becomes the default for every delivery; when it is null or
    // invalid, today's date is used.
    const QVariant entrega
        = TDbaStatement::Value({ QStringLiteral("select ENTREGA from PEDIDOS where PEDIDO = ?"), { FPedidoID } });
    if (!TDbaStatement::Value({ QStringLiteral("select count(*) from PEDIDOS where PEDIDO = ?"), { FPedidoID } })
             .toInt())
        return;
    int numItens = 0;
    double quantidade = 0, totalItens = 0, desconto = 0, liquido = 0, acrescimo = 0;
    TDAOPedidos::Totais(FPedidoID, numItens, quantidade, totalItens, desconto, liquido, acrescimo);
    LabCodigoPedido->setText(QString::number(FPedidoID));
    LabNumItems->setText(QString::number(numItens));
    LanQuantidade->setText(TDisplayFormat::FormatFloat(QStringLiteral("0.###"), quantidade));
    LabValorTotal->setText(TDisplayFormat::FormatFloat(kMoney, liquido));
    if (entrega.toDate().isValid())
        FDateEntregaPedido = entrega.toDate();
    // The net total from Totais, not the sum of line values, is the total that the average and
    // Distribuir work from.
    FValorTotalPedido = liquido;

    FDMemItems->BeginBatch();
    {
        TDbaReadScope read;
        TDbaListPedidos lista;
        std::unique_ptr<QSqlQuery> itens = lista.GetPedidosItens(FPedidoID);
        while (itens->next()) {
            // Values are given by position in the constructor's field order, and every line starts
            // in delivery 1.
            FDMemItems->AppendRecord({ FPedidoID, itens->value(QStringLiteral("SEQUENCIA")),
                TDbaStatement::Text(itens->value(QStringLiteral("PRODUTO"))).trimmed(),
                TDbaStatement::Text(itens->value(QStringLiteral("DESCRICAO"))).trimmed(),
                TDbaStatement::Text(itens->value(QStringLiteral("UNIDADE"))).trimmed(),
                itens->value(QStringLiteral("QUANTIDADE")), itens->value(QStringLiteral("VALOR_UNITARIO")),
                itens->value(QStringLiteral("VALOR_TOTAL")), 1 });
        }
    }
    FDMemItems->EndBatch();
    CalcularEntregas();
}

// A count outside 1 to MaxEntregas shows a message at the field and keeps the current split.
// Otherwise the deliveries are rebuilt with the order's date and zero totals, and a full
// redistribution replaces any lines moved by hand.
void TFrmPedidoEntregas::CalcularEntregas()
{
    const int numEntregas = int(EdtNumEntregas->Value());
    if (numEntregas < 1 || numEntregas > MaxEntregas) {
        TQvrDialogs::SetMessageSetFocus(
            EdtNumEntregas, QStringLiteral("Nº de Entregas inválido! Informe de 1 a %1.").arg(MaxEntregas));
        return;
    }
    BtnCalcularEntregas->setEnabled(false);
    EdtDataEntrega->hide();
    FDMemEntregas->EmptyDataSet();
    for (int entrega = 1; entrega <= numEntregas; ++entrega)
        FDMemEntregas->AppendRecord({ entrega, FDateEntregaPedido, 0.0, 0 });
    DistribuirEntregas(false);
    BtnCalcularEntregas->setEnabled(true);
}

// Does nothing while the deliveries table is closed or empty. With ATotaisSomente set, each line's
// delivery number is kept (as after MoverItem) and only the totals are recomputed.
void TFrmPedidoEntregas::DistribuirEntregas(bool ATotaisSomente)
{
    if (!FDMemEntregas->Active() || FDMemEntregas->IsEmpty())
        return;
    const int numEntregas = FDMemEntregas->RecordCount();
    // Sorted by line number first, because Distribuir's result is matched to lines by row
    // position.
    FDMemItems->SetIndexFieldNames(QStringLiteral("PedidoSequencia"));
    const double media = Round2(FValorTotalPedido / numEntregas);
    LabMediaEntrega->setText(QStringLiteral("Valor Médio da Entrega: ") + TDisplayFormat::FormatFloat(kMoney, media));

    if (!ATotaisSomente) {
        QList<double> valores;
        for (int row = 0; row < FDMemItems->RecordCount(); ++row)
            valores << FDMemItems->ValueAt(row, QStringLiteral("ValorTotal")).toDouble();
        const QList<int> entregas = Distribuir(valores, numEntregas, FValorTotalPedido);
        for (int row = 0; row < entregas.size(); ++row)
            setValue(FDMemItems, row, QStringLiteral("NumEntrega"), entregas.at(row));
    }
    QList<double> totais(numEntregas, 0.0);
    // A line in delivery 0, or in a number above the count, adds to no delivery's total.
    for (int row = 0; row < FDMemItems->RecordCount(); ++row) {
        const int entrega = FDMemItems->ValueAt(row, QStringLiteral("NumEntrega")).toInt();
        if (entrega >= 1 && entrega <= numEntregas)
            totais[entrega - 1] += FDMemItems->ValueAt(row, QStringLiteral("ValorTotal")).toDouble();
    }
    // Row i holds delivery i+1 because deliveries are appended from 1 upward and indexed on
    // NumEntrega.
    for (int row = 0; row < numEntregas; ++row)
        setValue(FDMemEntregas, row, QStringLiteral("ValorTotal"), totais.at(row));
    // Resorted so the grid groups lines by delivery, then by line number.
    FDMemItems->SetIndexFieldNames(QStringLiteral("NumEntrega;PedidoSequencia"));
}

bool TFrmPedidoEntregas::MoverItem(int ARow, const QString &ANumEntrega)
{
    bool ok = false;
    const int entrega = ANumEntrega.trimmed().toInt(&ok);
    // The accepted range is 0 up to the number currently in the count field; text that is not a
    // number is rejected with an error and nothing changes.
    if (!ok || entrega < 0 || entrega > int(EdtNumEntregas->Value())) {
        TQvrDialogs::Error(this, QStringLiteral("Nº da Entrega Inválida!"));
        return false;
    }
    // The line number is captured rather than the row, because resorting after the write moves the
    // row.
    const int sequencia = FDMemItems->ValueAt(ARow, QStringLiteral("PedidoSequencia")).toInt();
    // Written once the grid has closed its editor: the lines are reordered by delivery.
    QMetaObject::invokeMethod(
        this,
        [this, sequencia, entrega] {
            for (int row = 0; row < FDMemItems->RecordCount(); ++row) {
                if (FDMemItems->ValueAt(row, QStringLiteral("PedidoSequencia")).toInt() == sequencia)
                    setValue(FDMemItems, row, QStringLiteral("NumEntrega"), entrega);
            }
            ShowStatus(QStringLiteral("Atualizando Entregas. Aguarde..."));
            DistribuirEntregas(true);
            ShowStatus(QString());
            // The line stays current wherever its new number put it.
            for (int row = 0; row < FDMemItems->RecordCount(); ++row) {
                if (FDMemItems->ValueAt(row, QStringLiteral("PedidoSequencia")).toInt() == sequencia) {
                    GridItems->setCurrentIndex(m_itensModel->index(row, 0));
                    break;
                }
            }
        },
        Qt::QueuedConnection);
    return true;
}

// ValueAt gives the date as a number, which TQvrDateTime::ToQDate turns back into a QDate.
QDate TFrmPedidoEntregas::dataEntrega(int ARow) const
{
    return TQvrDateTime::ToQDate(FDMemEntregas->ValueAt(ARow, QStringLiteral("DataEntrega")).toDouble());
}

// Only the date column (1) gets the editor. It is laid over the cell's rectangle, which is already
// in viewport coordinates, and the day section is selected so typing starts there.
void TFrmPedidoEntregas::placeDateEditor()
{
    const QModelIndex current = GridEntregas->currentIndex();
    if (!current.isValid() || current.column() != 1 || current.row() >= FDMemEntregas->RecordCount()) {
        EdtDataEntrega->hide();
        return;
    }
    EdtDataEntrega->setGeometry(GridEntregas->visualRect(current));
    EdtDataEntrega->setDate(dataEntrega(current.row()));
    EdtDataEntrega->show();
    EdtDataEntrega->setFocus();
    EdtDataEntrega->setSelectedSection(QDateTimeEdit::DaySection);
}

// Wraps around in both directions. With 3 deliveries, Down on row 2 gives (2+1+3)%3 = 0, and Up on
// row 0 gives 2. Setting column 1 as current fires currentChanged, which places the editor again.
void TFrmPedidoEntregas::moveDateEditor(int AStep)
{
    const int count = FDMemEntregas->RecordCount();
    if (count == 0)
        return;
    const int row = (GridEntregas->currentIndex().row() + AStep + count) % count;
    GridEntregas->setCurrentIndex(m_entregasModel->index(row, 1));
}

// Enter in the count field recalculates instead of reaching the base form. Enter, Up and Down in
// the date editor commit its text and move to another row, and Escape cancels the dialog.
void TFrmPedidoEntregas::keyPressEvent(QKeyEvent *event)
{
    QWidget *focus = QApplication::focusWidget();
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (focus == EdtNumEntregas && enter) {
        CalcularEntregas();
        EdtNumEntregas->setFocus();
        event->accept();
        return;
    }
    // isAncestorOf also catches focus on the date editor's inner line edit.
    if (EdtDataEntrega->isVisible() && (focus == EdtDataEntrega || EdtDataEntrega->isAncestorOf(focus))
        && (enter || event->key() == Qt::Key_Down || event->key() == Qt::Key_Up)) {
        // Typed digits count once the editor has read them.
        EdtDataEntrega->interpretText();
        moveDateEditor(event->key() == Qt::Key_Up ? -1 : 1);
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        reject();
        event->accept();
        return;
    }
    TFrmFormBase::keyPressEvent(event);
}

// Walks the deliveries in number order. Each must have a positive total, and its date must not be
// earlier than the one before it, with the first compared to the order's date. For example, with
// an order date of the 10th, deliveries on the 10th, 12th and 11th fail at the third. Only the
// first fault is shown.
bool TFrmPedidoEntregas::validar()
{
    QDate anterior = FDateEntregaPedido;
    for (int row = 0; row < FDMemEntregas->RecordCount(); ++row) {
        const int entrega = FDMemEntregas->ValueAt(row, QStringLiteral("NumEntrega")).toInt();
        const QDate data = dataEntrega(row);
        QString erro;
        if (FDMemEntregas->ValueAt(row, QStringLiteral("ValorTotal")).toDouble() <= 0)
            erro = QStringLiteral("Valor Total da Entrega Nº %1 é igual a ZERO.").arg(entrega);
        else if (row == 0 && data < anterior)
            erro = QStringLiteral("A Data de Entrega Nº %1 é menor que a Data de Entrega do Pedido.").arg(entrega);
        else if (row > 0 && data < anterior)
            erro = QStringLiteral("A Data de Entrega Nº %1 é menor que a Data de Entrega Anterior.").arg(entrega);
        if (!erro.isEmpty()) {
            ShowStatus(QString());
            TQvrDialogs::Warning(this, erro);
            return false;
        }
        anterior = data;
    }
    return true;
}

// Steps run in a fixed order: the lock check, then a check for lines, then validar, then the
// writes. The status text is cleared on every early return.
void TFrmPedidoEntregas::ConfirmarEntregas()
{
    ShowStatus(QStringLiteral("Gerando Entregas. Aguarde..."));
    // Before anything else: the back office may hold the order whole already.
    const QString bloqueio = TDAOPedidos::BloqueioAlteracao(FPedidoID);
    if (!bloqueio.isEmpty()) {
        ShowStatus(QString());
        TQvrDialogs::Error(this, TDAOPedidos::MensagemBloqueio(bloqueio));
        return;
    }
    if (FDMemItems->IsEmpty()) {
        ShowStatus(QString());
        TQvrDialogs::Warning(this, QStringLiteral("Pedido sem itens para dividir em entregas."));
        return;
    }
    if (!validar())
        return;
    // Sorted so the line numbers gathered for each delivery come in line order.
    FDMemItems->SetIndexFieldNames(QStringLiteral("NumEntrega;PedidoSequencia"));
    bool concluido = true;
    bool gerou = false;
    for (int row = 0; row < FDMemEntregas->RecordCount(); ++row) {
        // A delivery written by an earlier, interrupted confirmation is not written twice.
        if (FDMemEntregas->ValueAt(row, QStringLiteral("PedidoGerado")).toLongLong() > 0)
            continue;
        const int entrega = FDMemEntregas->ValueAt(row, QStringLiteral("NumEntrega")).toInt();
        const QDate data = dataEntrega(row);
        QString erro;
        // Delivery 1 stays on the order itself: only its date is updated, and PedidoGerado gets
        // the order's own number. If the update fails, no error is shown, the row stays unmarked
        // and the loop goes on.
        if (entrega == 1) {
            if (TDbaPedidoEntregas::AtualizarEntrega(FPedidoID, data, &erro))
                setValue(FDMemEntregas, row, QStringLiteral("PedidoGerado"), FPedidoID);
            continue;
        }
        ShowStatus(QStringLiteral("Gerando Entrega Nº %1").arg(entrega));
        gerou = true;
        QList<int> sequencias;
        for (int item = 0; item < FDMemItems->RecordCount(); ++item) {
            if (FDMemItems->ValueAt(item, QStringLiteral("NumEntrega")).toInt() == entrega)
                sequencias << FDMemItems->ValueAt(item, QStringLiteral("PedidoSequencia")).toInt();
        }
        const int novo = TDbaPedidoEntregas::GerarEntrega(FPedidoID, data, sequencias, &erro);
        // A failed write stops the loop; deliveries written before it keep their PedidoGerado, so
        // a new confirmation skips them.
        if (novo <= 0) {
            ShowStatus(QString());
            TQvrDialogs::Error(this, erro);
            concluido = false;
            break;
        }
        setValue(FDMemEntregas, row, QStringLiteral("PedidoGerado"), novo);
        // Called after each written delivery, not once at the end.
        TAvisoPedidos::Alterados();
    }
    ShowStatus(QString());
    // The dialog closes only when no write failed and at least one delivery after the first was
    // written. A single-delivery split therefore leaves it open.
    if (concluido && gerou) {
        TQvrDialogs::Warning(this, QStringLiteral("Operação Concluída Com Sucesso!"));
        accept();
    }
}
