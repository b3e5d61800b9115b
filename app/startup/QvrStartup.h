#pragma once

#include <functional>
#include <memory>

class TDBConnection;
class TFrmQuiveroRepresentantes;
class TdmoImages;
class TQvrSingleInstance;

// The program's start-up, from folders and environment store to the main
// window, and the release of the process-wide objects in reverse order.
class TQvrStartup
{
public:
    // Asks for the work environment; false when the user closed the chooser.
    using Chooser = std::function<bool(int &environmentID)>;

    enum class Outcome {
        Ready,          // the main window is shown; run the event loop
        ChooserClosed,  // ends silently
        AlreadyRunning, // the program running in this directory was brought to the front
        NoAnswer,       // a program holds this directory but did not answer (reported)
        Terminated,     // SIGTERM or SIGINT during the start-up
        StoreFailed,    // the environment store could not be opened (reported)
        DatabaseFailed, // the local database did not open (reported when there was a message),
                        // or the configuration could not be read (reported)
    };

    explicit TQvrStartup(Chooser chooser = {});
    ~TQvrStartup();
    TQvrStartup(const TQvrStartup &) = delete;
    TQvrStartup &operator=(const TQvrStartup &) = delete;

    Outcome Start();
    static int ExitCode(Outcome outcome);

    TDBConnection *Connection() const { return m_connection.get(); }
    TFrmQuiveroRepresentantes *MainWindow() const { return m_mainWindow.get(); }

private:
    Chooser m_chooser;
    std::unique_ptr<TQvrSingleInstance> m_singleInstance;
    bool m_storeOpen = false;
    std::unique_ptr<TdmoImages> m_images;
    std::unique_ptr<TDBConnection> m_connection;
    std::unique_ptr<TFrmQuiveroRepresentantes> m_mainWindow;
};
