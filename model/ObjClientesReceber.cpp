/*
 * Describes the CLIENTES_RECEBER table and hands that description to TObjBase for every instance.
 * The description holds column kinds and sizes, captions and key constraints. Each new object is
 * then reset through Default().
 */
#include "ObjClientesReceber.h"

TObjClientesReceber::TObjClientesReceber()
    : TObjBase(Definition())
{
    // A call made inside a constructor resolves to the version visible at this class's level. This
    // class declares no override, so the base reset runs.
    Default();
}

const TTableDef &TObjClientesReceber::Definition()
{
    // The function-local static is built on the first call, only once even if callers race, and
    // lives until program exit, so the returned reference stays valid. The two-column key gets one
    // PK_CLIENTES_RECEBER entry per column, each carrying that column's caption.
    static const TTableDef table{
        QStringLiteral("CLIENTES_RECEBER"),
        {
            {QStringLiteral("CLIENTE"), TColumnKind::Integer, QStringLiteral("Cliente"), 0, {}, true},
            {QStringLiteral("NUMERO_DOCUMENTO"), TColumnKind::Text, QStringLiteral("Documento"), 40, {}, true},
            {QStringLiteral("DATA_VENCIMENTO"), TColumnKind::Timestamp, QStringLiteral("Vencimento")},
            {QStringLiteral("VALOR"), TColumnKind::Numeric, QStringLiteral("Valor"), 0, QStringLiteral("###,###,##0.00")},
            {QStringLiteral("CODIGO_PEDIDO"), TColumnKind::Integer, QStringLiteral("Pedido")},
            {QStringLiteral("NOTA_FISCAL"), TColumnKind::Text, QStringLiteral("Nota fiscal"), 40},
        },
        {
            {0, QStringLiteral("Cliente"), true},
            {1, QStringLiteral("Documento"), true},
        },
        {
            {QStringLiteral("PK_CLIENTES_RECEBER"), QStringLiteral("Cliente"), TConstraintKind::Key},
            {QStringLiteral("PK_CLIENTES_RECEBER"), QStringLiteral("Documento"), TConstraintKind::Key},
        },
        TWriteStyle::ExecSQL,
    };
    return table;
}
