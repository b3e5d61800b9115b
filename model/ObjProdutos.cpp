/*
 * Describes the PRODUTOS table once and shares it with every instance. The key is a text product
 * code of up to 50 characters. Default is overridden so every reset leaves ATIVO at 1.
 */
#include "ObjProdutos.h"

TObjProdutos::TObjProdutos()
    : TObjBase(Definition())
{
    // Inside the constructor this resolves to TObjProdutos::Default, so a freshly built product
    // already has ATIVO set to 1.
    Default();
}

void TObjProdutos::Default()
{
    // The base reset runs first and ATIVO is set afterwards. The 1 is therefore the value left
    // when the call returns.
    TObjBase::Default();
    SetAtivo(1);
}

const TTableDef &TObjProdutos::Definition()
{
    // GRADE here is a one-character Text column, unlike the SmallInt GRADE of PRODUTOS_GRADES and
    // PEDIDOS_ITENS_GRADE. The last seven columns have empty captions and none of them is in the
    // second list. FK_PRODUTOS_COLECAO points at the COLECAO column through its caption.
    static const TTableDef table{
        QStringLiteral("PRODUTOS"),
        {
            {QStringLiteral("PRODUTO"), TColumnKind::Text, QStringLiteral("Código produto"), 50, {}, true},
            {QStringLiteral("DESCRICAO"), TColumnKind::Text, QStringLiteral("Descrição"), 150},
            {QStringLiteral("UNIDADE"), TColumnKind::Text, QStringLiteral("Unidade"), 20},
            {QStringLiteral("GRADE"), TColumnKind::Text, QStringLiteral("Grade"), 1},
            {QStringLiteral("COLECAO"), TColumnKind::Integer, QStringLiteral("Coleção")},
            {QStringLiteral("REFERENCIA"), TColumnKind::Text, {}, 50},
            {QStringLiteral("CODIGO_VARIACAO"), TColumnKind::Text, {}, 30},
            {QStringLiteral("DESCRICAO_VARIACAO"), TColumnKind::Text, {}, 120},
            {QStringLiteral("REFERENCIA_BASE"), TColumnKind::SmallInt, {}},
            {QStringLiteral("ATIVO"), TColumnKind::SmallInt, {}},
            {QStringLiteral("GESTOR_ESTOQUE"), TColumnKind::SmallInt, {}},
            {QStringLiteral("TIPO_ENTREGA"), TColumnKind::Integer, {}},
        },
        {
            {0, QStringLiteral("Código produto"), true},
            {1, QStringLiteral("Descrição")},
            {2, QStringLiteral("Unidade")},
            {3, QStringLiteral("Grade")},
            {4, QStringLiteral("Coleção")},
        },
        {
            {QStringLiteral("FK_PRODUTOS_COLECAO"), QStringLiteral("Coleção"), TConstraintKind::Foreign},
            {QStringLiteral("PK_PRODUTOS"), QStringLiteral("Código produto"), TConstraintKind::Key},
        },
        TWriteStyle::ExecSQL,
    };
    return table;
}
