#pragma once

#include <QDate>
#include <QList>
#include <QString>

// Writes the deliveries an order is split into.
class TDbaPedidoEntregas {
public:
    // The order's delivery date; false (AError saying why) when it was not written.
    static bool AtualizarEntrega(int APedido, const QDate &AEntrega, QString *AError = nullptr);
    // A new order copied from APedidoOrigem's header with delivery date AEntrega, taking over
    // the lines ASequencias (numbered 1, 2, ... in the given order) with their sizes, linked to
    // the origin. All of it or nothing: the new order's number, or 0 (AError saying why) when
    // the origin does not exist or a statement failed. The copy is a new order to send: no
    // back-office numbers, synchronization mark or stored hash code.
    static int GerarEntrega(
        int APedidoOrigem, const QDate &AEntrega, const QList<int> &ASequencias, QString *AError = nullptr);
};
