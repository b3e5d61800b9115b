/*
 * Implements a fixed-size, frameless progress window centred on the primary screen's available
 * area and driven through the update-progress interface: a maximum, a position and a status text.
 */
#include "FrmProgress.h"
#include "ui_FrmProgress.h"

#include <QGuiApplication>
#include <QScreen>

TFrmProgress::TFrmProgress(QWidget *parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog)
    , ui(std::make_unique<Ui::TFrmProgress>())
{
    ui->setupUi(this);
    // Borderless, but task bars still name it: never by the program's file name.
    setWindowTitle(QStringLiteral("Atualizando a Base de Dados"));
    setFixedSize(541, 106);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TFrmProgress::~TFrmProgress() = default;

void TFrmProgress::SetMaximum(int maximum)
{
    ui->PrbProgress->setMaximum(maximum);
}

void TFrmProgress::SetPosition(int position)
{
    // A position past the maximum is clamped, e.g. 120 of 100 shows 100.
    ui->PrbProgress->setValue(qMin(position, ui->PrbProgress->maximum()));
}

void TFrmProgress::SetStatus(const QString &text)
{
    ui->SttStatus->setText(text);
    // repaint draws immediately, so the new text shows during long work before the event loop runs
    // again.
    ui->SttStatus->repaint();
}
