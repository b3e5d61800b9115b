/*
 * Imports the server's progress for orders already turned into budgets. It fetches one row per
 * budget in the local list and turns each row into a TOrderProgress. For every stage reached it
 * inserts an event, then sets the order's status, all through one TRowBatch. Events and Status use
 * the same stage rules and numbers 1 to 5, and a later stage outranks an earlier one.
 */
#include "OrderStatusImport.h"

#include "DBConnection.h"
#include "DataSetVirtual.h"
#include "DbaCommon.h"
#include "DbaPedidosEventos.h"
#include "DisplayFormat.h"
#include "MemField.h"
#include "ObjPedidosEventos.h"
#include "PxyQuiveroAdministrativo.h"
#include "RowBatch.h"
#include "SyncLog.h"
#include "SyncRun.h"
#include "SyncRunReport.h"

#include <memory>

namespace {

// A date whose day is 30/12/1899 (day 0) was not reached.
double reached(double date)
{
    // Dates are day counts from 30/12/1899. Any value in [0, 1) is day 0 with a time part and
    // becomes 0, so the "> 0" tests treat it as not reached. For example, 0.5 becomes 0, while
    // 45000.25 is kept.
    return date >= 0 && date < 1 ? 0 : date;
}

double date(const TMemTable &row, const char *name)
{
    return reached(row.FieldByName(QLatin1String(name))->AsDateTime());
}

QString text(const TMemTable &row, const char *name)
{
    return row.FieldByName(QLatin1String(name))->AsString().trimmed();
}

int integer(const TMemTable &row, const char *name)
{
    return row.FieldByName(QLatin1String(name))->AsInteger();
}

QString shortDate(double value)
{
    return TDisplayFormat::FormatDateTime(QStringLiteral("dd/mm/yyyy"), value);
}

struct TEvent {
    int status;
    double data;
    QString observacao;
};

// Returns the events in stage order, one for each stage whose date is set. Stage 1 also needs the
// order code, and stage 4 also needs the access key.
std::vector<TEvent> events(const TOrderProgress &p)
{
    std::vector<TEvent> list;
    if (p.EmissaoPedido > 0 && p.CodigoPedido > 0) {
        QString text
            = QStringLiteral("Pedido Gerado: %1  Entrega: %2").arg(p.CodigoPedido).arg(shortDate(p.EntregaPedido));
        if (p.DataConclusao > 0)
            text += QStringLiteral("  Conclusão: ") + shortDate(p.DataConclusao);
        list.push_back({ 1, p.EmissaoPedido, text });
    }
    if (p.EmissaoOp > 0)
        list.push_back(
            { 2, p.EmissaoOp, QStringLiteral("Ordem de Produção: %1\r\nLote: %2").arg(p.CodigoOp).arg(p.LoteOp) });
    // An event needs a remark: without one the shipping would never show in the history.
    if (p.DataExpedicao > 0)
        list.push_back({ 3, p.DataExpedicao, QStringLiteral("Expedição: ") + shortDate(p.DataExpedicao) });
    if (p.DataFaturamento > 0 && !p.ChaveAcessoNfe.isEmpty())
        list.push_back({ 4, p.DataFaturamento,
            QStringLiteral("Nota Fiscal: ") + p.NotaFiscal + QStringLiteral("\r\nChave de Acesso: ")
                + p.ChaveAcessoNfe });
    if (p.DataCancelamento > 0)
        list.push_back({ 5, p.DataCancelamento,
            QStringLiteral("Motivo: ") + p.MovimentoCancelamento + QStringLiteral("\r\nCancelado p/: ")
                + p.UsuarioCancelamento });
    return list;
}

} // namespace

TOrderProgress TOrderProgress::FromRow(const TMemTable &row)
{
    TOrderProgress p;
    p.Pedido = integer(row, "QVRREP_PEDIDO");
    p.CodigoPedido = integer(row, "CODIGO_PEDIDO");
    p.EmissaoPedido = date(row, "EMISSAO_PEDIDO");
    p.EntregaPedido = date(row, "ENTREGA_PEDIDO");
    p.DataConclusao = date(row, "DATA_CONCLUSAO");
    p.DataExpedicao = date(row, "DATA_EXPEDICAO");
    p.DataFaturamento = date(row, "DATA_FATURAMENTO");
    p.DataCancelamento = date(row, "DATA_CANCELAMENTO");
    p.NotaFiscal = text(row, "NOTA_FISCAL");
    p.ChaveAcessoNfe = text(row, "CHAVE_ACESSO_NFE");
    p.MovimentoCancelamento = text(row, "MOVIMENTO_CANCELAMENTO");
    p.UsuarioCancelamento = text(row, "USUARIO_CANCELAMENTO");
    p.CodigoOp = integer(row, "CODIGO_OP");
    p.LoteOp = integer(row, "LOTE_OP");
    p.EmissaoOp = date(row, "EMISSAO_OP");
    return p;
}

// Checks the stages from the last to the first. A cancelled and invoiced order gives 5. An invoice
// date without an access key falls through, so a shipped order then gives 3. A positive order code
// without an issue date gives 1 even though events() makes no stage 1 event.
int TOrderProgress::Status() const
{
    if (DataCancelamento > 0)
        return 5;
    if (DataFaturamento > 0 && !ChaveAcessoNfe.isEmpty())
        return 4;
    if (DataExpedicao > 0)
        return 3;
    if (EmissaoOp > 0)
        return 2;
    return CodigoPedido > 0 ? 1 : 0;
}

void ImportStatusPedidos(TSyncRun &run)
{
    run.Report().SetStatusText(QStringLiteral("Filtrando Dados do Servidor. Aguarde..."));
    TDbaCommon common;
    const QString lista = common.GetListaOrcamentos(run.Options.AtualizaTodos);
    std::unique_ptr<TDataSetVirtual> rows;
    {
        // The client is closed before the rows are used. The rows are owned by the unique_ptr.
        TQvrSrvDbaQvrAdmPedidosClient client(run.Connection().GetDbxQuiveroDSAdm(), false);
        client.SetIsOrcamentoGerado(true);
        client.SetListaOrcamento(lista);
        rows.reset(client.GetOrcamentos(run.CodigoVendedor()));
        client.Close();
    }
    // A null result counts as zero rows, and the loop is skipped.
    const int count = rows ? rows->RecordCount() : 0;
    const QString header = QStringLiteral("Importando \"%1\" Status do(s) Pedido(s)...").arg(count);
    run.Report().AddStatusLine(header);
    run.Log().Add(header);

    TObjPedidosEventos evento;
    TDbaPedidosEventos eventos;
    eventos.SetObject(&evento);
    TRowBatch batch(run.Connection());
    if (count > 0) {
        int i = 0;
        for (rows->First(); !rows->Eof(); rows->Next()) {
            ++i;
            const TOrderProgress progress = TOrderProgress::FromRow(*rows);
            // An event stored by an earlier run refuses the insert: it is kept as it was.
            for (const TEvent &event : events(progress)) {
                evento.Default();
                evento.SetPedido(progress.Pedido);
                evento.SetStatus(qint16(event.status));
                evento.SetData(event.data);
                evento.SetObservacao(event.observacao);
                batch.Row([&] { return eventos.Insert(); });
            }
            // The status is set for every row, even one with no events. In that case it can be set
            // to 0.
            batch.Row([&] {
                common.SetStatusPedido(progress.Pedido, progress.CodigoPedido, progress.Status());
                return true;
            });
            run.Report().SetStatusText(header + QStringLiteral("  (%1/%2)").arg(i).arg(count));
        }
    }
    // Commits what the last partial batch still holds.
    batch.Commit();
    run.Log().Add(QString());
    run.Report().StepProgress();
}
