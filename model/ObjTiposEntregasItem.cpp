/*
 * Describes the delivery lead-time table: an integer key, a description of up to 60 characters and
 * a day count. Only the first two columns carry required-field rules, so the day count may stay
 * zero.
 */
#include "ObjTiposEntregasItem.h"

TObjTiposEntregasItem::TObjTiposEntregasItem()
    : TObjBase(Definition())
{
    Default();
}

const TTableDef &TObjTiposEntregasItem::Definition()
{
    // Static, so the definition is built on the first call only.
    static const TTableDef table{
        QStringLiteral("TIPOS_ENTREGAS_ITEM"),
        {
            {QStringLiteral("TIPO_ENTREGA_ITEM"), TColumnKind::Integer, {}, 0, {}, true},
            {QStringLiteral("TEITEM_DESCRICAO"), TColumnKind::Text, {}, 60},
            {QStringLiteral("TEITEM_DIAS_ENTREGA"), TColumnKind::Integer, {}},
        },
        {
            {0, {}, true},
            {1, {}},
        },
        {
            {QStringLiteral("PK_TIPOS_ENTREGAS_ITEM"), {}, TConstraintKind::Key},
        },
        TWriteStyle::ExecSQL,
    };
    return table;
}
