/*
 * Customer record built on TObjBase. Each QVR_COLUMN line binds a typed get/set pair to one table
 * column by its position. Default is overridden so that a reset keeps part of the row.
 */
#pragma once

#include "ObjBase.h"

// Customer.
class TObjClientes : public TObjBase
{
public:
    TObjClientes();
    static const TTableDef &Definition();

    // Situation, limits and social networks survive a reset.
    void Default() override;

    // The second macro argument is the column's position in the table definition. The numbers run
    // 0 to 20 without gaps, so inserting a column means renumbering every accessor after it.
    QVR_COLUMN_INT(Cliente, 0)
    QVR_COLUMN_TEXT(Pessoa, 1)
    QVR_COLUMN_TEXT(Fantasia, 2)
    QVR_COLUMN_TEXT(RazaoSocial, 3)
    QVR_COLUMN_TEXT(Cnpj, 4)
    QVR_COLUMN_TEXT(Ie, 5)
    QVR_COLUMN_TEXT(Im, 6)
    QVR_COLUMN_INT(Vendedor, 7)
    QVR_COLUMN_TEXT(Contato, 8)
    QVR_COLUMN_TEXT(Email, 9)
    QVR_COLUMN_TEXT(Http, 10)
    QVR_COLUMN_TEXT(Observacoes, 11)
    QVR_COLUMN_DOUBLE(DataUpdate, 12)
    QVR_COLUMN_INT(QvradmCliente, 13)
    QVR_COLUMN_INT(ClienteSituacao, 14)
    QVR_COLUMN_DOUBLE(LimiteTotal, 15)
    QVR_COLUMN_DOUBLE(LimiteUtilizado, 16)
    QVR_COLUMN_DOUBLE(LimiteDisponivel, 17)
    QVR_COLUMN_TEXT(Facebook, 18)
    QVR_COLUMN_TEXT(Instagram, 19)
    QVR_COLUMN_TEXT(Twitter, 20)
};
