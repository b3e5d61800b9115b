#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// A test peer run as a child process that prints "LISTENING <port>" first, for the
// length of the object; it is asked to end, then killed, when the object goes.
class ListeningChild
{
public:
    ListeningChild() = default;
    ~ListeningChild();
    ListeningChild(const ListeningChild &) = delete;
    ListeningChild &operator=(const ListeningChild &) = delete;

    // The port it listens on; 0 with `failure` saying why (`name` names the peer).
    int Start(const QString &program, const QStringList &arguments, const QString &name, QString &failure);

private:
    QProcess m_process;
};

// The checkout the tests read their scripts from: QVR_SOURCE_DIR, or the one built from.
QString TestSourceDir();
