/*
 * Describes CONDICOES_PAGAMENTO once: an integer code key and a description of up to 100
 * characters. Each new instance shares it and starts out reset.
 */
#include "ObjCondicoesPagamento.h"

TObjCondicoesPagamento::TObjCondicoesPagamento()
    : TObjBase(Definition())
{
    Default();
}

const TTableDef &TObjCondicoesPagamento::Definition()
{
    // COND_PGTO is the single flagged column and the only one named by PK_CONDICOES_PAGAMENTO.
    // PEDIDOS stores the same code in its own COND_PGTO column.
    static const TTableDef table{
        QStringLiteral("CONDICOES_PAGAMENTO"),
        {
            {QStringLiteral("COND_PGTO"), TColumnKind::Integer, QStringLiteral("Condição de pagamento"), 0, {}, true},
            {QStringLiteral("DESCRICAO"), TColumnKind::Text, QStringLiteral("Descrição"), 100},
        },
        {
            {0, QStringLiteral("Condição de pagamento"), true},
            {1, QStringLiteral("Descrição")},
        },
        {
            {QStringLiteral("PK_CONDICOES_PAGAMENTO"), QStringLiteral("Condição de pagamento"), TConstraintKind::Key},
        },
        TWriteStyle::Direct,
    };
    return table;
}
