/*
 * Describes the CONFIGURACOES table once and shares it with every instance through TObjBase. A row
 * has one key, a description, a SmallInt TIPO and separate columns for an integer, a number, short
 * text and long text.
 */
#include "ObjConfiguracoes.h"

TObjConfiguracoes::TObjConfiguracoes()
    : TObjBase(Definition())
{
    Default();
}

const TTableDef &TObjConfiguracoes::Definition()
{
    // TEXTOS is capped at 120 characters, while TEXTOS_LONGOS is a LongText with no size given.
    // Only CONFIG and DESCRICAO appear in the second list.
    static const TTableDef table{
        QStringLiteral("CONFIGURACOES"),
        {
            {QStringLiteral("CONFIG"), TColumnKind::Integer, QStringLiteral("Configuração"), 0, {}, true},
            {QStringLiteral("DESCRICAO"), TColumnKind::Text, QStringLiteral("Descrição"), 200},
            {QStringLiteral("TIPO"), TColumnKind::SmallInt, QStringLiteral("Tipo")},
            {QStringLiteral("CODIGO"), TColumnKind::Integer, QStringLiteral("Códigos")},
            {QStringLiteral("VALORES"), TColumnKind::Numeric, QStringLiteral("Valores")},
            {QStringLiteral("TEXTOS"), TColumnKind::Text, QStringLiteral("Textos"), 120},
            {QStringLiteral("TEXTOS_LONGOS"), TColumnKind::LongText, QStringLiteral("Textos longos")},
        },
        {
            {0, QStringLiteral("Configuração"), true},
            {1, QStringLiteral("Descrição")},
        },
        {
            {QStringLiteral("PK_CONFIGURACOES"), QStringLiteral("Configuração"), TConstraintKind::Key},
        },
        TWriteStyle::Direct,
    };
    return table;
}
