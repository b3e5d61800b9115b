/*
 * Writes an order's delivery date and splits chosen lines of an order into a new order, through
 * TDbaStatement. GerarEntrega does its checks and reads first, then builds the whole list of
 * writes and runs them in order inside one TDbaTransaction, committing only when every write
 * succeeded.
 */
#include "DbaPedidoEntregas.h"

#include "DatabaseError.h"
#include "DbaStatement.h"
#include "DbaTransaction.h"

namespace {

// Stores the reason when the caller asked for one and returns false, which GerarEntrega's int
// result turns into 0.
bool fail(QString *AError, const QString &AText)
{
    if (AError)
        *AError = AText;
    return false;
}

} // namespace

bool TDbaPedidoEntregas::AtualizarEntrega(int APedido, const QDate &AEntrega, QString *AError)
{
    // AError goes straight to Write; the result is true only when Write reports Failure::None.
    return TDbaStatement::Write(
               { QStringLiteral("update PEDIDOS set ENTREGA = ? where PEDIDO = ?"), { AEntrega, APedido } }, AError)
        == TDbaStatement::Failure::None;
}

int TDbaPedidoEntregas::GerarEntrega(
    int APedidoOrigem, const QDate &AEntrega, const QList<int> &ASequencias, QString *AError)
{
    TDbaTransaction transaction;
    // Nothing is read or written when the transaction could not start.
    if (!transaction.IsActive())
        return fail(AError, transaction.Error());
    int novo = 0;
    try {
        // Checked first because the header copy below is an insert from a select: a missing origin
        // would insert no row rather than fail.
        if (TDbaStatement::Value({ QStringLiteral("select count(*) from PEDIDOS where PEDIDO = ?"), { APedidoOrigem } })
                .toInt()
            == 0)
            return fail(AError, QStringLiteral("Pedido %1 não encontrado.").arg(APedidoOrigem));
        // The new number is taken from the SEQ_PEDIDOS generator before any write, so every
        // statement below can use it.
        novo = TDbaStatement::Value({ QStringLiteral("select gen_id(SEQ_PEDIDOS, 1) from rdb$database"), {} }).toInt();
    } catch (const TDatabaseError &error) {
        return fail(AError, error.Message());
    }
    QList<TSqlStatement> statements;
    statements << TSqlStatement { QStringLiteral(
                                      "insert into PEDIDOS (PEDIDO, EMISSAO, ENTREGA, CNPJ_CLIENTE, COND_PGTO, "
                                      "TIPO_COBRANCA, TABELA, VENDEDOR, PER_DESC, OBSERVACOES, EXPORTACAO, "
                                      "QVRADM_PEDIDO, QVRADM_ORCAMENTO, QVRADM_SINCRONIZADO, CNPJ_FILIAL, STATUS, "
                                      "TIPO_ENTREGA, PEDIDO_HASH_CODE) select ?, EMISSAO, ?, CNPJ_CLIENTE, COND_PGTO, "
                                      "TIPO_COBRANCA, TABELA, VENDEDOR, PER_DESC, OBSERVACOES, EXPORTACAO, 0, 0, 0, "
                                      "CNPJ_FILIAL, STATUS, TIPO_ENTREGA, null from PEDIDOS where PEDIDO = ?"),
        { novo, AEntrega, APedidoOrigem } };
    int sequencia = 0;
    for (const int origem : ASequencias) {
        ++sequencia;
        statements << TSqlStatement { QStringLiteral(
                                          "insert into PEDIDOS_ITENS (PEDIDO, SEQUENCIA, PRODUTO, QUANTIDADE, "
                                          "VALOR_UNITARIO, VALOR_TOTAL) select ?, ?, PRODUTO, QUANTIDADE, "
                                          "VALOR_UNITARIO, VALOR_TOTAL from PEDIDOS_ITENS where PEDIDO = ? and "
                                          "SEQUENCIA = ?"),
            { novo, sequencia, APedidoOrigem, origem } };
        // The grade rows are moved, not copied, to the new line before the origin line is deleted,
        // so the sizes leave the origin together with their line.
        statements << TSqlStatement {
            QStringLiteral(
                "update PEDIDOS_ITENS_GRADE set PEDIDO = ?, SEQUENCIA = ? where PEDIDO = ? and SEQUENCIA = ?"),
            { novo, sequencia, APedidoOrigem, origem }
        };
        statements << TSqlStatement { QStringLiteral("delete from PEDIDOS_ITENS where PEDIDO = ? and SEQUENCIA = ?"),
            { APedidoOrigem, origem } };
    }
    // The upsert keeps a single link row per origin and destination pair.
    statements << TSqlStatement { QStringLiteral(
                                      "update or insert into PEDIDOS_DIVISAO (PEDIDO_ORIGEM, PEDIDO_DESTINO) "
                                      "values (?, ?) matching (PEDIDO_ORIGEM, PEDIDO_DESTINO)"),
        { APedidoOrigem, novo } };
    // The first failing write ends the loop and returns 0 without committing.
    for (const TSqlStatement &statement : std::as_const(statements)) {
        if (TDbaStatement::Write(statement, AError) != TDbaStatement::Failure::None)
            return 0;
    }
    if (!transaction.Commit())
        return fail(AError, transaction.Error());
    return novo;
}
