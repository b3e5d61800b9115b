/*
 * Opens the order list as a modal dialog over the active window.
 */
#include "FrmRelatorios.h"

#include "FrmPedidoRelatorios.h"

#include <QApplication>

void TFrmRelatorios::FrmPedidoRelatorios()
{
    TFrmPedidoRelatorios form(QApplication::activeWindow());
    form.exec();
}
