#pragma once

#include <QObject>

// Tells the windows that count orders that one was written or deleted: the main window keeps
// "Pedidos a enviar" right while an order window is open over it.
class TAvisoPedidos : public QObject
{
    Q_OBJECT
public:
    static TAvisoPedidos *Instance();
    // An order was saved, created or deleted.
    static void Alterados();

Q_SIGNALS:
    void PedidosAlterados();
};
