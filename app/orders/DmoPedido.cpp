/*
 * Holds the in-memory tables of an order being edited: items, their size grid rows and a
 * duplication list. The constructor defines fields, aggregates and the index, creates the tables,
 * and registers itself as the object Instance returns. RecreateItemTables empties items and grids
 * and relinks the grid rows to the current item by PEDIDO, SEQUENCIA and PRODUTO. The getters read
 * the aggregates and give 0 for a null one.
 */
#include "DmoPedido.h"

#include "MemField.h"
#include "MemTable.h"

namespace {

// Set by the latest constructor and cleared only by that same object's destructor, so destroying
// an older instance does not clear a newer one.
TDmoPedido *g_instance = nullptr;

const QString kMoney = QStringLiteral("###,###,##0.00");

QString twoDigits(int position)
{
    // Two digits with a leading zero: 1 gives "01", so the columns run TAM01 to TAM15 and GD01 to
    // GD15.
    return QStringLiteral("%1").arg(position, 2, 10, QLatin1Char('0'));
}

double aggregate(const TMemTable *table, const QString &name)
{
    const QVariant value = table->AggregateValue(name);
    return value.isNull() ? 0 : value.toDouble();
}

} // namespace

TDmoPedido::TDmoPedido(QObject *parent)
    : QObject(parent)
    , m_itens(new TMemTable(this))
    , m_grades(new TMemTable(this))
    , m_duplicar(new TMemTable(this))
{
    m_itens->setObjectName(QStringLiteral("CdsPedidoItens"));
    m_grades->setObjectName(QStringLiteral("CdsPedidoItemGrades"));
    m_duplicar->setObjectName(QStringLiteral("CdsDuplicarPedido"));
    defineItens();
    defineGrades();
    defineDuplicar();
    // Item and grid tables are created through RecreateItemTables, so the first setup and every
    // later reset apply the same index, aggregates and master link.
    RecreateItemTables();
    m_duplicar->CreateDataSet();
    g_instance = this;
}

TDmoPedido::~TDmoPedido()
{
    if (g_instance == this)
        g_instance = nullptr;
    // The grid rows are detached from the items before either table is closed.
    m_grades->SetMasterSource(nullptr, QString());
    m_grades->Close();
    m_itens->Close();
    m_duplicar->Close();
}

TDmoPedido *TDmoPedido::Instance()
{
    return g_instance;
}

void TDmoPedido::defineItens()
{
    // In the column order of the order's item view, so a reader fills it by position.
    m_itens->AddField(QStringLiteral("PEDIDO"), TFieldType::Integer);
    m_itens->AddField(QStringLiteral("SEQUENCIA"), TFieldType::Smallint);
    m_itens->AddField(QStringLiteral("PRODUTO"), TFieldType::String, 50);
    m_itens->AddField(QStringLiteral("DESCRICAO"), TFieldType::String, 150);
    m_itens->AddField(QStringLiteral("UNIDADE"), TFieldType::String, 10);
    TMemField *quantidade = m_itens->AddField(QStringLiteral("QUANTIDADE"), TFieldType::Float);
    quantidade->SetDisplayFormat(QStringLiteral("0.###"));
    TMemField *unitario = m_itens->AddField(QStringLiteral("VALOR_UNITARIO"), TFieldType::Float);
    unitario->SetDisplayFormat(kMoney);
    m_itens->AddField(QStringLiteral("VALOR_TOTAL"), TFieldType::Float)->SetDisplayFormat(kMoney);
    m_itens->AddField(QStringLiteral("TAMANHOS"), TFieldType::String, 500);
    for (int position = 1; position <= 15; ++position)
        m_itens->AddField(QStringLiteral("TAM") + twoDigits(position), TFieldType::String, 100);
    for (int position = 1; position <= 15; ++position) {
        // The tenth size column is text in the item view.
        if (position == 10)
            m_itens->AddField(QStringLiteral("GD10"), TFieldType::String, 100);
        else
            m_itens->AddField(QStringLiteral("GD") + twoDigits(position), TFieldType::Float);
    }
    m_itens->AddField(QStringLiteral("TOTAL_ACRESCIMO"), TFieldType::Float)->SetDisplayFormat(kMoney);
    m_itens->AddField(QStringLiteral("FOTO_PRODUTO"), TFieldType::Graphic);
    m_itens->AddField(QStringLiteral("TIPO_ENTREGA_ITEM"), TFieldType::Integer);
    m_itens->AddField(QStringLiteral("TEITEM_DESCRICAO"), TFieldType::String, 120);
    m_itens->AddField(QStringLiteral("TEITEM_DIAS_ENTREGA"), TFieldType::Integer);
    m_itens->AddField(QStringLiteral("DESCRICAO_VARIACAO"), TFieldType::String, 120);

    // Keeps VALOR_TOTAL equal to QUANTIDADE times VALOR_UNITARIO whenever either changes; 3 at
    // 2.50 gives 7.50, and the other field is read as it stands on the row.
    auto total = [](TMemField &field) {
        TMemTable *table = field.Table();
        table->FieldByName(QStringLiteral("VALOR_TOTAL"))
            ->SetAsFloat(table->FieldByName(QStringLiteral("QUANTIDADE"))->AsFloat()
                         * table->FieldByName(QStringLiteral("VALOR_UNITARIO"))->AsFloat());
    };
    quantidade->SetOnChange(total);
    unitario->SetOnChange(total);

    m_itens->AddAggregate(QStringLiteral("SomaTotalProdutos"), QStringLiteral("sum(VALOR_TOTAL)"), kMoney);
    m_itens->AddAggregate(QStringLiteral("SomaQuantidade"), QStringLiteral("sum(QUANTIDADE)"), QStringLiteral("0.###"));
    m_itens->AddAggregate(QStringLiteral("SomaItems"), QStringLiteral("count(PEDIDO)"));
    // SomaSequencia is the highest SEQUENCIA among the items, not a sum.
    m_itens->AddAggregate(QStringLiteral("SomaSequencia"), QStringLiteral("max(SEQUENCIA)"));
    m_itens->AddAggregate(QStringLiteral("SomaAcrescimo"), QStringLiteral("sum(TOTAL_ACRESCIMO)"), kMoney);
    m_itens->AddIndex(IndexSequenciaDesc(), QStringLiteral("SEQUENCIA:D"));
}

void TDmoPedido::defineGrades()
{
    m_grades->AddField(QStringLiteral("PEDIDO"), TFieldType::Integer);
    m_grades->AddField(QStringLiteral("SEQUENCIA"), TFieldType::Smallint);
    m_grades->AddField(QStringLiteral("PRODUTO"), TFieldType::String, 50);
    m_grades->AddField(QStringLiteral("GRADE"), TFieldType::Smallint);
    m_grades->AddField(QStringLiteral("QUANTIDADE"), TFieldType::Float)->SetDisplayFormat(QStringLiteral("#.###"));
    m_grades->AddField(QStringLiteral("TAMANHO"), TFieldType::String, 15);
    m_grades->AddField(QStringLiteral("ESTOQUE"), TFieldType::Float);
    m_grades->AddField(QStringLiteral("VALOR_ACRESCIMO"), TFieldType::Float);
    // The grid total weighs each row's VALOR_ACRESCIMO by its quantity: 2 at 1.50 plus 1 at 3.00
    // gives 6.00.
    m_grades->AddAggregate(QStringLiteral("TOTAL_ACRESCIMO"), QStringLiteral("sum(QUANTIDADE * VALOR_ACRESCIMO)"),
                           QStringLiteral("0.00"));
}

void TDmoPedido::defineDuplicar()
{
    m_duplicar->AddField(QStringLiteral("CnpjCpfCliente"), TFieldType::String, 20);
    m_duplicar->AddField(QStringLiteral("FantasiaCliente"), TFieldType::String, 60);
    m_duplicar->AddField(QStringLiteral("PedidoGerado"), TFieldType::Integer);
}

void TDmoPedido::RecreateItemTables()
{
    // Closing drops every row. The master link is removed first and restored last, once both
    // tables are open again with the grid index on the same three key fields.
    m_grades->SetMasterSource(nullptr, QString());
    m_grades->Close();
    m_itens->Close();
    m_itens->CreateDataSet();
    m_itens->SetIndexName(IndexSequenciaDesc());
    m_itens->SetAggregatesActive(true);
    m_grades->CreateDataSet();
    m_grades->SetAggregatesActive(true);
    m_grades->SetIndexFieldNames(GetIdxCdsPedidoItemGrades());
    m_grades->SetMasterSource(m_itens, GetIdxCdsPedidoItemGrades());
}

QString TDmoPedido::DescricaoComCor(const QString &ADescricao, const QString &ACor)
{
    const QString cor = ACor.trimmed();
    // The color is appended only when it is non-blank and not already in the description, ignoring
    // case. "CAMISA" with " azul " gives "CAMISA - azul", while "CAMISA AZUL" with "azul" is
    // returned as it is.
    if (cor.isEmpty() || ADescricao.contains(cor, Qt::CaseInsensitive))
        return ADescricao;
    return ADescricao + QStringLiteral(" - ") + cor;
}

bool TDmoPedido::IsCdsPedidoItensInsertOrEdit() const
{
    // True only in the Insert or Edit state of the items table.
    return m_itens->State() == TDataSetState::Insert || m_itens->State() == TDataSetState::Edit;
}

double TDmoPedido::GetCdsPedidoItensSomaTotalProdutos() const
{
    return aggregate(m_itens, QStringLiteral("SomaTotalProdutos"));
}

double TDmoPedido::GetCdsPedidoItensSomaQuantidade() const
{
    return aggregate(m_itens, QStringLiteral("SomaQuantidade"));
}

double TDmoPedido::GetCdsPedidoItensSomaItens() const
{
    return aggregate(m_itens, QStringLiteral("SomaItems"));
}

int TDmoPedido::GetCdsPedidoItensSomaSequencia() const
{
    // The max is read as a double and truncated to int.
    return int(aggregate(m_itens, QStringLiteral("SomaSequencia")));
}

double TDmoPedido::GetCdsPedidoItemGradesTotalAcrescimo() const
{
    return aggregate(m_grades, QStringLiteral("TOTAL_ACRESCIMO"));
}

QString TDmoPedido::GetIdxCdsPedidoItemGrades()
{
    // Key fields separated by semicolons, used both as the grid index and as the master link
    // fields.
    return QStringLiteral("PEDIDO;SEQUENCIA;PRODUTO");
}
