#pragma once

#include "ImportStep.h"
#include "SyncLog.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>

class TDBConnection;
class TSyncRunReport;

// The choices of the synchronization window.
struct TSyncOptions {
    bool AtualizaTodos = false; // ignore the last synchronization's date
    bool Clientes = true;
    bool Produtos = true;
    bool Pedidos = true;
    bool Receber = true;
};

// One synchronization run with the back office: the order upload, the imports, the
// log, the order settings and the moment of the run. It reports to a TSyncRunReport
// and runs without any window, so tests and benchmarks drive it directly.
class TSyncRun {
public:
    // The imports of customers, catalogue, order status and receivables; each runs after
    // a reconnection. The constructor sets them; a test may replace one.
    enum class TStep { Clientes, Produtos, StatusPedidos, Receber };
    using TStepBody = std::function<void(TSyncRun &)>;

    // Reads the last synchronization's moment from the connection now: every run of
    // this object uses that value.
    TSyncRun(TDBConnection &Connection, TSyncRunReport &Report);

    static constexpr int MaxParallelCalls = 16;

    static QString Caption() { return QStringLiteral("Importação Quivero Administrativo"); }

    TSyncOptions Options;
    // Connections over which the customer and product steps spread their per-row
    // server calls (BackOffice/ParallelCalls, 1 to 16); 1 makes them on the run's
    // own connection, one after the other.
    int ParallelCalls = 1;
    void SetStep(TStep step, TStepBody body) { m_steps[step] = std::move(body); }

    // The environment's DateLastSync when this object was made (0 without a run).
    double UltimaDataUpdate() const { return m_ultimaDataUpdate; }
    // The changed-since date sent to the server: 01/01/2000 for a complete update,
    // otherwise the last run's moment cut to whole minutes.
    double DataUpdate() const;
    int CodigoUsuario() const;
    int CodigoVendedor() const;

    // The run. Throws (server, connection or database failure): then no log file is
    // written, no settings are fetched and DateLastSync keeps its value; rows already
    // written stay written. Refused, before anything is sent, when the disk of the
    // local database has less free space than the settings ask; a disk found full on
    // the way is told as such, with the step it stopped.
    void Run();
    // What the user is told when the disk filled up during `step`.
    static QString DiskFullMessage(const QString &step);

    // Messages of the orders the server refused in the latest run.
    QStringList ErrosPedidos() const { return m_errosPedidos; }
    // What the end-of-run box says.
    QString ResultMessage() const;
    // The log file the latest run wrote.
    QString LogFile() const { return m_logFile; }
    // The moment the latest completed run stored as DateLastSync.
    double DataSincronizacao() const { return m_started; }

    // For the import steps.
    int RunImportStep(const TImportStep &step);
    TDBConnection &Connection() const { return m_connection; }
    TSyncRunReport &Report() const { return m_report; }
    TSyncLog &Log() { return m_log; }

private:
    void writeLogHeader();
    void importFiliais();
    void importLogosFiliais();
    void importTiposEntregas();
    void importCondicoesPagamento();
    void importTiposCobranca();
    void importConfiguracoes();
    void storeDateLastSync();
    void runSteps();
    void runStep(TStep step);

    TDBConnection &m_connection;
    TSyncRunReport &m_report;
    double m_ultimaDataUpdate = 0;
    std::map<TStep, TStepBody> m_steps;
    TSyncLog m_log;
    QStringList m_errosPedidos;
    QString m_logFile;
    double m_started = 0;
    QString m_stepName; // of the step running, for a failure's message
};
