#pragma once

#include <QString>

// The code an order keeps from its first upload on, so that every resend of it carries
// the same one and the back office can recognise it. While it is stored and the order
// is not synchronized, the upload was attempted but not confirmed.
class TDbaPedidoHashCode {
public:
    // Stores ACode in the order unless it holds one already, in its own transaction.
    // TDatabaseError with the engine's text when it cannot be written.
    static void SetPedidoHashCode(int APedido, const QString &ACode);
    // Forgets the stored code (the server refused the order: it may change again).
    static void ClearPedidoHashCode(int APedido);
    // The stored code; empty when there is none.
    static QString GetPedidoHashCode(int APedido);
};
