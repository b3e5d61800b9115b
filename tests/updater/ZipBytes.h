#pragma once

#include <QByteArray>
#include <QList>

// ZIP archives written byte by byte, so a test can build any archive, hostile
// ones included (names, sizes and attributes that no archiver would write).
struct ZipEntry {
    QByteArray name;
    // The bytes as stored: plain for method 0, raw deflate for method 8.
    QByteArray data;
    quint16 method = 0;
    quint32 crc = 0;
    // Uncompressed size written into the headers.
    qint64 size = 0;
    // Unix mode (type and permission bits); 0 writes no Unix attributes.
    quint32 unixMode = 0;

    static ZipEntry file(const QByteArray &Name, const QByteArray &Content, quint32 Mode = 0100644);
    static ZipEntry directory(const QByteArray &Name);
    static ZipEntry symlink(const QByteArray &Name, const QByteArray &Target);
};

QByteArray zipBytes(const QList<ZipEntry> &Entries);

// An entry of Size zero bytes (a whole number of MiB), deflated to about a
// thousandth of that, with the right checksum, that declares DeclaredSize.
ZipEntry zeroBomb(const QByteArray &Name, qint64 Size, qint64 DeclaredSize);
