/*
 * Runs a test peer as a child process and learns its port from its first output line. The
 * destructor tears the child down: it asks it to end, then kills it if it has not finished within
 * ten seconds.
 */
#include "ListeningChild.h"

ListeningChild::~ListeningChild()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(10000)) {
        m_process.kill();
        m_process.waitForFinished(10000);
    }
}

int ListeningChild::Start(const QString &program, const QStringList &arguments, const QString &name, QString &failure)
{
    m_process.start(program, arguments);
    // Generous: the machine may be busy; nothing here measures time.
    while (m_process.state() != QProcess::NotRunning && !m_process.canReadLine())
        m_process.waitForReadyRead(60000);
    // Reached with a whole line or after the child exited; an exit gives an empty or partial line,
    // which fails the prefix check.
    const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
    if (!line.startsWith(QLatin1String("LISTENING "))) {
        failure = name + QStringLiteral(" did not start: ") + line + QString::fromUtf8(m_process.readAllStandardError());
        return 0;
    }
    // "LISTENING " is ten characters, so "LISTENING 8025" gives 8025; a non-numeric port gives 0,
    // which reads as not running.
    return line.mid(10).toInt();
}

QString TestSourceDir()
{
    const QString dir = qEnvironmentVariable("QVR_SOURCE_DIR");
    return dir.isEmpty() ? QStringLiteral(QVR_DEFAULT_SOURCE_DIR) : dir; // run by hand, outside CTest
}
