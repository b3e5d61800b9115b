#include "CustomerImport.h"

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
#include "RowBatch.h"
#include "SyncRun.h"
#include "SyncRunReport.h"

#include <climits>
#include <memory>

namespace {

std::unique_ptr<TDataSetVirtual> owned(TDataSetVirtual *rows)
{
    return std::unique_ptr<TDataSetVirtual>(rows);
}

QVariant column(const TMemTable &row, const char *name)
{
    return row.FieldByName(QLatin1String(name))->Value();
}

// Upserts one address or phone of a customer; a new customer has none to look up.
bool writeChild(TDbaPersistBase &table, bool isNew)
{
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
        step.UpdateWhen = [this](bool found, const TObjBase &) {
            m_new = !found;
            if (m_new)
                m_cliente.SetCliente(int(m_table.Sequence(1)));
            return found;
        };
        step.AfterRow = [this](const TObjBase &, bool written) { afterRow(written); };
        step.EmptyLogAtEnd = true;
        m_run.RunImportStep(step);
    }

private:
    void fill(const TMemTable &row)
    {
        m_row = &row;
        m_new = false;
        const double disponivel = m_cliente.GetLimiteTotal() - m_cliente.GetLimiteUtilizado();
        m_cliente.SetLimiteDisponivel(disponivel > 0 ? disponivel : 0);
        // Looked up by document: a customer without one is refused by the record and
        // never matches another.
        m_cliente.SetCliente(-1);
    }

    void afterRow(bool written)
    {
        const QString label = QStringLiteral("Cliente: %1").arg(m_cliente.GetQvradmCliente());
        if (written) {
            TQvrSrvDbaQvrAdmClientesClient client(m_run.Connection().GetDbxQuiveroDSAdm(), false);
            client.SetUpdate(m_cliente.GetQvradmCliente(), m_cliente.GetCliente());
            client.Close();
        }
        // A new customer that could not be stored has no code to hang an address or
        // phone on: writing them would leave rows of no customer, again on every run.
        if (m_new && !written)
            return;
        const bool isNew = m_new;
        TRowBatch rows(m_run.Connection(), INT_MAX);

        TObjEnderecos endereco;
        TDbaEnderecos enderecos;
        enderecos.SetObject(&endereco);
        endereco.SetTipo(qint16(column(*m_row, "TIPO").toInt()));
        endereco.SetOrigem(qint16(column(*m_row, "ORIGEM").toInt()));
        endereco.SetCodigo(m_cliente.GetCliente());
        endereco.SetEnderLograd(column(*m_row, "ENDER_LOGRAD").toString());
        endereco.SetEnderNumero(column(*m_row, "ENDER_NUMERO").toString());
        endereco.SetEnderComplem(column(*m_row, "ENDER_COMPLEM").toString());
        endereco.SetEnderBairro(column(*m_row, "ENDER_BAIRRO").toString());
        endereco.SetEnderNomeCidade(column(*m_row, "ENDER_NOME_CIDADE").toString());
        endereco.SetEnderCodigoCidade(column(*m_row, "ENDER_CODIGO_CIDADE").toInt());
        endereco.SetEnderUf(column(*m_row, "ENDER_UF").toString());
        endereco.SetEnderCep(column(*m_row, "ENDER_CEP").toString());
        if (!rows.Row([&] { return writeChild(enderecos, isNew); }))
            m_run.Log().Add(label + QStringLiteral(" -> ") + enderecos.MessageError());

        std::unique_ptr<TDataSetVirtual> phones;
        {
            TQvrSrvDbaQvrAdmTelefonesClient client(m_run.Connection().GetDbxQuiveroDSAdm(), false);
            phones = owned(client.GetTelefones(1, m_cliente.GetQvradmCliente()));
            client.Close();
        }
        if (phones && phones->RecordCount() > 0) {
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
                telefone.SetCodigo(m_cliente.GetCliente());
                telefone.SetDdd(TQvrLibCmmFuncoes::ToOnlyNumberInt(ddd->AsString()));
                telefone.SetTelefone(numero->AsString());
                if (!rows.Row([&] { return writeChild(telefones, isNew); }))
                    m_run.Log().Add(label + QStringLiteral(" -> ") + telefones.MessageError());
            }
        }
        rows.Commit();
    }

    TSyncRun &m_run;
    TObjClientes m_cliente;
    TDbaClientes m_table;
    const TMemTable *m_row = nullptr;
    bool m_new = false;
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
        rows = owned(client.GetReceberVencidos(run.CodigoVendedor()));
        client.Close();
    }
    const int count = rows ? rows->RecordCount() : 0;
    const QString header = QStringLiteral("Importando \"%1\" Status do(s) Receber(s)...").arg(count);
    run.Report().AddStatusLine(header);
    run.Log().Add(header);

    // Deletion and inserts in one transaction: a failure in between leaves the old list.
    TDBConnection &connection = run.Connection();
    if (!connection.StartTransaction())
        throw TDatabaseError(connection.TransactionError());
    try {
        TDbaCommon common;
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
                const int cliente = common.GetCodigoCliente(codigoCliente->AsInteger());
                if (cliente > 0) {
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
        connection.RollbackTransaction();
        throw;
    }
    if (!connection.CommitTransaction())
        throw TDatabaseError(connection.TransactionError());
    run.Log().Add(QString());
    run.Report().StepProgress();
}
