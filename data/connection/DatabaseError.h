#pragma once

#include <QString>

#include <stdexcept>

// A database failure on a read, carrying the engine's own text up to the screen.
class TDatabaseError : public std::runtime_error
{
public:
    explicit TDatabaseError(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }

    QString Message() const { return m_message; }

private:
    QString m_message;
};
