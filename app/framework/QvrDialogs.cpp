/*
 * Routes every message and question through show. When a responder is installed, it answers the
 * Request and no box appears. Otherwise show opens a Qt message box with the application title.
 * Only a question returns the user's choice; the other kinds return false. The responder lives in
 * one function-local static that SetResponder swaps, and MessageFrm and SetMessageSetFocus show
 * error boxes over the active window.
 */
#include "QvrDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>

namespace {
TQvrDialogs::Responder &responder()
{
    static TQvrDialogs::Responder instance;
    return instance;
}
} // namespace

TQvrDialogs::Responder TQvrDialogs::SetResponder(Responder next)
{
    // The old responder is handed back so the caller can reinstall it later.
    Responder previous = std::move(responder());
    responder() = std::move(next);
    return previous;
}

bool TQvrDialogs::show(QWidget *parent, Kind kind, const QString &text)
{
    // An empty std::function tests false, so without a responder the message boxes below are used.
    if (responder())
        return responder()(Request{kind, text});

    // The application's title; not the display name, which Qt would append to every window caption.
    const QString title = QStringLiteral("Quivero Representante");
    switch (kind) {
    case Kind::Error:
        QMessageBox::critical(parent, title, text, QMessageBox::Ok);
        return false;
    case Kind::Warning:
        QMessageBox::warning(parent, title, text, QMessageBox::Ok);
        return false;
    case Kind::Information:
        QMessageBox::information(parent, title, text, QMessageBox::Ok);
        return false;
    case Kind::Question: {
        QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, parent);
        // Yes is the default button, so Enter answers Yes; both buttons are relabelled in
        // Portuguese.
        box.setDefaultButton(QMessageBox::Yes);
        box.button(QMessageBox::Yes)->setText(QStringLiteral("Sim"));
        box.button(QMessageBox::No)->setText(QStringLiteral("Não"));
        return box.exec() == QMessageBox::Yes;
    }
    }
    return false;
}

void TQvrDialogs::Error(QWidget *parent, const QString &text)
{
    show(parent, Kind::Error, text);
}

void TQvrDialogs::Warning(QWidget *parent, const QString &text)
{
    show(parent, Kind::Warning, text);
}

void TQvrDialogs::Information(QWidget *parent, const QString &text)
{
    show(parent, Kind::Information, text);
}

bool TQvrDialogs::Confirm(QWidget *parent, const QString &text)
{
    return show(parent, Kind::Question, text);
}

void TQvrDialogs::MessageFrm(const QString &Msg)
{
    show(QApplication::activeWindow(), Kind::Error, Msg);
}

void TQvrDialogs::SetMessageSetFocus(QWidget *WinControl, const QString &Msg)
{
    MessageFrm(Msg);
    // Without a control only the message is shown.
    if (WinControl == nullptr)
        return;
    if (auto *edit = qobject_cast<QLineEdit *>(WinControl))
        edit->selectAll();
    WinControl->setFocus();
}
