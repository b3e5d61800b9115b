#pragma once

#include "MemTable.h"

#include <memory>

class QSqlQuery;

// A memory table made from a query result.
class TDataSetVirtual : public TMemTable
{
    Q_OBJECT

public:
    explicit TDataSetVirtual(QObject *AOwner = nullptr);

    // A new table owned by AOwner (the caller's when AOwner is null) with the remaining
    // rows of Reader; read-only, on its first record. The first form leaves the reader
    // with the caller, the second takes it over and frees it.
    static TDataSetVirtual *ToDataSet(QObject *AOwner, QSqlQuery &Reader);
    static TDataSetVirtual *ToDataSet(QObject *AOwner, std::unique_ptr<QSqlQuery> Reader);

    // Copies the remaining rows of Reader into DataSet. A table without declared fields
    // gets one per column (name and kind from the column); declared fields are filled
    // by position. Throws TDataSetError "Tipo de Dado Inválido!" for a column kind it
    // cannot hold, and with the driver's text for a reader that is not active.
    static void CopyToDataSet(QSqlQuery &Reader, TMemTable &DataSet);
};
