#pragma once

#include <QStringList>

class TDBConnection;
class TSyncLog;
class TSyncRunReport;

// Uploads the pending orders, one document each, until the server refuses one.
// Each order keeps its code from before its first send on, so an upload cut short
// (connection lost, program killed) is recognised by the server when the next run
// sends it again, and is marked then.
class TOrderExport {
public:
    TOrderExport(TDBConnection &Connection, TSyncRunReport &Report, TSyncLog &Log);

    // Returns the number of pending orders found. The message of a refused order is
    // added to Erros. Server, connection and database failures are thrown.
    int Run(QStringList &Erros);

private:
    TDBConnection &m_connection;
    TSyncRunReport &m_report;
    TSyncLog &m_log;
};
