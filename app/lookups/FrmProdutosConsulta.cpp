/*
 * Builds the product lookup on the base lookup form: a product list read through TDAOProdutos,
 * plus three detail grids and a picture that follow the current row. Each list gets an
 * after-scroll callback that calls showCurrentProduct, which rereads prices, sizes, collection and
 * picture. Search also calls it, because filtering does not scroll. The two check boxes reload the
 * list through LoadProducts, and SelectRecord copies the chosen row into the record set by
 * SetProduto.
 */
#include "FrmProdutosConsulta.h"

#include "DAOProdutos.h"
#include "DataSetModel.h"
#include "DataSetVirtual.h"
#include "CDS.h"
#include "DBConnection.h"
#include "DatabaseError.h"
#include "DbaReadScope.h"
#include "MemField.h"
#include "ObjColecoes.h"
#include "ObjProdutos.h"
#include "ObjProdutosGrades.h"
#include "ObjProdutosTabela.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Detail grids are read-only and take no focus, so keyboard navigation stays on the main grid;
// each is capped at 150 pixels high.
QTableView *detailGrid(TDataSetModel *model, const char *name)
{
    auto *grid = new QTableView;
    grid->setObjectName(QString::fromLatin1(name));
    grid->setModel(model);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setFocusPolicy(Qt::NoFocus);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setMaximumHeight(150);
    return grid;
}

// Index into the columns set on Model(): 0 is ATIVO_DESCRICAO, 1 is PRODUTO and 2 is DESCRICAO, so
// this is the description column that fitDescriptionColumn widens.
const int kDescriptionColumn = 2;

} // namespace

TFrmProdutosConsulta::TFrmProdutosConsulta(QWidget *parent)
    : TFrmFormBaseConsultas(parent)
    , m_pricesData(std::make_shared<TDataSetVirtual>())
    , m_sizesData(std::make_shared<TDataSetVirtual>())
    , m_collectionData(std::make_shared<TDataSetVirtual>())
    , m_pricesModel(new TDataSetModel(this))
    , m_sizesModel(new TDataSetModel(this))
    , m_collectionModel(new TDataSetModel(this))
    , m_inativos(new QCheckBox(QStringLiteral("Inativos")))
    , m_variacoes(new QCheckBox(QStringLiteral("Listar Variações")))
    , m_picture(new QLabel)
{
    setWindowTitle(QStringLiteral("Produtos"));
    setObjectName(QStringLiteral("FrmProdutosConsulta"));
    m_inativos->setObjectName(QStringLiteral("CbkInativos"));
    m_variacoes->setObjectName(QStringLiteral("CbkVariacoes"));
    Model()->SetColumns({
        {QStringLiteral("ATIVO_DESCRICAO"), QStringLiteral("Ativo")},
        {QStringLiteral("PRODUTO"), QStringLiteral("Produto")},
        {QStringLiteral("DESCRICAO"), QStringLiteral("Descrição")},
        {QStringLiteral("UNIDADE"), QStringLiteral("UN")},
        {QStringLiteral("GESTOR_ESTOQUE_DESCR"), QStringLiteral("Estoque")},
        {QStringLiteral("TEITEM_DESCRICAO"), QStringLiteral("Entrega")},
        {QStringLiteral("TEITEM_DIAS_ENTREGA"), QStringLiteral("Dias")},
    });
    // Inactive products are drawn in gray.
    Model()->SetStyleHook([this](int row, int, TCellStyle &style) {
        // Lista() is null until LoadProducts sets the first list, so the hook checks it before
        // reading the row's ATIVO value.
        if (Lista() && Lista()->ValueAt(row, QStringLiteral("ATIVO")).toInt() == 0)
            style.Foreground = Qt::gray;
    });

    // The detail lists hold only the current product's rows, read as it becomes current.
    TCDS::DefineFields(*m_pricesData, TObjProdutosTabela::Definition());
    TCDS::DefineFields(*m_sizesData, TObjProdutosGrades::Definition());
    TCDS::DefineFields(*m_collectionData, TObjColecoes::Definition());
    // Each detail data set is created empty once here and later refilled in place by loadDetail,
    // so the models keep pointing at the same data sets.
    for (TDataSetVirtual *detail : {m_pricesData.get(), m_sizesData.get(), m_collectionData.get()})
        detail->CreateDataSet();
    m_pricesModel->SetDataSet(m_pricesData.get());
    m_pricesModel->SetColumns({{QStringLiteral("TABELA"), QStringLiteral("Tabela")},
                               {QStringLiteral("VALOR"), QStringLiteral("Preço de Venda")}});
    m_sizesModel->SetDataSet(m_sizesData.get());
    m_sizesModel->SetColumns({{QStringLiteral("TAMANHO"), QStringLiteral("Tamanho(s)")}});
    m_collectionModel->SetDataSet(m_collectionData.get());
    m_collectionModel->SetColumns({{QStringLiteral("COLECAO"), QStringLiteral("Coleção")},
                                   {QStringLiteral("DESCRICAO"), QStringLiteral("Descrição")}});

    m_picture->setObjectName(QStringLiteral("ImgProduto"));
    m_picture->setFixedSize(96, 96);
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setFrameShape(QFrame::Box);

    auto *options = new QHBoxLayout;
    options->addWidget(m_inativos);
    options->addWidget(m_variacoes);
    options->addStretch(1);
    auto *details = new QHBoxLayout;
    details->addWidget(detailGrid(m_pricesModel, "DbgPrecos"), 2);
    details->addWidget(detailGrid(m_sizesModel, "DbgTamanhos"), 1);
    details->addWidget(detailGrid(m_collectionModel, "DbgColecao"), 2);
    details->addWidget(m_picture);
    MasterLayout()->insertLayout(1, options);
    MasterLayout()->addLayout(details);

    connect(m_inativos, &QCheckBox::clicked, this, &TFrmProdutosConsulta::LoadProducts);
    connect(m_variacoes, &QCheckBox::clicked, this, &TFrmProdutosConsulta::LoadProducts);
    // Loading here fills the list and, through the sort in LoadProducts, the first product's
    // details before the form is sized.
    LoadProducts();
    Initialize();
    FixFormSize();
    AdjustToScreen();
}

TFrmProdutosConsulta::~TFrmProdutosConsulta()
{
    // The models and the list's callback are detached first. The list is shared and the callback
    // captures this, so a list that outlives the form must not call back into it.
    for (TDataSetModel *model : {m_pricesModel, m_sizesModel, m_collectionModel})
        model->SetDataSet(nullptr);
    if (Lista())
        Lista()->SetAfterScroll({});
}

TMemTable *TFrmProdutosConsulta::Precos() const
{
    return m_pricesData.get();
}

TMemTable *TFrmProdutosConsulta::Tamanhos() const
{
    return m_sizesData.get();
}

TMemTable *TFrmProdutosConsulta::Colecao() const
{
    return m_collectionData.get();
}

bool TFrmProdutosConsulta::HasPicture() const
{
    return !m_picture->pixmap().isNull();
}

void TFrmProdutosConsulta::LoadProducts()
{
    std::shared_ptr<TDataSetVirtual> products;
    {
        TDbaReadScope read;
        products.reset(TDataSetVirtual::ToDataSet(
            nullptr, TDAOProdutos::ListaProdutos(m_inativos->isChecked(), m_variacoes->isChecked())));
    }
    // The new list gets its callback before it replaces the old one, and the old one loses its
    // callback, so only the list on screen drives the detail grids.
    products->SetAfterScroll([this](TMemTable &) { showCurrentProduct(); });
    if (Lista())
        Lista()->SetAfterScroll({});
    FIndexColumn = -1;
    SetLista(products);
    // The new list is searched as the search box says.
    ApplySearchText();
    // The list comes in no particular order: sorting it by description also moves to
    // the first product, which shows its details.
    SortBy(QStringLiteral("DESCRICAO"));
    fitDescriptionColumn();
}

void TFrmProdutosConsulta::Search()
{
    TFrmFormBaseConsultas::Search();
    // Filtering moves to the first product found but is no scroll: its details are read here.
    showCurrentProduct();
}

void TFrmProdutosConsulta::loadDetail(TDataSetVirtual &detail, const TTableDef &table, const QString &column,
                                      const QVariant &value, const QString &order)
{
    QStringList columns;
    for (const TColumnDef &definition : table.columns)
        columns << definition.name;
    // One forward-only query per detail. The select lists every column of the table definition and
    // binds the key as a parameter; for prices the condition is PRODUTO = ? and the order is
    // PRODUTO, TABELA.
    QSqlQuery reader(TDBConnection::Instance()->GetDbxQuiveroRepres());
    reader.setForwardOnly(true);
    // A failed prepare or exec throws TDBConnection::ReadError, so showCurrentProduct stops and
    // any later details are not reloaded.
    if (!reader.prepare(QStringLiteral("select ") + columns.join(QLatin1Char(',')) + QStringLiteral(" from ") + table.name
                        + QStringLiteral(" where ") + column + QStringLiteral(" = ? order by ") + order))
        throw TDBConnection::ReadError(reader);
    reader.addBindValue(value);
    if (!reader.exec())
        throw TDBConnection::ReadError(reader);
    // The copy runs between BeginBatch and EndBatch, and First then leaves the detail on its first
    // row.
    detail.BeginBatch();
    TDataSetVirtual::CopyToDataSet(reader, detail);
    detail.EndBatch();
    detail.First();
}

void TFrmProdutosConsulta::showCurrentProduct()
{
    // With no list, an empty list or the cursor past the end, the detail queries still run, using
    // an empty product code and collection 0, and the picture is cleared.
    const bool any = Lista() && !Lista()->IsEmpty() && !Lista()->Eof();
    const QVariant product = any ? Lista()->FieldByName(QStringLiteral("PRODUTO"))->Value() : QVariant(QString());
    const QVariant collection = any ? Lista()->FieldByName(QStringLiteral("COLECAO"))->Value() : QVariant(0);
    TDbaReadScope read;
    loadDetail(*m_pricesData, TObjProdutosTabela::Definition(), QStringLiteral("PRODUTO"), product,
               QStringLiteral("PRODUTO, TABELA"));
    loadDetail(*m_sizesData, TObjProdutosGrades::Definition(), QStringLiteral("PRODUTO"), product,
               QStringLiteral("PRODUTO, GRADE"));
    loadDetail(*m_collectionData, TObjColecoes::Definition(), QStringLiteral("COLECAO"), collection,
               QStringLiteral("COLECAO"));
    // Only the current product's picture is read: the list leaves them out.
    QPixmap picture;
    // An empty QPixmap is set when there is no product or the image data does not load, which
    // makes HasPicture false.
    if (any)
        picture.loadFromData(TDAOProdutos::GetImagem(product.toString()));
    m_picture->setPixmap(picture);
}

void TFrmProdutosConsulta::fitDescriptionColumn()
{
    // The column grows by whatever the form gained over its original width. With an original width
    // of 800 and a current width of 1000 it is 1000 - 800 + 300 = 500 pixels; shrinking 180 or
    // more below the original gives the 120 minimum.
    DbgConsultas()->setColumnWidth(kDescriptionColumn, qMax(120, width() - FFormOriginalWidth + 300));
}

void TFrmProdutosConsulta::showEvent(QShowEvent *event)
{
    TFrmFormBaseConsultas::showEvent(event);
    // Recomputed on show and on every resize, after the base form has handled the event.
    fitDescriptionColumn();
}

void TFrmProdutosConsulta::resizeEvent(QResizeEvent *event)
{
    TFrmFormBaseConsultas::resizeEvent(event);
    fitDescriptionColumn();
}

bool TFrmProdutosConsulta::SelectRecord()
{
    if (!m_produto || !Lista() || Lista()->IsEmpty())
        return false;
    // Fields 0 to 3 of the current list row are copied by position into fields 0 to 3 of the
    // record; the method returns false when there is no record or no rows.
    for (int field = 0; field < 4; ++field)
        m_produto->SetValue(field, Lista()->Field(field)->Value());
    return true;
}
