#include "FrmCadastros.h"

#include "FrmImportacaoQuiveroAdministrativo.h"

void TFrmCadastros::FrmImportacaoQuiveroAdministrativo(QWidget *AOwner)
{
    TFrmImportacaoQuiveroAdministrativo form(AOwner);
    form.exec();
}
