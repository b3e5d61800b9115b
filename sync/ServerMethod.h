#pragma once

#include <QString>

#include <vector>

// Kinds of value a server method takes and gives. Dates travel as day counts.
enum class TRemoteKind {
    None, // a procedure's result
    Text,
    Int32,
    Int64,
    Double,
    Boolean,
    DateTime,
    Stream,
    Table,
    DataSet, // a table or null
};

// One method of a server class: what it takes, in order, and what it gives.
struct TServerMethod
{
    QString ServerClass;
    QString Name;
    std::vector<TRemoteKind> Inputs;
    TRemoteKind Result = TRemoteKind::None;

    // "ServerClass.Name", the command text.
    QString Text() const { return ServerClass + QLatin1Char('.') + Name; }
};
