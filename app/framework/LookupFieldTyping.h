#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class QKeyEvent;
class QLineEdit;

// A read-only field filled from a lookup takes typing as the lookup's search: what is typed
// shows in the field, and a pause, Enter or Tab opens the lookup with it already searched.
// ESC, or leaving the field, gives it back what it showed.
class TLookupFieldTyping : public QObject
{
    Q_OBJECT
public:
    using TOpen = std::function<void(const QString &ABusca)>;

    TLookupFieldTyping(QLineEdit *AField, TOpen AOpen, QObject *parent = nullptr);

    QLineEdit *Field() const { return m_field; }
    // A key pressed in the field; true when it was taken as typing for the lookup.
    bool HandleKey(QKeyEvent *event);
    // What was typed and not searched yet; the field shows again what it showed before.
    QString TakeTyped();

    // The pause after the last key that opens the lookup.
    static constexpr int PauseMs = 400;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void open();

    QLineEdit *m_field;
    TOpen m_open;
    QTimer m_pause;
    QString m_typed;
    QString m_shown;
};
