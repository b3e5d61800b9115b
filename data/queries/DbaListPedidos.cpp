/*
 * Builds the orders-list, totals, items, size and export statements line by line in FSQL, with
 * their bind values in m_values, and runs them through open or openShared. Each public query
 * starts with newStatement, adds its select list, appends the filter of SetFilterPedido where it
 * takes one, and opens the result; bind values are collected in the same order as their
 * placeholders appear. The data-set variants copy a reader into a TDataSetVirtual under a
 * TDbaReadScope, and GetPedidosLista also reads the totals that the engine puts on every row.
 * Because FSQL and m_values are members, each builder call discards the previous statement.
 */
#include "DbaListPedidos.h"

#include "DBConnection.h"
#include "DataSetVirtual.h"
#include "DatabaseError.h"
#include "DbaReadScope.h"
#include "MemTable.h"
#include "SqlIntegerList.h"

#include <QSqlRecord>

#include <utility>

namespace {

// One empty table definition shared by every instance, because these statements read views and
// joins rather than a single table.
const TTableDef &noTable()
{
    static const TTableDef table;
    return table;
}

// The columns of VWS_PEDIDOS that the orders list reads, in its order.
const QStringList &listColumns()
{
    // The order matters: exportColumns takes the first 11 entries of this list.
    static const QStringList columns = {
        QStringLiteral("PEDIDO"),
        QStringLiteral("EMISSAO"),
        QStringLiteral("ENTREGA"),
        QStringLiteral("CNPJ_CLIENTE"),
        QStringLiteral("COND_PGTO"),
        QStringLiteral("TIPO_COBRANCA"),
        QStringLiteral("TABELA"),
        QStringLiteral("VENDEDOR"),
        QStringLiteral("PER_DESC"),
        QStringLiteral("OBSERVACOES"),
        QStringLiteral("EXPORTACAO"),
        QStringLiteral("CODIGO_CLIENTE"),
        QStringLiteral("RAZAO_CLIENTE"),
        // Customers without a trade name show their company name.
        QStringLiteral("coalesce(FANTASIA_CLIENTE,RAZAO_CLIENTE) as FANTASIA_CLIENTE"),
        QStringLiteral("TOTAL_PRODUTOS"),
        QStringLiteral("TOTAL_DESCONTOS"),
        QStringLiteral("TOTAL_PEDIDO"),
        QStringLiteral("PESSOA_CLIENTE"),
        QStringLiteral("IE_CLIENTE"),
        QStringLiteral("IM_CLIENTE"),
        QStringLiteral("VENDEDOR_CLIENTE"),
        QStringLiteral("CONTATO_CLIENTE"),
        QStringLiteral("EMAIL_CLIENTE"),
        QStringLiteral("HTTP_CLIENTE"),
        QStringLiteral("OBSERVACOES_CLIENTE"),
        QStringLiteral("DESCRICAO_COND_PGTO"),
        QStringLiteral("DESCRICAO_TIPO_COBRANCA"),
        QStringLiteral("DESCRICAO_TABELA"),
        QStringLiteral("TELEFONES_CLIENTES"),
        QStringLiteral("ENDER_LOGRAD"),
        QStringLiteral("ENDER_NUMERO"),
        QStringLiteral("ENDER_COMPLEM"),
        QStringLiteral("ENDER_BAIRRO"),
        QStringLiteral("ENDER_NOME_CIDADE"),
        QStringLiteral("ENDER_CODIGO_CIDADE"),
        QStringLiteral("ENDER_UF"),
        QStringLiteral("ENDER_CEP"),
        QStringLiteral("ENDER_COMPLETO"),
        QStringLiteral("QUANTIDADE_TOTAL"),
        QStringLiteral("QUANTIDADE_ITENS"),
        QStringLiteral("NOME_VENDEDOR"),
        QStringLiteral("QVRADM_PEDIDO"),
        QStringLiteral("QVRADM_ORCAMENTO"),
        QStringLiteral("QVRADM_SINCRONIZADO"),
        QStringLiteral("EXPORTACAO_CLIENTE"),
        QStringLiteral("DDD_FONE"),
        QStringLiteral("TELEFONE"),
        QStringLiteral("DDD_FAX"),
        QStringLiteral("FAX"),
        QStringLiteral("DDS_CEL"),
        QStringLiteral("CELULAR"),
        QStringLiteral("CNPJ_FILIAL"),
        QStringLiteral("CODIGO_FILIAL"),
        QStringLiteral("FANTASIA_FILIAL"),
        QStringLiteral("RAZAO_FILIAL"),
        QStringLiteral("ENDERECO_FILIAL"),
        QStringLiteral("TELEFONES_FILIAL"),
        QStringLiteral("EMAIL_FILIAL"),
        QStringLiteral("HOST_FILIAL"),
        QStringLiteral("CODIGO_STATUS"),
        QStringLiteral("DESCRICAO_STATUS"),
        QStringLiteral("TOTAL_ACRESCIMO"),
        QStringLiteral("TIPO_ENTREGA_ID"),
        QStringLiteral("TIPENT_DESCRICAO"),
        QStringLiteral("PEDIDO_HASH_CODE"),
    };
    return columns;
}

// The eight address parts under one prefix: "ENDER_" gives ENDER_LOGRAD through ENDER_CEP.
QStringList addressColumns(const QString &prefix)
{
    QStringList columns;
    for (const char *name : { "LOGRAD", "NUMERO", "COMPLEM", "BAIRRO", "NOME_CIDADE", "CODIGO_CIDADE", "UF", "CEP" })
        columns << prefix + QString::fromLatin1(name);
    return columns;
}

// The columns the order export reads, each with its source.
const QStringList &exportColumns()
{
    // Built once, on the first call, by the lambda.
    static const QStringList columns = [] {
        QStringList lines;
        // The first 11 list columns, PEDIDO through EXPORTACAO, qualified with the view's alias.
        for (int i = 0; i < 11; ++i)
            lines << QStringLiteral("PE.") + listColumns().at(i);
        for (const char *name :
            { "CODIGO_CLIENTE", "RAZAO_CLIENTE", "FANTASIA_CLIENTE", "TOTAL_PRODUTOS", "TOTAL_DESCONTOS",
                "TOTAL_PEDIDO", "PESSOA_CLIENTE", "IE_CLIENTE", "IM_CLIENTE", "VENDEDOR_CLIENTE", "CONTATO_CLIENTE",
                "EMAIL_CLIENTE", "HTTP_CLIENTE", "OBSERVACOES_CLIENTE", "FACEBOOK", "INSTAGRAM", "TWITTER",
                "DESCRICAO_COND_PGTO", "DESCRICAO_TIPO_COBRANCA", "DESCRICAO_TABELA", "TELEFONES_CLIENTES" })
            lines << QStringLiteral("PE.") + QString::fromLatin1(name);
        for (const QString &column : addressColumns(QStringLiteral("ENDER_")))
            lines << QStringLiteral("PE.") + column;
        for (const char *name : { "ENDER_COMPLETO", "QUANTIDADE_TOTAL", "QUANTIDADE_ITENS", "NOME_VENDEDOR",
                 "QVRADM_PEDIDO", "QVRADM_ORCAMENTO", "QVRADM_SINCRONIZADO", "EXPORTACAO_CLIENTE", "DDD_FONE",
                 "TELEFONE", "DDD_FAX", "FAX", "DDS_CEL", "CELULAR" })
            lines << QStringLiteral("PE.") + QString::fromLatin1(name);
        // The branch code comes from the FILIAIS join, not from the view.
        lines << QStringLiteral("FI.FILIAL as CODIGO_FILIAL");
        // Billing then delivery address, eight columns each.
        for (const QString &column :
            addressColumns(QStringLiteral("ENDER_COB_")) + addressColumns(QStringLiteral("ENDER_ENT_")))
            lines << QStringLiteral("PE.") + column;
        lines << QStringLiteral("PE.TIPO_ENTREGA_ID") << QStringLiteral("PE.TIPENT_DESCRICAO")
              << QStringLiteral("PE.PEDIDO_HASH_CODE");
        return lines;
    }();
    return columns;
}

// The columns of VWS_PEDIDOS_LISTA the orders list reads.
const QStringList &pedidosListaColumns()
{
    static const QStringList columns = {
        QStringLiteral("PEDIDO"),
        QStringLiteral("EMISSAO"),
        QStringLiteral("ENTREGA"),
        QStringLiteral("TABELA"),
        QStringLiteral("EXPORTACAO"),
        QStringLiteral("CODIGO_CLIENTE"),
        QStringLiteral("coalesce(FANTASIA_CLIENTE,RAZAO_CLIENTE) as FANTASIA_CLIENTE"),
        QStringLiteral("TOTAL_PRODUTOS"),
        QStringLiteral("TOTAL_DESCONTOS"),
        QStringLiteral("TOTAL_PEDIDO"),
        QStringLiteral("DESCRICAO_COND_PGTO"),
        QStringLiteral("DESCRICAO_TIPO_COBRANCA"),
        QStringLiteral("QUANTIDADE_TOTAL"),
        QStringLiteral("QUANTIDADE_ITENS"),
        QStringLiteral("QVRADM_PEDIDO"),
        QStringLiteral("QVRADM_ORCAMENTO"),
        QStringLiteral("QVRADM_SINCRONIZADO"),
        QStringLiteral("CNPJ_FILIAL"),
        QStringLiteral("FANTASIA_FILIAL"),
        QStringLiteral("CODIGO_STATUS"),
        QStringLiteral("DESCRICAO_STATUS"),
        QStringLiteral("TOTAL_ACRESCIMO"),
        QStringLiteral("TIPENT_DESCRICAO"),
        QStringLiteral("PEDIDO_HASH_CODE"),
    };
    return columns;
}

// Each column the list's footer sums, with the name of its sum.
constexpr std::pair<const char *, const char *> kListaTotals[] = {
    { "TOTAL_PRODUTOS", "SOMA_TOTAL_PRODUTOS" },
    { "TOTAL_DESCONTOS", "SOMA_TOTAL_DESCONTOS" },
    { "TOTAL_PEDIDO", "SOMA_TOTAL_PEDIDO" },
    { "( coalesce(TOTAL_PEDIDO,0) + coalesce(TOTAL_ACRESCIMO,0) )", "SOMA_TOTAL_PEDIDO_LIQUIDO" },
    { "QUANTIDADE_TOTAL", "SOMA_QUANTIDADE_TOTAL" },
    { "QUANTIDADE_ITENS", "SOMA_QUANTIDADE_ITENS" },
};

// Every statement whose rows reach this must select these five columns, including the computed
// TOTAL_PEDIDO_LIQUIDO.
void setMoneyFormats(TDataSetVirtual &pedidos)
{
    for (const char *money :
        { "TOTAL_PRODUTOS", "TOTAL_ACRESCIMO", "TOTAL_DESCONTOS", "TOTAL_PEDIDO", "TOTAL_PEDIDO_LIQUIDO" })
        pedidos.FieldByName(QString::fromLatin1(money))->SetDisplayFormat(QStringLiteral("###,###,##0.00"));
}

TVwsPedidosTotais &withAverageDiscount(TVwsPedidosTotais &totais)
{
    // Discounts as a percentage of the products: products 200 and discounts 30 give 15. When
    // either total is 0 the value is left as it was.
    if (totais.TotalProdutos > 0 && totais.TotalDescontos > 0)
        totais.MediaPercentualDescontos = totais.TotalDescontos / totais.TotalProdutos * 100;
    return totais;
}

// "%...%" for a like condition that finds the text anywhere, its own wildcards taken literally.
QString containsPattern(const QString &text)
{
    // Upper-cased to match the upper() the filter applies to the columns.
    QString escaped = text.toUpper();
    // The backslash is escaped first so that the escapes added next are not doubled: "50%_a"
    // becomes "%50\%\_A%".
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    escaped.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

} // namespace

TDbaListPedidos::TDbaListPedidos()
    : TDbaPersistBase(noTable(), TListCdsWay::Virtual)
{
}

// Must run before each statement is built, or lines and values of the previous one would stay in
// front.
void TDbaListPedidos::newStatement()
{
    FSQL.clear();
    m_values.clear();
}

void TDbaListPedidos::add(const QString &line)
{
    FSQL << line;
}

// The value belongs to a placeholder in this line; since values are bound by position, add calls
// must follow the placeholders' order.
void TDbaListPedidos::add(const QString &line, const QVariant &value)
{
    FSQL << line;
    m_values << value;
}

std::unique_ptr<QSqlQuery> TDbaListPedidos::openShared()
{
    TDBConnection *connection = Connection();
    // The connection may keep a statement for this SQL text inside its transaction; without a
    // connection or such a statement the query is prepared anew.
    QSqlQuery *shared = connection ? connection->TransactionStatement(SQL()) : nullptr;
    if (!shared)
        return open();
    // Binding by index replaces the values of the previous run before the kept statement is
    // executed again.
    for (int i = 0; i < m_values.size(); ++i)
        shared->bindValue(i, m_values.at(i));
    RunRead(*shared);
    // A copy shares the statement and its rows.
    return std::make_unique<QSqlQuery>(*shared);
}

std::unique_ptr<QSqlQuery> TDbaListPedidos::open()
{
    // Values are bound positionally in the order they were collected.
    auto reader = std::make_unique<QSqlQuery>(Prepare(SQL()));
    for (const QVariant &value : m_values)
        reader->addBindValue(value);
    RunRead(*reader);
    return reader;
}

void TDbaListPedidos::SetFilterPedido(const TDbaFilterPedido &FilterPedido)
{
    const TDbaIntervDatas &periodo = FilterPedido.Periodo();
    // Both ends must be above 0: with only the final date set, no period condition is added and
    // every date matches.
    if (periodo.DataInicial() > 0 && periodo.DataFinal() > 0) {
        // Any period type other than tpEntrega filters on the issue date.
        const QString column = FilterPedido.TipoPeriodo() == TDbaTipoPeriodo::tpEntrega ? QStringLiteral("ENTREGA")
                                                                                        : QStringLiteral("EMISSAO");
        add(QStringLiteral("and %1 between ? and ?").arg(column));
        m_values << BindValue(TColumnKind::Date, periodo.DataInicial())
                 << BindValue(TColumnKind::Date, periodo.DataFinal());
    }
    if (!FilterPedido.Cliente().isEmpty()) {
        const QString pattern = containsPattern(FilterPedido.Cliente());
        add(QStringLiteral("and (upper(RAZAO_CLIENTE) like ? escape '\\' or upper(CNPJ_CLIENTE) like ? escape '\\'"
                           " or upper(FANTASIA_CLIENTE) like ? escape '\\')"));
        // The same pattern fills all three placeholders, so a match on any of the three columns
        // selects the order.
        m_values << pattern << pattern << pattern;
    }
    if (FilterPedido.CodigoPedido() > 0)
        add(QStringLiteral("and PEDIDO = ?"), FilterPedido.CodigoPedido());
    if (FilterPedido.CodigoCliente() > 0)
        add(QStringLiteral("and CODIGO_CLIENTE = ?"), FilterPedido.CodigoCliente());
    const QString filial = FilterPedido.CnpjFilial();
    // Empty or "ALL" adds no branch condition.
    if (!filial.isEmpty() && filial != QStringLiteral("ALL"))
        add(QStringLiteral("and CNPJ_FILIAL = ?"), BindValue(TColumnKind::Text, filial));
    if (!FilterPedido.ListaStatus().isEmpty()) {
        QString codes;
        // The status codes are written into the statement text rather than bound, so they go
        // through TSqlIntegerList::Read first; a list it rejects throws TDatabaseError with its
        // error text.
        if (!TSqlIntegerList::Read(FilterPedido.ListaStatus(), codes))
            throw TDatabaseError(TSqlIntegerList::ErrorText(FilterPedido.ListaStatus()));
        add(QStringLiteral("and CODIGO_STATUS in(") + codes + QLatin1Char(')'));
    }
    if (FilterPedido.Colecao() > 0) {
        // A subquery on the order items; group by returns each order once, however many of its
        // products are in the collection.
        add(QStringLiteral("and PEDIDO in("));
        add(QStringLiteral("select PI.PEDIDO"));
        add(QStringLiteral("from PEDIDOS_ITENS PI"));
        add(QStringLiteral("inner join PRODUTOS PR on (PR.PRODUTO = PI.PRODUTO and PR.COLECAO = ?)"),
            FilterPedido.Colecao());
        add(QStringLiteral("group by PI.PEDIDO)"));
    }
}

std::unique_ptr<QSqlQuery> TDbaListPedidos::GetPedidos(const TDbaFilterPedido &FilterPedido)
{
    newStatement();
    add(QStringLiteral("select"));
    for (const QString &column : listColumns())
        add(column + (column == listColumns().constLast() ? QString() : QStringLiteral(",")));
    // The amount due, as the order form and the packing list show it: the
    // discounted products plus the surcharges.
    add(QStringLiteral(",( coalesce(TOTAL_PEDIDO,0) + coalesce(TOTAL_ACRESCIMO,0) ) as TOTAL_PEDIDO_LIQUIDO"));
    add(QStringLiteral("from VWS_PEDIDOS"));
    // The always-true condition gives a where clause, so every filter line can start with "and".
    add(QStringLiteral("where PEDIDO > 0 "));
    // The filter must come before order by, which is added after it.
    SetFilterPedido(FilterPedido);
    add(QStringLiteral("order by"));
    add(QStringLiteral(" PEDIDO"));
    return open();
}

std::unique_ptr<TDataSetVirtual> TDbaListPedidos::GetPedidosCds(const TDbaFilterPedido &FilterPedido)
{
    TDbaReadScope read;
    std::unique_ptr<TDataSetVirtual> dataSet(TDataSetVirtual::ToDataSet(nullptr, GetPedidos(FilterPedido)));
    setMoneyFormats(*dataSet);
    return dataSet;
}

TVwsPedidosTotais TDbaListPedidos::GetPedidosTotais(const TDbaFilterPedido &FilterPedido)
{
    newStatement();
    add(QStringLiteral("select"));
    add(QStringLiteral("  sum(TOTAL_PRODUTOS) as TOTAL_PRODUTOS"));
    add(QStringLiteral(" ,sum(TOTAL_DESCONTOS) as TOTAL_DESCONTOS"));
    add(QStringLiteral(" ,sum(TOTAL_PEDIDO) as TOTAL_PEDIDO"));
    add(QStringLiteral(" ,sum( coalesce(TOTAL_PEDIDO,0) + coalesce(TOTAL_ACRESCIMO,0) ) as TOTAL_PEDIDO_LIQUIDO"));
    add(QStringLiteral(" ,sum(QUANTIDADE_TOTAL) as QUANTIDADE_TOTAL"));
    add(QStringLiteral(" ,sum(QUANTIDADE_ITENS) as QUANTIDADE_ITENS"));
    add(QStringLiteral("from VWS_PEDIDOS"));
    add(QStringLiteral("where PEDIDO > 0 "));
    SetFilterPedido(FilterPedido);
    // The scope is taken after the statement is built and covers running it and reading its one
    // row.
    TDbaReadScope read;
    std::unique_ptr<QSqlQuery> reader = open();

    TVwsPedidosTotais totais;
    // A sum over no matching orders still yields one row, whose nulls read as 0.
    if (reader->next()) {
        const QSqlRecord columns = reader->record();
        const auto sum
            = [&](const char *name) { return reader->value(columns.indexOf(QLatin1String(name))).toDouble(); };
        totais.TotalProdutos = sum("TOTAL_PRODUTOS");
        totais.TotalDescontos = sum("TOTAL_DESCONTOS");
        totais.TotalPedido = sum("TOTAL_PEDIDO");
        totais.TotalPedidoLiquido = sum("TOTAL_PEDIDO_LIQUIDO");
        totais.Quantidade = sum("QUANTIDADE_TOTAL");
        totais.Itens = sum("QUANTIDADE_ITENS");
    }
    return withAverageDiscount(totais);
}

TPedidosLista TDbaListPedidos::GetPedidosLista(const TDbaFilterPedido &FilterPedido)
{
    newStatement();
    add(QStringLiteral("select"));
    for (const QString &column : pedidosListaColumns())
        add(column + QLatin1Char(','));
    add(QStringLiteral("( coalesce(TOTAL_PEDIDO,0) + coalesce(TOTAL_ACRESCIMO,0) ) as TOTAL_PEDIDO_LIQUIDO"));
    // The totals of every filtered order on each row: summed by the engine as
    // GetPedidosTotais sums them, without a second pass.
    for (const auto &[column, total] : kListaTotals)
        add(QStringLiteral(",sum(%1) over () as %2").arg(QLatin1String(column), QLatin1String(total)));
    add(QStringLiteral("from VWS_PEDIDOS_LISTA"));
    add(QStringLiteral("where PEDIDO > 0 "));
    SetFilterPedido(FilterPedido);
    add(QStringLiteral("order by"));
    add(QStringLiteral(" PEDIDO"));

    TPedidosLista lista;
    {
        // The scope ends once the rows are copied, before formats are set and totals read.
        TDbaReadScope read;
        lista.Pedidos.reset(TDataSetVirtual::ToDataSet(nullptr, open()));
    }
    setMoneyFormats(*lista.Pedidos);
    // The totals are read from the first row, since every row carries the same sums; an empty list
    // leaves them unset.
    if (lista.Pedidos->RecordCount() > 0) {
        const auto total
            = [&](const char *name) { return lista.Pedidos->ValueAt(0, QString::fromLatin1(name)).toDouble(); };
        lista.Totais.TotalProdutos = total("SOMA_TOTAL_PRODUTOS");
        lista.Totais.TotalDescontos = total("SOMA_TOTAL_DESCONTOS");
        lista.Totais.TotalPedido = total("SOMA_TOTAL_PEDIDO");
        lista.Totais.TotalPedidoLiquido = total("SOMA_TOTAL_PEDIDO_LIQUIDO");
        lista.Totais.Quantidade = total("SOMA_QUANTIDADE_TOTAL");
        lista.Totais.Itens = total("SOMA_QUANTIDADE_ITENS");
    }
    withAverageDiscount(lista.Totais);
    return lista;
}

std::unique_ptr<QSqlQuery> TDbaListPedidos::GetPedidosItens(int Pedido)
{
    QStringList columns = {
        QStringLiteral("PEDIDO"),
        QStringLiteral("SEQUENCIA"),
        QStringLiteral("PRODUTO"),
        QStringLiteral("DESCRICAO"),
        QStringLiteral("UNIDADE"),
        QStringLiteral("QUANTIDADE"),
        QStringLiteral("VALOR_UNITARIO"),
        QStringLiteral("VALOR_TOTAL"),
        QStringLiteral("TAMANHOS"),
    };
    // Adds TAM01 to TAM15 and GD01 to GD15, thirty columns; position 3 pads to "TAM03".
    for (const char *prefix : { "TAM", "GD" }) {
        for (int position = 1; position <= 15; ++position)
            columns << QString::fromLatin1(prefix) + QStringLiteral("%1").arg(position, 2, 10, QLatin1Char('0'));
    }
    columns << QStringLiteral("TOTAL_ACRESCIMO") << QStringLiteral("FOTO_PRODUTO")
            << QStringLiteral("TIPO_ENTREGA_ITEM") << QStringLiteral("TEITEM_DESCRICAO");

    newStatement();
    add(QStringLiteral("select"));
    for (const QString &column : columns)
        add(column + QLatin1Char(','));
    // A product without a delivery term reads 0 days.
    add(SqlCoalesce(QStringLiteral("TEITEM_DIAS_ENTREGA"), QStringLiteral("0")) + QLatin1Char(','));
    // The colour, which tells apart lines of one reference.
    add(QStringLiteral("(select PRV.DESCRICAO_VARIACAO from PRODUTOS PRV where PRV.PRODUTO = VWS_PEDIDOS_ITENS.PRODUTO)"
                       " as DESCRICAO_VARIACAO"));
    add(QStringLiteral("from VWS_PEDIDOS_ITENS"));
    add(QStringLiteral("where PEDIDO = ?"), Pedido);
    add(QStringLiteral("order by"));
    add(QStringLiteral(" SEQUENCIA"));
    return open();
}

std::unique_ptr<TDataSetVirtual> TDbaListPedidos::GetPedidosItensCds(int Pedido)
{
    TDbaReadScope read;
    return std::unique_ptr<TDataSetVirtual>(TDataSetVirtual::ToDataSet(nullptr, GetPedidosItens(Pedido)));
}

// Every size row of the order, across all its items.
std::unique_ptr<QSqlQuery> TDbaListPedidos::GetPedidosItensGrades(int Pedido)
{
    newStatement();
    add(QStringLiteral("select"));
    add(QStringLiteral("    PEDIDO,"));
    add(QStringLiteral("    SEQUENCIA,"));
    add(QStringLiteral("    PRODUTO,"));
    add(QStringLiteral("    GRADE,"));
    add(QStringLiteral("    QUANTIDADE,"));
    add(QStringLiteral("    TAMANHO"));
    add(QStringLiteral("from VWS_PEDIDOS_ITENS_GRADE"));
    add(QStringLiteral("where PEDIDO = ?"), Pedido);
    return open();
}

// Starts from PRODUTOS_GRADES so each position of the product appears even with no quantity, stock
// or surcharge, each then read as 0.0. Values are added in placeholder order: branch, order,
// sequence, table, product.
std::unique_ptr<QSqlQuery> TDbaListPedidos::GetPedidosItensGrades(
    int Pedido, int Sequencia, const QString &Produto, int AFilialID, int ATabelaID)
{
    newStatement();
    add(QStringLiteral("select"));
    add(QStringLiteral("   PIG.PEDIDO"));
    add(QStringLiteral("  ,PIG.SEQUENCIA"));
    add(QStringLiteral("  ,PRG.PRODUTO"));
    add(QStringLiteral("  ,PRG.GRADE"));
    add(QStringLiteral("  ,coalesce(PIG.QUANTIDADE, 0.0) as QUANTIDADE"));
    add(QStringLiteral("  ,PRG.TAMANHO"));
    add(QStringLiteral("  ,coalesce(PE.ESTOQUE, 0.0) as ESTOQUE"));
    add(QStringLiteral("  ,coalesce(PTG.VALOR_ACRESCIMO, 0.0) as VALOR_ACRESCIMO"));
    add(QStringLiteral("  ,PI.IMAGEM48X48"));
    add(QStringLiteral("from PRODUTOS_GRADES PRG"));
    add(QStringLiteral("left join PRODUTOS_ESTOQUE PE on (PRG.PRODUTO = PE.PRODUTO and"));
    add(QStringLiteral("                                  PRG.GRADE = PE.GRADE and"));
    add(QStringLiteral("                                  PE.FILIAL = ?)"), AFilialID);
    add(QStringLiteral("left join PEDIDOS_ITENS_GRADE PIG on (PRG.PRODUTO = PIG.PRODUTO and"));
    add(QStringLiteral("                                      PRG.GRADE = PIG.GRADE and"));
    add(QStringLiteral("                                      PIG.PEDIDO = ? and"), Pedido);
    add(QStringLiteral("                                      PIG.SEQUENCIA = ?)"), Sequencia);
    add(QStringLiteral("left join PRODUTOS_TABELA_GRADE PTG on (PRG.PRODUTO = PTG.PRODUTO and"));
    add(QStringLiteral("                                        PRG.GRADE = PTG.GRADE and"));
    add(QStringLiteral("                                        PTG.TABELA = ?)"), ATabelaID);
    // The product's picture is repeated on each of its position rows.
    add(QStringLiteral("left join PRODUTO_IMAGENS PI on (PRG.PRODUTO = PI.PRODUTO)"));
    add(QStringLiteral("where PRG.PRODUTO = ?"), BindValue(TColumnKind::Text, Produto));
    add(QStringLiteral("order by PRG.PRODUTO, PRG.GRADE"));
    return open();
}

// DataSet must carry the fields of DefineItensGradesFields, since the first six are written by
// index; Close and CreateDataSet empty it before filling.
void TDbaListPedidos::SetPedidosItensGrades(
    int Pedido, int Sequencia, const QString &Produto, int AFilialID, int ATabelaID, TMemTable &DataSet)
{
    TDbaReadScope read;
    std::unique_ptr<QSqlQuery> reader = GetPedidosItensGrades(Pedido, Sequencia, Produto, AFilialID, ATabelaID);
    const QSqlRecord columns = reader->record();
    const int produto = columns.indexOf(QStringLiteral("PRODUTO"));
    const int grade = columns.indexOf(QStringLiteral("GRADE"));
    const int quantidade = columns.indexOf(QStringLiteral("QUANTIDADE"));
    const int tamanho = columns.indexOf(QStringLiteral("TAMANHO"));
    const int estoqueColumn = columns.indexOf(QStringLiteral("ESTOQUE"));
    const int acrescimoColumn = columns.indexOf(QStringLiteral("VALOR_ACRESCIMO"));
    const int imagem = columns.indexOf(QStringLiteral("IMAGEM48X48"));
    DataSet.Close();
    DataSet.CreateDataSet();
    TMemField *estoque = DataSet.FieldByName(QStringLiteral("ESTOQUE"));
    TMemField *acrescimo = DataSet.FieldByName(QStringLiteral("VALOR_ACRESCIMO"));
    TMemField *foto = DataSet.FieldByName(QStringLiteral("FOTO"));
    while (reader->next()) {
        DataSet.Append();
        // Positions the item has no quantity for have no size row, so the order
        // and the sequence come from the arguments.
        DataSet.Field(0)->SetValue(Pedido);
        DataSet.Field(1)->SetValue(Sequencia);
        DataSet.Field(2)->SetValue(reader->value(produto));
        DataSet.Field(3)->SetValue(reader->value(grade));
        DataSet.Field(4)->SetValue(reader->value(quantidade));
        DataSet.Field(5)->SetValue(reader->value(tamanho));
        estoque->SetValue(reader->value(estoqueColumn));
        acrescimo->SetValue(reader->value(acrescimoColumn));
        // A null picture leaves FOTO null instead of writing an empty value.
        if (!reader->isNull(imagem))
            foto->SetValue(reader->value(imagem));
        DataSet.Post();
    }
    DataSet.First();
    // The quantity display format is set after the rows are filled.
    DataSet.Field(4)->SetDisplayFormat(QStringLiteral("#.###"));
}

// The first six fields must keep this order, because SetPedidosItensGrades writes them by
// position.
void TDbaListPedidos::DefineItensGradesFields(TMemTable &DataSet)
{
    DataSet.AddField(QStringLiteral("PEDIDO"), TFieldType::Integer);
    DataSet.AddField(QStringLiteral("SEQUENCIA"), TFieldType::Integer);
    DataSet.AddField(QStringLiteral("PRODUTO"), TFieldType::String, 50);
    DataSet.AddField(QStringLiteral("GRADE"), TFieldType::Integer);
    DataSet.AddField(QStringLiteral("QUANTIDADE"), TFieldType::Float);
    DataSet.AddField(QStringLiteral("TAMANHO"), TFieldType::String, 15);
    DataSet.AddField(QStringLiteral("ESTOQUE"), TFieldType::Float);
    DataSet.AddField(QStringLiteral("VALOR_ACRESCIMO"), TFieldType::Float);
    DataSet.AddField(QStringLiteral("FOTO"), TFieldType::Graphic);
}

std::unique_ptr<QSqlQuery> TDbaListPedidos::GetExportarPedido()
{
    newStatement();
    add(QStringLiteral("select"));
    for (const QString &column : exportColumns())
        add(QStringLiteral("  ") + column + (column == exportColumns().constLast() ? QString() : QStringLiteral(",")));
    add(QStringLiteral("from VWS_PEDIDOS PE"));
    add(QStringLiteral("left outer join PEDIDOS PED on (PE.PEDIDO = PED.PEDIDO)"));
    add(QStringLiteral("left outer join FILIAIS FI on (PED.CNPJ_FILIAL = FI.CNPJ_FILIAL)"));
    // Orders not yet synchronized, except status 99; GetExportarPedidoCount must use the same
    // conditions to count the same orders.
    add(QStringLiteral("where PE.QVRADM_SINCRONIZADO = 0"));
    add(QStringLiteral("and PE.CODIGO_STATUS <> 99"));
    add(QStringLiteral("order by PE.PEDIDO"));
    return open();
}

std::unique_ptr<TDataSetVirtual> TDbaListPedidos::GetExportarPedidoCds()
{
    TDbaReadScope read;
    return std::unique_ptr<TDataSetVirtual>(TDataSetVirtual::ToDataSet(nullptr, GetExportarPedido()));
}

int TDbaListPedidos::GetExportarPedidoCount()
{
    return TDBConnection::GetCMDInt32(
        QStringLiteral("select count(*) from VWS_PEDIDOS PE where PE.QVRADM_SINCRONIZADO = 0 and PE.CODIGO_STATUS <> 99"));
}

std::unique_ptr<QSqlQuery> TDbaListPedidos::GetExportarPedidoItens(int Pedido)
{
    newStatement();
    // Lines of one product at one unit price are merged: quantities and totals summed, the
    // sequence taken from the highest line, and the grade always 0.
    add(QStringLiteral("select distinct"));
    add(QStringLiteral("     IT.PEDIDO"));
    add(QStringLiteral("    ,max(IT.SEQUENCIA) as SEQUENCIA"));
    add(QStringLiteral("    ,IT.PRODUTO"));
    add(QStringLiteral("    ,sum(IT.QUANTIDADE) as QUANTIDADE"));
    add(QStringLiteral("    ,IT.VALOR_UNITARIO"));
    add(QStringLiteral("    ,sum(IT.VALOR_TOTAL) as VALOR_TOTAL"));
    add(QStringLiteral("    ,PR.DESCRICAO as DESCRICAO_PRODUTO"));
    add(QStringLiteral("    ,PR.UNIDADE as UNIDADE_PRODUTO"));
    add(QStringLiteral("    ,0 as GRADE_PRODUTO"));
    add(QStringLiteral("from PEDIDOS_ITENS IT"));
    add(QStringLiteral("left outer join PRODUTOS PR on (IT.PRODUTO = PR.PRODUTO)"));
    add(QStringLiteral("where IT.PEDIDO = ?"), Pedido);
    add(QStringLiteral("group by"));
    add(QStringLiteral("   IT.PEDIDO"));
    add(QStringLiteral("  ,IT.PRODUTO"));
    add(QStringLiteral("  ,IT.VALOR_UNITARIO"));
    add(QStringLiteral("  ,PR.DESCRICAO"));
    add(QStringLiteral("  ,PR.UNIDADE"));
    // Run for each exported order, so the kept statement is reused with a new order number.
    return openShared();
}

std::unique_ptr<QSqlQuery> TDbaListPedidos::GetExportarPedidoItensGrade(int Pedido, const QString &Produto)
{
    newStatement();
    add(QStringLiteral("select distinct"));
    add(QStringLiteral("  PIG.PRODUTO"));
    // Positions become "gd" and two digits: position 7 gives "gd07"; only positions with a
    // quantity above 0 are listed.
    add(QStringLiteral(" ,('gd' || lpad(PIG.GRADE, 2, '0')) as GRADE"));
    add(QStringLiteral(" ,sum(PIG.QUANTIDADE) as QUANTIDADE"));
    add(QStringLiteral("from PEDIDOS_ITENS_GRADE PIG"));
    add(QStringLiteral("where PIG.PEDIDO = ?"), Pedido);
    add(QStringLiteral("and PIG.PRODUTO = ?"), BindValue(TColumnKind::Text, Produto));
    add(QStringLiteral("and PIG.QUANTIDADE > 0"));
    add(QStringLiteral("group by"));
    add(QStringLiteral("  PIG.PRODUTO"));
    add(QStringLiteral(" ,PIG.GRADE"));
    return openShared();
}
