/*
 * Describes the TABELAS price table list once, with an integer code key and a description of up to
 * 120 characters.
 */
#include "ObjTabelas.h"

TObjTabelas::TObjTabelas()
    : TObjBase(Definition())
{
    Default();
}

const TTableDef &TObjTabelas::Definition()
{
    // TABELA is the same code that PRODUTOS_TABELA and PEDIDOS store in their TABELA columns.
    static const TTableDef table{
        QStringLiteral("TABELAS"),
        {
            {QStringLiteral("TABELA"), TColumnKind::Integer, QStringLiteral("Código tabela"), 0, {}, true},
            {QStringLiteral("DESCRICAO"), TColumnKind::Text, QStringLiteral("Descrição"), 120},
        },
        {
            {0, QStringLiteral("Código tabela"), true},
            {1, QStringLiteral("Descrição")},
        },
        {
            {QStringLiteral("PK_TABELAS"), QStringLiteral("Código tabela"), TConstraintKind::Key},
        },
        TWriteStyle::Direct,
    };
    return table;
}
