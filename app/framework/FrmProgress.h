#pragma once

#include "UpdateProgress.h"

#include <QDialog>
#include <memory>

namespace Ui { class TFrmProgress; }

// Borderless window with a status text over a progress bar (schema update).
class TFrmProgress : public QDialog, public TUpdateProgress
{
    Q_OBJECT
public:
    explicit TFrmProgress(QWidget *parent = nullptr);
    ~TFrmProgress() override;

    void SetMaximum(int maximum) override;
    void SetPosition(int position) override;
    void SetStatus(const QString &text) override;

private:
    std::unique_ptr<Ui::TFrmProgress> ui;
};
