/*
 * Describes PRODUTOS_GRADES once and shares it with every instance. A row is one size position of
 * a product, keyed by product code plus position, with a size label.
 */
#include "ObjProdutosGrades.h"

TObjProdutosGrades::TObjProdutosGrades()
    : TObjBase(Definition())
{
    Default();
}

const TTableDef &TObjProdutosGrades::Definition()
{
    // The GRADE column is captioned "Sequencia", so the second list and both key entries refer to
    // it by that caption. TAMANHO holds up to 15 characters.
    static const TTableDef table{
        QStringLiteral("PRODUTOS_GRADES"),
        {
            {QStringLiteral("PRODUTO"), TColumnKind::Text, QStringLiteral("Código produto"), 50, {}, true},
            {QStringLiteral("GRADE"), TColumnKind::SmallInt, QStringLiteral("Sequencia"), 0, {}, true},
            {QStringLiteral("TAMANHO"), TColumnKind::Text, QStringLiteral("Tamanho"), 15},
        },
        {
            {0, QStringLiteral("Código produto"), true},
            {1, QStringLiteral("Sequencia"), true},
            {2, QStringLiteral("Tamanho")},
        },
        {
            {QStringLiteral("PK_PRODUTOS_GRADES"), QStringLiteral("Sequencia"), TConstraintKind::Key},
            {QStringLiteral("PK_PRODUTOS_GRADES"), QStringLiteral("Código produto"), TConstraintKind::Key},
        },
        TWriteStyle::Direct,
    };
    return table;
}
