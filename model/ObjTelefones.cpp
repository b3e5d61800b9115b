/*
 * Describes the TELEFONES table once and shares it with every instance. Phones use the same
 * three-column owner key as ENDERECOS: TIPO, ORIGEM and CODIGO.
 */
#include "ObjTelefones.h"

TObjTelefones::TObjTelefones()
    : TObjBase(Definition())
{
    // No override exists, so the base reset runs.
    Default();
}

const TTableDef &TObjTelefones::Definition()
{
    // DDD is an Integer column, while TELEFONE is text of up to 15 characters. The second list
    // skips position 3, so DDD has no entry there, and its numbers are column positions rather
    // than a count.
    static const TTableDef table{
        QStringLiteral("TELEFONES"),
        {
            {QStringLiteral("TIPO"), TColumnKind::SmallInt, QStringLiteral("Tipo"), 0, {}, true},
            {QStringLiteral("ORIGEM"), TColumnKind::SmallInt, QStringLiteral("Origem"), 0, {}, true},
            {QStringLiteral("CODIGO"), TColumnKind::Integer, QStringLiteral("Código origem"), 0, {}, true},
            {QStringLiteral("DDD"), TColumnKind::Integer, QStringLiteral("Ddd")},
            {QStringLiteral("TELEFONE"), TColumnKind::Text, QStringLiteral("Telefone"), 15},
        },
        {
            {0, QStringLiteral("Tipo"), true},
            {1, QStringLiteral("Origem"), true},
            {2, QStringLiteral("Código origem"), true},
            {4, QStringLiteral("Telefone")},
        },
        {
            // One key, three names: the last match wins.
            {QStringLiteral("PK_TELEFONES"), QStringLiteral("Código origem"), TConstraintKind::Key},
            {QStringLiteral("PK_TELEFONES"), QStringLiteral("Origem"), TConstraintKind::Key},
            {QStringLiteral("PK_TELEFONES"), QStringLiteral("Tipo"), TConstraintKind::Key},
        },
        TWriteStyle::Direct,
    };
    return table;
}
