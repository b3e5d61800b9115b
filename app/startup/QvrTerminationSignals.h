#pragma once

// SIGTERM and SIGINT (a desktop logout, `kill`, Ctrl+C) end the program
// cleanly: no questions, every event loop left, and the normal way out of main
// then closes the windows and the databases. The handler only writes to a
// socket pair; the event loop reads it.
class TQvrTerminationSignals
{
public:
    // (Re)installs the handlers. The embedded database engine installs its own
    // when it is first attached, so this runs again after that.
    static void Install();
    // True once a signal has been received.
    static bool Received();
};
