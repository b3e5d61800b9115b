/*
 * Describes the PEDIDOS_ITENS table once and shares it with every instance. An item is keyed by
 * order number plus sequence and holds a product code, quantity and prices.
 */
#include "ObjPedidosItens.h"

TObjPedidosItens::TObjPedidosItens()
    : TObjBase(Definition())
{
    // The base reset runs, since no override exists.
    Default();
}

const TTableDef &TObjPedidosItens::Definition()
{
    // SEQUENCIA is a SmallInt read through a 16-bit accessor, so it tops out at 32767. PRODUTO is
    // not flagged but has its own foreign key entry. QUANTIDADE uses format 0.####, while both
    // value columns use ###,###,##0.00.
    static const TTableDef table{
        QStringLiteral("PEDIDOS_ITENS"),
        {
            {QStringLiteral("PEDIDO"), TColumnKind::Integer, QStringLiteral("Pedido"), 0, {}, true},
            {QStringLiteral("SEQUENCIA"), TColumnKind::SmallInt, QStringLiteral("Sequencia"), 0, {}, true},
            {QStringLiteral("PRODUTO"), TColumnKind::Text, QStringLiteral("Produto"), 50},
            {QStringLiteral("QUANTIDADE"), TColumnKind::Numeric, QStringLiteral("Quantidade"), 0,
             QStringLiteral("0.####")},
            {QStringLiteral("VALOR_UNITARIO"), TColumnKind::Numeric, QStringLiteral("Valor unitário"), 0,
             QStringLiteral("###,###,##0.00")},
            {QStringLiteral("VALOR_TOTAL"), TColumnKind::Numeric, QStringLiteral("Valor total"), 0,
             QStringLiteral("###,###,##0.00")},
        },
        {
            {0, QStringLiteral("Pedido"), true},
            {1, QStringLiteral("Sequencia"), true},
            {2, QStringLiteral("Produto")},
        },
        {
            {QStringLiteral("FK_PEDIDOS_ITENS_PEDIDO"), QStringLiteral("Pedido"), TConstraintKind::Foreign},
            {QStringLiteral("FK_PEDIDOS_ITENS_PRODUTO"), QStringLiteral("Produto"), TConstraintKind::Foreign},
            {QStringLiteral("PK_PEDIDOS_ITENS"), QStringLiteral("Pedido"), TConstraintKind::Key},
            {QStringLiteral("PK_PEDIDOS_ITENS"), QStringLiteral("Sequencia"), TConstraintKind::Key},
        },
        TWriteStyle::Direct,
    };
    return table;
}
