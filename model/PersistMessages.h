#pragma once

#include <QCoreApplication>
#include <QString>

// User-visible texts of the persistence layer, in one translatable place.
class TPersistMessages
{
    Q_DECLARE_TR_FUNCTIONS(TPersistMessages)

public:
    static QString NaoInformado() { return tr("não informado(a)."); }
    static QString NaoCadastrado() { return tr("não cadastrado(a)."); }
    static QString Invalido() { return tr("é inválido(a)."); }
    static QString Registro() { return tr("Registro"); }
    static QString AcessoRestrito() { return tr("Acesso Restrito."); }
};
