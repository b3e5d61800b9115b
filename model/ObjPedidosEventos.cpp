/*
 * Describes PEDIDOS_EVENTOS once: a status entry per order, keyed by order and status, with a
 * timestamp and a note. Each instance shares the description.
 */
#include "ObjPedidosEventos.h"

TObjPedidosEventos::TObjPedidosEventos()
    : TObjBase(Definition())
{
    Default();
}

// Status 0 (pending) is never an event, so a zero STATUS fails like a missing one.
const TTableDef &TObjPedidosEventos::Definition()
{
    // No column has a caption, so the second list and both constraint entries pass empty captions.
    // OBSERVACAO holds up to 400 characters.
    static const TTableDef table{
        QStringLiteral("PEDIDOS_EVENTOS"),
        {
            {QStringLiteral("PEDIDO"), TColumnKind::Integer, {}, 0, {}, true},
            {QStringLiteral("STATUS"), TColumnKind::SmallInt, {}, 0, {}, true},
            {QStringLiteral("DATA"), TColumnKind::Timestamp, {}},
            {QStringLiteral("OBSERVACAO"), TColumnKind::Text, {}, 400},
        },
        {
            {0, {}, true},
            {1, {}, true},
            {3, {}},
        },
        {
            {QStringLiteral("FK_PEDIDOS_EVENTOS_PEDIDO"), {}, TConstraintKind::Foreign},
            {QStringLiteral("PK_PEDIDOS_EVENTOS"), {}, TConstraintKind::Key},
        },
        TWriteStyle::ExecSQL,
    };
    return table;
}
