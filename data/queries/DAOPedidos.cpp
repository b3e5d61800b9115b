/*
 * Builds and runs the order SQL used by the order screens. The statement builders return a text
 * with its bound values for callers to open, while the other methods read or write through
 * TDbaStatement, under a TDbaReadScope for reads or a TDbaTransaction for grouped writes. Order
 * totals pass through TTotaisPedido, so the figures shown follow one discount and surcharge rule.
 * The delivery methods move lines from a delivery back to the order it was split from and keep the
 * PEDIDOS_DIVISAO link in step.
 */
#include "DAOPedidos.h"

#include "DBConnection.h"
#include "DataSetVirtual.h"
#include "DbaPersistBase.h"
#include "DbaReadScope.h"
#include "DbaTransaction.h"
#include "LookupBinding.h"
#include "TotaisPedido.h"

#include <QSqlRecord>
#include <QStringList>

namespace {

// Binds a string as a text column, the same way the persistence classes bind it.
QVariant text(const QString &value)
{
    return TDbaPersistBase::BindValue(TColumnKind::Text, value);
}

// Joins the query lines with CR LF and trims only the ends of the result, so the inner spacing is
// kept.
QString lines(const QStringList &parts)
{
    return parts.join(QStringLiteral("\r\n")).trimmed();
}

} // namespace

// The values follow the order of the marks: the table in the price join, the branch in the stock
// join, then the reference in the where clause. Left joins keep a variation with no price or
// stock, and coalesce turns those to 0.
TSqlStatement TDAOPedidos::GetSQLProdutoVariacao(int AFilialID, const QString &AReferencia, int ATabela)
{
    return { lines({
                 QStringLiteral("select"),
                 QStringLiteral("  PR.PRODUTO,"),
                 QStringLiteral("  PR.DESCRICAO,"),
                 QStringLiteral("  PR.CODIGO_VARIACAO,"),
                 QStringLiteral("  PR.DESCRICAO_VARIACAO,"),
                 QStringLiteral("  PR.DESCRICAO,"),
                 QStringLiteral("  PR.UNIDADE,"),
                 QStringLiteral("  coalesce(PT.VALOR, 0) as VALOR,"),
                 QStringLiteral("  coalesce(PE.ESTOQUE, 0) as ESTOQUE,"),
                 QStringLiteral("  PI.IMAGEM48X48"),
                 QStringLiteral("from PRODUTOS PR"),
                 QStringLiteral("left join PRODUTOS_TABELA PT on (PR.PRODUTO = PT.PRODUTO and PT.TABELA = ?)"),
                 QStringLiteral("left join PRODUTOS_ESTOQUE PE on (PR.PRODUTO = PE.PRODUTO and"),
                 QStringLiteral("                                  PE.GRADE = 0 and"),
                 QStringLiteral("                                  PE.FILIAL = ?)"),
                 QStringLiteral("left join PRODUTO_IMAGENS PI on (PR.PRODUTO = PI.PRODUTO)"),
                 QStringLiteral("where PR.REFERENCIA = ?"),
                 QStringLiteral("and PR.REFERENCIA_BASE = 0"),
                 QStringLiteral("and PR.ATIVO = 1"),
                 QStringLiteral("order by PR.REFERENCIA, PR.PRODUTO"),
             }),
        { ATabela, AFilialID, text(AReferencia) } };
}

// The marks are, in order: branch (stock join), order (item join), table (surcharge join) and
// reference. Each product yields one row per grade position. Positions with no stock, no item in
// this order or no surcharge still appear, with 0.0 from coalesce.
TSqlStatement TDAOPedidos::GetSQLProdutoVariacao(
    int AFilialID, int APedidoID, int ATabelaID, const QString &AReferencia)
{
    return { lines({
                 QStringLiteral("select"),
                 QStringLiteral("  PR.PRODUTO,"),
                 QStringLiteral("  PG.GRADE,"),
                 QStringLiteral("  PG.TAMANHO,"),
                 QStringLiteral("  coalesce(PIG.QUANTIDADE, 0.0) as QUANTIDADE,"),
                 QStringLiteral("  coalesce(PE.ESTOQUE, 0.0) as ESTOQUE,"),
                 QStringLiteral("  coalesce(PTG.VALOR_ACRESCIMO, 0.0) as VALOR_ACRESCIMO"),
                 QStringLiteral("from PRODUTOS PR"),
                 QStringLiteral("left join PRODUTOS_GRADES PG on (PR.PRODUTO = PG.PRODUTO)"),
                 QStringLiteral("left join PRODUTOS_ESTOQUE PE on (PG.PRODUTO = PE.PRODUTO and"),
                 QStringLiteral("                                  PG.GRADE = PE.GRADE and"),
                 QStringLiteral("                                  PE.FILIAL = ?)"),
                 QStringLiteral("left join PEDIDOS_ITENS PI on (PI.PEDIDO = ? and PI.PRODUTO = PG.PRODUTO)"),
                 QStringLiteral("left join PEDIDOS_ITENS_GRADE PIG on (PIG.PEDIDO = PI.PEDIDO and"),
                 QStringLiteral("                                      PIG.SEQUENCIA = PI.SEQUENCIA and"),
                 QStringLiteral("                                      PG.PRODUTO = PIG.PRODUTO and"),
                 QStringLiteral("                                      PG.GRADE = PIG.GRADE)"),
                 QStringLiteral("left join PRODUTOS_TABELA_GRADE PTG on (PG.PRODUTO = PTG.PRODUTO and"),
                 QStringLiteral("                                        PG.GRADE = PTG.GRADE and"),
                 QStringLiteral("                                        PTG.TABELA = ?)"),
                 QStringLiteral("where PR.REFERENCIA = ?"),
                 QStringLiteral("and PR.REFERENCIA_BASE = 0"),
                 QStringLiteral("and PR.ATIVO = 1"),
                 QStringLiteral("order by PR.REFERENCIA, PR.PRODUTO, PG.GRADE"),
             }),
        { AFilialID, APedidoID, ATabelaID, text(AReferencia) } };
}

// The product code is bound as text, and the order number as an integer.
TSqlStatement TDAOPedidos::GetSQLSequenciaItem(int APedidoID, const QString &AItemID)
{
    return { lines({
                 QStringLiteral("select PI.SEQUENCIA, PI.QUANTIDADE"),
                 QStringLiteral("from PEDIDOS_ITENS PI"),
                 QStringLiteral("where PI.PEDIDO = ?"),
                 QStringLiteral("and PI.PRODUTO = ?"),
                 QStringLiteral("order by PI.PEDIDO, PI.PRODUTO"),
             }),
        { APedidoID, text(AItemID) } };
}

// The outputs are set first, so they keep -1 and 0 when no row comes back. Only the first row is
// read, and its columns are found by name, so a change in the select's column order does not break
// the read.
void TDAOPedidos::GetPedidoItem(int APedidoID, const QString &AItemID, int &ASequencia, double &AQuantidade)
{
    ASequencia = -1;
    AQuantidade = 0;
    TDbaReadScope read;
    std::unique_ptr<QSqlQuery> reader = TDbaStatement::Open(GetSQLSequenciaItem(APedidoID, AItemID));
    if (reader->next()) {
        const QSqlRecord columns = reader->record();
        ASequencia = reader->value(columns.indexOf(QStringLiteral("SEQUENCIA"))).toInt();
        AQuantidade = reader->value(columns.indexOf(QStringLiteral("QUANTIDADE"))).toDouble();
    }
}

void TDAOPedidos::Totais(int APedidoID, int &ANumItens, double &AQtdeItens, double &ATotalItens, double &ADesconto,
    double &ATotalLiquido, double &ATotalAcrescimo)
{
    ANumItens = 0;
    AQtdeItens = 0;
    ATotalItens = 0;
    ADesconto = 0;
    ATotalLiquido = 0;
    ATotalAcrescimo = 0;
    // Non-positive order numbers stop here, before any read, with every figure left at 0.
    if (APedidoID <= 0)
        return;

    // The view is grouped by order, so an order without lines yields no row and the item figures
    // stay 0. The value total is summed line by line through SqlCentavos.
    TDbaReadScope read;
    // Each line counts as shown, in cents, and in doubles: no stored value overflows the sums.
    std::unique_ptr<QSqlQuery> items = TDbaStatement::Open(
        { QStringLiteral("select  count(PEI.SEQUENCIA),  sum(cast(PEI.QUANTIDADE as double precision)),  sum(%1),"
                         "  sum(PEI.TOTAL_ACRESCIMO) from VWS_PEDIDOS_ITENS PEI where PEI.PEDIDO = ?"
                         " group by PEI.PEDIDO")
                .arg(TTotaisPedido::SqlCentavos(QStringLiteral("cast(PEI.VALOR_TOTAL as double precision)"))),
            { APedidoID } });
    if (items->next()) {
        ANumItens = items->value(0).toInt();
        AQtdeItens = items->value(1).toDouble();
        ATotalItens = items->value(2).toDouble();
        ATotalAcrescimo = items->value(3).toDouble();
    }
    const double percent = TDbaStatement::Value(
        { QStringLiteral("select PE.PER_DESC from PEDIDOS PE"
                         " where PE.PEDIDO = ? order by PE.PEDIDO"),
            { APedidoID } }).toDouble();
    // The raw sums are replaced by the figures TTotaisPedido derives from the items total, the
    // percentage and the surcharge. These are the product total, surcharge, discount and net
    // value.
    const TTotaisPedido totais = TTotaisPedido::Calcular(ATotalItens, percent, ATotalAcrescimo);
    ATotalItens = totais.Produtos;
    ATotalAcrescimo = totais.Acrescimo;
    ADesconto = totais.Desconto;
    ATotalLiquido = totais.Liquido;
}

bool TDAOPedidos::RecalularTabelaPreco(int APedidoID, int ATabela)
{
    if (APedidoID <= 0)
        return false;
    // The header's table and its items' prices change together or not at all.
    TDbaTransaction transaction;
    // A transaction is already open here, so neither Execute commits on its own. The && chain
    // stops at the first false, so the procedure runs only after the header holds the new table,
    // and Commit runs only if both succeeded.
    return transaction.IsActive()
        && TDbaStatement::Execute(
            { QStringLiteral("update PEDIDOS set TABELA = ? where PEDIDO = ?"), { ATabela, APedidoID } })
        && TDbaStatement::Execute({ QStringLiteral("execute procedure P_PEDIDO_TABELA(?)"), { APedidoID } })
        && transaction.Commit();
}

void TDAOPedidos::TiposEntregas(QObject *AOwner, TLookupBinding &AComboBox)
{
    TDbaReadScope read;
    // The reader is turned into a list owned by AOwner. The combo box shows TIPENT_DESCRICAO and
    // keys on TIPO_ENTREGA_ID.
    TDataSetVirtual *list = TDataSetVirtual::ToDataSet(AOwner,
        TDbaStatement::Open({ QStringLiteral("select TIPO_ENTREGA_ID, TIPENT_DESCRICAO from TIPOS_ENTREGAS"
                                             " order by TIPO_ENTREGA_ID"),
            {} }));
    AComboBox.ListSource = list;
    AComboBox.ListField = QStringLiteral("TIPENT_DESCRICAO");
    AComboBox.ListFieldIndex = 0;
    AComboBox.KeyField = QStringLiteral("TIPO_ENTREGA_ID");
    // Preselects the first row's first column, which is the lowest id because of the order by. An
    // empty list leaves the key null.
    AComboBox.KeyValue = list->IsEmpty() ? QVariant() : list->ValueAt(0, 0);
}

int TDAOPedidos::GetSequenciaMax(int APedidoID)
{
    // This is the base that DevolverItensEntrega numbers returned lines after.
    return TDBConnection::GetCMDInt32(
        { QStringLiteral("select max(PDI.SEQUENCIA) from PEDIDOS_ITENS PDI  where PDI.PEDIDO = ?"), { APedidoID } });
}

QString TDAOPedidos::GetEntregasVinculadas(int APedidoID)
{
    // list(distinct ..., ',') folds the destination numbers into one value. Text decodes it when
    // it arrives as bytes, and no row gives a null value, which becomes empty text.
    return TDbaStatement::Text(TDbaStatement::Value(
        { QStringLiteral("select list(distinct PEDIDO_DESTINO, ',') from PEDIDOS_DIVISAO where PEDIDO_ORIGEM = ?"),
            { APedidoID } }));
}

int TDAOPedidos::GetPedidoOrigem(int APedidoID)
{
    // Only the first row is read. No row gives null, which toInt makes 0.
    return TDbaStatement::Value(
        { QStringLiteral("select PEDIDO_ORIGEM from PEDIDOS_DIVISAO where PEDIDO_DESTINO = ?"), { APedidoID } })
        .toInt();
}

bool TDAOPedidos::DevolverItensEntrega(int APedidoEntrega, int APedidoOrigem, QString *AError)
{
    TDbaTransaction transaction;
    // Nothing is read or written when the transaction could not start. The transaction's own error
    // text is handed back instead.
    if (!transaction.IsActive()) {
        if (AError)
            *AError = transaction.Error();
        return false;
    }
    // The sequences are collected, and the reader is closed at the end of this block, before any
    // insert runs.
    QList<int> sequencias;
    {
        std::unique_ptr<QSqlQuery> itens = TDbaStatement::Open(
            { QStringLiteral("select SEQUENCIA from PEDIDOS_ITENS where PEDIDO = ? order by SEQUENCIA"),
                { APedidoEntrega } });
        while (itens->next())
            sequencias << itens->value(0).toInt();
    }
    int sequencia = GetSequenciaMax(APedidoOrigem);
    for (const int origem : std::as_const(sequencias)) {
        ++sequencia;
        // The sizes are copied from the stored rows, so their surcharges go back too.
        const TSqlStatement statements[] = {
            { QStringLiteral("insert into PEDIDOS_ITENS (PEDIDO, SEQUENCIA, PRODUTO, QUANTIDADE, VALOR_UNITARIO,"
                             " VALOR_TOTAL) select ?, ?, PRODUTO, QUANTIDADE, VALOR_UNITARIO, VALOR_TOTAL"
                             " from PEDIDOS_ITENS where PEDIDO = ? and SEQUENCIA = ?"),
                { APedidoOrigem, sequencia, APedidoEntrega, origem } },
            { QStringLiteral("insert into PEDIDOS_ITENS_GRADE (PEDIDO, SEQUENCIA, PRODUTO, GRADE, QUANTIDADE,"
                             " VALOR_UNITARIO) select ?, ?, PRODUTO, GRADE, QUANTIDADE, VALOR_UNITARIO"
                             " from PEDIDOS_ITENS_GRADE where PEDIDO = ? and SEQUENCIA = ?"),
                { APedidoOrigem, sequencia, APedidoEntrega, origem } },
        };
        // Both inserts copy the rows with insert ... select from the delivery, item first and then
        // its sizes. On the first statement Write does not report as Failure::None, the method
        // returns before Commit, with AError handed to Write.
        for (const TSqlStatement &statement : statements) {
            if (TDbaStatement::Write(statement, AError) != TDbaStatement::Failure::None)
                return false;
        }
    }
    // The link is removed only after every line was copied, within the same transaction.
    if (TDbaStatement::Write(
            { QStringLiteral("delete from PEDIDOS_DIVISAO where PEDIDO_DESTINO = ?"), { APedidoEntrega } }, AError)
        != TDbaStatement::Failure::None)
        return false;
    // A failed commit also reports the transaction's error text through AError.
    if (!transaction.Commit()) {
        if (AError)
            *AError = transaction.Error();
        return false;
    }
    return true;
}

QString TDAOPedidos::BloqueioAlteracao(int APedidoID)
{
    TDbaReadScope read;
    std::unique_ptr<QSqlQuery> pedido = TDbaStatement::Open(
        { QStringLiteral("select QVRADM_SINCRONIZADO, PEDIDO_HASH_CODE from PEDIDOS where PEDIDO = ?"),
            { APedidoID } });
    // An order that does not exist has no lock, so the result is empty.
    if (!pedido->next())
        return QString();
    // The synchronised flag takes precedence: an order that is both synchronised and holds a code
    // reports only the first message.
    if (pedido->value(0).toInt() == 1)
        return QStringLiteral("Pedido Sincronizado!");
    // The code is read through Text because it may arrive as bytes. Any non-empty code locks the
    // order.
    if (!TDbaStatement::Text(pedido->value(1)).isEmpty())
        return QStringLiteral("Pedido Enviado, Aguardando Confirmação do Quivero Administrativo!");
    return QString();
}

QString TDAOPedidos::MensagemBloqueio(const QString &ABloqueio)
{
    return QStringLiteral("Operação Inválida! ") + ABloqueio;
}

QString TDAOPedidos::GetPedidosCliente(int ACliente)
{
    TDbaReadScope read;
    // Orders point to the customer by document, so the join matches CLIENTES.CNPJ to
    // PEDIDOS.CNPJ_CLIENTE. The numbers come in ascending order.
    std::unique_ptr<QSqlQuery> pedidos = TDbaStatement::Open(
        { QStringLiteral("select PE.PEDIDO from PEDIDOS PE inner join CLIENTES CL on (CL.CNPJ = PE.CNPJ_CLIENTE)"
                         " where CL.CLIENTE = ? order by PE.PEDIDO"),
            { ACliente } });
    QStringList numeros;
    while (pedidos->next())
        numeros << pedidos->value(0).toString();
    return numeros.join(QStringLiteral(", "));
}

bool TDAOPedidos::MudarDocumentoCliente(const QString &AAnterior, const QString &ANovo, QString *AError)
{
    // The new document is bound first and the old one second, matching the order of the marks.
    // Both are bound as text.
    return TDbaStatement::Write({ QStringLiteral("update PEDIDOS set CNPJ_CLIENTE = ? where CNPJ_CLIENTE = ?"),
                                    { text(ANovo), text(AAnterior) } },
               AError)
        == TDbaStatement::Failure::None;
}
