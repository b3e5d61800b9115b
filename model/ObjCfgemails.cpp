/*
 * Describes the CFGEMAILS table behind the sending account's row: nine columns, four required ones
 * and a primary key on Id. Definition builds the table once, and every record shares it.
 */
#include "ObjCfgemails.h"

TObjCfgemails::TObjCfgemails()
    : TObjBase(Definition())
{
    // Default resets the values to the zeros of the column kinds and clears the message.
    Default();
}

const TTableDef &TObjCfgemails::Definition()
{
    // PASSWRD has no rule, so a record with an empty password still validates; only the Id rule is
    // a key rule, so IsValidConstraint checks Id alone.
    static const TTableDef table{
        QStringLiteral("CFGEMAILS"),
        {
            {QStringLiteral("IDEMAIL"), TColumnKind::Integer, QStringLiteral("Id"), 0, {}, true},
            {QStringLiteral("EMAIL"), TColumnKind::Text, QStringLiteral("E-mail"), 120},
            {QStringLiteral("LOGIN"), TColumnKind::Text, QStringLiteral("Login"), 120},
            {QStringLiteral("PASSWRD"), TColumnKind::Text, QStringLiteral("Senha"), 200},
            {QStringLiteral("SERVERSMTP"), TColumnKind::Text, QStringLiteral("Servidor"), 120},
            {QStringLiteral("AUTENTICADO"), TColumnKind::SmallInt, QStringLiteral("Autenticado")},
            {QStringLiteral("PORTA_ENVIO"), TColumnKind::Integer, QStringLiteral("Porta")},
            {QStringLiteral("ASSINATURA"), TColumnKind::Text, QStringLiteral("Assinatura"), 1000},
            {QStringLiteral("CRIPTO"), TColumnKind::SmallInt, QStringLiteral("Criptografia")},
        },
        {
            {0, QStringLiteral("Id"), true},
            {1, QStringLiteral("E-mail")},
            {2, QStringLiteral("Login")},
            {4, QStringLiteral("Servidor")},
        },
        {
            {QStringLiteral("PK_CFGEMAILS"), QStringLiteral("Id"), TConstraintKind::Key},
        },
        TWriteStyle::ExecSQL,
    };
    return table;
}
