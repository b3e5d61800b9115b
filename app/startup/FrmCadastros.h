#pragma once

class QWidget;

// Opens the program's forms modally.
class TFrmCadastros {
public:
    // The synchronization window, after a successful server login.
    static void FrmImportacaoQuiveroAdministrativo(QWidget *AOwner);
};
