/*
 * Runs a blocking send on a worker thread while a local event loop keeps the interface painting. A
 * modal wait window offers cancelling. A guard object turns off the parent's enabled actions and
 * buttons for the duration, and turns them back on afterwards.
 */
#include "EnviarEmailAguardando.h"

#include "EmailBase.h"
#include "FrmAguarde.h"

#include <QAbstractButton>
#include <QAction>
#include <QEventLoop>
#include <QPointer>
#include <QThread>
#include <QWidget>

#include <memory>

namespace {

// Turns off what could start another command, and back on afterwards.
class TCommandsOff {
public:
    explicit TCommandsOff(QWidget *parent)
    {
        for (QAction *action : parent->findChildren<QAction *>())
            turnOff(action);
        for (QAbstractButton *button : parent->findChildren<QAbstractButton *>())
            turnOff(button);
    }
    ~TCommandsOff()
    {
        // QPointer turns null for an action or button destroyed during the send, and those are
        // skipped.
        for (const QPointer<QAction> &action : m_actions) {
            if (action)
                action->setEnabled(true);
        }
        for (const QPointer<QAbstractButton> &button : m_buttons) {
            if (button)
                button->setEnabled(true);
        }
    }

private:
    void turnOff(QAction *action)
    {
        // Only what was enabled is recorded, so commands already off stay off afterwards.
        if (action->isEnabled()) {
            action->setEnabled(false);
            m_actions.append(action);
        }
    }
    void turnOff(QAbstractButton *button)
    {
        if (button->isEnabled()) {
            button->setEnabled(false);
            m_buttons.append(button);
        }
    }

    QList<QPointer<QAction>> m_actions;
    QList<QPointer<QAbstractButton>> m_buttons;
};

} // namespace

bool EnviarEmailAguardando(TQvrEnviarEmailBase &sender, QWidget *parent)
{
    // Declared before the wait window, so it is destroyed after it: commands come back only once
    // the window is gone.
    const TCommandsOff commandsOff(parent);
    TFrmAguarde wait(parent);
    wait.SetText(QStringLiteral("Enviado e-mail... Aguarde"));
    wait.SetCancelar([&sender, &wait] {
        sender.Cancelar();
        wait.SetText(QStringLiteral("Cancelando o envio... Aguarde"));
    });
    // Keys and clicks reach only the wait window and its "Cancelar": nothing can close or
    // change the window under the sending.
    wait.setWindowModality(Qt::ApplicationModal);
    wait.show();
    wait.activateWindow();

    bool sent = false;
    QEventLoop loop;
    const std::unique_ptr<QThread> worker(QThread::create([&sender, &sent] { sent = sender.EnviarEmail(); }));
    // The finished signal ends the loop; wait() then makes sure the thread is over before
    // unique_ptr deletes it and `sent` is read.
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec();
    worker->wait();
    wait.hide();
    return sent;
}
