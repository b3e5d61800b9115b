#pragma once

#include "FrmFormBase.h"
#include "SyncRunReport.h"

#include <QElapsedTimer>

#include <memory>

namespace Ui {
class TFrmImportacaoQuiveroAdministrativo;
}
class TSyncRun;

// The synchronization window: its options, and what the run reports while it goes.
class TFrmImportacaoQuiveroAdministrativo : public TFrmFormBase, public TSyncRunReport {
    Q_OBJECT
public:
    explicit TFrmImportacaoQuiveroAdministrativo(QWidget *parent = nullptr);
    ~TFrmImportacaoQuiveroAdministrativo() override;

    // One run with the checked options; its end or its failure is told in a box.
    void BtnImportarClick();

    Ui::TFrmImportacaoQuiveroAdministrativo *Controls() const { return ui.get(); }
    TSyncRun &Run() const { return *m_run; }

    // What the run reports.
    void AddStatusLine(const QString &text) override;
    void SetStatusText(const QString &text) override;
    void ResetProgress() override;
    void StepProgress() override;
    void OrderRefused(const QString &message) override;

    void reject() override;

protected:
    void ClearForm() override { }
    void closeEvent(QCloseEvent *event) override;

private:
    void setRunning(bool running);
    // The latest status text, if the label does not show it yet.
    void showStatusText();

    std::unique_ptr<Ui::TFrmImportacaoQuiveroAdministrativo> ui;
    std::unique_ptr<TSyncRun> m_run;
    bool m_running = false;
    QString m_statusText;
    bool m_statusPending = false;
    QElapsedTimer m_statusShown;
};
