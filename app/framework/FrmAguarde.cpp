/*
 * A frameless tool window with one centred bold label. SetText sets the label and repaints it at
 * once. SetCancelar adds a "Cancelar" button row, only on the first call, and that button runs the
 * stored callback. Each show recolours the background and centres the window on its owner.
 */
#include "FrmAguarde.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFrmAguarde::TFrmAguarde(QWidget *owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint)
    , m_panel(new QLabel(this))
{
    setObjectName(QStringLiteral("FrmAguarde"));
    // Borderless, but task bars still name it: never by the program's file name.
    setWindowTitle(QStringLiteral("Aguarde"));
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
    // repaint rather than update draws the text at once, even while the caller keeps the event
    // loop busy.
    m_panel->repaint();
}

void TFrmAguarde::SetCancelar(std::function<void()> cancelar)
{
    m_onCancelar = std::move(cancelar);
    // On later calls only the callback is replaced; the button and its row are created once.
    if (m_cancelar)
        return;
    m_cancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    m_cancelar->setObjectName(QStringLiteral("BtnCancelar"));
    connect(m_cancelar, &QPushButton::clicked, this, &TFrmAguarde::cancelar);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(8, 4, 8, 8);
    row->addStretch();
    row->addWidget(m_cancelar);
    static_cast<QVBoxLayout *>(layout())->addLayout(row);
    // The height grows by the button's hint plus 12, which matches the row's top margin of 4 and
    // bottom margin of 8.
    setFixedSize(430, 79 + m_cancelar->sizeHint().height() + 12);
}

void TFrmAguarde::cancelar()
{
    if (!m_onCancelar)
        return;
    // The button is disabled before the callback runs, so a second click, or ESC (which checks
    // isEnabled), cannot start the cancel again.
    m_cancelar->setEnabled(false);
    m_onCancelar();
}

void TFrmAguarde::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && m_cancelar && m_cancelar->isEnabled()) {
        cancelar();
        return;
    }
    QWidget::keyPressEvent(event);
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
