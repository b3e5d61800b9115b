#pragma once

#include "DbaStatement.h"

#include <QString>

class QObject;
struct TLookupBinding;

// Order helpers of the order form and the item dialogs, on the connection.
class TDAOPedidos {
public:
    // The active colour variations of a reference with the table's price, the
    // branch's stock (grade position 0) and the picture.
    static TSqlStatement GetSQLProdutoVariacao(int AFilialID, const QString &AReferencia, int ATabela);
    // The same variations by grade position, with the quantities already in the order.
    static TSqlStatement GetSQLProdutoVariacao(int AFilialID, int APedidoID, int ATabelaID, const QString &AReferencia);
    // The item of the order that holds the product.
    static TSqlStatement GetSQLSequenciaItem(int APedidoID, const QString &AItemID);
    // That item's sequence and quantity: -1 and 0 when the order does not hold the product.
    static void GetPedidoItem(int APedidoID, const QString &AItemID, int &ASequencia, double &AQuantidade);
    // The order's figures; all 0 for order numbers up to 0. The discount is the
    // header's percentage of the items' total; the surcharge is never discounted. The
    // money figures are in cents and add up (TTotaisPedido).
    static void Totais(int APedidoID, int &ANumItens, double &AQtdeItens, double &ATotalItens, double &ADesconto,
        double &ATotalLiquido, double &ATotalAcrescimo);
    // Gives the order another price table and reprices its items from it. False
    // when either step failed; nothing happens for order numbers up to 0.
    static bool RecalularTabelaPreco(int APedidoID, int ATabela);
    // The delivery types as a list owned by AOwner, bound to the combo box with
    // the first one chosen.
    static void TiposEntregas(QObject *AOwner, TLookupBinding &AComboBox);
    // The highest item sequence of the order; 0 without items or when the read fails.
    static int GetSequenciaMax(int APedidoID);
    // The deliveries split off from the order, "120,121"; empty when none.
    static QString GetEntregasVinculadas(int APedidoID);
    // The order a delivery was split off from; 0 when the order is no delivery.
    static int GetPedidoOrigem(int APedidoID);
    // Gives the lines of delivery APedidoEntrega back to APedidoOrigem, numbered after its
    // last line, with their sizes and surcharges, and removes the link. One part of the
    // caller's transaction; false (AError saying why) when a statement failed.
    static bool DevolverItensEntrega(int APedidoEntrega, int APedidoOrigem, QString *AError);
    // Why the order and its lines may no longer change: "Pedido Sincronizado!" once the back
    // office accepted it, "Pedido Enviado, Aguardando Confirmação do Quivero Administrativo!"
    // while its upload awaits the answer (its code is stored: the back office may hold it already). Empty when it
    // may change, and for an order that does not exist.
    static QString BloqueioAlteracao(int APedidoID);
    // The numbers of the customer's orders (orders point to it by its document), "57, 60";
    // empty when it has none.
    static QString GetPedidosCliente(int ACliente);
    // Points the orders of the customer with document AAnterior to its new document, as part
    // of the caller's transaction; false (AError saying why) when the engine refused it.
    static bool MudarDocumentoCliente(const QString &AAnterior, const QString &ANovo, QString *AError);
    // "Operação Inválida! " and that reason, for the message of a refused change.
    static QString MensagemBloqueio(const QString &ABloqueio);
};
