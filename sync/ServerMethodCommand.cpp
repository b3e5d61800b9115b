/*
 * Runs one catalog method over a connection and reads back its result. ExecuteUpdate encodes the
 * inputs by their declared kinds, calls the connection and keeps the first output as m_result. The
 * typed readers check the method's result kind, then decode m_result on each call. An
 * instance-owning command caches the dataset it builds and frees it at the next call.
 */
#include "ServerMethodCommand.h"

#include "BackOfficeConnection.h"
#include "DataSetVirtual.h"
#include "RemoteValue.h"

#include <QJsonArray>

#include <stdexcept>

// m_method is held by reference and must outlive the command, as catalog entries do.
TServerMethodCommand::TServerMethodCommand(TBackOfficeConnection *connection, const TServerMethod &method,
                                           bool instanceOwner)
    : m_connection(connection)
    , m_method(method)
    , m_instanceOwner(instanceOwner)
{
    if (!m_connection)
        throw std::invalid_argument("a server method command needs a connection");
}

TServerMethodCommand::~TServerMethodCommand() = default;

// The count check throws before any state changes. Once past it, the previous result and any owned
// dataset are dropped first, so a call that throws leaves a null result and frees earlier returned
// owned tables.
void TServerMethodCommand::ExecuteUpdate(const QVariantList &inputs)
{
    if (size_t(inputs.size()) != m_method.Inputs.size())
        throw std::invalid_argument("wrong number of inputs for " + m_method.Text().toStdString());
    m_ownedResult.reset();
    m_result = QJsonValue();
    m_parameters = inputs;

    QJsonArray parameters;
    for (qsizetype i = 0; i < inputs.size(); ++i)
        parameters.append(TRemoteValue::Encode(m_method.Inputs[size_t(i)], inputs.at(i)));
    const QJsonArray outputs = m_connection->Call(m_method.ServerClass, m_method.Name, parameters);
    // Counted only when Call returns; a throwing call is not counted.
    ++m_executions;
    // The reply carries only what follows the inputs: the result comes first.
    if (m_method.Result != TRemoteKind::None) {
        if (outputs.isEmpty())
            throw TBackOfficeError(TBackOfficeConnection::InvalidReplyText(QStringLiteral("resposta sem resultado.")));
        m_result = outputs.at(0);
    }
}

void TServerMethodCommand::requireResult(TRemoteKind kind) const
{
    if (m_method.Result != kind)
        throw std::logic_error(m_method.Text().toStdString() + " gives another kind of result");
}

QString TServerMethodCommand::TextResult() const
{
    requireResult(TRemoteKind::Text);
    return TRemoteValue::ToText(m_result);
}

int TServerMethodCommand::Int32Result() const
{
    requireResult(TRemoteKind::Int32);
    return TRemoteValue::ToInt32(m_result);
}

qint64 TServerMethodCommand::Int64Result() const
{
    requireResult(TRemoteKind::Int64);
    return TRemoteValue::ToInt64(m_result);
}

double TServerMethodCommand::DoubleResult() const
{
    requireResult(TRemoteKind::Double);
    return TRemoteValue::ToDouble(m_result);
}

bool TServerMethodCommand::BooleanResult() const
{
    requireResult(TRemoteKind::Boolean);
    return TRemoteValue::ToBoolean(m_result);
}

QByteArray TServerMethodCommand::StreamResult() const
{
    requireResult(TRemoteKind::Stream);
    return TRemoteValue::ToStream(m_result);
}

// A non-owner builds a fresh dataset on every call, each one the caller's to delete.
TDataSetVirtual *TServerMethodCommand::TableResult()
{
    requireResult(TRemoteKind::Table);
    if (m_instanceOwner && m_ownedResult)
        return m_ownedResult.get();
    return handOver(TRemoteValue::ToTable(m_result));
}

TDataSetVirtual *TServerMethodCommand::DataSetResult()
{
    requireResult(TRemoteKind::DataSet);
    if (m_instanceOwner && m_ownedResult)
        return m_ownedResult.get();
    return handOver(TRemoteValue::ToDataSet(m_result));
}

// unique_ptr is released to the caller, or kept, replacing any previous owned dataset.
TDataSetVirtual *TServerMethodCommand::handOver(std::unique_ptr<TDataSetVirtual> dataSet)
{
    if (!m_instanceOwner)
        return dataSet.release();
    m_ownedResult = std::move(dataSet);
    return m_ownedResult.get();
}
