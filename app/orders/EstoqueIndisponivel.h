#pragma once

#include <QString>

// The item dialogs' refusal of a quantity above the stock, naming what is short: the colour
// (none in the size dialog), the size (none when the colour as a whole is short), what was
// asked and what there is.
class TEstoqueIndisponivel
{
public:
    static QString Mensagem(const QString &ACor, const QString &ATamanho, double AQuantidade, double AEstoque);
};
