#pragma once

#include <QApplication>

// The program's application object: Portuguese (Brazil) for Qt's own dialogs,
// and the one error box for an exception that reaches the event loop.
class TQvrApplication : public QApplication
{
    Q_OBJECT
public:
    TQvrApplication(int &argc, char **argv);

    // Shows the exception being handled (call it inside a catch block) in an
    // error box over the active window.
    static void ShowCurrentException();
    // Qt's translations for pt_BR and pt_BR as the default locale.
    static void InstallPortuguese();

    bool notify(QObject *receiver, QEvent *event) override;
};
