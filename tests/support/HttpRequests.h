#pragma once

#include <QByteArray>

#include <optional>

// Takes one whole HTTP request (its head and a Content-Length body) off the front of what a
// small test server has received; its request line, or nothing while the request is still
// arriving.
inline std::optional<QByteArray> TakeHttpRequest(QByteArray &pending)
{
    const qsizetype headEnd = pending.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return std::nullopt;
    const QByteArray head = pending.left(headEnd);
    qsizetype length = 0;
    for (const QByteArray &line : head.split('\n')) {
        if (line.trimmed().toLower().startsWith("content-length:"))
            length = line.trimmed().mid(15).trimmed().toLongLong();
    }
    if (pending.size() < headEnd + 4 + length)
        return std::nullopt;
    pending.remove(0, headEnd + 4 + length);
    return head.left(head.indexOf('\r'));
}
