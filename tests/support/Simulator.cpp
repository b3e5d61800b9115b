/*
 * Starts the simulator script under python3 through ListeningChild on 127.0.0.1. On success the
 * reported port is kept in m_port; otherwise m_port stays 0 and m_failure holds the reason. get
 * and post both go through request, which makes a blocking HTTP call to that port and parses the
 * reply.
 */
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
    const QString script = QDir(TestSourceDir()).filePath(QStringLiteral("tools/qvradm-sim/qvradm_sim.py"));
    if (python.isEmpty() || !QFile::exists(script)) {
        m_failure = QStringLiteral("python3 or the simulator (QVR_SOURCE_DIR) not found");
        return;
    }
    // Port 0 leaves the choice of a free port to the script; the caller's options follow the fixed
    // arguments.
    m_port = m_child.Start(python,
        QStringList { script, QStringLiteral("--host"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"),
            QStringLiteral("0") }
            + options,
        QStringLiteral("simulator"), m_failure);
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
    // A non-null body selects POST; the reply is owned here and deleted on return.
    const std::unique_ptr<QNetworkReply> reply(body ? manager.post(request, *body) : manager.get(request));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The loop runs only while the reply is pending, so a reply that finished before the connect
    // cannot leave it waiting.
    if (!reply->isFinished())
        loop.exec();
    // A reply that is not a JSON object, such as an error page or an empty body, comes back as an
    // empty object.
    return QJsonDocument::fromJson(reply->readAll()).object();
}
