/*
 * Imports customers with their addresses and phones, then replaces the overdue receivables. For
 * each customer row, RunImportStep upserts the record; afterRow then tells the server the local
 * code the customer got and fetches its phones, writing the address from the row at once. With a
 * pool those two calls run on parallel connections and the row waits in m_pending, at most twice
 * the connections deep, until finishOldest writes its phones. Log entries for phones written late
 * are inserted at the row's mark, so the log still reads in row order.
 */
#include "CustomerImport.h"

#include "BackOfficeConnection.h"
#include "DBConnection.h"
#include "DataSetVirtual.h"
#include "DatabaseError.h"
#include "DbaClientes.h"
#include "DbaClientesReceber.h"
#include "DbaCommon.h"
#include "DbaEnderecos.h"
#include "DbaTelefones.h"
#include "MemField.h"
#include "ObjClientes.h"
#include "ObjClientesReceber.h"
#include "ObjEnderecos.h"
#include "ObjTelefones.h"
#include "PxyQuiveroAdministrativo.h"
#include "QvrLibCmmFuncoes.h"
#include "RemoteCallPool.h"
#include "RowBatch.h"
#include "SyncRun.h"
#include "SyncRunReport.h"

#include <QThread>

#include <algorithm>
#include <climits>
#include <deque>
#include <memory>

namespace {

std::unique_ptr<TDataSetVirtual> owned(TDataSetVirtual *rows)
{
    return std::unique_ptr<TDataSetVirtual>(rows);
}

QVariant column(const TMemTable &row, const char *name)
{
    // A column's raw value, by name, from the row being imported.
    return row.FieldByName(QLatin1String(name))->Value();
}

// Upserts one address or phone of a customer; a new customer has none to look up.
bool writeChild(TDbaPersistBase &table, bool isNew)
{
    // A new customer cannot have an address or phone yet, so the lookup is skipped.
    if (isNew)
        return table.Insert();
    return table.Select(false) ? table.Update() : table.Insert();
}

class TCustomerImport {
public:
    explicit TCustomerImport(TSyncRun &run)
        : m_run(run)
    {
    }

    void Run()
    {
        TImportStep step;
        step.Fetch = [this] {
            TQvrSrvDbaQvrAdmClientesClient client(m_run.Connection().GetDbxQuiveroDSAdm(), false);
            client.SetUsuarioLogado(m_run.CodigoUsuario());
            auto rows = owned(client.GetClientes(m_run.DataUpdate(), m_run.CodigoVendedor()));
            client.Close();
            return rows;
        };
        step.Header = QStringLiteral("Importando \"%1\" Clientes...");
        // The header goes to the log as well as the status box.
        step.HeaderToLog = true;
        step.Record = &m_cliente;
        step.Table = &m_table;
        step.Columns = { { QStringLiteral("PESSOA"), 1 }, { QStringLiteral("FANTASIA"), 2 },
            { QStringLiteral("RAZAO_SOCIAL"), 3 }, { QStringLiteral("CNPJ"), 4 }, { QStringLiteral("IE"), 5 },
            { QStringLiteral("IM"), 6 }, { QStringLiteral("VENDEDOR_UM"), 7 }, { QStringLiteral("CONTATO"), 8 },
            { QStringLiteral("EMAIL"), 9 }, { QStringLiteral("HTTP"), 10 }, { QStringLiteral("OBSERVACOES"), 11 },
            { QStringLiteral("DATA_UPDATE"), 12 }, { QStringLiteral("CLIENTE"), 13 },
            { QStringLiteral("CLIENTE_SITUACAO"), 14 }, { QStringLiteral("LIMITE_TOTAL"), 15 },
            { QStringLiteral("LIMITE_UTILIZADO"), 16 } };
        step.Fill = [this](const TMemTable &row, TObjBase &) { fill(row); };
        step.Label = [](const TObjBase &record) -> QString {
            return QStringLiteral("Cliente: %1").arg(static_cast<const TObjClientes &>(record).GetQvradmCliente());
        };
        // Decides update or insert; a customer not found gets the next local code from the table's
        // sequence before it is inserted, and m_new remembers that for afterRow.
        step.UpdateWhen = [this](bool found, const TObjBase &) {
            m_new = !found;
            if (m_new)
                m_cliente.SetCliente(int(m_table.Sequence(1)));
            return found;
        };
        step.AfterRow = [this](const TObjBase &, bool written) { afterRow(written); };
        // Rows still waiting for their phones are all finished before the step ends.
        step.AfterRows = [this] {
            while (!m_pending.empty())
                finishOldest();
        };
        step.EmptyLogAtEnd = true;
        if (m_run.ParallelCalls > 1)
            m_pool = std::make_unique<TRemoteCallPool>(*m_run.Connection().GetDbxQuiveroDSAdm(), m_run.ParallelCalls);
        m_run.RunImportStep(step);
        m_pool.reset();
    }

private:
    void fill(const TMemTable &row)
    {
        // Kept for writeEndereco, which reads the address columns from this same row after the
        // customer is written.
        m_row = &row;
        m_new = false;
        // Available limit is total minus used, never below zero: 1000 and 300 give 700, 1000 and
        // 1200 give 0.
        const double disponivel = m_cliente.GetLimiteTotal() - m_cliente.GetLimiteUtilizado();
        m_cliente.SetLimiteDisponivel(disponivel > 0 ? disponivel : 0);
        // Looked up by document: a customer without one is refused by the record and
        // never matches another.
        m_cliente.SetCliente(-1);
    }

    // The calls of a row: its local code sent back when it was stored, then its phones
    // fetched when it may have children.
    struct TRowCalls {
        // The customer's code on the server.
        qint64 servidor = 0;
        // The customer's local code, sent back to the server.
        qint64 local = 0;
        bool link = false;
        bool phones = false;
    };

    // A row whose phones are still to come, with where its log entries end.
    struct TPending {
        int ticket = 0;
        qint64 servidor = 0;
        int codigo = 0;
        bool isNew = false;
        QString label;
        // Log position where this row's phone errors are inserted, moved along as earlier rows
        // insert theirs.
        int logMark = 0;
        // Filled by the pool task; shared so the task and the pending row hold the same slot.
        std::shared_ptr<std::unique_ptr<TDataSetVirtual>> phones;
    };

    static void linkBack(TBackOfficeConnection &connection, const TRowCalls &calls)
    {
        if (!calls.link)
            return;
        TQvrSrvDbaQvrAdmClientesClient client(&connection, false);
        // Sends the server the local code for its customer code.
        client.SetUpdate(calls.servidor, calls.local);
        client.Close();
    }

    static std::unique_ptr<TDataSetVirtual> fetchPhones(TBackOfficeConnection &connection, const TRowCalls &calls)
    {
        if (!calls.phones)
            return nullptr;
        TQvrSrvDbaQvrAdmTelefonesClient client(&connection, false);
        // Asks for the phones filed under the customer's server code.
        auto phones = owned(client.GetTelefones(1, int(calls.servidor)));
        client.Close();
        return phones;
    }

    void afterRow(bool written)
    {
        TRowCalls calls;
        calls.servidor = m_cliente.GetQvradmCliente();
        calls.local = m_cliente.GetCliente();
        calls.link = written;
        // A new customer that could not be stored has no code to hang an address or
        // phone on: writing them would leave rows of no customer, again on every run.
        calls.phones = !(m_new && !written);
        const QString label = QStringLiteral("Cliente: %1").arg(m_cliente.GetQvradmCliente());
        // Its log mark and phone slot are set later, only on the pool path.
        TPending row { 0, calls.servidor, m_cliente.GetCliente(), m_new, label, 0, nullptr };

        // Without a pool everything happens in line: link-back, address, then phones.
        if (!m_pool) {
            TBackOfficeConnection &connection = *m_run.Connection().GetDbxQuiveroDSAdm();
            linkBack(connection, calls);
            if (!calls.phones)
                return;
            writeEndereco(row);
            writeTelefones(row, fetchPhones(connection, calls).get());
            return;
        }
        // Nothing to send and no children to write: the row needs no pool call.
        if (!calls.link && !calls.phones)
            return;
        // A customer sent twice is told its codes in the order of its rows.
        while (std::any_of(m_pending.begin(), m_pending.end(),
            [&](const TPending &earlier) { return earlier.servidor == calls.servidor; }))
            finishOldest();
        auto phones = std::make_shared<std::unique_ptr<TDataSetVirtual>>();
        QThread *home = m_pool->Home();
        // Both calls run on one worker in order, so the link-back comes before the phone fetch.
        row.ticket = m_pool->Submit([calls, phones, home](TBackOfficeConnection &connection) {
            linkBack(connection, calls);
            *phones = fetchPhones(connection, calls);
            // The dataset is moved to the importing thread, where finishOldest reads it and it is
            // freed.
            if (*phones)
                (*phones)->moveToThread(home);
        });
        row.phones = phones;
        // The address is written now, while m_row still points at this customer's row.
        if (calls.phones)
            writeEndereco(row);
        // Marked after the address, so phone errors land after the address errors.
        row.logMark = m_run.Log().Count();
        m_pending.push_back(std::move(row));
        // Keeps at most twice the pool's connections pending: with 4 connections, a ninth pending
        // row makes the oldest finish.
        while (int(m_pending.size()) > 2 * m_pool->Connections())
            finishOldest();
    }

    // The phones of the oldest row waiting for them; their log entries go after the
    // row's others, before those of the rows written since.
    void finishOldest()
    {
        TPending row = std::move(m_pending.front());
        m_pending.pop_front();
        // Blocks until the oldest row's calls are done.
        m_pool->Wait(row.ticket);
        const int before = m_run.Log().Count();
        m_logAt = row.logMark;
        writeTelefones(row, row.phones->get());
        m_logAt = -1;
        // Later marks shift by what was inserted: with the oldest at mark 10 and a later row at
        // 12, two entries inserted at 10 move the later mark to 14.
        const int added = m_run.Log().Count() - before;
        for (TPending &later : m_pending)
            later.logMark += added;
    }

    void log(const QString &text)
    {
        if (m_logAt < 0) {
            m_run.Log().Add(text);
            return;
        }
        // Each entry advances the position, so several errors of one row keep their order.
        m_run.Log().Insert(m_logAt++, text);
    }

    void writeEndereco(const TPending &row)
    {
        TRowBatch rows(m_run.Connection(), INT_MAX);
        TObjEnderecos endereco;
        TDbaEnderecos enderecos;
        enderecos.SetObject(&endereco);
        endereco.SetTipo(qint16(column(*m_row, "TIPO").toInt()));
        endereco.SetOrigem(qint16(column(*m_row, "ORIGEM").toInt()));
        endereco.SetCodigo(row.codigo);
        endereco.SetEnderLograd(column(*m_row, "ENDER_LOGRAD").toString());
        endereco.SetEnderNumero(column(*m_row, "ENDER_NUMERO").toString());
        endereco.SetEnderComplem(column(*m_row, "ENDER_COMPLEM").toString());
        endereco.SetEnderBairro(column(*m_row, "ENDER_BAIRRO").toString());
        endereco.SetEnderNomeCidade(column(*m_row, "ENDER_NOME_CIDADE").toString());
        endereco.SetEnderCodigoCidade(column(*m_row, "ENDER_CODIGO_CIDADE").toInt());
        endereco.SetEnderUf(column(*m_row, "ENDER_UF").toString());
        endereco.SetEnderCep(column(*m_row, "ENDER_CEP").toString());
        // A failed upsert is logged with the customer's label; the commit still follows.
        if (!rows.Statement([&] { return writeChild(enderecos, row.isNew); }))
            log(row.label + QStringLiteral(" -> ") + enderecos.MessageError());
        rows.Commit();
    }

    void writeTelefones(const TPending &row, TDataSetVirtual *phones)
    {
        // No phones, or none fetched: nothing to write.
        if (!phones || phones->RecordCount() == 0)
            return;
        TRowBatch rows(m_run.Connection(), INT_MAX);
        TMemField *tipo = phones->FieldByName(QStringLiteral("TIPO"));
        TMemField *origem = phones->FieldByName(QStringLiteral("ORIGEM"));
        TMemField *ddd = phones->FieldByName(QStringLiteral("DDD"));
        TMemField *numero = phones->FieldByName(QStringLiteral("TELEFONE"));
        for (phones->First(); !phones->Eof(); phones->Next()) {
            TObjTelefones telefone;
            TDbaTelefones telefones;
            telefones.SetObject(&telefone);
            telefone.SetTipo(qint16(tipo->AsInteger()));
            telefone.SetOrigem(qint16(origem->AsInteger()));
            telefone.SetCodigo(row.codigo);
            // The area code keeps only its digits.
            telefone.SetDdd(TQvrLibCmmFuncoes::ToOnlyNumberInt(ddd->AsString()));
            telefone.SetTelefone(numero->AsString());
            if (!rows.Statement([&] { return writeChild(telefones, row.isNew); }))
                log(row.label + QStringLiteral(" -> ") + telefones.MessageError());
        }
        rows.Commit();
    }

    TSyncRun &m_run;
    TObjClientes m_cliente;
    TDbaClientes m_table;
    // Points at the dataset's current row; valid only while that row is being handled.
    const TMemTable *m_row = nullptr;
    // Whether the current row's customer was new, set in UpdateWhen.
    bool m_new = false;
    // Rows whose phones are still to come, oldest first.
    std::deque<TPending> m_pending;
    // Declared after what its calls fill: it ends (its threads joined) first.
    std::unique_ptr<TRemoteCallPool> m_pool; // none: the calls go on the run's connection
    int m_logAt = -1; // where log entries go; -1: at the end
};

} // namespace

void ImportClientes(TSyncRun &run)
{
    TCustomerImport(run).Run();
}

void ImportReceber(TSyncRun &run)
{
    std::unique_ptr<TDataSetVirtual> rows;
    {
        TQvrSrvDbaQvrAdmReceberPendentesClient client(run.Connection().GetDbxQuiveroDSAdm(), false);
        client.SetUsuarioLogado(run.CodigoUsuario());
        // Overdue receivables of the run's salesman.
        rows = owned(client.GetReceberVencidos(run.CodigoVendedor()));
        client.Close();
    }
    const int count = rows ? rows->RecordCount() : 0;
    const QString header = QStringLiteral("Importando \"%1\" Status do(s) Receber(s)...").arg(count);
    // The header goes to both the status box and the log.
    run.Report().AddStatusLine(header);
    run.Log().Add(header);

    // Deletion and inserts in one transaction: a failure in between leaves the old list.
    TDBConnection &connection = run.Connection();
    if (!connection.StartTransaction())
        throw TDatabaseError(connection.TransactionError());
    try {
        TDbaCommon common;
        // Every current receivable is deleted inside the transaction, before the new ones are
        // inserted.
        common.SetDeleteReceber();
        TObjClientesReceber receber;
        TDbaClientesReceber table;
        table.SetObject(&receber);
        TRowBatch batch(connection, INT_MAX);
        if (count > 0) {
            TMemField *codigoCliente = rows->FieldByName(QStringLiteral("CODIGO_CLIENTE"));
            TMemField *documento = rows->FieldByName(QStringLiteral("NUMERO_DOCUMENTO"));
            TMemField *vencimento = rows->FieldByName(QStringLiteral("DATA_VENCIMENTO"));
            TMemField *valor = rows->FieldByName(QStringLiteral("VALOR_RECEBER"));
            TMemField *pedido = rows->FieldByName(QStringLiteral("CODIGO_PEDIDO"));
            TMemField *notaFiscal = rows->FieldByName(QStringLiteral("NOTA_FISCAL"));
            int i = 0;
            for (rows->First(); !rows->Eof(); rows->Next()) {
                ++i;
                // Maps the server's customer code to the local one; rows whose result is zero or
                // less are skipped but still counted in the progress.
                const int cliente = common.GetCodigoCliente(codigoCliente->AsInteger());
                if (cliente > 0) {
                    // One record serves all rows, so it is reset with Default before each.
                    receber.Default();
                    receber.SetCliente(cliente);
                    receber.SetNumeroDocumento(documento->AsString());
                    receber.SetDataVencimento(vencimento->AsDateTime());
                    receber.SetValor(valor->AsFloat());
                    receber.SetCodigoPedido(pedido->AsInteger());
                    receber.SetNotaFiscal(notaFiscal->AsString());
                    if (!batch.Row([&] { return table.Insert(); }))
                        run.Log().Add(header + QStringLiteral(" -> ") + table.MessageError());
                }
                run.Report().SetStatusText(header + QStringLiteral("  (%1/%2)").arg(i).arg(count));
            }
        }
        batch.Commit();
    } catch (...) {
        // Any exception rolls the whole replacement back, then propagates.
        connection.RollbackTransaction();
        throw;
    }
    // A failed commit is thrown as a database error, as a failed start is.
    if (!connection.CommitTransaction())
        throw TDatabaseError(connection.TransactionError());
    // An empty log line closes this step's entries.
    run.Log().Add(QString());
    run.Report().StepProgress();
}
