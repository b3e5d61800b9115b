/*
 * Describes PRODUTOS_TABELA once and shares it with every instance. A row is the price of one
 * product in one price table.
 */
#include "ObjProdutosTabela.h"

TObjProdutosTabela::TObjProdutosTabela()
    : TObjBase(Definition())
{
    // The base reset runs, since no override exists.
    Default();
}

// The columns have no captions, so the messages are the bare endings.
const TTableDef &TObjProdutosTabela::Definition()
{
    // The key is PRODUTO plus TABELA, so a product has at most one VALOR per table. The two
    // foreign key entries and the two key entries all carry empty captions.
    static const TTableDef table{
        QStringLiteral("PRODUTOS_TABELA"),
        {
            {QStringLiteral("PRODUTO"), TColumnKind::Text, {}, 50, {}, true},
            {QStringLiteral("TABELA"), TColumnKind::Integer, {}, 0, {}, true},
            {QStringLiteral("VALOR"), TColumnKind::Numeric, {}, 0, QStringLiteral("###,###,##0.00")},
        },
        {
            {0, {}, true},
            {1, {}, true},
        },
        {
            {QStringLiteral("FK_PRODUTOS_TABELA_PRODUTO"), {}, TConstraintKind::Foreign},
            {QStringLiteral("FK_PRODUTOS_TABELA_TABELA"), {}, TConstraintKind::Foreign},
            {QStringLiteral("PK_PRODUTOS_TABELA"), {}, TConstraintKind::Key},
            {QStringLiteral("PK_PRODUTOS_TABELA"), {}, TConstraintKind::Key},
        },
        TWriteStyle::Direct,
    };
    return table;
}
