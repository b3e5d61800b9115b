#pragma once

#include <QString>

// An order's figures as every screen and document shows them: each part rounded to the
// cent first, and the net total the sum of the rounded parts, so that what is shown adds
// up as shown (890,10 - 44,51 + 5,00 = 850,59). The order views compute their totals with
// the same rounding (SqlCentavos), so lists, documents and the form agree to the cent.
struct TTotaisPedido {
    double Produtos = 0;
    double Desconto = 0;
    double Acrescimo = 0;
    double Liquido = 0;

    // AProdutos and AAcrescimo are the sums of the order's lines, each line already in cents.
    static TTotaisPedido Calcular(double AProdutos, double APercDesconto, double AAcrescimo);
    // To the cent, an exact half upwards (order figures are never negative); the binary noise
    // of the value (below a millionth of a cent) is taken off first, so 44.505 counts as the
    // half it is meant to be.
    static double Centavos(double AValue);
    // The same rounding as SQL over a double expression, as the order views write it.
    static QString SqlCentavos(const QString &AExpression);
};
