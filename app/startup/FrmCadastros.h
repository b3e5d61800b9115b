#pragma once

#include "FormTypes.h"

#include <QtGlobal>

// Opens the maintenance forms modally.
class TFrmCadastros {
public:
    // The customer form, with CodigoCliente loaded when it is above 0. Returns the code
    // of the customer saved last in that window, 0 when none was saved.
    static qint64 FrmCliente(TTypeFormOpen FormType, qint64 CodigoCliente);
};
