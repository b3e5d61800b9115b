#pragma once

#include "FrmFormBaseCadastro.h"

#include <memory>

namespace Ui { class TFrmEnvironment; }

// Editor of one work environment.
class TFrmEnvironment : public TFrmFormBaseCadastro
{
    Q_OBJECT
public:
    explicit TFrmEnvironment(QWidget *parent = nullptr);
    ~TFrmEnvironment() override;

    // Shows the editor for environment AId (0 or less: an empty editor).
    static void ShowForm(QWidget *AOwner, TTypeFormOpen FormType, int AId, bool IsFormClose);
    // The numbered database file of an environment (Dados/QVRREP005.FDB for 5).
    static QString DatabaseFileName(qint64 id);

    void ClearForm() override;
    bool SaveRecord() override;
    bool DeleteRecord() override;
    bool LoadRecord() override;

    Ui::TFrmEnvironment *Controls() const { return ui.get(); }

private:
    void chooseDatabaseFile();

    std::unique_ptr<Ui::TFrmEnvironment> ui;
    QString FDB_Server;
    int FDB_Port = 3050;
};
