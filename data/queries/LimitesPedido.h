#pragma once

#include <QString>

// What an order line may carry. A line's total (quantity x unit price, up to about 10^12)
// stays far inside the columns (18 digits, 4 of them decimals) and exact to the cent in
// every total of the order; beyond these a number is a typing slip.
class TLimitesPedido {
public:
    // Per line and per size.
    static constexpr double MaxQuantidade = 999999;
    static constexpr double MaxValorUnitario = 999999.99;
    // The header's discount in percent.
    static constexpr double MaxPercDesconto = 100;

    // The refusal of a quantity above the limit, saying the limit; empty within it.
    static QString VerificarQuantidade(double AQuantidade);
    // The refusal of a unit price above the limit, saying the limit; empty within it.
    static QString VerificarValorUnitario(double AValor);
};
