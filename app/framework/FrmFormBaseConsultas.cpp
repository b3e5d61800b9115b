/*
 * Implements a lookup list: a search box, sort combo and tool buttons above a read-only grid. The
 * grid shows a shared in-memory table through a data-set model wrapped in a title-colouring proxy.
 * SetLista attaches the table. Searching builds an or-ed filter over its text and integer fields
 * and applies it to the table. Clicking a title or picking in the combo re-indexes the table by
 * that field and paints the title olive. The grid's highlighted row and the table's current row
 * follow each other both ways. Enter chooses a row through SelectRecord, and double-click first
 * offers OpenRecord.
 */
#include "FrmFormBaseConsultas.h"

#include "DataSetModel.h"
#include "MemField.h"
#include "MemTable.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QShowEvent>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Wraps text as a quoted pattern that matches anywhere: % on both sides and each single quote
// doubled, so O'Neil becomes '%O''Neil%'.
QString quotedPattern(const QString &text)
{
    QString escaped = QLatin1Char('%') + text + QLatin1Char('%');
    escaped.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

// Shows the sorted column's title in olive.
class SortedTitleProxy : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    // Column whose title is painted; -1 matches no section, so no title is coloured.
    int sortedColumn = -1;

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // Only the foreground of horizontal titles changes; every other role and section comes
        // from the source model unchanged.
        if (role == Qt::ForegroundRole && orientation == Qt::Horizontal && section == sortedColumn)
            return QColor(0x80, 0x80, 0x00);
        return QIdentityProxyModel::headerData(section, orientation, role);
    }
};

} // namespace

TFrmFormBaseConsultas::TFrmFormBaseConsultas(QWidget *parent)
    : TFrmFormBase(parent)
    , m_btnFechar(new QToolButton(PanMaster()))
    , m_btnFilter(new QToolButton(PanMaster()))
    , m_btnRefresh(new QToolButton(PanMaster()))
    , m_edtBusca(new QLineEdit(PanMaster()))
    , m_cmbOrdem(new QComboBox(PanMaster()))
    , m_grid(new QTableView(PanMaster()))
    , m_model(new TDataSetModel(this))
{
    m_btnFechar->setObjectName(QStringLiteral("BtnFechar"));
    m_btnFechar->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    m_btnFilter->setObjectName(QStringLiteral("BtnFilter"));
    m_btnFilter->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    m_btnRefresh->setObjectName(QStringLiteral("BtnRefresh"));
    m_btnRefresh->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    m_edtBusca->setObjectName(QStringLiteral("EdtBusca"));
    m_edtBusca->setPlaceholderText(QStringLiteral("Pesquisar"));
    QAction *searchAction = m_edtBusca->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                                  QLineEdit::LeadingPosition);
    connect(searchAction, &QAction::triggered, this, &TFrmFormBaseConsultas::searchTyped);
    m_cmbOrdem->setObjectName(QStringLiteral("CmbOrdem"));
    m_grid->setObjectName(QStringLiteral("DbgConsultas"));
    m_titles = new SortedTitleProxy(this);
    m_titles->setSourceModel(m_model);
    m_grid->setModel(m_titles);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->setDefaultSectionSize(22);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setHighlightSections(false);

    auto *bar = new QHBoxLayout;
    bar->addWidget(m_btnFechar);
    bar->addWidget(m_edtBusca, 1);
    bar->addWidget(m_btnFilter);
    bar->addWidget(m_btnRefresh);
    bar->addWidget(m_cmbOrdem);
    MasterLayout()->addLayout(bar);
    MasterLayout()->addWidget(m_grid, 1);

    connect(m_btnFechar, &QToolButton::clicked, this, &QDialog::close);
    // Refresh only empties the search box; the table's filter changes when a search next runs.
    connect(m_btnRefresh, &QToolButton::clicked, m_edtBusca, &QLineEdit::clear);
    connect(m_grid, &QTableView::doubleClicked, this, &TFrmFormBaseConsultas::OpenCurrent);
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, &TFrmFormBaseConsultas::sortColumn);
    // activated passes the combo index, which equals the column because FillSortBox adds one item
    // per column in order.
    connect(m_cmbOrdem, &QComboBox::activated, this, &TFrmFormBaseConsultas::sortColumn);
    // Moving the highlight in the grid moves the table's current row; an invalid index, as when
    // the selection is cleared, is ignored.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &current) {
        if (FLista && current.isValid())
            FLista->MoveTo(current.row());
    });
    // The highlighted row is the list's current one also when the list moves by itself
    // (opening, searching, sorting), so Enter chooses the row the details show.
    connect(m_model, &TDataSetModel::currentRowChanged, this, &TFrmFormBaseConsultas::selectRow);
}

TFrmFormBaseConsultas::~TFrmFormBaseConsultas()
{
    // FLista is destroyed before the model, which is a child deleted later by QObject, so the
    // table is detached first and the model never refers to a released table.
    m_model->SetDataSet(nullptr);
}

void TFrmFormBaseConsultas::InitForm()
{
    TFrmFormBase::InitForm();
    // The tooltips copy the title as it is now, e.g. Fechar "Clientes", so the title has to be set
    // before InitForm.
    const QString caption = QLatin1Char('"') + windowTitle() + QLatin1Char('"');
    m_btnFechar->setToolTip(QStringLiteral("Fechar ") + caption);
    m_btnRefresh->setToolTip(QStringLiteral("Atualizar ") + caption);
    m_btnFilter->setToolTip(QStringLiteral("Filtro Avançado"));
    setWindowFlag(Qt::Tool, true);
    resize(785, 585);
    setMinimumSize(785, 585);
    SetStatusPanel(2, QStringLiteral("Fechar (F4)"));
    SetStatusPanel(3, QStringLiteral("Retornar (ESC)"));
    SetStatusPanel(4, QStringLiteral("Atualizar (F5)"));
}

void TFrmFormBaseConsultas::ClearForm()
{
    TFrmFormBase::ClearForm();
    m_edtBusca->selectAll();
    m_edtBusca->setFocus();
}

void TFrmFormBaseConsultas::showEvent(QShowEvent *event)
{
    TFrmFormBase::showEvent(event);
    // Spontaneous shows, such as restoring from minimised, are skipped; the initial text is used
    // once, since it is cleared after use.
    if (event->spontaneous() || m_buscaInicial.isEmpty())
        return;
    m_edtBusca->setText(m_buscaInicial.toUpper());
    m_buscaInicial.clear();
    // Searching through searchTyped also records the text in m_searched, so the user's next Enter
    // chooses a row instead of searching again.
    searchTyped();
    // Typing goes on after what was typed before the lookup opened. Once shown: showing a
    // dialog selects the text of its focused box again.
    QMetaObject::invokeMethod(
        this, [this] { m_edtBusca->end(false); }, Qt::QueuedConnection);
}

void TFrmFormBaseConsultas::SetLista(std::shared_ptr<TMemTable> ADataSet)
{
    FLista = std::move(ADataSet);
    m_model->SetDataSet(FLista.get());
    // Highlights the row the table is already on before the sort box is filled and the columns are
    // sized.
    if (FLista)
        selectRow(FLista->CurrentRow());
    FillSortBox();
    // Columns as wide as their contents (the first rows decide), within reason.
    m_grid->horizontalHeader()->setResizeContentsPrecision(200);
    m_grid->resizeColumnsToContents();
    for (int column = 0; column < m_model->columnCount(); ++column)
        m_grid->setColumnWidth(column, qBound(48, m_grid->columnWidth(column) + 12, 320));
}

void TFrmFormBaseConsultas::selectRow(int row)
{
    // Rows outside the proxy's range, such as -1 from an empty table, are ignored.
    if (row < 0 || row >= m_titles->rowCount())
        return;
    // Keeps the cursor's column, falling back to 0 when there is no current index (column -1).
    const int column = qMax(0, m_grid->currentIndex().column());
    m_grid->selectionModel()->setCurrentIndex(m_titles->index(row, column),
                                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TFrmFormBaseConsultas::FillSortBox()
{
    m_cmbOrdem->clear();
    for (int column = 0; column < m_model->columnCount(); ++column)
        m_cmbOrdem->addItem(m_model->headerData(column, Qt::Horizontal).toString());
    // Lets every column title show without scrolling; qMax keeps at least 1 when there are no
    // columns.
    m_cmbOrdem->setMaxVisibleItems(qMax(1, m_model->columnCount()));
    m_cmbOrdem->setCurrentIndex(-1);
}

QString TFrmFormBaseConsultas::BuildFilter(const TMemTable &dataSet, const QString &searchText)
{
    if (searchText.isEmpty())
        return QString();
    bool isNumber = false;
    // Counts as a number only if the trimmed text parses wholly as a 64-bit integer, so "12" also
    // tests integer fields while "12a" tests only text fields.
    const qint64 number = searchText.trimmed().toLongLong(&isNumber);
    QStringList conditions;
    for (int i = 0; i < dataSet.FieldCount(); ++i) {
        const TMemField *field = dataSet.Field(i);
        const QString name = field->FieldName();
        switch (field->DataType()) {
        case TFieldType::String:
        case TFieldType::Memo:
            // Text fields always get a like condition, built from the untrimmed text.
            conditions << QLatin1Char('(') + name + QStringLiteral(" like ") + quotedPattern(searchText) + QLatin1Char(')');
            break;
        case TFieldType::Smallint:
            // Numbers are compared only when positive and within the field's bound, e.g. 200 is
            // tested against Smallint, Integer, LargeInt and Word fields but not against ShortInt
            // or Byte.
            if (isNumber && number > 0 && number <= 32767)
                conditions << QStringLiteral("(%1 = %2)").arg(name).arg(number);
            break;
        case TFieldType::Integer:
        case TFieldType::LargeInt:
        case TFieldType::Word:
            if (isNumber && number > 0)
                conditions << QStringLiteral("(%1 = %2)").arg(name).arg(number);
            break;
        case TFieldType::ShortInt:
        case TFieldType::Byte:
            if (isNumber && number > 0 && number <= 127)
                conditions << QStringLiteral("(%1 = %2)").arg(name).arg(number);
            break;
        default:
            break;
        }
    }
    // A row matches if any field does. If no field qualifies, e.g. non-numeric text on a table of
    // integer fields only, the result is empty.
    return conditions.join(QStringLiteral(" or "));
}

QString TFrmFormBaseConsultas::GetFilter()
{
    return FLista ? BuildFilter(*FLista, m_edtBusca->text()) : QString();
}

void TFrmFormBaseConsultas::ApplySearchText()
{
    if (!FLista)
        return;
    FLista->SetFilter(GetFilter());
    // Filtering is switched on whenever the box has text, even when the filter string came back
    // empty.
    FLista->SetFiltered(!m_edtBusca->text().isEmpty());
}

void TFrmFormBaseConsultas::Search()
{
    ApplySearchText();
    m_edtBusca->selectAll();
    m_edtBusca->setFocus();
}

void TFrmFormBaseConsultas::searchTyped()
{
    Search();
    m_searched = m_edtBusca->text();
}

void TFrmFormBaseConsultas::sortColumn(int column)
{
    const TMemField *field = m_model->FieldOfColumn(column);
    if (!field)
        return;
    // Clearing the previous column repaints its title normally. Because FIndexColumn is set before
    // SortBy runs, SortBy keeps this column instead of looking it up by name.
    if (FIndexColumn >= 0 && FIndexColumn != column) {
        FIndexColumn = -1;
        paintSortedTitle();
    }
    FIndexColumn = column;
    SortBy(field->FieldName());
    m_cmbOrdem->setCurrentIndex(column);
    m_cmbOrdem->setToolTip(QStringLiteral("Ordenado por: \"") + m_cmbOrdem->currentText() + QLatin1Char('"'));
    m_edtBusca->setFocus();
}

void TFrmFormBaseConsultas::SortBy(const QString &AFieldName)
{
    if (!FLista)
        return;
    // When SortBy is called directly, with no column yet chosen, the column is found from the
    // field name.
    if (FIndexColumn < 0)
        FIndexColumn = m_model->ColumnOfField(AFieldName);
    paintSortedTitle();
    m_cmbOrdem->setCurrentIndex(FIndexColumn);
    m_cmbOrdem->setToolTip(QStringLiteral("Ordenado por: \"") + m_cmbOrdem->currentText() + QLatin1Char('"'));
    // Re-indexing and moving to the first row reach the grid through the model's
    // currentRowChanged, which highlights that row.
    FLista->SetIndexFieldNames(AFieldName);
    FLista->First();
}

void TFrmFormBaseConsultas::paintSortedTitle()
{
    // The cast relies on m_titles always being the SortedTitleProxy made in the constructor.
    static_cast<SortedTitleProxy *>(m_titles)->sortedColumn = FIndexColumn;
    // Every title is refreshed because both the old and the new sorted column change colour; qMax
    // avoids a negative last section when there are no columns.
    Q_EMIT m_titles->headerDataChanged(Qt::Horizontal, 0, qMax(0, m_titles->columnCount() - 1));
}

void TFrmFormBaseConsultas::ChooseCurrent()
{
    // A list opened only to browse has nothing to hand back, and closes all the same.
    if (SelectRecord())
        accept();
    else
        reject();
}

void TFrmFormBaseConsultas::OpenCurrent()
{
    // If OpenRecord returns true, the lookup stays open. Otherwise the row is chosen as with
    // Enter, except that a false SelectRecord leaves the window open instead of rejecting.
    if (!OpenRecord() && SelectRecord())
        accept();
}

void TFrmFormBaseConsultas::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    // F4 closes. F5 empties the search box without filtering again. Escape empties it and
    // searches, which shows the whole list.
    case Qt::Key_F4:
        close();
        break;
    case Qt::Key_F5:
        m_edtBusca->clear();
        break;
    case Qt::Key_Escape:
        m_edtBusca->clear();
        searchTyped();
        break;
    default:
        TFrmFormBase::keyPressEvent(event);
        return;
    }
    event->accept();
}

bool TFrmFormBaseConsultas::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (watched == m_edtBusca && enter) {
            // Enter with text already searched, on a non-empty list, chooses the row; otherwise it
            // searches. For example, typing "ab" and pressing Enter filters, and a second Enter
            // chooses.
            if (m_edtBusca->text() == m_searched && FLista && !FLista->IsEmpty())
                ChooseCurrent();
            else
                searchTyped();
            return true;
        }
        if (watched == m_edtBusca && key == Qt::Key_Down) {
            m_grid->setFocus();
            return true;
        }
        if (watched == m_grid && enter) {
            ChooseCurrent();
            return true;
        }
    }
    return TFrmFormBase::eventFilter(watched, event);
}

QColor TFrmFormBaseConsultas::TitleColour(int column) const
{
    // Read back through the proxy: olive for the sorted column, the source model's colour for the
    // others.
    return m_titles->headerData(column, Qt::Horizontal, Qt::ForegroundRole).value<QColor>();
}
