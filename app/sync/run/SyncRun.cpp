/*
 * Drives one synchronization run against the back office. It checks disk space, uploads orders,
 * imports branches and delivery types, runs the replaceable steps, imports payment conditions and
 * billing types, and saves the log. Last, it fetches order settings and stores the run's start as
 * the last-sync moment. Imports are described as TImportStep values and executed by the free
 * RunImportStep with a context of this run's connection, report and log. m_stepName is set before
 * each phase so a disk-full failure can name it. Each Run resets the log, errors and progress, so
 * one object can run again.
 */
#include "SyncRun.h"

#include "CatalogueImport.h"
#include "CustomerImport.h"
#include "DBConnection.h"
#include "DataSetVirtual.h"
#include "DatabaseError.h"
#include "DbaCommon.h"
#include "DbaCondicoesPagamento.h"
#include "DbaConfiguracoes.h"
#include "DbaFiliais.h"
#include "DbaListConfiguracoes.h"
#include "DbaStatement.h"
#include "DbaTipoCobranca.h"
#include "DbaTiposEntregas.h"
#include "DisplayFormat.h"
#include "MemField.h"
#include "ObjCondicoesPagamento.h"
#include "ObjConfiguracoes.h"
#include "ObjFiliais.h"
#include "ObjTipoCobranca.h"
#include "ObjTiposEntregas.h"
#include "OrderExport.h"
#include "OrderStatusImport.h"
#include "PxyQuiveroAdministrativo.h"
#include "QVRIOUtils.h"
#include "QVROrmClient.h"
#include "QvrCmmFuncoes.h"
#include "QvrDateTime.h"
#include "QvrDiskSpace.h"
#include "QvrSettings.h"
#include "SyncRunReport.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>

#include <algorithm>
#include <memory>

namespace {

// A table result handed over by its client (not instance owner).
std::unique_ptr<TDataSetVirtual> owned(TDataSetVirtual *rows)
{
    // A null result gives an empty pointer, which callers such as importLogosFiliais check.
    return std::unique_ptr<TDataSetVirtual>(rows);
}

QString trimmed(const TMemTable &row, const char *column)
{
    return row.FieldByName(QLatin1String(column))->AsString().trimmed();
}

} // namespace

TSyncRun::TSyncRun(TDBConnection &Connection, TSyncRunReport &Report)
    : m_connection(Connection)
    , m_report(Report)
    , m_ultimaDataUpdate(Connection.DateLastSync() > 0 ? Connection.DateLastSync() : 0)
{
    bool ok = false;
    const int parallel = TQvrSettings::Value(TQvrSettings::BackOfficeParallelCalls).toInt(&ok);
    // A non-number or a value below 1 falls back to the setting's default, and values above 16 are
    // cut to 16. For example "40" gives 16 and "0" gives the default.
    ParallelCalls = ok && parallel >= 1 ? std::min(parallel, MaxParallelCalls)
                                        : TQvrSettings::BackOfficeParallelCalls.defaultValue.toInt();
    SetStep(TStep::Clientes, ImportClientes);
    SetStep(TStep::Produtos, ImportProdutos);
    SetStep(TStep::StatusPedidos, ImportStatusPedidos);
    SetStep(TStep::Receber, ImportReceber);
}

double TSyncRun::DataUpdate() const
{
    if (Options.AtualizaTodos)
        return TQvrDateTime::FromParts(QDate(2000, 1, 1), QTime(0, 0));
    // With no earlier run, 0 is sent.
    if (m_ultimaDataUpdate <= 0)
        return 0;
    const QDateTime moment = TQvrDateTime::ToQDateTime(m_ultimaDataUpdate);
    // Seconds are dropped: a last run at 14:37:52 sends 14:37:00. The last minute's changes are
    // asked for again, not lost.
    return TQvrDateTime::FromParts(moment.date(), QTime(moment.time().hour(), moment.time().minute()));
}

int TSyncRun::CodigoUsuario() const
{
    return m_connection.UserID();
}

int TSyncRun::CodigoVendedor() const
{
    return m_connection.SalesManID();
}

int TSyncRun::RunImportStep(const TImportStep &step)
{
    // A fresh context each call, referring to the run's current log, which runSteps replaces at
    // the start and after saving.
    TImportContext context { m_connection, m_report, m_log };
    return ::RunImportStep(step, context);
}

QString TSyncRun::ResultMessage() const
{
    if (m_errosPedidos.isEmpty())
        return QStringLiteral("Operação Concluída!");
    // Two carriage returns separate the heading from the messages, which are joined by CRLF.
    return QStringLiteral("Erros Encontrados.\r\r") + m_errosPedidos.join(QStringLiteral("\r\n"));
}

void TSyncRun::Run()
{
    // Refused before anything is sent: a run that stops on a full disk leaves the
    // rest of the data for the next run.
    const QString shortage = TQvrDiskSpace::Shortage(
        m_connection.DB_Database(), TQvrSettings::Value(TQvrSettings::SyncMinFreeMB).toLongLong(),
        QStringLiteral("a sincronização"));
    if (!shortage.isEmpty())
        throw std::runtime_error(shortage.toStdString());
    try {
        runSteps();
    } catch (const std::exception &error) {
        // Disk-full is recognised only by this text in the exception message, case ignored. Any
        // other failure passes through unchanged.
        if (!QString::fromUtf8(error.what()).contains(QLatin1String("No space left on device"), Qt::CaseInsensitive))
            throw;
        // Replaced by a message naming the phase that was running, taken from m_stepName.
        throw std::runtime_error(DiskFullMessage(m_stepName).toStdString());
    }
}

QString TSyncRun::DiskFullMessage(const QString &step)
{
    return QStringLiteral("Disco cheio: a etapa \"%1\" da sincronização não pôde gravar seus dados.\n\n"
                          "Libere espaço no disco e sincronize novamente; o que já foi gravado está preservado.")
        .arg(step);
}

void TSyncRun::runSteps()
{
    m_started = TQvrDateTime::Now();
    m_log = TSyncLog();
    m_logFile.clear();
    m_errosPedidos.clear();
    m_report.ResetProgress();
    m_report.SetStatusText(QString());
    // The header goes first so it heads the file that Save writes.
    writeLogHeader();

    if (Options.Pedidos) {
        m_stepName = QStringLiteral("Envio de Pedidos");
        // Order export runs before the status import, so the status step sees the orders just
        // sent.
        TOrderExport(m_connection, m_report, m_log).Run(m_errosPedidos);
    }

    // The admin connection is restarted before each group of back-office reads; runStep does the
    // same for the replaceable steps.
    m_connection.RestartConnDSAdm();
    m_stepName = QStringLiteral("Filiais");
    importFiliais();
    m_stepName = QStringLiteral("Tipos de Entrega");
    importTiposEntregas();
    if (Options.Clientes)
        runStep(TStep::Clientes);
    if (Options.Produtos)
        runStep(TStep::Produtos);
    m_connection.RestartConnDSAdm();
    m_stepName = QStringLiteral("Condições de Pagamento");
    importCondicoesPagamento();
    m_connection.RestartConnDSAdm();
    m_stepName = QStringLiteral("Tipos de Cobrança");
    importTiposCobranca();
    if (Options.Pedidos)
        runStep(TStep::StatusPedidos);
    if (Options.Receber)
        runStep(TStep::Receber);

    m_stepName = QStringLiteral("Gravação do Log");
    // The log is saved before the settings and the date, so a failure there leaves a log file but
    // DateLastSync unchanged.
    m_logFile = m_log.Save(TQVRIOUtils::AppDir() + QStringLiteral("Log"));
    m_log = TSyncLog();
    m_stepName = QStringLiteral("Configurações dos Pedidos");
    importConfiguracoes();
    m_stepName = QStringLiteral("Data da Sincronização");
    // Stored last: only a run that got this far moves the changed-since date of the next run.
    storeDateLastSync();
    m_report.AddStatusLine(QStringLiteral("Salvando data da Sincronização..."));
    m_report.StepProgress();
}

void TSyncRun::runStep(TStep step)
{
    const auto body = m_steps.find(step);
    // A step with no body is skipped silently.
    if (body == m_steps.end())
        return;
    static const std::map<TStep, QString> names {
        { TStep::Clientes, QStringLiteral("Clientes") },
        { TStep::Produtos, QStringLiteral("Produtos") },
        { TStep::StatusPedidos, QStringLiteral("Status dos Pedidos") },
        { TStep::Receber, QStringLiteral("Posição Financeira") },
    };
    m_stepName = names.at(step);
    m_connection.RestartConnDSAdm();
    // The body receives the run itself and reaches the connection, report, log and RunImportStep
    // through it.
    body->second(*this);
}

void TSyncRun::writeLogHeader()
{
    m_log.Add(QStringLiteral("Software: Quivero Representante"));
    m_log.Add(QStringLiteral("Formulário: ") + Caption());
    m_log.Add(QStringLiteral("Servidor: %1[%2]").arg(m_connection.HttpServer()).arg(m_connection.HttpPort()));
    m_log.Add(QStringLiteral("Usuário: %1 - %2").arg(m_connection.UserID()).arg(m_connection.UserName()));
    m_log.Add(QStringLiteral("Data Sincronização: ")
        + TDisplayFormat::FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), TQvrDateTime::Now()));
    m_log.Add(QStringLiteral("Código do Representante: %1").arg(m_connection.SalesManID()));
    m_log.Add(QStringLiteral("Tabelas: ") + m_connection.PriceTable());
    m_log.Add(QStringLiteral("Tabela Padrão: %1").arg(m_connection.PriceTableDefault()));
    m_log.Add(QStringLiteral("Empresa: %1").arg(m_connection.CompanyID()));
    // An empty entry, which TSyncLog keeps as a blank line, separates the header from the steps.
    m_log.Add(QString());
}

void TSyncRun::importFiliais()
{
    // Branches the server no longer sends stay, inactive.
    QString error;
    // Every branch is first marked inactive, and Fill sets active each one the server sends. Those
    // not received stay in the table, inactive.
    if (TDbaStatement::Write({ QStringLiteral("update FILIAIS set ATIVO = 0"), {} }, &error)
        != TDbaStatement::Failure::None)
        throw TDatabaseError(error);

    TObjFiliais filial;
    TDbaFiliais table;
    QString cnpjFilial1;
    TImportStep step;
    step.Fetch = [this] {
        TQvrSrvDbaQvrAdmUsuariosFiliaisClient client(m_connection.GetDbxQuiveroDSAdm(), false);
        auto rows = owned(client.GetFiliais(CodigoUsuario()));
        client.Close();
        return rows;
    };
    step.Header = QStringLiteral("Importando \"%1\" Filiais...");
    step.HeaderToLog = true;
    step.Record = &filial;
    step.Table = &table;
    step.Columns = { { QStringLiteral("CNPJ"), 0 }, { QStringLiteral("CODIGO_FILIAL"), 1 },
        { QStringLiteral("FANTASIA"), 2 }, { QStringLiteral("RAZAO_SOCIAL"), 3 } };
    // cnpjFilial1 is captured by reference from this frame and is valid only while RunImportStep
    // runs. It is set when the row for branch 1 is filled.
    step.Fill = [&cnpjFilial1](const TMemTable &row, TObjBase &record) {
        auto &branch = static_cast<TObjFiliais &>(record);
        branch.SetEndereco(trimmed(row, "ENDER_LOGRADOURO") + QStringLiteral(", ") + trimmed(row, "ENDER_NUMERO")
            + QLatin1Char(' ') + trimmed(row, "ENDER_COMPLEMENTO") + QLatin1Char(' ') + trimmed(row, "ENDER_BAIRRO")
            + QLatin1Char(' ') + trimmed(row, "ENDER_CIDADE") + QLatin1Char('/') + trimmed(row, "ENDER_UF")
            + QStringLiteral(" Cep: ") + trimmed(row, "ENDER_CEP"));
        branch.SetTelefones(trimmed(row, "TELEFONE") + QLatin1Char(' ') + trimmed(row, "FAX"));
        branch.SetEmail(trimmed(row, "EMAIL"));
        branch.SetHost(trimmed(row, "HTTP"));
        branch.SetAtivo(1);
        if (branch.GetFilial() == 1)
            cnpjFilial1 = branch.GetCnpjFilial();
    };
    // Does nothing until Fill has met branch 1, since the move needs that branch's CNPJ.
    step.AfterRow = [&cnpjFilial1](const TObjBase &, bool) {
        // Orders taken before the branches were known move to branch 1.
        if (!cnpjFilial1.isEmpty())
            TDbaCommon().SetPedidosFilial(cnpjFilial1);
    };
    step.StepProgress = false;
    RunImportStep(step);

    // Logos are fetched after the branch rows are written.
    importLogosFiliais();
    m_log.Add(QString());
    m_report.StepProgress();
}

void TSyncRun::importLogosFiliais()
{
    std::unique_ptr<TDataSetVirtual> logos;
    {
        TQvrSrvDbaQvrAdmUsuariosFiliaisClient client(m_connection.GetDbxQuiveroDSAdm(), false);
        logos = owned(client.GetLogosFiliais(CodigoUsuario()));
        client.Close();
    }
    // No logos, or a null result, leaves the image folder untouched.
    if (!logos || logos->RecordCount() == 0)
        return;
    QDir().mkpath(TQVRIOUtils::AppDir() + QStringLiteral("Imagens"));
    TMemField *picture = logos->FieldByName(QStringLiteral("QVRREP_LOGO_ROMANEIO"));
    TMemField *cnpj = logos->FieldByName(QStringLiteral("CNPJ_FILIAL"));
    // Each logo is read into an in-memory buffer and saved to a file named from the application
    // folder and the row's branch CNPJ.
    for (logos->First(); !logos->Eof(); logos->Next()) {
        QByteArray bytes = picture->AsBytes();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        TQvrCmmFuncoes::SalvarImagem(TQVRIOUtils::LogoFilialFileName(TQVRIOUtils::AppDir(), cnpj->AsString()), &buffer);
    }
}

void TSyncRun::importTiposEntregas()
{
    TObjTiposEntregas tipo;
    TDbaTiposEntregas table;
    TImportStep step;
    step.Fetch = [this] {
        TQvrSrvDbaQvrAdmPedidosClient client(m_connection.GetDbxQuiveroDSAdm(), false);
        return owned(client.GetTiposEntregas());
    };
    step.Quiet = true;
    step.Record = &tipo;
    step.Table = &table;
    step.Columns = { { QStringLiteral("TIPO_ENTREGA_ID"), 0 }, { QStringLiteral("TIPENT_DESCRICAO"), 1 } };
    // A found record is updated only when its delivery type id is above 0.
    step.UpdateWhen = [](bool found, const TObjBase &record) {
        return found && static_cast<const TObjTiposEntregas &>(record).GetTipoEntregaId() > 0;
    };
    step.LogFailures = false;
    step.StepProgress = false;
    RunImportStep(step);
}

void TSyncRun::importCondicoesPagamento()
{
    TObjCondicoesPagamento condicao;
    TDbaCondicoesPagamento table;
    TImportStep step;
    step.Fetch = [this] {
        TQvrSrvDbaQvrAdmUsuariosCondPgtoClient client(m_connection.GetDbxQuiveroDSAdm(), false);
        auto rows = owned(client.GetCondPgtos(CodigoUsuario()));
        client.Close();
        return rows;
    };
    step.Header = QStringLiteral("Importando \"%1\" Condições de Pagamento...");
    step.HeaderToStatusText = true;
    step.Record = &condicao;
    step.Table = &table;
    step.Columns = { { QStringLiteral("COND_PGTO"), 0 }, { QStringLiteral("DESCRICAO_COND_PGTO"), 1 } };
    step.Label = [](const TObjBase &record) -> QString {
        return QStringLiteral("Condição de Pagamento: %1")
            .arg(static_cast<const TObjCondicoesPagamento &>(record).GetCondPgto());
    };
    RunImportStep(step);
}

void TSyncRun::importTiposCobranca()
{
    TObjTipoCobranca tipo;
    TDbaTipoCobranca table;
    TImportStep step;
    step.Fetch = [this] {
        TQvrSrvDbaQvrAdmUsuariosTiposCobrancaClient client(m_connection.GetDbxQuiveroDSAdm(), false);
        auto rows = owned(client.GetTiposCobrancas(CodigoUsuario()));
        client.Close();
        return rows;
    };
    step.Header = QStringLiteral("Importando \"%1\" Tipos de Cobrança...");
    step.HeaderToStatusText = true;
    step.Record = &tipo;
    step.Table = &table;
    step.Columns = { { QStringLiteral("TIPO_COBRANCA"), 0 }, { QStringLiteral("DESCRICAO_TIPO_COBRANCA"), 1 } };
    step.Label = [](const TObjBase &record) -> QString {
        return QStringLiteral("Tipo de Cobrança: ") + static_cast<const TObjTipoCobranca &>(record).GetTipoCobranca();
    };
    RunImportStep(step);
}

void TSyncRun::importConfiguracoes()
{
    int dias = 0;
    bool bloqueiaEntrega = false;
    bool alteraValorUnitario = false;
    {
        // The client is closed at the end of this block, before any local write.
        TQvrLibCmmQvrAdmConfigClient client(m_connection.GetDbxQuiveroDSAdm(), false);
        dias = client.GetPedidoDiasEntrega();
        bloqueiaEntrega = client.GetPedidoBloqueiaEntrega();
        alteraValorUnitario = client.GetPedidoAlteraValorUnitario();
    }
    const struct {
        int config;
        const char *descricao;
        int codigo;
    } settings[] = {
        { 5, "(006) Número de Dias p/Entrega", dias },
        { 9, "(010) Pedido - Bloquear Data Entrega", bloqueiaEntrega ? 1 : 0 },
        { 10, "(011) Pedido - Alterar Valor Unitário", alteraValorUnitario ? 1 : 0 },
    };
    for (const auto &setting : settings) {
        TObjConfiguracoes record;
        record.SetConfig(setting.config);
        record.SetDescricao(QString::fromUtf8(setting.descricao));
        record.SetTipo(0);
        record.SetCodigo(setting.codigo);
        TDbaConfiguracoes table;
        table.SetObject(&record);
        // Upsert: Select finds an existing row for the setting, which is updated, otherwise a row
        // is inserted.
        const bool done = table.Select(false) ? table.Update() : table.Insert();
        // The table class keeps the engine's text to itself: say at least which setting.
        if (!done)
            throw TDatabaseError(QStringLiteral("A configuração %1 \"%2\" não foi gravada.")
                                     .arg(setting.config)
                                     .arg(QString::fromUtf8(setting.descricao)));
    }
    // Reloaded after all the writes so the cached settings list shows the new values.
    TDbaListConfiguracoes::Reload();
}

void TSyncRun::storeDateLastSync()
{
    // Written as UTC-style ISO text with milliseconds, and it is the run's start, not its end, so
    // changes made on the server during the run are asked for next time.
    const QString text = TQvrDateTime::ToQDateTime(m_started).toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"));
    TQVROrmClient *store = TQVROrmClient::Client();
    // A missing ORM client is treated like a failed update.
    if (!store || !store->UpdateField(m_connection.EnvironmentID(), QStringLiteral("DateLastSync"), text))
        throw std::runtime_error("Não foi possível gravar a data da sincronização no ambiente de trabalho.");
    // The in-memory value is updated only after the stored one has been written.
    m_connection.SetDateLastSync(m_started);
}
