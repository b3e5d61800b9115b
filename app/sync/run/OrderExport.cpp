/*
 * Uploads the pending orders one at a time. For each order it starts a transaction on the
 * connection, stores its hash code, builds and sends the document, and reads the reply. A positive
 * budget number marks the local order as exported under that number. A refusal clears the stored
 * code, reports the message, adds it to Erros, and stops the loop, so the remaining orders wait
 * for a later run. Run returns the count of pending orders found, not the number sent.
 */
#include "OrderExport.h"

#include "DBConnection.h"
#include "DataSetVirtual.h"
#include "DbaListPedidos.h"
#include "DbaPedidoHashCode.h"
#include "DbaPedidos.h"
#include "MemField.h"
#include "ObjPedidos.h"
#include "OrderDocument.h"
#include "PxyQuiveroAdministrativo.h"
#include "QvrDateTime.h"
#include "SyncLog.h"
#include "SyncRunReport.h"

#include <limits>
#include <memory>
#include <stdexcept>

TOrderExport::TOrderExport(TDBConnection &Connection, TSyncRunReport &Report, TSyncLog &Log)
    : m_connection(Connection)
    , m_report(Report)
    , m_log(Log)
{
}

int TOrderExport::Run(QStringList &Erros)
{
    TDbaListPedidos queries;
    std::unique_ptr<TDataSetVirtual> orders = queries.GetExportarPedidoCds();
    const int count = orders->RecordCount();
    const QString header = QStringLiteral("Exportando \"%1\" Pedido(s)...").arg(count);
    m_report.AddStatusLine(header);
    m_log.Add(header);
    m_report.SetStatusText(header);

    orders->First();
    for (int i = 1; i <= count; ++i, orders->Next()) {
        m_connection.QvrAdmStartTransaction();
        const int pedido = orders->FieldByName(QStringLiteral("PEDIDO"))->AsInteger();
        const QString label = QStringLiteral("Pedido: %1").arg(pedido);
        // Stored before the first send: every resend then carries the same code.
        TDbaPedidoHashCode::SetPedidoHashCode(
            pedido, orders->FieldByName(QStringLiteral("PEDIDO_HASH_CODE"))->AsString());

        const QString document = TOrderDocument::Build(*orders, m_connection.UserName());
        QString answer;
        {
            TQvrSrvXmlOrcamentosClient client(m_connection.GetDbxQuiveroDSAdm());
            answer = client.SetXml(document.trimmed());
        }
        const TOrderDocument::TReply reply = TOrderDocument::ReadReply(answer);
        // Every answer is reported with its number, including a refusal, before erro is checked.
        m_report.OrderAnswered(pedido, reply.Orcamento);

        if (!reply.Erro.isEmpty()) {
            // Refused: nothing was created on the server, so the order may be changed again.
            TDbaPedidoHashCode::ClearPedidoHashCode(pedido);
            m_report.OrderRefused(reply.Erro);
            Erros << reply.Erro;
            // The returned count still includes the orders after this one, which are not sent.
            break;
        }
        // The number must fit in the int it is cast to below, or it is rejected instead of stored.
        if (reply.Orcamento > std::numeric_limits<qint32>::max())
            throw std::runtime_error(
                QStringLiteral("O servidor respondeu ao %1 com um número de orçamento inválido: %2.")
                    .arg(label)
                    .arg(reply.Orcamento)
                    .toStdString());
        // With no erro and a number of 0 (missing or not numeric), the order is left as it was.
        if (reply.Orcamento > 0) {
            TObjPedidos order;
            TDbaPedidos table;
            table.SetObject(&order);
            order.SetPedido(pedido);
            // An order no longer found locally is not marked.
            if (table.Select()) {
                order.SetExportacao(TQvrDateTime::Now());
                order.SetQvradmOrcamento(int(reply.Orcamento));
                order.SetQvradmSincronizado(1);
                table.Update(); // not marked: sent again next run, and recognised by its code
            }
        }
        m_report.SetStatusText(label + QStringLiteral("  (%1/%2)").arg(i).arg(count));
    }
    return count;
}
