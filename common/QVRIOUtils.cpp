/*
 * Gathers file, path and process helpers: splitting delimited text files into fields, writing byte
 * buffers to disk, sizing files and starting other programs detached. Paths derive from TQVRDir's
 * program directory. Every program start goes through StartDetached, which first marks inherited
 * descriptors close-on-exec. The update hand-over uses StartDetached to launch the updater from
 * the program directory.
 */
#include "QVRIOUtils.h"

#include "QVRDir.h"
#include "QvrCmmFuncoes.h"
#include "QvrDateTime.h"
#include "QvrText.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

namespace {
// One line split at ADelimiter; a field that starts with a double quote runs
// to the closing quote ("" inside stands for one quote).
QStringList splitDelimited(const QString &ALine, QChar ADelimiter)
{
    const QChar quote = QLatin1Char('"');
    QStringList fields;
    qsizetype i = 0;
    // Trace of a,"b""c", gives the fields a, then b"c with the doubled quote reduced to one, then
    // an empty field for the trailing delimiter. An empty line gives no fields, and ,a gives an
    // empty field followed by a.
    while (i < ALine.size()) {
        QString field;
        if (ALine.at(i) == quote) {
            ++i;
            while (i < ALine.size()) {
                if (ALine.at(i) == quote) {
                    if (i + 1 < ALine.size() && ALine.at(i + 1) == quote) {
                        field += quote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += ALine.at(i++);
            }
        } else {
            const qsizetype start = i;
            while (i < ALine.size() && ALine.at(i) != ADelimiter)
                ++i;
            field = ALine.mid(start, i - start);
        }
        fields.append(field);
        // A delimiter at the very end would end the loop with no field after it, so an empty field
        // is appended here.
        if (i < ALine.size() && ALine.at(i) == ADelimiter) {
            ++i;
            if (i == ALine.size())
                fields.append(QString());
        }
    }
    return fields;
}

QStringList textLines(const QByteArray &AContent)
{
    QString text = QString::fromUtf8(AContent);
    // A leading byte-order mark is dropped; CRLF and lone CR then both become LF.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // One final newline is dropped so that a file ending in a newline does not give an empty last
    // line; blank lines in between are kept.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    if (text.isEmpty())
        return {};
    return text.split(QLatin1Char('\n'));
}

QStringList commandArguments(const QString &AParameters)
{
    // Blank text gives no arguments; otherwise splitCommand groups quoted words into one argument,
    // with no shell involved.
    return TQvrText::Trim(AParameters).isEmpty() ? QStringList() : QProcess::splitCommand(AParameters);
}
} // namespace

QString TQVRIOUtils::AppName()
{
    const QString program = QCoreApplication::instance() ? QCoreApplication::applicationFilePath()
                                                         : QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    // completeBaseName drops only the last suffix, so prog.x.y gives prog.x.
    return QFileInfo(program).completeBaseName();
}

QString TQVRIOUtils::AppDir()
{
    const QString path = TQVRDir::PathApp();
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

QString TQVRIOUtils::AppDirData()
{
    return PathCombine(AppDir(), QStringLiteral("Data"));
}

QString TQVRIOUtils::AppDirData(const QString &FileName)
{
    return PathCombine(AppDirData(), FileName);
}

QString TQVRIOUtils::PathCombine(const QString &Path1, const QString &Path2)
{
    return TQVRDir::Combine(Path1, Path2);
}

QString TQVRIOUtils::LogoFilialFileName(const QString &AProgramDir, const QString &ACnpjFilial)
{
    return QDir(AProgramDir)
        .filePath(QStringLiteral("Imagens/Logo") + TQvrCmmFuncoes::GetNumberOnly(ACnpjFilial.trimmed(), QStringLiteral("0"))
            + QStringLiteral(".jpg"));
}

bool TQVRIOUtils::DirectoryCreate(const QString &Directory)
{
    // Unlike TQVRDir::CreateDir, a path that already exists returns false here.
    if (TQvrText::Trim(Directory).isEmpty() || QFileInfo::exists(Directory))
        return false;
    return QDir().mkpath(Directory);
}

bool TQVRIOUtils::FileExists(const QString &Path)
{
    return !Path.isEmpty() && QFileInfo(Path).isFile();
}

qint64 TQVRIOUtils::GetFileSize(const QString &FileName)
{
    // A missing file and an unreadable file both report 0, the same as an empty file.
    if (!FileExists(FileName))
        return 0;
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return file.size();
}

QString TQVRIOUtils::FileSize(qint64 ASize)
{
    static const char *const Units[] = {"KB", "MB", "GB"};
    QString text = QString::number(ASize) + QStringLiteral(" byte(s)");
    double value = double(ASize);
    for (const char *unit : Units) {
        // The test is strictly greater: 1024 stays "1024 byte(s)", and 1048576 becomes "1024 KB"
        // because 1024 then fails the MB test.
        if (!(value > 1024))
            break;
        value /= 1024;
        // Mask "0.##": at most two decimals, no trailing zeros, decimal comma.
        QString number = TQvrText::RoundedDigits(value, 2);
        while (number.endsWith(QLatin1Char('0')))
            number.chop(1);
        if (number.endsWith(QLatin1Char('.')))
            number.chop(1);
        text = number.replace(QLatin1Char('.'), QLatin1Char(',')) + QLatin1Char(' ') + QLatin1String(unit);
    }
    return text;
}

bool TQVRIOUtils::FileCSV(const QString &FileName, const std::function<void(const QStringList &)> &Proc,
                          QChar Delimiter)
{
    // A blank name counts as success with no call to Proc. Each line is trimmed before it is
    // split, and a blank line reaches Proc as an empty list.
    if (TQvrText::Trim(FileName).isEmpty())
        return true;
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QStringList lines = textLines(file.readAll());
    for (const QString &line : lines)
        Proc(splitDelimited(TQvrText::Trim(line), Delimiter));
    return true;
}

QByteArray TQVRIOUtils::FileToBase64(const QString &FileName)
{
    QFile file(FileName);
    // An unreadable file and an empty file both give an empty array.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool TQVRIOUtils::Base64ToFile(const QByteArray &Data, const QString &FileName, double FileDate)
{
    // Data that is blank after trimming writes nothing and returns false.
    if (TQvrText::Trim(Data).isEmpty())
        return false;
    QFile file(FileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // The file is flushed and synced so the bytes are on disk before true is returned; a short
    // write also returns false.
    if (file.write(Data) != Data.size() || !file.flush() || ::fsync(file.handle()) != 0)
        return false;
    // A value of 0 keeps the time of writing. Any other value is converted by TQvrDateTime and
    // applied only when the result is valid.
    if (FileDate != 0) {
        const QDateTime modified = TQvrDateTime::ToQDateTime(FileDate);
        if (modified.isValid())
            file.setFileTime(modified, QFileDevice::FileModificationTime);
    }
    return true;
}

QByteArray TQVRIOUtils::StreamToBase64(QIODevice *Data)
{
    if (Data == nullptr)
        return {};
    // Reads from the current position to the end, then returns the device to that position. A
    // sequential device cannot seek and stays consumed.
    const qint64 position = Data->pos();
    const QByteArray bytes = Data->readAll();
    if (!Data->isSequential())
        Data->seek(position);
    return bytes;
}

std::unique_ptr<QIODevice> TQVRIOUtils::Base64ToStream(const QByteArray &Data)
{
    auto stream = std::make_unique<QBuffer>();
    stream->setData(Data);
    // The buffer is opened read-only at position 0, and the caller owns it.
    stream->open(QIODevice::ReadOnly);
    return stream;
}

void TQVRIOUtils::CloseOnExec()
{
    DIR *dir = ::opendir("/proc/self/fd");
    if (dir == nullptr)
        return;
    const int own = ::dirfd(dir);
    while (const dirent *entry = ::readdir(dir)) {
        char *end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        // Skips entries that are not whole numbers, such as "." and "..". Also skips standard
        // input, output and error, and the descriptor of the directory being read, which closedir
        // closes itself.
        if (end == entry->d_name || *end != '\0' || fd <= 2 || fd == own)
            continue;
        const int flags = ::fcntl(int(fd), F_GETFD);
        // The descriptor's other flags are kept; only FD_CLOEXEC is added.
        if (flags >= 0 && !(flags & FD_CLOEXEC))
            ::fcntl(int(fd), F_SETFD, flags | FD_CLOEXEC);
    }
    ::closedir(dir);
}

bool TQVRIOUtils::StartDetached(const QString &Program, const QStringList &Arguments, const QString &WorkingDirectory)
{
    CloseOnExec();
    return QProcess::startDetached(Program, Arguments, WorkingDirectory);
}

bool TQVRIOUtils::OpenFile(const QString &FileName, const QString &Parameters)
{
    const QFileInfo file(FileName);
    if (file.isFile() && file.isExecutable())
        return StartDetached(file.absoluteFilePath(), commandArguments(Parameters));
    // Documents and addresses go to the desktop's handler as a URL, so the
    // name can never read as an option.
    const QUrl url = QUrl::fromUserInput(FileName, QDir::currentPath());
    if (!url.isValid())
        return false;
    return StartDetached(QStringLiteral("xdg-open"), {url.toString(QUrl::FullyEncoded)});
}

bool TQVRIOUtils::ExecCmd(const QString &Parameters)
{
    QStringList arguments = commandArguments(Parameters);
    // A leading /c, in any case, is dropped: "/c prog x" runs prog with the argument x, which is
    // the form UpdateParameters builds.
    if (!arguments.isEmpty() && arguments.first().compare(QLatin1String("/c"), Qt::CaseInsensitive) == 0)
        arguments.removeFirst();
    if (arguments.isEmpty())
        return false;
    const QString program = arguments.takeFirst();
    return StartDetached(program, arguments);
}

void TQVRIOUtils::RenameUpdateNew()
{
    const QString pending = AppDir() + UpdaterNewFileName();
    const QString current = AppDir() + UpdaterFileName();
    if (!QFileInfo::exists(pending))
        return;
    // The old updater is removed first because QFile::rename does not overwrite an existing file.
    QFile::remove(current);
    if (QFile::rename(pending, current)) {
        // A file unpacked from the package may have lost its execute bit.
        QFile::setPermissions(current, QFile::permissions(current) | QFileDevice::ExeOwner);
    }
}

QString TQVRIOUtils::UpdateProgramName(const QString &FileName)
{
    QString name = QFileInfo(FileName).fileName();
    // The extension runs from the last dot onward, so prog.exe gives prog.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0) {
        const QString extension = name.mid(dot);
        name.remove(name.indexOf(extension), extension.size());
    }
    return name;
}

QString TQVRIOUtils::UpdateParameters(const QString &FileName, const QString &Version)
{
    return QStringLiteral(" /c ") + AppDir() + UpdaterFileName() + QLatin1Char(' ') + UpdateProgramName(FileName)
           + QLatin1Char(' ') + Version;
}

bool TQVRIOUtils::UpdateApp(const QString &FileName, const QString &Version)
{
    // The updater finds the program it restarts relative to its working directory.
    return StartDetached(AppDir() + UpdaterFileName(), {UpdateProgramName(FileName), Version}, TQVRDir::PathApp());
}

QString TQVRIOUtils::ProgramLockFile(const QString &ProgramDir)
{
    // Built from ProgramDir rather than PathApp, so a caller can name the lock of any program
    // directory.
    return TQVRDir::Combine(TQVRDir::Combine(ProgramDir, QStringLiteral("Temp")),
                            QStringLiteral("QuiveroRepresentantes.lock"));
}

QString TQVRIOUtils::UpdateFailureFile(const QString &ProgramDir)
{
    return TQVRDir::Combine(ProgramDir, QStringLiteral("update/failure.txt"));
}
