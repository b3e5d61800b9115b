#pragma once

#include <QDialog>
#include <memory>

namespace Ui { class TFrmAmbienteTrabalhoSelecao; }

// Chooses the work environment, at every start and from the main window.
class TFrmAmbienteTrabalhoSelecao : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmAmbienteTrabalhoSelecao(QWidget *parent = nullptr);
    ~TFrmAmbienteTrabalhoSelecao() override;

    // Shows the chooser modally; true with the chosen ID when it was confirmed.
    static bool ShowForm(QWidget *AOwner, int &AEnvironmentID);

    int EnvironmentID() const { return FEnvironmentID; }
    // Refills the list from the store and selects the first environment.
    void RefreshList();
    void SelectItem(int index);
    // "Confirmar": closes with OK, or warns when nothing is selected.
    void Confirmar();

private:
    std::unique_ptr<Ui::TFrmAmbienteTrabalhoSelecao> ui;
    int FEnvironmentID = -1;
};
