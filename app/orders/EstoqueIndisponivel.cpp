/*
 * Builds the refusal text line by line: a fixed heading, then a colour line and a size line only
 * for non-empty arguments, then the asked quantity and the stock on one closing line, both with up
 * to three decimals.
 */
#include "EstoqueIndisponivel.h"

#include "DisplayFormat.h"

QString TEstoqueIndisponivel::Mensagem(const QString &ACor, const QString &ATamanho, double AQuantidade,
                                       double AEstoque)
{
    QString text = QStringLiteral("Estoque Indisponível! Verifique a Quantidade Informada!\n");
    if (!ACor.isEmpty())
        text += QStringLiteral("\nCor: ") + ACor;
    if (!ATamanho.isEmpty())
        text += QStringLiteral("\nTamanho: ") + ATamanho;
    const QString quantity = QStringLiteral("0.###");
    return text + QStringLiteral("\nQuantidade: ") + TDisplayFormat::FormatFloat(quantity, AQuantidade)
           + QStringLiteral(" - Estoque: ") + TDisplayFormat::FormatFloat(quantity, AEstoque);
}
