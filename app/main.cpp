#include "QvrApplication.h"
#include "QvrStartup.h"

int main(int argc, char **argv)
{
    TQvrApplication app(argc, argv);
    // The main window's close is confirmed; closing it ends the program.
    QApplication::setQuitOnLastWindowClosed(true);

    TQvrStartup startup;
    const TQvrStartup::Outcome outcome = startup.Start();
    if (outcome != TQvrStartup::Outcome::Ready)
        return TQvrStartup::ExitCode(outcome);
    return app.exec();
}
