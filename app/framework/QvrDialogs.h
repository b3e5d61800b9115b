#pragma once

#include <QString>

#include <functional>

class QWidget;

// The one way screens ask or tell the user something. The program shows
// message boxes; tests install a responder that records and answers.
class TQvrDialogs
{
public:
    enum class Kind { Error, Warning, Information, Question };

    struct Request
    {
        Kind kind;
        QString text;
    };

    // Returns the answer to a question (true = Yes); ignored for the other kinds.
    using Responder = std::function<bool(const Request &)>;

    static void Error(QWidget *parent, const QString &text);
    static void Warning(QWidget *parent, const QString &text);
    static void Information(QWidget *parent, const QString &text);
    // Yes/No question; true for Yes.
    static bool Confirm(QWidget *parent, const QString &text);

    // An error dialog with one OK button over the active window. The older form also
    // took a dialog type and buttons, which never changed the dialog, so only the
    // message remains.
    static void MessageFrm(const QString &Msg);
    // MessageFrm, then the control gets the focus (a line edit with its whole text
    // selected, ready to be typed over).
    static void SetMessageSetFocus(QWidget *WinControl, const QString &Msg);

    // Replaces the message boxes (nullptr restores them); returns the previous responder.
    static Responder SetResponder(Responder responder);

private:
    static bool show(QWidget *parent, Kind kind, const QString &text);
};
