/*
 * Describes the COLECOES table once: a code key, a description and a start and end timestamp.
 * Every instance shares this description through TObjBase and starts out reset.
 */
#include "ObjColecoes.h"

TObjColecoes::TObjColecoes()
    : TObjBase(Definition())
{
    Default();
}

const TTableDef &TObjColecoes::Definition()
{
    // DATA_INICIO and DATA_TERMINO have no size and are left out of the second list, which holds
    // only positions 0 and 1.
    static const TTableDef table{
        QStringLiteral("COLECOES"),
        {
            {QStringLiteral("COLECAO"), TColumnKind::Integer, QStringLiteral("Coleção"), 0, {}, true},
            {QStringLiteral("DESCRICAO"), TColumnKind::Text, QStringLiteral("Descrição"), 150},
            {QStringLiteral("DATA_INICIO"), TColumnKind::Timestamp, QStringLiteral("Data início")},
            {QStringLiteral("DATA_TERMINO"), TColumnKind::Timestamp, QStringLiteral("Data término")},
        },
        {
            {0, QStringLiteral("Coleção"), true},
            {1, QStringLiteral("Descrição")},
        },
        {
            {QStringLiteral("PK_COLECOES"), QStringLiteral("Coleção"), TConstraintKind::Key},
        },
        TWriteStyle::Direct,
    };
    return table;
}
