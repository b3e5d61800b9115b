#pragma once

#include <QString>

// What a synchronization run tells the one who shows it (the window, a test, the
// benchmark). Every call comes from the thread that runs it, between rows and server
// calls, so a window can repaint there.
class TSyncRunReport {
public:
    virtual ~TSyncRunReport() = default;

    // A header line of a step (one line each in the window's status box).
    virtual void AddStatusLine(const QString &text) = 0;
    // The current activity and row counter.
    virtual void SetStatusText(const QString &text) = 0;
    // Progress back to 0 of 10, or one step further.
    virtual void ResetProgress() = 0;
    virtual void StepProgress() = 0;
    // An order refused by the server: the user is told at once.
    virtual void OrderRefused(const QString &message) = 0;
    // The server answered an order; the order is marked after this returns.
    virtual void OrderAnswered(int pedido, qint64 orcamento)
    {
        Q_UNUSED(pedido);
        Q_UNUSED(orcamento);
    }
};
