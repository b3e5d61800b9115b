#pragma once

// Opens the list ("report") windows modally.
class TFrmRelatorios {
public:
    static void FrmPedidoRelatorios();
};
