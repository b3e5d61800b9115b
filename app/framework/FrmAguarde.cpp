#include "FrmAguarde.h"

#include <QLabel>
#include <QVBoxLayout>

TFrmAguarde::TFrmAguarde(QWidget *owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint)
    , m_panel(new QLabel(this))
{
    setObjectName(QStringLiteral("FrmAguarde"));
    setFixedSize(430, 79);
    m_panel->setObjectName(QStringLiteral("PanPrincipal"));
    m_panel->setAlignment(Qt::AlignCenter);
    m_panel->setFrameShape(QFrame::Panel);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(13);
    font.setBold(true);
    m_panel->setFont(font);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_panel);
}

void TFrmAguarde::SetText(const QString &text)
{
    m_panel->setText(text);
    m_panel->repaint();
}

void TFrmAguarde::showEvent(QShowEvent *event)
{
    // Inactive-caption colour, centred on the owner.
    const QColor colour = palette().color(QPalette::Inactive, QPalette::Highlight).lighter(160);
    setStyleSheet(QStringLiteral("background-color: %1;").arg(colour.name()));
    if (QWidget *owner = parentWidget())
        move(owner->mapToGlobal(owner->rect().center()) - rect().center());
    QWidget::showEvent(event);
    repaint();
}
