/*
 * Static helpers, each of which opens one maintenance window modally on the stack and returns only
 * after that window closes. The customer and order windows do nothing unless the open type is
 * foFormNormal, and they take the active window as parent.
 */
#include "FrmCadastros.h"

#include "FrmCfgEmail.h"
#include "FrmCliente.h"
#include "FrmImportacaoQuiveroAdministrativo.h"
#include "FrmPedido.h"

#include <QApplication>

qint64 TFrmCadastros::FrmCliente(TTypeFormOpen FormType, qint64 CodigoCliente)
{
    // Any other open type shows nothing and reports 0.
    if (FormType != TTypeFormOpen::foFormNormal)
        return 0;
    TFrmCliente form(QApplication::activeWindow());
    if (CodigoCliente > 0)
        form.SetPrimaryKey(CodigoCliente);
    form.exec();
    // The saved code is read after exec() returns, while the form still exists.
    return form.CodigoSalvo();
}

void TFrmCadastros::FrmPedido(TTypeFormOpen FormType, int AId, bool IsFormClose)
{
    if (FormType != TTypeFormOpen::foFormNormal)
        return;
    TFrmPedido form(QApplication::activeWindow());
    if (AId > 0)
        form.SetPrimaryKey(qint64(AId));
    form.SetCloseForm(IsFormClose);
    form.exec();
}

void TFrmCadastros::FrmImportacaoQuiveroAdministrativo(QWidget *AOwner)
{
    TFrmImportacaoQuiveroAdministrativo form(AOwner);
    form.exec();
}

void TFrmCadastros::FrmCfgEmail()
{
    TFrmCfgEmail form(QApplication::activeWindow());
    form.exec();
}
