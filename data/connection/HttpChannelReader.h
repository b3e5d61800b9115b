#pragma once

#include <QByteArray>

// What has arrived of one HTTP/1.1 reply, read as it comes: the status line, the
// headers the back-office link needs, and the body framed by a length, by chunks or by
// the end of the connection.
class THttpChannelReader
{
public:
    QByteArray data; // everything received so far
    int status = 0;
    QByteArray pragma;
    QByteArray body; // set once complete
    bool complete = false;
    bool closeAfter = false;

    // Reads what has been added to data. False when what arrived is no HTTP reply.
    bool Parse();
    // Whether the body announced or received so far exceeds limit bytes (0: no limit).
    bool TooLarge(qint64 limit) const;
    // A reply without a length ends with the connection.
    void FinishAtClose();

private:
    bool parseHeaders();
    bool parseChunks();

    qsizetype m_headerEnd = -1;
    qint64 m_contentLength = -1;
    bool m_chunked = false;
    qsizetype m_chunkPos = 0;
    // The chunk sizes announced so far: a reply can be refused before its bytes come.
    qint64 m_announced = 0;
    QByteArray m_chunks;
};
