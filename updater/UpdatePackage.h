#pragma once

#include <QString>
#include <QStringList>

// One downloaded ZIP package: its entries are checked and unpacked into an empty
// staging folder. Any refused entry rejects the whole package.
class TUpdatePackage {
public:
    static constexpr qint64 DefaultMaxUnpackedBytes = qint64(1) << 30;

    explicit TUpdatePackage(const QString &FileName);

    void SetMaxUnpackedBytes(qint64 Bytes) { m_maxUnpackedBytes = Bytes; }

    // Unpacks every entry beneath StagingDir (which must exist and be empty). False,
    // with MessageError, when the package is not a readable ZIP, is empty, lacks
    // RequiredFile, holds an entry that is refused by EntryNameAllowed, a link or
    // another special file, an encrypted entry, or unpacks to more bytes than its
    // entries declare or than the limit.
    bool Extract(const QString &StagingDir, const QString &RequiredFile);

    // Relative paths of the unpacked files and of the folders the package names,
    // in package order.
    QStringList Files() const { return m_files; }
    QStringList Dirs() const { return m_dirs; }
    QString MessageError() const { return m_messageError; }

    // A relative path of plain segments: not absolute, no "." or ".." segment, no
    // empty segment, no backslash, no drive letter, not inside the updater's own
    // work folder "update/".
    static bool EntryNameAllowed(const QString &Name);

private:
    bool fail(const QString &Message);

    QString m_fileName;
    qint64 m_maxUnpackedBytes = DefaultMaxUnpackedBytes;
    QStringList m_files;
    QStringList m_dirs;
    QString m_messageError;
};
