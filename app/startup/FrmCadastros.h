#pragma once

#include "FormTypes.h"

#include <QtGlobal>

class QWidget;

// Opens the maintenance windows modally.
class TFrmCadastros
{
public:
    // The customer form, with CodigoCliente loaded when it is above 0. Returns the code
    // of the customer saved last in that window, 0 when none was saved.
    static qint64 FrmCliente(TTypeFormOpen FormType, qint64 CodigoCliente);
    // An order: AId above 0 loads that order, otherwise a new one starts. With
    // IsFormClose the window closes after a save, a deletion or Retornar.
    static void FrmPedido(TTypeFormOpen FormType, int AId, bool IsFormClose);
    // The synchronization window, after a successful server login.
    static void FrmImportacaoQuiveroAdministrativo(QWidget *AOwner);
    // The e-mail account settings.
    static void FrmCfgEmail();
};
