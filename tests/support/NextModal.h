#pragma once

#include <QApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

// Armed before the key or click that opens a modal window: answers that window once.
// A window already modal when it is armed (the form under test) is skipped; `seen` says it ran.
class NextModal : public QObject
{
public:
    explicit NextModal(std::function<void(QWidget *)> answer, int timeoutMs = 5000)
    {
        auto *poll = new QTimer(this);
        connect(poll, &QTimer::timeout, this,
                [this, poll, answer = std::move(answer), deadline = QDeadlineTimer(timeoutMs)] {
                    QWidget *modal = QApplication::activeModalWidget();
                    if (modal && modal != m_before && modal->isVisible()) {
                        poll->stop();
                        seen = true;
                        answer(modal);
                    } else if (deadline.hasExpired()) {
                        poll->stop();
                    }
                });
        poll->start(20);
    }

    bool seen = false;

private:
    QPointer<QWidget> m_before = QApplication::activeModalWidget();
};
