/*
 * Draws twelve dots on a ring. While the timer runs, the darkest dot moves one step every 40 ms,
 * with older dots fading behind it. SetAnimate starts or stops the timer and repaints, and
 * painting reads the timer state to choose between the fading trail and an evenly faint ring.
 */
#include "ActivityIndicator.h"

#include <QPainter>

#include <cmath>

TActivityIndicator::TActivityIndicator(QWidget *parent)
    : QWidget(parent)
{
    m_timer.setInterval(40);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // Twelve frames of 40 ms make one full turn about every 480 ms.
        m_frame = (m_frame + 1) % Dots;
        update();
    });
}

void TActivityIndicator::SetAnimate(bool Animate)
{
    if (Animate)
        m_timer.start();
    else
        m_timer.stop();
    update();
}

void TActivityIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const double side = qMin(width(), height());
    const double dot = side / 12;
    // dot is a radius, so a ring of radius side/2 - dot keeps each dot inside: side 48 gives dots
    // of radius 4 on a ring of radius 20.
    const double radius = side / 2 - dot;
    const QPointF centre(width() / 2.0, height() / 2.0);
    for (int i = 0; i < Dots; ++i) {
        // The dot at the current frame is the darkest; those behind it fade out.
        const int age = (m_frame - i + Dots) % Dots;
        QColor colour(0x34, 0x49, 0x5E);
        // Ages 0 to 11 give opacity from 1.0 down to 0.175; when stopped, every dot is at 0.25.
        colour.setAlphaF(Animate() ? 1.0 - 0.075 * age : 0.25);
        painter.setBrush(colour);
        // Angle 0 is at the top, and angles grow clockwise because y points down.
        const double angle = 2 * M_PI * i / Dots;
        painter.drawEllipse(centre + QPointF(radius * std::sin(angle), -radius * std::cos(angle)), dot, dot);
    }
}
