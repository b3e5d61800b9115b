/*
 * Describes the ENDERECOS table once and shares it with every instance. A row is keyed by three
 * columns, TIPO, ORIGEM and CODIGO, followed by the parts of a postal address. TELEFONES uses the
 * same three-column owner key.
 */
#include "ObjEnderecos.h"

TObjEnderecos::TObjEnderecos()
    : TObjBase(Definition())
{
    // No override exists here, so the base reset runs.
    Default();
}

const TTableDef &TObjEnderecos::Definition()
{
    // All three key columns carry the trailing true flag. The second list skips positions 5
    // (complement) and 8 (city code), so its numbers are positions in the column list, not a
    // running count. Inserting a column means renumbering every later entry there and in the
    // header accessors. ENDER_UF holds two characters and ENDER_CEP holds ten.
    static const TTableDef table{
        QStringLiteral("ENDERECOS"),
        {
            {QStringLiteral("TIPO"), TColumnKind::SmallInt, QStringLiteral("Tipo"), 0, {}, true},
            {QStringLiteral("ORIGEM"), TColumnKind::SmallInt, QStringLiteral("Origem"), 0, {}, true},
            {QStringLiteral("CODIGO"), TColumnKind::Integer, QStringLiteral("Código origem"), 0, {}, true},
            {QStringLiteral("ENDER_LOGRAD"), TColumnKind::Text, QStringLiteral("Logradouro"), 60},
            {QStringLiteral("ENDER_NUMERO"), TColumnKind::Text, QStringLiteral("Número"), 10},
            {QStringLiteral("ENDER_COMPLEM"), TColumnKind::Text, QStringLiteral("Complemento"), 60},
            {QStringLiteral("ENDER_BAIRRO"), TColumnKind::Text, QStringLiteral("Bairro"), 60},
            {QStringLiteral("ENDER_NOME_CIDADE"), TColumnKind::Text, QStringLiteral("Nome cidade"), 60},
            {QStringLiteral("ENDER_CODIGO_CIDADE"), TColumnKind::Integer, QStringLiteral("Código cidade")},
            {QStringLiteral("ENDER_UF"), TColumnKind::Text, QStringLiteral("Uf"), 2},
            {QStringLiteral("ENDER_CEP"), TColumnKind::Text, QStringLiteral("Cep"), 10},
        },
        {
            {0, QStringLiteral("Tipo"), true},
            {1, QStringLiteral("Origem"), true},
            {2, QStringLiteral("Código origem"), true},
            {3, QStringLiteral("Logradouro")},
            {4, QStringLiteral("Número")},
            {6, QStringLiteral("Bairro")},
            {7, QStringLiteral("Nome cidade")},
            {9, QStringLiteral("Uf")},
            {10, QStringLiteral("Cep")},
        },
        {
            // One key, three names: the last match wins.
            {QStringLiteral("PK_ENDERECOS"), QStringLiteral("Código origem"), TConstraintKind::Key},
            {QStringLiteral("PK_ENDERECOS"), QStringLiteral("Origem"), TConstraintKind::Key},
            {QStringLiteral("PK_ENDERECOS"), QStringLiteral("Tipo"), TConstraintKind::Key},
        },
        TWriteStyle::Direct,
    };
    return table;
}
