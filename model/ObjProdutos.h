/*
 * Product record with twelve accessor pairs bound by column position.
 */
#pragma once

#include "ObjBase.h"

// Product, as the back office codes it.
class TObjProdutos : public TObjBase
{
public:
    TObjProdutos();
    static const TTableDef &Definition();

    // New products are active.
    void Default() override;

    // Grade at position 3 is text, while ReferenciaBase, Ativo and GestorEstoque are 16-bit
    // values.
    QVR_COLUMN_TEXT(Produto, 0)
    QVR_COLUMN_TEXT(Descricao, 1)
    QVR_COLUMN_TEXT(Unidade, 2)
    QVR_COLUMN_TEXT(Grade, 3)
    QVR_COLUMN_INT(Colecao, 4)
    QVR_COLUMN_TEXT(Referencia, 5)
    QVR_COLUMN_TEXT(CodigoVariacao, 6)
    QVR_COLUMN_TEXT(DescricaoVariacao, 7)
    QVR_COLUMN_SMALLINT(ReferenciaBase, 8)
    QVR_COLUMN_SMALLINT(Ativo, 9)
    QVR_COLUMN_SMALLINT(GestorEstoque, 10)
    QVR_COLUMN_INT(TipoEntrega, 11)
};
