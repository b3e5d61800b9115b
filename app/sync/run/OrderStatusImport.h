#pragma once

#include <QString>

class TMemTable;
class TSyncRun;

// The progress of a sent order as the back office reports it.
struct TOrderProgress {
    int Pedido = 0; // local order (QVRREP_PEDIDO)
    int CodigoPedido = 0; // back-office order
    double EmissaoPedido = 0;
    double EntregaPedido = 0;
    double DataConclusao = 0;
    double DataExpedicao = 0;
    double DataFaturamento = 0;
    double DataCancelamento = 0;
    QString NotaFiscal;
    QString ChaveAcessoNfe;
    QString MovimentoCancelamento;
    QString UsuarioCancelamento;
    int CodigoOp = 0;
    int LoteOp = 0;
    double EmissaoOp = 0;

    // One server row; dates on day 0 read as not reached.
    static TOrderProgress FromRow(const TMemTable &row);
    // 0 pending, 1 order, 2 in production, 3 shipped, 4 invoiced, 5 cancelled.
    int Status() const;
};

// The status and history of the orders sent, as the back office moved them on.
void ImportStatusPedidos(TSyncRun &run);
