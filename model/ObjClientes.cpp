/*
 * Describes the CLIENTES table, a customer row of 21 columns, and overrides Default so that only
 * the first 14 columns are reset. Columns from 14 on, the situation, the credit limits and the
 * social profiles, keep what they hold apart from the zeros the base constructor gave them.
 * Validation needs the code, person type, company name, CNPJ/CPF and state registration, and only
 * the rule on the code is a key rule.
 */
#include "ObjClientes.h"

namespace {

// Columns before CLIENTE_SITUACAO are reset by Default; the rest keep their values.
constexpr int kFirstKeptColumn = 14;

// Display mask for the three limit columns.
QString money()
{
    return QStringLiteral("###,###,##0.00");
}

} // namespace

TObjClientes::TObjClientes()
    : TObjBase(Definition())
{
    // Inside this constructor the call reaches TObjClientes::Default, so the columns from 14 on
    // keep the zeros set by TObjBase's constructor.
    Default();
}

void TObjClientes::Default()
{
    // The message is cleared first, as in TObjBase::Default; the loop then stops before
    // kFirstKeptColumn.
    SetMessage(QString());
    for (int i = 0; i < kFirstKeptColumn; ++i)
        ResetValue(i);
}

const TTableDef &TObjClientes::Definition()
{
    // OBSERVACOES is a Text column, not LongText, so SetValue trims it; DATA_UPDATE is a Timestamp
    // and is held as a double.
    static const TTableDef table{
        QStringLiteral("CLIENTES"),
        {
            {QStringLiteral("CLIENTE"), TColumnKind::Integer, QStringLiteral("Códio do cliente"), 0, {}, true},
            {QStringLiteral("PESSOA"), TColumnKind::Text, QStringLiteral("Tipo de pessoa"), 1},
            {QStringLiteral("FANTASIA"), TColumnKind::Text, QStringLiteral("Nome fantasia"), 60},
            {QStringLiteral("RAZAO_SOCIAL"), TColumnKind::Text, QStringLiteral("Razão social"), 60},
            {QStringLiteral("CNPJ"), TColumnKind::Text, QStringLiteral("Cnpj/cpf"), 20},
            {QStringLiteral("IE"), TColumnKind::Text, QStringLiteral("Rg/insc.est."), 20},
            {QStringLiteral("IM"), TColumnKind::Text, QStringLiteral("Insc.municipal"), 20},
            {QStringLiteral("VENDEDOR"), TColumnKind::Integer, QStringLiteral("Código vendedor")},
            {QStringLiteral("CONTATO"), TColumnKind::Text, QStringLiteral("Contato"), 60},
            {QStringLiteral("EMAIL"), TColumnKind::Text, QStringLiteral("E-mail"), 120},
            {QStringLiteral("HTTP"), TColumnKind::Text, QStringLiteral("Http://"), 120},
            {QStringLiteral("OBSERVACOES"), TColumnKind::Text, QStringLiteral("Observações"), 10000},
            {QStringLiteral("DATA_UPDATE"), TColumnKind::Timestamp, QStringLiteral("Data update"), 0,
             QStringLiteral("dd/mm/yyyy hh:mm:ss")},
            {QStringLiteral("QVRADM_CLIENTE"), TColumnKind::Integer, QStringLiteral("Cliente qvradm")},
            {QStringLiteral("CLIENTE_SITUACAO"), TColumnKind::Integer, QStringLiteral("Situação")},
            {QStringLiteral("LIMITE_TOTAL"), TColumnKind::Numeric, QStringLiteral("Limite Total"), 0, money()},
            {QStringLiteral("LIMITE_UTILIZADO"), TColumnKind::Numeric, QStringLiteral("Limite Total"), 0, money()},
            {QStringLiteral("LIMITE_DISPONIVEL"), TColumnKind::Numeric, QStringLiteral("Limite Total"), 0, money()},
            {QStringLiteral("FACEBOOK"), TColumnKind::Text, QStringLiteral("Facebook"), 120},
            {QStringLiteral("INSTAGRAM"), TColumnKind::Text, QStringLiteral("Instagram"), 120},
            {QStringLiteral("TWITTER"), TColumnKind::Text, QStringLiteral("Twitter"), 120},
        },
        {
            {0, QStringLiteral("Códio do cliente"), true},
            {1, QStringLiteral("Tipo de pessoa")},
            {3, QStringLiteral("Razão social")},
            {4, QStringLiteral("Cnpj/cpf")},
            {5, QStringLiteral("Rg/insc.est.")},
        },
        {
            {QStringLiteral("PK_CLIENTES"), QStringLiteral("Códio do cliente"), TConstraintKind::Key},
            {QStringLiteral("UQ_CLIENTES_CNPJ"), QStringLiteral("Cnpj/cpf"), TConstraintKind::Key},
            {QStringLiteral("FK_CLIENTES_SITUACAO"), QStringLiteral("Situação"), TConstraintKind::ForeignNotRegistered},
        },
        TWriteStyle::Direct,
    };
    return table;
}
