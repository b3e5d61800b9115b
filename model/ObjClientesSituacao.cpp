/*
 * Describes the two-column CLIENTES_SITUACAO table once, shares it with every instance through
 * TObjBase and resets each new object.
 */
#include "ObjClientesSituacao.h"

TObjClientesSituacao::TObjClientesSituacao()
    : TObjBase(Definition())
{
    Default();
}

const TTableDef &TObjClientesSituacao::Definition()
{
    // CLIENTE_SITUACAO is the only flagged column and the only key. Unlike CLIENTES_RECEBER, this
    // table uses the Direct write style.
    static const TTableDef table{
        QStringLiteral("CLIENTES_SITUACAO"),
        {
            {QStringLiteral("CLIENTE_SITUACAO"), TColumnKind::Integer, QStringLiteral("Situação cliente"), 0, {}, true},
            {QStringLiteral("DESCRICAO"), TColumnKind::Text, QStringLiteral("Descrição"), 60},
        },
        {
            {0, QStringLiteral("Situação cliente"), true},
            {1, QStringLiteral("Descrição")},
        },
        {
            {QStringLiteral("PK_CLIENTES_SITUACAO"), QStringLiteral("Situação cliente"), TConstraintKind::Key},
        },
        TWriteStyle::Direct,
    };
    return table;
}
