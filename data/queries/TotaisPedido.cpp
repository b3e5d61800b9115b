#include "TotaisPedido.h"

#include <cmath>

double TTotaisPedido::Centavos(double AValue)
{
    // The same steps as SqlCentavos, so both give the same double. The engine's round()
    // overflows above 2^63 once scaled: floor() carries any value.
    return std::floor(std::floor(AValue * 100 * 1000000 + 0.5) / 1000000 + 0.5) / 100;
}

QString TTotaisPedido::SqlCentavos(const QString &AExpression)
{
    return QStringLiteral("floor(floor((%1) * 100 * 1000000 + 0.5) / 1000000 + 0.5) / 100").arg(AExpression);
}

TTotaisPedido TTotaisPedido::Calcular(double AProdutos, double APercDesconto, double AAcrescimo)
{
    TTotaisPedido totais;
    totais.Produtos = Centavos(AProdutos);
    totais.Desconto = APercDesconto > 0 ? Centavos(totais.Produtos * APercDesconto / 100) : 0;
    totais.Acrescimo = Centavos(AAcrescimo);
    totais.Liquido = Centavos(totais.Produtos - totais.Desconto + totais.Acrescimo);
    return totais;
}
