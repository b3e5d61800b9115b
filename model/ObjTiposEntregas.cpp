/*
 * Describes the delivery-type table: an integer key and a description of up to 60 characters, both
 * required and without captions. A failed write copies the database's error text into
 * MessageError.
 */
#include "ObjTiposEntregas.h"

TObjTiposEntregas::TObjTiposEntregas()
    : TObjBase(Definition())
{
    Default();
}

const TTableDef &TObjTiposEntregas::Definition()
{
    // Generator() of this definition yields SEQ_TIPOS_ENTREGAS.
    static const TTableDef table{
        QStringLiteral("TIPOS_ENTREGAS"),
        {
            {QStringLiteral("TIPO_ENTREGA_ID"), TColumnKind::Integer, {}, 0, {}, true},
            {QStringLiteral("TIPENT_DESCRICAO"), TColumnKind::Text, {}, 60},
        },
        {
            {0, {}, true},
            {1, {}},
        },
        {
            {QStringLiteral("PK_TIPOS_ENTREGAS"), {}, TConstraintKind::Key},
        },
        TWriteStyle::ExecSQL,
    };
    return table;
}
