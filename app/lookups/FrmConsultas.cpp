/*
 * Each function builds one lookup or login dialog on the stack, hands it the record to fill and
 * the starting search text, and runs it modally with exec. The call returns only once the dialog
 * has closed, and the dialog is destroyed at that point. Only the login reports a result.
 */
#include "FrmConsultas.h"

#include "FrmClientesConsulta.h"
#include "FrmCodeListConsulta.h"
#include "FrmLoginServidor.h"
#include "FrmProdutosConsulta.h"
#include "ObjClientes.h"
#include "ObjCondicoesPagamento.h"
#include "ObjProdutos.h"
#include "ObjTabelas.h"
#include "ObjTipoCobranca.h"

void TFrmConsultas::FrmClientesConsulta(TObjClientes *Obj, const QString &ABusca)
{
    TFrmClientesConsulta form;
    form.SetCliente(Obj);
    // SetAbreCadastro gets true only when no record was handed over.
    form.SetAbreCadastro(Obj == nullptr);
    form.SetBuscaInicial(ABusca);
    form.exec();
}

void TFrmConsultas::FrmCondicaoPagamentoConsulta(TObjCondicoesPagamento *Obj, const QString &ABusca)
{
    TFrmCondicaoPagamentoConsulta form;
    form.SetCondPgto(Obj);
    form.SetBuscaInicial(ABusca);
    form.exec();
}

void TFrmConsultas::FrmTabelasConsulta(TObjTabelas *Obj, const QString &ABusca)
{
    TFrmTabelasConsulta form;
    form.SetTabela(Obj);
    form.SetBuscaInicial(ABusca);
    form.exec();
}

void TFrmConsultas::FrmTiposCobrancaConsulta(TObjTipoCobranca *Obj, const QString &ABusca)
{
    TFrmTiposCobrancaConsulta form;
    form.SetTipoCobranca(Obj);
    form.SetBuscaInicial(ABusca);
    form.exec();
}

void TFrmConsultas::FrmProdutosConsulta(TObjProdutos *Obj)
{
    TFrmProdutosConsulta form;
    form.SetProduto(Obj);
    form.exec();
}

bool TFrmConsultas::frmLoginServidor(QWidget *AOwner)
{
    TFrmLoginServidor form(AOwner);
    return form.exec() == QDialog::Accepted;
}
