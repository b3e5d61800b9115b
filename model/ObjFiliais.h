#pragma once

#include "ObjBase.h"

// A branch of the company, the seller of an order, keyed by its CNPJ.
class TObjFiliais : public TObjBase
{
public:
    TObjFiliais();
    static const TTableDef &Definition();

    // Empties every column but ATIVO, which keeps its value.
    void Default() override;

    QVR_COLUMN_TEXT(CnpjFilial, 0)
    QVR_COLUMN_INT(Filial, 1)
    QVR_COLUMN_TEXT(Fantasia, 2)
    QVR_COLUMN_TEXT(RazaoSocial, 3)
    QVR_COLUMN_TEXT(Endereco, 4)
    QVR_COLUMN_TEXT(Telefones, 5)
    QVR_COLUMN_TEXT(Email, 6)
    QVR_COLUMN_TEXT(Host, 7)
    QVR_COLUMN_SMALLINT(Ativo, 8)
};
