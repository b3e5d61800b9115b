#pragma once

#include <QString>

#include <stdexcept>

// Raised by the in-memory datasets for misuse (writing a read-only table, an unknown
// field, a filter that does not parse) and for reader columns they cannot hold.
class TDataSetError : public std::runtime_error
{
public:
    explicit TDataSetError(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }

    QString Message() const { return m_message; }

private:
    QString m_message;
};
