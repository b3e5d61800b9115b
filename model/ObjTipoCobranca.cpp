/*
 * Describes the billing-type table to the persistence framework. It has a required three-character
 * text key and a required description of up to 100 characters. A failed write leaves
 * MessageError's earlier text in place.
 */
#include "ObjTipoCobranca.h"

TObjTipoCobranca::TObjTipoCobranca()
    : TObjBase(Definition())
{
    Default();
}

const TTableDef &TObjTipoCobranca::Definition()
{
    // Built on the first call only, then shared by every instance.
    static const TTableDef table{
        QStringLiteral("TIPO_COBRANCA"),
        {
            {QStringLiteral("TIPO_COBRANCA"), TColumnKind::Text, QStringLiteral("Tipo de cobrança"), 3, {}, true},
            {QStringLiteral("DESCRICAO"), TColumnKind::Text, QStringLiteral("Descrição"), 100},
        },
        {
            {0, QStringLiteral("Tipo de cobrança"), true},
            {1, QStringLiteral("Descrição")},
        },
        {
            {QStringLiteral("PK_TIPO_COBRANCA"), QStringLiteral("Tipo de cobrança"), TConstraintKind::Key},
        },
        TWriteStyle::Direct,
    };
    return table;
}
