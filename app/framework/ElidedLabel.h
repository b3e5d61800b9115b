#pragma once

#include <QLabel>

// A one-line label that never asks for the width of its text: a long text is
// cut with "…" and the tooltip carries it whole.
class TElidedLabel : public QLabel
{
    Q_OBJECT
public:
    explicit TElidedLabel(QWidget *parent = nullptr);

    // Hides QLabel::setText so that the tooltip follows the text.
    void setText(const QString &text);

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
