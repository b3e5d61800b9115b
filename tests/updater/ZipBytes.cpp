/*
 * Builds ZIP archives in memory from ZipEntry values. The factory functions fill an entry with its
 * CRC and declared size. zipBytes writes each entry's local header and data while collecting a
 * matching central directory record, then appends that directory and the end record. zeroBomb
 * yields a deflated entry whose real and declared uncompressed sizes can differ. Every multi-byte
 * field goes out little-endian through put16 and put32, as the ZIP format requires.
 */
#include "ZipBytes.h"

#include <QtEndian>

#include <zlib.h>

namespace {
void put16(QByteArray &Out, quint16 Value)
{
    char bytes[2];
    qToLittleEndian(Value, bytes);
    Out.append(bytes, 2);
}

void put32(QByteArray &Out, quint32 Value)
{
    char bytes[4];
    qToLittleEndian(Value, bytes);
    Out.append(bytes, 4);
}

quint32 crcOf(const QByteArray &Data)
{
    // The inner crc32 call gives zlib's initial value, so the result is the CRC-32 of Data alone.
    return quint32(crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef *>(Data.constData()), uInt(Data.size())));
}
} // namespace

ZipEntry ZipEntry::file(const QByteArray &Name, const QByteArray &Content, quint32 Mode)
{
    return { Name, Content, 0, crcOf(Content), Content.size(), Mode };
}

ZipEntry ZipEntry::directory(const QByteArray &Name)
{
    // 040755 is a Unix directory with rwxr-xr-x and no data; zipBytes sets the DOS directory flag
    // from a trailing '/' in Name, not from this mode.
    return { Name, {}, 0, 0, 0, 040755 };
}

ZipEntry ZipEntry::symlink(const QByteArray &Name, const QByteArray &Target)
{
    // The link target is stored as the entry's content, and 0120777 marks the entry as a symbolic
    // link.
    return { Name, Target, 0, crcOf(Target), Target.size(), 0120777 };
}

QByteArray zipBytes(const QList<ZipEntry> &Entries)
{
    QByteArray out;
    QByteArray central;
    for (const ZipEntry &entry : Entries) {
        // Offsets, sizes and counts are cut to 32 or 16 bits and no ZIP64 records are written, so
        // every value must fit those widths.
        const quint32 offset = quint32(out.size());
        put32(out, 0x04034b50);
        put16(out, 20);
        put16(out, 0); // flags
        put16(out, entry.method);
        put16(out, 0); // time
        put16(out, 0x21); // date 1980-01-01
        put32(out, entry.crc);
        // The compressed size is the stored bytes, while the uncompressed size is entry.size,
        // which may differ from what the data inflates to.
        put32(out, quint32(entry.data.size()));
        put32(out, quint32(entry.size));
        put16(out, quint16(entry.name.size()));
        put16(out, 0);
        out += entry.name;
        out += entry.data;

        put32(central, 0x02014b50);
        // A high byte of 3 in the version-made-by field marks Unix attributes, telling readers to
        // take the mode from the top half of the external attributes.
        put16(central, entry.unixMode ? (3 << 8) | 20 : 20);
        put16(central, 20);
        put16(central, 0);
        put16(central, entry.method);
        put16(central, 0);
        put16(central, 0x21);
        put32(central, entry.crc);
        put32(central, quint32(entry.data.size()));
        put32(central, quint32(entry.size));
        put16(central, quint16(entry.name.size()));
        put16(central, 0); // extra
        put16(central, 0); // comment
        put16(central, 0); // disk
        put16(central, 0); // internal attributes
        const bool directory = entry.name.endsWith('/');
        // The Unix mode goes into the upper 16 bits and 0x10 is the DOS directory flag; for
        // example, mode 0100755 becomes 0x81ED0000.
        put32(central, (entry.unixMode << 16) | (directory ? 0x10 : 0));
        put32(central, offset);
        central += entry.name;
    }
    const quint32 centralOffset = quint32(out.size());
    out += central;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, quint16(Entries.size()));
    put16(out, quint16(Entries.size()));
    put32(out, quint32(central.size()));
    put32(out, centralOffset);
    put16(out, 0);
    return out;
}

ZipEntry zeroBomb(const QByteArray &Name, qint64 Size, qint64 DeclaredSize)
{
    // After a full flush the compressor starts afresh, so every further megabyte of
    // zeros deflates to the same bytes: compress one and repeat it.
    const qint64 chunk = 1 << 20;
    const QByteArray zeros(chunk, '\0');
    z_stream stream {};
    // Window bits of -15 select raw deflate with no zlib header or trailer, the form ZIP method 8
    // stores.
    deflateInit2(&stream, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    QByteArray block(chunk, Qt::Uninitialized);
    // Each call feeds all of Input and returns only the bytes produced; 1 MiB of output room is
    // far more than a flushed MiB of zeros needs.
    auto compress = [&](const QByteArray &Input, int Flush) {
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(Input.constData()));
        stream.avail_in = uInt(Input.size());
        stream.next_out = reinterpret_cast<Bytef *>(block.data());
        stream.avail_out = uInt(block.size());
        deflate(&stream, Flush);
        return block.left(block.size() - qsizetype(stream.avail_out));
    };
    // The first chunk's output is dropped; it only leaves the stream in the flushed state from
    // which each later chunk compresses the same way.
    compress(zeros, Z_FULL_FLUSH);
    const QByteArray repeated = compress(zeros, Z_FULL_FLUSH);
    // Z_FINISH with no input emits only the closing block of the stream.
    const QByteArray tail = compress(QByteArray(), Z_FINISH);
    deflateEnd(&stream);

    // The right checksum: only the declared size lies.
    const uLong chunkCrc = crcOf(zeros);
    uLong crc = crc32(0, nullptr, 0);
    QByteArray data;
    data.reserve(repeated.size() * (Size / chunk) + tail.size());
    // Size is rounded down to whole MiB, so 1 GiB gives 1024 copies, and under 1 MiB only the
    // closing block remains, which inflates to nothing.
    for (qint64 i = 0; i < Size / chunk; ++i) {
        data += repeated;
        // crc32_combine extends the running CRC by one more chunk of zeros without rereading the
        // bytes.
        crc = crc32_combine(crc, chunkCrc, z_off_t(chunk));
    }
    data += tail;
    return { Name, data, 8, quint32(crc), DeclaredSize, 0100644 };
}
