#include "FrmCadastros.h"

#include "FrmCliente.h"

qint64 TFrmCadastros::FrmCliente(TTypeFormOpen FormType, qint64 CodigoCliente)
{
    if (FormType != TTypeFormOpen::foFormNormal)
        return 0;
    TFrmCliente form;
    if (CodigoCliente > 0)
        form.SetPrimaryKey(CodigoCliente);
    form.exec();
    return form.CodigoSalvo();
}
