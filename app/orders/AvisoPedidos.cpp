/*
 * Relays order changes through the PedidosAlterados signal of one function-local QObject.
 */
#include "AvisoPedidos.h"

TAvisoPedidos *TAvisoPedidos::Instance()
{
    static TAvisoPedidos instance;
    return &instance;
}

void TAvisoPedidos::Alterados()
{
    Q_EMIT Instance()->PedidosAlterados();
}
