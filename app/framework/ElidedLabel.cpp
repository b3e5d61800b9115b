/*
 * A label whose full text stays in QLabel and in the tooltip, while paintEvent draws it cut to the
 * available width with a trailing ellipsis. minimumSizeHint asks only for the ellipsis width, so
 * layouts can shrink the label.
 */
#include "ElidedLabel.h"

#include <QPainter>
#include <QStyle>

TElidedLabel::TElidedLabel(QWidget *parent)
    : QLabel(parent)
{
}

void TElidedLabel::setText(const QString &text)
{
    QLabel::setText(text);
    setToolTip(text);
}

QSize TElidedLabel::minimumSizeHint() const
{
    // Room for the ellipsis only; the layout gives more when there is more.
    const QSize full = QLabel::minimumSizeHint();
    const int ellipsis = fontMetrics().horizontalAdvance(QStringLiteral("…")) + 2 * margin() + 2 * frameWidth();
    return {qMin(full.width(), ellipsis), full.height()};
}

void TElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawFrame(&painter);
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    // The text is elided against the contents width minus margin() on each side, so it never runs
    // past the frame.
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
    style()->drawItemText(&painter, area, QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                          isEnabled(), shown, foregroundRole());
}
