#pragma once

#include <QString>

#include <memory>

class TObjCfgemails;
class TQvrEnviarEmailBase;

// The confirmation e-mail of an order as the account sends it: the account's server and
// user, the customer as To and the account itself as Cc, the body and the packing list.
class TConfirmacaoPedidoEmail {
public:
    // The account that sends confirmations (row 1); false when there is none.
    static bool LerConta(TObjCfgemails &AConta);
    // "Confirmação de Pedido Nº " and the order number as the form shows it.
    static QString Assunto(const QString &APedido);
    // A direct sender with every value set; its validation messages say what is missing.
    static std::unique_ptr<TQvrEnviarEmailBase> Preparar(const TObjCfgemails &AConta, const QString &ASenha,
        const QString &APara, const QString &AAssunto, const QString &ACorpo, const QString &AAnexo);
};
