/*
 * Parses an HTTP/1.1 reply from the bytes gathered in data, a little more on each call. The
 * headers are read once, when the blank line after them has arrived; later calls only try to
 * finish the body, by Content-Length, by chunks from m_chunkPos on, or at once for statuses
 * without a body. Chunk data collects in m_chunks and is copied to body only when the last chunk
 * is seen. A reply framed by none of these is finished by FinishAtClose.
 */
#include "HttpChannelReader.h"

#include <QList>

#include <limits>

namespace {

// Headers of a reply to a remote method are a few hundred bytes.
constexpr qsizetype MaxHeaderSize = 64 * 1024;

} // namespace

// The result is true even while the reply is incomplete; false only means the bytes cannot be an
// HTTP reply.
bool THttpChannelReader::Parse()
{
    if (m_headerEnd < 0 && !parseHeaders())
        return false;
    if (m_headerEnd < 0 || complete)
        return true;
    // Chunked framing wins when a reply carries both it and Content-Length.
    if (m_chunked)
        return parseChunks();
    if (m_contentLength >= 0) {
        // With Content-Length 10 and headers ending at byte 120, the reply is complete once data
        // holds 130 bytes. Any bytes beyond that are left out of body.
        if (data.size() - m_headerEnd >= m_contentLength) {
            body = data.mid(m_headerEnd, m_contentLength);
            complete = true;
        }
    } else if (status == 204 || status == 304 || status / 100 == 1) {
        complete = true;
    }
    return true;
}

bool THttpChannelReader::TooLarge(qint64 limit) const
{
    if (limit <= 0)
        return false;
    // An announced length or chunk total over the limit refuses the reply before its bytes arrive.
    // Otherwise the bytes received so far are counted; for chunked replies this includes the
    // chunk-size lines.
    if (m_contentLength > limit || m_announced > limit)
        return true;
    return (m_headerEnd < 0 ? data.size() : data.size() - m_headerEnd) > limit;
}

void THttpChannelReader::FinishAtClose()
{
    if (m_headerEnd >= 0 && !m_chunked && m_contentLength < 0) {
        body = data.mid(m_headerEnd);
        complete = true;
    }
}

bool THttpChannelReader::parseHeaders()
{
    const qsizetype end = data.indexOf("\r\n\r\n");
    // Headers that pass 64 KiB without their blank line make the reply invalid.
    if (end < 0)
        return data.size() <= MaxHeaderSize;
    m_headerEnd = end + 4;
    // Lines are split on LF, and the CR left at the end of each is removed by trimmed().
    const QList<QByteArray> lines = data.left(end).split('\n');
    const QList<QByteArray> statusLine = lines.first().trimmed().split(' ');
    bool ok = false;
    // In "HTTP/1.1 200 OK" the second field, "200", is the status.
    status = statusLine.value(1).toInt(&ok);
    if (!statusLine.first().startsWith("HTTP/1.") || !ok)
        return false;
    // HTTP/1.0 closes by default, but a later Connection header replaces that value either way.
    closeAfter = statusLine.first() == "HTTP/1.0";
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        // A header line without a colon, or one starting with a colon, makes the whole reply
        // invalid.
        if (colon <= 0)
            return false;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "content-length") {
            m_contentLength = value.toLongLong(&ok);
            if (!ok || m_contentLength < 0)
                return false;
        } else if (name == "transfer-encoding") {
            m_chunked = value.toLower().contains("chunked");
        } else if (name == "connection") {
            closeAfter = value.toLower().contains("close");
        } else if (name == "pragma") {
            pragma = pragma.isEmpty() ? value : pragma + ", " + value;
        }
    }
    m_chunkPos = m_headerEnd;
    return true;
}

bool THttpChannelReader::parseChunks()
{
    for (;;) {
        const qsizetype lineEnd = data.indexOf("\r\n", m_chunkPos);
        if (lineEnd < 0)
            return true;
        bool ok = false;
        // The size is hex, and any extension after ';' is ignored: "1a;x=y" gives 26.
        const qint64 size = data.mid(m_chunkPos, lineEnd - m_chunkPos).split(';').first().trimmed().toLongLong(&ok, 16);
        if (!ok || size < 0)
            return false;
        const qsizetype start = lineEnd + 2;
        if (size == 0) {
            // Trailers, if any, end with an empty line.
            if (data.size() < start + 2)
                return true;
            // The last chunk is complete only when a CRLF follows it directly (no trailers), or
            // when a blank line ends the trailers.
            if (data.mid(start, 2) != "\r\n" && data.indexOf("\r\n\r\n", start) < 0)
                return true;
            body = m_chunks;
            complete = true;
            return true;
        }
        // Compared with what is left, so that no size can overflow the sum.
        const qint64 waiting = data.size() - start;
        // The total so far plus this chunk, capped at the qint64 maximum, so TooLarge can refuse a
        // chunk before its data arrives.
        m_announced = size > std::numeric_limits<qint64>::max() - m_chunks.size() ? std::numeric_limits<qint64>::max()
                                                                                  : m_chunks.size() + size;
        // A chunk of 26 bytes waits until 28 bytes follow its size line: the data plus its closing
        // CRLF.
        if (waiting < 2 || size > waiting - 2)
            return true;
        m_chunks += data.mid(start, size);
        m_chunkPos = start + size + 2;
    }
}
