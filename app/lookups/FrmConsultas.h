#pragma once

#include <QString>

class QWidget;
class TObjClientes;
class TObjCondicoesPagamento;
class TObjProdutos;
class TObjTabelas;
class TObjTipoCobranca;

// Opens the lookup screens modally; a record handed over receives the choice,
// none makes the lookup a plain browse screen. ABusca, typed before it opened, is searched at once.
class TFrmConsultas
{
public:
    static void FrmClientesConsulta(TObjClientes *Obj, const QString &ABusca = QString());
    static void FrmCondicaoPagamentoConsulta(TObjCondicoesPagamento *Obj, const QString &ABusca = QString());
    static void FrmProdutosConsulta(TObjProdutos *Obj);
    static void FrmTabelasConsulta(TObjTabelas *Obj, const QString &ABusca = QString());
    static void FrmTiposCobrancaConsulta(TObjTipoCobranca *Obj, const QString &ABusca = QString());
    // The server login; true when the representative logged in.
    static bool frmLoginServidor(QWidget *AOwner);
};
