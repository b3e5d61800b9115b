#pragma once

#include "ListeningChild.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

// The back-office simulator as a child process on a free loopback port, for the
// length of the object.
class Simulator
{
public:
    explicit Simulator(const QStringList &options = {});

    bool isRunning() const { return m_port > 0; }
    QString port() const { return QString::number(m_port); }
    // Why it did not start, when it did not.
    QString failure() const { return m_failure; }

    // The control requests (/sim/...): the reply's JSON object.
    QJsonObject get(const QString &path);
    QJsonObject post(const QString &path, const QJsonObject &body);

private:
    QJsonObject request(const QString &path, const QByteArray *body);

    ListeningChild m_child;
    int m_port = 0;
    QString m_failure;
};
