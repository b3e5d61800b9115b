#include "FrmCadastros.h"

#include "FrmPedido.h"

#include <QApplication>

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
