/*
 * Open receivable of a customer, with one accessor pair per CLIENTES_RECEBER column, bound by
 * position.
 */
#pragma once

#include "ObjBase.h"

// Open bill of a customer.
class TObjClientesReceber : public TObjBase
{
public:
    TObjClientesReceber();
    static const TTableDef &Definition();

    // The Timestamp column at position 2 is held as a double.
    QVR_COLUMN_INT(Cliente, 0)
    QVR_COLUMN_TEXT(NumeroDocumento, 1)
    QVR_COLUMN_DOUBLE(DataVencimento, 2)
    QVR_COLUMN_DOUBLE(Valor, 3)
    QVR_COLUMN_INT(CodigoPedido, 4)
    QVR_COLUMN_TEXT(NotaFiscal, 5)
};
