/*
 * Address record whose first three accessors form the owner key: type, origin and origin code.
 */
#pragma once

#include "ObjBase.h"

// Address of an owner (same owner scheme as the phones).
class TObjEnderecos : public TObjBase
{
public:
    TObjEnderecos();
    static const TTableDef &Definition();

    // Positions 3 to 10 hold the address parts and must follow the column order of ENDERECOS.
    QVR_COLUMN_SMALLINT(Tipo, 0)
    QVR_COLUMN_SMALLINT(Origem, 1)
    QVR_COLUMN_INT(Codigo, 2)
    QVR_COLUMN_TEXT(EnderLograd, 3)
    QVR_COLUMN_TEXT(EnderNumero, 4)
    QVR_COLUMN_TEXT(EnderComplem, 5)
    QVR_COLUMN_TEXT(EnderBairro, 6)
    QVR_COLUMN_TEXT(EnderNomeCidade, 7)
    QVR_COLUMN_INT(EnderCodigoCidade, 8)
    QVR_COLUMN_TEXT(EnderUf, 9)
    QVR_COLUMN_TEXT(EnderCep, 10)
};
