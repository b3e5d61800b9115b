#pragma once

#include "ServerMethod.h"

#include <QJsonValue>
#include <QString>
#include <QVariantList>

#include <memory>

class TBackOfficeConnection;
class TDataSetVirtual;

// The prepared call of one server method on one connection. A client keeps one
// per method it has called and sends every later call of that method through it
// with the new input values.
class TServerMethodCommand
{
public:
    TServerMethodCommand(TBackOfficeConnection *connection, const TServerMethod &method, bool instanceOwner);
    ~TServerMethodCommand();
    TServerMethodCommand(const TServerMethodCommand &) = delete;
    TServerMethodCommand &operator=(const TServerMethodCommand &) = delete;

    // "ServerClass.Method".
    QString Text() const { return m_method.Text(); }
    const TServerMethod &Method() const { return m_method; }
    int ExecutionCount() const { return m_executions; }
    // The inputs of the latest call, by position.
    QVariantList Parameters() const { return m_parameters; }

    // Sends the inputs, by position as their declared kinds, and keeps the result.
    // Throws TBackOfficeError for a failed call.
    void ExecuteUpdate(const QVariantList &inputs);

    // The result of the latest call; asking for another kind than the method's is a
    // programming error (std::logic_error).
    QString TextResult() const;
    int Int32Result() const;
    qint64 Int64Result() const;
    double DoubleResult() const;
    bool BooleanResult() const;
    QByteArray StreamResult() const;
    // A table, or a dataset (nullptr when the server sent none). An instance-owning
    // command keeps it until its next call or its end; otherwise it is the caller's.
    TDataSetVirtual *TableResult();
    TDataSetVirtual *DataSetResult();

private:
    void requireResult(TRemoteKind kind) const;
    TDataSetVirtual *handOver(std::unique_ptr<TDataSetVirtual> dataSet);

    TBackOfficeConnection *m_connection;
    const TServerMethod &m_method;
    bool m_instanceOwner;
    int m_executions = 0;
    QVariantList m_parameters;
    QJsonValue m_result;
    std::unique_ptr<TDataSetVirtual> m_ownedResult;
};
