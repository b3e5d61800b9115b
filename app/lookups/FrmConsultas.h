#pragma once

class QWidget;
class TObjClientes;
class TObjCondicoesPagamento;
class TObjProdutos;
class TObjTabelas;
class TObjTipoCobranca;

// Opens the lookup screens modally; a record handed over receives the choice,
// none makes the lookup a plain browse screen.
class TFrmConsultas
{
public:
    static void FrmClientesConsulta(TObjClientes *Obj);
    static void FrmCondicaoPagamentoConsulta(TObjCondicoesPagamento *Obj);
    static void FrmProdutosConsulta(TObjProdutos *Obj);
    static void FrmTabelasConsulta(TObjTabelas *Obj);
    static void FrmTiposCobrancaConsulta(TObjTipoCobranca *Obj);
    // The server login; true when the representative logged in.
    static bool frmLoginServidor(QWidget *AOwner);
};
