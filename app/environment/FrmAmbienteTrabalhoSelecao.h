#pragma once

#include "FrmFormBaseConfirmar.h"

#include <memory>

namespace Ui { class TFrmAmbienteTrabalhoSelecao; }

// Chooses the work environment, at every start and from the main window.
class TFrmAmbienteTrabalhoSelecao : public TFrmFormBaseConfirmar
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

protected:
    // Warns and stays open when nothing is selected.
    bool Confirm() override;
    // Enter in the list confirms.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::unique_ptr<Ui::TFrmAmbienteTrabalhoSelecao> ui;
    QPushButton *m_btnAmbiente;
    int FEnvironmentID = -1;
};
