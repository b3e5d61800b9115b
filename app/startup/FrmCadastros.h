#pragma once

#include "FormTypes.h"

// Opens the maintenance windows modally.
class TFrmCadastros
{
public:
    // An order: AId above 0 loads that order, otherwise a new one starts. With
    // IsFormClose the window closes after a save, a deletion or Retornar.
    static void FrmPedido(TTypeFormOpen FormType, int AId, bool IsFormClose);
};
