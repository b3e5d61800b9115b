#pragma once

#include <QByteArray>
#include <QString>

class TMemTable;

// The HTML body of the order confirmation e-mail: the template file with the order's
// values in its placeholders and the account's signature after it.
class TConfirmacaoPedidoCorpo {
public:
    struct TDados {
        int Pedido = 0;
        QString Cidade;
        QString Uf;
        QString FantasiaCliente;
        QString Contato;
        QString Emissao;
        QString Entrega;
        QString NomeVendedor;
        QString FantasiaFilial;
        QString EnderecoFilial;
        QString TelefonesFilial;
        QString EmailFilial;
        QString HostFilial;
        // As the order form shows them.
        QString TotalProdutos;
        QString TotalPedido;
        QString TipoCobranca;
        QString CondPgtos;
        // The day written out in [DATA_EXTENSO], as a day count.
        double Hoje = 0;
    };

    // The order's values of the current row of the orders list (TDbaListPedidos::GetPedidosCds);
    // the form's values and the day are left for the caller.
    static TDados FromPedido(const TMemTable &APedido);

    // html/confped.html under the program directory.
    static QString ModeloFileName(const QString &AProgramDir);
    // The template's text: by its byte-order mark, else UTF-8 when valid, else Windows-1252.
    static QString Decode(const QByteArray &ABytes);
    // Reads and decodes the template; false with AError set when the file cannot be read.
    static bool LerModelo(const QString &AFileName, QString &AText, QString &AError);

    // Every placeholder replaced wherever it occurs (values HTML-escaped), the signature
    // appended, line breaks made CR LF.
    static QString Montar(const QString &AModelo, const TDados &ADados, const QString &AAssinatura);
};
