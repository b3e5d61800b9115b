#pragma once

#include <QString>

class QWidget;
class TObjClientes;

// What an order asks of its customer's situation, wherever an order is made for it:
// a restricted customer is told its overdue titles and may buy, one without activity
// or blocked may not. Each case shows its message.
class TClienteSituacao {
public:
    // False for a customer that may not buy. AIdentificacao, when given, heads the
    // message, so a list of customers says which one it is about.
    static bool PodeComprar(QWidget *AParent, const TObjClientes &ACliente, const QString &AIdentificacao = QString());
};
