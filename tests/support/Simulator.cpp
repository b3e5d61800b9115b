#include "Simulator.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStandardPaths>

#include <memory>

Simulator::Simulator(const QStringList &options)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    QString sourceDir = qEnvironmentVariable("QVR_SOURCE_DIR");
    if (sourceDir.isEmpty())
        sourceDir = QStringLiteral(QVR_DEFAULT_SOURCE_DIR); // run by hand, outside CTest
    const QString script = QDir(sourceDir).filePath(QStringLiteral("tools/qvradm-sim/qvradm_sim.py"));
    if (python.isEmpty() || !QFile::exists(script)) {
        m_failure = QStringLiteral("python3 or the simulator (QVR_SOURCE_DIR) not found");
        return;
    }
    m_process.setProgram(python);
    m_process.setArguments(QStringList{script, QStringLiteral("--host"), QStringLiteral("127.0.0.1"),
                                       QStringLiteral("--port"), QStringLiteral("0")}
                           + options);
    m_process.start();
    // Generous: the machine may be busy; nothing here measures time.
    while (m_process.state() != QProcess::NotRunning && !m_process.canReadLine())
        m_process.waitForReadyRead(60000);
    const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
    if (!line.startsWith(QLatin1String("LISTENING "))) {
        m_failure = QStringLiteral("simulator did not start: ") + line
            + QString::fromUtf8(m_process.readAllStandardError());
        return;
    }
    m_port = line.mid(10).toInt();
}

Simulator::~Simulator()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(10000)) {
        m_process.kill();
        m_process.waitForFinished(10000);
    }
}

QJsonObject Simulator::get(const QString &path)
{
    return request(path, nullptr);
}

QJsonObject Simulator::post(const QString &path, const QJsonObject &body)
{
    const QByteArray json = QJsonDocument(body).toJson(QJsonDocument::Compact);
    return request(path, &json);
}

QJsonObject Simulator::request(const QString &path, const QByteArray *body)
{
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    const std::unique_ptr<QNetworkReply> reply(body ? manager.post(request, *body) : manager.get(request));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    return QJsonDocument::fromJson(reply->readAll()).object();
}
