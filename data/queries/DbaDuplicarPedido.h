#pragma once

#include "DbaPersistBase.h"

#include <QString>

// Copies an order, with its items and sizes, for another customer.
class TDbaDuplicarPedido : public TDbaPersistBase {
public:
    TDbaDuplicarPedido();

    // The new order's number; 0 when the order or the customer does not exist.
    // A database error is rolled back and reaches the caller (TDatabaseError).
    int DuplicarPedido(int APedido, const QString &ACnpjCliente);
};
