#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTest>

// A private X server (Xvfb) for running the real program with real windows, and
// xdotool to find those windows by title and type into them as a user would.
class XDisplay
{
public:
    XDisplay()
    {
        // A server that announced its display but cannot be reached (seen once on a
        // loaded machine) is replaced by a new one.
        for (int attempt = 0; attempt < 3 && m_display.isEmpty(); ++attempt) {
            startServer();
            if (!m_display.isEmpty() && xdotool({QStringLiteral("getdisplaygeometry")}).isEmpty()) {
                stopServer();
                m_display.clear();
            }
        }
    }
    ~XDisplay() { stopServer(); }

    bool isValid() const
    {
        return !m_display.isEmpty() && !QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty();
    }
    QString name() const { return m_display; }

    // Runs xdotool on this display; its output, trimmed.
    QString xdotool(const QStringList &arguments) const
    {
        QProcess tool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), m_display);
        tool.setProcessEnvironment(environment);
        tool.start(QStringLiteral("xdotool"), arguments);
        tool.waitForFinished(10000);
        return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
    }

    // A shown window whose title begins with `title` (plain words: it is matched as a
    // pattern), waiting for it to appear; empty when it does not.
    QString waitForWindow(const QString &title, int timeoutMs = 30000) const
    {
        QString id;
        const bool found = QTest::qWaitFor(
            [&] {
                id = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                              QLatin1Char('^') + title})
                         .section(QLatin1Char('\n'), 0, 0);
                return !id.isEmpty();
            },
            timeoutMs);
        return found ? id : QString();
    }

    // The title the window shows (its _NET_WM_NAME).
    QString windowName(const QString &id) const { return xdotool({QStringLiteral("getwindowname"), id}); }

private:
    void startServer()
    {
        m_server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                                 QStringLiteral("-screen"), QStringLiteral("0"),
                                                 QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                                                 QStringLiteral("tcp"),
                                                 // No reset when the last client leaves: a program started
                                                 // just then (the updater's restart) would find no server.
                                                 QStringLiteral("-noreset")});
        if (!m_server.waitForStarted(5000))
            return;
        // Xvfb writes its display number once it accepts clients.
        if (!QTest::qWaitFor([this] { return m_server.canReadLine(); }, 10000))
            return;
        const QByteArray number = m_server.readLine().trimmed();
        if (!number.isEmpty())
            m_display = QStringLiteral(":") + QString::fromLatin1(number);
    }
    void stopServer()
    {
        m_server.terminate();
        m_server.waitForFinished(5000);
    }

    QProcess m_server;
    QString m_display;
};
