#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLockFile;

// One running program per program directory: the first start holds a lock file
// and listens on a local socket named after the directory; a second start asks
// that one to come to the front and ends.
class TQvrSingleInstance : public QObject
{
    Q_OBJECT
public:
    enum class Claim {
        First,    // this start goes on
        Handed,   // the running program was brought to the front
        NoAnswer, // a program holds the directory but did not answer (reported)
    };

    TQvrSingleInstance();
    ~TQvrSingleInstance() override;

    Claim ClaimProgramDirectory();

    // The local socket name for a program directory.
    static QString ServerName(const QString &programDir);
    static QString LockFilePath(const QString &programDir);

private:
    void bringToFront();

    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
};
