/*
 * Describes PEDIDOS_ITENS_GRADE once and shares it with every instance. A row is keyed by order,
 * item sequence, product and grade position. It links an order item to one size position of its
 * product.
 */
#include "ObjPedidosItensGrade.h"

TObjPedidosItensGrade::TObjPedidosItensGrade()
    : TObjBase(Definition())
{
    // No override exists, so the base reset runs.
    Default();
}

const TTableDef &TObjPedidosItensGrade::Definition()
{
    // All four key columns are flagged, and the key allows one row per item and grade position.
    // FK_PEDIDOS_ITENS_GRADE_GRADE spans PRODUTO and GRADE, the same pair that keys
    // PRODUTOS_GRADES. FK_PEDIDOS_ITENS_GRADE_PEDIDOS spans PEDIDO and SEQUENCIA, the key of
    // PEDIDOS_ITENS. VALOR_UNITARIO has no caption and no entry in the second list.
    static const TTableDef table{
        QStringLiteral("PEDIDOS_ITENS_GRADE"),
        {
            {QStringLiteral("PEDIDO"), TColumnKind::Integer, QStringLiteral("Pedido"), 0, {}, true},
            {QStringLiteral("SEQUENCIA"), TColumnKind::SmallInt, QStringLiteral("Sequencia"), 0, {}, true},
            {QStringLiteral("PRODUTO"), TColumnKind::Text, QStringLiteral("Produto"), 50, {}, true},
            {QStringLiteral("GRADE"), TColumnKind::SmallInt, QStringLiteral("Grade"), 0, {}, true},
            {QStringLiteral("QUANTIDADE"), TColumnKind::Numeric, QStringLiteral("Quantidade"), 0,
             QStringLiteral("0.####")},
            {QStringLiteral("VALOR_UNITARIO"), TColumnKind::Numeric, {}},
        },
        {
            {0, QStringLiteral("Pedido"), true},
            {1, QStringLiteral("Sequencia"), true},
            {2, QStringLiteral("Produto"), true},
            {3, QStringLiteral("Grade"), true},
        },
        {
            {QStringLiteral("FK_PEDIDOS_ITENS_GRADE_GRADE"), QStringLiteral("Grade"), TConstraintKind::Foreign},
            {QStringLiteral("FK_PEDIDOS_ITENS_GRADE_GRADE"), QStringLiteral("Produto"), TConstraintKind::Foreign},
            {QStringLiteral("FK_PEDIDOS_ITENS_GRADE_PEDIDOS"), QStringLiteral("Pedido"), TConstraintKind::Foreign},
            {QStringLiteral("FK_PEDIDOS_ITENS_GRADE_PEDIDOS"), QStringLiteral("Sequencia"), TConstraintKind::Foreign},
            {QStringLiteral("PK_PEDIDOS_ITENS_GRADE"), QStringLiteral("Grade"), TConstraintKind::Key},
            {QStringLiteral("PK_PEDIDOS_ITENS_GRADE"), QStringLiteral("Pedido"), TConstraintKind::Key},
            {QStringLiteral("PK_PEDIDOS_ITENS_GRADE"), QStringLiteral("Produto"), TConstraintKind::Key},
            {QStringLiteral("PK_PEDIDOS_ITENS_GRADE"), QStringLiteral("Sequencia"), TConstraintKind::Key},
        },
        TWriteStyle::Direct,
    };
    // The one static instance is returned on every call.
    return table;
}
