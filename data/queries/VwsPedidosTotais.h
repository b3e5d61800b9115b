#pragma once

// The footer of the orders list: sums over the orders a filter selects.
struct TVwsPedidosTotais {
    double TotalProdutos = 0;
    double TotalDescontos = 0;
    double TotalPedido = 0;
    // The amounts due, surcharges included: the sum of the list's "Total Pedido".
    double TotalPedidoLiquido = 0;
    double MediaPercentualDescontos = 0;
    double Quantidade = 0;
    double Itens = 0;
};
