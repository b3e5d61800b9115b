/*
 * Turns the order-line limits into the refusal texts shown to the user, formatting the limit with
 * three decimals for quantities and two for prices.
 */
#include "LimitesPedido.h"

#include "DisplayFormat.h"

QString TLimitesPedido::VerificarQuantidade(double AQuantidade)
{
    // A value equal to the limit passes: 999999 gives empty text, 999999.5 the refusal.
    if (AQuantidade <= MaxQuantidade)
        return QString();
    return QStringLiteral("Quantidade Acima do Limite! A Quantidade Máxima por Item é ")
        + TDisplayFormat::FormatFloat(QStringLiteral("###,###,##0.###"), MaxQuantidade) + QLatin1Char('.');
}

QString TLimitesPedido::VerificarValorUnitario(double AValor)
{
    if (AValor <= MaxValorUnitario)
        return QString();
    return QStringLiteral("Preço Unitário Acima do Limite! O Preço Máximo é R$ ")
        + TDisplayFormat::FormatFloat(QStringLiteral("###,###,##0.00"), MaxValorUnitario) + QLatin1Char('.');
}
