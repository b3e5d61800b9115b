#pragma once

#include <QTimer>
#include <QWidget>

// A ring of dots turning while work is in progress.
class TActivityIndicator : public QWidget {
    Q_OBJECT

public:
    explicit TActivityIndicator(QWidget *parent = nullptr);

    void SetAnimate(bool Animate);
    bool Animate() const { return m_timer.isActive(); }
    int FrameDelay() const { return m_timer.interval(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    static constexpr int Dots = 12;
    QTimer m_timer;
    int m_frame = 0;
};
