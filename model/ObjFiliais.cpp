/*
 * Describes the FILIAIS table once and shares it with every instance. The key is the text
 * CNPJ_FILIAL. Default is overridden so a reset carries the ATIVO value across.
 */
#include "ObjFiliais.h"

TObjFiliais::TObjFiliais()
    : TObjBase(Definition())
{
    // Inside this constructor the call resolves to TObjFiliais::Default, not the base version.
    Default();
}

void TObjFiliais::Default()
{
    // ATIVO is saved before the base reset and written back after it. Reversing the order would
    // store whatever the reset left in the column.
    const qint16 ativo = GetAtivo();
    TObjBase::Default();
    SetAtivo(ativo);
}

const TTableDef &TObjFiliais::Definition()
{
    // The key is the 20-character CNPJ_FILIAL, not the integer FILIAL. The second list holds
    // positions 0 and 2 to 5 only, leaving out FILIAL, EMAIL, HOST and ATIVO.
    static const TTableDef table{
        QStringLiteral("FILIAIS"),
        {
            {QStringLiteral("CNPJ_FILIAL"), TColumnKind::Text, QStringLiteral("Cnpj/cpf"), 20, {}, true},
            {QStringLiteral("FILIAL"), TColumnKind::Integer, QStringLiteral("Filial")},
            {QStringLiteral("FANTASIA"), TColumnKind::Text, QStringLiteral("Fantasia"), 60},
            {QStringLiteral("RAZAO_SOCIAL"), TColumnKind::Text, QStringLiteral("Razao social"), 100},
            {QStringLiteral("ENDERECO"), TColumnKind::Text, QStringLiteral("Endereco"), 300},
            {QStringLiteral("TELEFONES"), TColumnKind::Text, QStringLiteral("Telefones"), 60},
            {QStringLiteral("EMAIL"), TColumnKind::Text, QStringLiteral("E-mail"), 120},
            {QStringLiteral("HOST"), TColumnKind::Text, QStringLiteral("Http://"), 120},
            {QStringLiteral("ATIVO"), TColumnKind::SmallInt, QStringLiteral("Ativo")},
        },
        {
            {0, QStringLiteral("Cnpj/cpf"), true},
            {2, QStringLiteral("Fantasia")},
            {3, QStringLiteral("Razao social")},
            {4, QStringLiteral("Endereco")},
            {5, QStringLiteral("Telefones")},
        },
        {
            {QStringLiteral("PK_FILIAIS"), QStringLiteral("Cnpj/cpf"), TConstraintKind::Key},
        },
        TWriteStyle::ExecSQL,
    };
    return table;
}
