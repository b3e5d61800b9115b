#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

// Every test executable gets an application object (offscreen under CTest),
// so widgets, timers and the event loop behave as in the program.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Embedded Firebird reads its lock folder once per process: give the whole run one.
    QTemporaryDir firebirdLocks;
    qputenv("FIREBIRD_LOCK", firebirdLocks.path().toLocal8Bit());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
