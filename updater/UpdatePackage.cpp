/*
 * Unpacks a zip archive with libzip into a staging folder in two passes. The first pass reads
 * every entry's metadata and refuses the whole archive, before writing anything, on an unsafe
 * name, encryption, a link or special file, a non-empty folder entry, a declared total above
 * m_maxUnpackedBytes, or a missing required file. The second pass creates folders and writes each
 * file with exclusive creation, counting the bytes actually read against both the declared size
 * and the limit. It records relative names in m_dirs and m_files for the installer.
 */
#include "UpdatePackage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <memory>

#include <sys/stat.h>

namespace {
struct ZipCloser {
    // zip_discard closes the archive without writing anything back, which fits the read-only open.
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
struct ZipFileCloser {
    void operator()(zip_file_t *file) const { zip_fclose(file); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;
using ZipFilePtr = std::unique_ptr<zip_file_t, ZipFileCloser>;

// directory comes from a trailing slash or the Unix mode; executable comes only from the Unix
// mode.
struct Entry {
    zip_uint64_t index;
    QString name;
    qint64 size;
    bool directory;
    bool executable;
};
} // namespace

TUpdatePackage::TUpdatePackage(const QString &FileName)
    : m_fileName(FileName)
{
}

bool TUpdatePackage::fail(const QString &Message)
{
    m_messageError = Message;
    return false;
}

// One trailing slash is dropped first. "a/b/" passes, but "/a", "a\b", "C:x", "a//b", "a/../b" and
// any name whose first segment is update fail, which keeps packages out of the updater's work
// folder.
bool TUpdatePackage::EntryNameAllowed(const QString &Name)
{
    QString name = Name;
    if (name.endsWith(QLatin1Char('/')))
        name.chop(1);
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
        || name.contains(QChar(0)))
        return false;
    if (name.size() >= 2 && name.at(1) == QLatin1Char(':'))
        return false;
    const QStringList segments = name.split(QLatin1Char('/'));
    if (segments.first() == QLatin1String("update"))
        return false;
    for (const QString &segment : segments) {
        if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String(".."))
            return false;
    }
    return true;
}

// A failure in the second pass can leave part of the files in staging; the client removes the
// folder.
bool TUpdatePackage::Extract(const QString &StagingDir, const QString &RequiredFile)
{
    m_files.clear();
    m_dirs.clear();
    m_messageError.clear();

    int errorCode = 0;
    ZipPtr archive(zip_open(QFile::encodeName(m_fileName).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &errorCode));
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, errorCode);
        const QString reason = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        return fail(QStringLiteral("Pacote inválido: %1").arg(reason));
    }
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    // A negative count (an error) and an empty archive are both refused.
    if (count <= 0)
        return fail(QStringLiteral("Pacote vazio."));

    // Every entry is looked at before a byte is written.
    std::vector<Entry> entries;
    qint64 declared = 0;
    bool hasRequired = false;
    for (zip_uint64_t i = 0; i < zip_uint64_t(count); ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        // Name and size must be known, because the checks below depend on both.
        if (zip_stat_index(archive.get(), i, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME)
            || !(stat.valid & ZIP_STAT_SIZE))
            return fail(
                QStringLiteral("Entrada %1 ilegível: %2").arg(i).arg(QString::fromUtf8(zip_strerror(archive.get()))));
        const QString name = QString::fromUtf8(stat.name);
        if (!EntryNameAllowed(name))
            return fail(QStringLiteral("Entrada recusada: %1").arg(name));
        if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE)
            return fail(QStringLiteral("Entrada cifrada: %1").arg(name));

        Entry entry { i, name, qint64(stat.size), name.endsWith(QLatin1Char('/')), false };
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(archive.get(), i, 0, &system, &attributes) == 0
            && system == ZIP_OPSYS_UNIX) {
            // For Unix-made entries the high 16 bits hold st_mode. A type of 0 is treated as a
            // regular file.
            const mode_t mode = attributes >> 16;
            const mode_t type = mode & S_IFMT;
            if (type == S_IFDIR)
                entry.directory = true;
            else if (type != 0 && type != S_IFREG)
                return fail(QStringLiteral("Entrada recusada (ligação ou arquivo especial): %1").arg(name));
            entry.executable = (mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
        }
        // Written as a subtraction so the running sum cannot overflow: with a limit of 100 and 70
        // already declared, an entry of 31 fails.
        if (entry.size < 0 || entry.size > m_maxUnpackedBytes - declared)
            return fail(QStringLiteral("Pacote grande demais ao descompactar."));
        declared += entry.size;
        if (entry.directory && entry.size != 0)
            return fail(QStringLiteral("Entrada recusada: %1").arg(name));
        if (!entry.directory && name == RequiredFile)
            hasRequired = true;
        entries.push_back(entry);
    }
    if (!RequiredFile.isEmpty() && !hasRequired)
        return fail(QStringLiteral("O pacote não contém %1.").arg(RequiredFile));

    const QDir staging(StagingDir);
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    qint64 unpacked = 0;
    for (const Entry &entry : entries) {
        QString relative = entry.name;
        if (relative.endsWith(QLatin1Char('/')))
            relative.chop(1);
        const QString target = staging.filePath(relative);
        if (entry.directory) {
            if (!staging.mkpath(relative))
                return fail(QStringLiteral("Falha ao criar a pasta %1").arg(relative));
            m_dirs.append(relative);
            continue;
        }
        const QString parent = QFileInfo(relative).path();
        if (parent != QLatin1String(".") && !staging.mkpath(parent))
            return fail(QStringLiteral("Falha ao criar a pasta %1").arg(parent));
        QFile out(target);
        // NewOnly: a name given twice, or a file where a folder was, is refused.
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return fail(QStringLiteral("Falha ao criar %1: %2").arg(relative, out.errorString()));
        ZipFilePtr in(zip_fopen_index(archive.get(), entry.index, 0));
        if (!in)
            return fail(
                QStringLiteral("Falha ao ler %1: %2").arg(relative, QString::fromUtf8(zip_strerror(archive.get()))));
        qint64 written = 0;
        for (;;) {
            const zip_int64_t n = zip_fread(in.get(), buffer.data(), zip_uint64_t(buffer.size()));
            if (n < 0)
                return fail(QStringLiteral("Falha ao ler %1: %2")
                                .arg(relative, QString::fromUtf8(zip_file_strerror(in.get()))));
            if (n == 0)
                break;
            // Counted as read, whatever the entry declares.
            written += n;
            unpacked += n;
            // Checked against bytes actually read, so data longer than declared stops at the first
            // chunk past the declared size.
            if (written > entry.size || unpacked > m_maxUnpackedBytes)
                return fail(QStringLiteral("Entrada maior que o declarado: %1").arg(relative));
            if (out.write(buffer.constData(), n) != n)
                return fail(QStringLiteral("Falha ao gravar %1: %2").arg(relative, out.errorString()));
        }
        // Less data than declared is refused too.
        if (written != entry.size)
            return fail(QStringLiteral("Entrada incompleta: %1").arg(relative));
        // release hands the handle to zip_fclose so the deleter does not close it again; an error
        // at close fails the entry.
        if (zip_fclose(in.release()) != 0)
            return fail(QStringLiteral("Entrada corrompida: %1").arg(relative));
        if (!out.flush())
            return fail(QStringLiteral("Falha ao gravar %1: %2").arg(relative, out.errorString()));
        // Permissions are rebuilt, not copied: owner read/write, read for group and others, plus
        // execute for all when the entry had any execute bit.
        QFileDevice::Permissions permissions
            = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
        if (entry.executable)
            permissions |= QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
        out.setPermissions(permissions);
        m_files.append(relative);
    }
    return true;
}
