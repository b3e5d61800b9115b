/*
 * Describes the PEDIDOS order header once: 17 columns, key PEDIDO, and a FK_PEDIDOS_FILIAL
 * constraint on CNPJ_FILIAL. Every instance shares the description through TObjBase, starts out
 * reset, and writes with the ExecSQL style.
 */
#include "ObjPedidos.h"

TObjPedidos::TObjPedidos()
    : TObjBase(Definition())
{
    // There is no override, so the base reset runs.
    Default();
}

// PEDIDO_HASH_CODE, the table's last column, is left out: the program never
// writes it, so a new order gets NULL there and updates leave it alone.
const TTableDef &TObjPedidos::Definition()
{
    // EMISSAO and ENTREGA are Date columns and EXPORTACAO is a Timestamp. All three reach callers
    // as doubles. TIPO_ENTREGA, the last listed column, is the only one with an empty caption. The
    // second list names positions 0, 5 and 14. Each constraint entry pairs a constraint name with
    // its column's caption, for example FK_PEDIDOS_FILIAL with "Cnpj empresa", the caption at
    // position 14.
    static const TTableDef table{
        QStringLiteral("PEDIDOS"),
        {
            {QStringLiteral("PEDIDO"), TColumnKind::Integer, QStringLiteral("Pedido"), 0, {}, true},
            {QStringLiteral("EMISSAO"), TColumnKind::Date, QStringLiteral("Emissão")},
            {QStringLiteral("ENTREGA"), TColumnKind::Date, QStringLiteral("Entrega")},
            {QStringLiteral("CNPJ_CLIENTE"), TColumnKind::Text, QStringLiteral("Cnpj/cliente cliente"), 20},
            {QStringLiteral("COND_PGTO"), TColumnKind::Integer, QStringLiteral("Condições de pagamento")},
            {QStringLiteral("TIPO_COBRANCA"), TColumnKind::Text, QStringLiteral("Tipo de cobrança"), 3},
            {QStringLiteral("TABELA"), TColumnKind::Integer, QStringLiteral("Tabela")},
            {QStringLiteral("VENDEDOR"), TColumnKind::Integer, QStringLiteral("Vendedor")},
            {QStringLiteral("PER_DESC"), TColumnKind::Numeric, QStringLiteral("Desconto %"), 0,
             QStringLiteral("0.00%")},
            {QStringLiteral("OBSERVACOES"), TColumnKind::Text, QStringLiteral("Observações"), 2000},
            {QStringLiteral("EXPORTACAO"), TColumnKind::Timestamp, QStringLiteral("Exportação")},
            {QStringLiteral("QVRADM_PEDIDO"), TColumnKind::Integer, QStringLiteral("Pedido qvradm")},
            {QStringLiteral("QVRADM_ORCAMENTO"), TColumnKind::Integer, QStringLiteral("Orçamento qvradm")},
            {QStringLiteral("QVRADM_SINCRONIZADO"), TColumnKind::SmallInt, QStringLiteral("Sincronizado")},
            {QStringLiteral("CNPJ_FILIAL"), TColumnKind::Text, QStringLiteral("Cnpj empresa"), 20},
            {QStringLiteral("STATUS"), TColumnKind::SmallInt, QStringLiteral("Status")},
            {QStringLiteral("TIPO_ENTREGA"), TColumnKind::Integer, {}},
        },
        {
            {0, QStringLiteral("Pedido"), true},
            {5, QStringLiteral("Tipo de cobrança")},
            {14, QStringLiteral("Cnpj empresa")},
        },
        {
            {QStringLiteral("FK_PEDIDOS_FILIAL"), QStringLiteral("Cnpj empresa"), TConstraintKind::Foreign},
            {QStringLiteral("PK_PEDIDOS"), QStringLiteral("Pedido"), TConstraintKind::Key},
        },
        TWriteStyle::ExecSQL,
    };
    // The same static instance is returned on every call.
    return table;
}
