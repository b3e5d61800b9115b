#include "ArgumentRecorder.h"
#include "ChildDescriptors.h"
#include "QVRIOUtils.h"
#include "QvrDateTime.h"
#include "TempProgramDir.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

#include <functional>

namespace {
// Gives an empty, null array when the file cannot be opened, which the updater test compares
// against QByteArray() for a missing file.
QByteArray readAll(const QString &APath)
{
    QFile file(APath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Puts a directory first on PATH for the life of the object.
class PathPrefix
{
public:
    // Keeps the old value to restore in the destructor; the new folder goes first, joined by ':',
    // so programs there are found before any other PATH entry.
    explicit PathPrefix(const QString &ADirectory) : m_old(qgetenv("PATH"))
    {
        qputenv("PATH", QFile::encodeName(ADirectory) + ':' + m_old);
    }
    ~PathPrefix() { qputenv("PATH", m_old); }

private:
    QByteArray m_old;
};
} // namespace

TEST(QVRIOUtils, ProgramPaths_DeriveFromTheProgramDirectory)
{
    TempProgramDir dir;
    // AppDir keeps a trailing slash, while the Data paths are joined without one.
    EXPECT_EQ(TQVRIOUtils::AppDir(), dir.path() + QLatin1Char('/'));
    EXPECT_EQ(TQVRIOUtils::AppDirData(), dir.file(QStringLiteral("Data")));
    EXPECT_EQ(TQVRIOUtils::AppDirData(QStringLiteral("x.txt")), dir.file(QStringLiteral("Data/x.txt")));
    EXPECT_EQ(TQVRIOUtils::PathCombine(QStringLiteral("/a/"), QStringLiteral("b")), QStringLiteral("/a/b"));
    EXPECT_EQ(TQVRIOUtils::PathCombine(QStringLiteral("/a"), QStringLiteral("/b")), QStringLiteral("/b"));
    EXPECT_EQ(TQVRIOUtils::AppName(), QStringLiteral("test_qvriotils"));
}

TEST(QVRIOUtils, DirectoryCreate_OnlyCreatesWhatIsMissing)
{
    TempProgramDir dir;
    dir.writeFile(QStringLiteral("blocker"), "x");
    struct Case { QString path; bool created; };
    // DirectoryCreate is true only when it made the folder; a blank path, an existing folder, a
    // file in the place and a path under a file all give false.
    const Case cases[] = {
        {QStringLiteral("   "), false},
        {dir.file(QStringLiteral("a/b/c")), true},
        {dir.file(QStringLiteral("a/b/c")), false}, // exists now
        {dir.file(QStringLiteral("blocker")), false},
        {dir.file(QStringLiteral("blocker/sub")), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TQVRIOUtils::DirectoryCreate(c.path), c.created) << c.path.toStdString();
    EXPECT_TRUE(QFileInfo(dir.file(QStringLiteral("a/b/c"))).isDir());
}

TEST(QVRIOUtils, FileExistsAndSize_FollowLinksAndIgnoreFolders)
{
    TempProgramDir dir;
    dir.writeFile(QStringLiteral("five.bin"), "12345");
    QFile::link(dir.file(QStringLiteral("five.bin")), dir.file(QStringLiteral("link")));
    QFile::link(dir.file(QStringLiteral("gone")), dir.file(QStringLiteral("dangling")));
    QDir().mkpath(dir.file(QStringLiteral("folder")));
    struct Case { const char *name; bool exists; qint64 size; };
    // Links are followed, so a link to the 5-byte file counts as that file; a dangling link and a
    // folder count as missing, with size 0.
    const Case cases[] = {
        {"five.bin", true, 5}, {"link", true, 5}, {"dangling", false, 0}, {"folder", false, 0}, {"missing", false, 0},
    };
    for (const Case &c : cases) {
        const QString path = dir.file(QString::fromLatin1(c.name));
        EXPECT_EQ(TQVRIOUtils::FileExists(path), c.exists) << c.name;
        EXPECT_EQ(TQVRIOUtils::GetFileSize(path), c.size) << c.name;
    }
    EXPECT_FALSE(TQVRIOUtils::FileExists(QString()));
}

TEST(QVRIOUtils, FileSize_DividesWhileAboveOneUnit)
{
    struct Case { qint64 size; const char *text; };
    // The size is divided by 1024 only while strictly above 1024, and up to two decimals show with
    // a comma. So 1024 stays bytes and 1536 gives 1,5 KB. For 1234567, one division gives 1205.6,
    // still above 1024, and a second gives 1.177, shown as 1,18 MB. GB is the largest unit, so 5
    // TiB shows as 5120 GB.
    const Case cases[] = {
        {0, "0 byte(s)"},
        {-5, "-5 byte(s)"},
        {1024, "1024 byte(s)"},
        {1025, "1 KB"},
        {1536, "1,5 KB"},
        {1048576, "1024 KB"},
        {1048577, "1 MB"},
        {1234567, "1,18 MB"},
        {3 * 1073741824LL / 2, "1,5 GB"},
        {5 * 1099511627776LL, "5120 GB"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TQVRIOUtils::FileSize(c.size), QString::fromLatin1(c.text)) << c.size;
}

TEST(QVRIOUtils, FileCSV_HandsEveryLineSplitIntoFields)
{
    TempProgramDir dir;
    // The three bytes ahead of the first field are dropped. A quoted field keeps its separator and
    // turns doubled quotes into one, a trailing separator adds an empty field, and a blank line
    // arrives as an empty list. Only the outer blanks of a line are trimmed, so "  d ; e  " gives
    // "d " and " e".
    dir.writeFile(QStringLiteral("list.csv"),
                  "\xEF\xBB\xBF" "a;b;c\r\n"
                  "\"x;y\";\"ele disse \"\"oi\"\"\";\r\n"
                  "\r\n"
                  "  d ; e  \n"
                  "S\xC3\xA3o Paulo;\"\"\n");
    QList<QStringList> seen;
    EXPECT_TRUE(TQVRIOUtils::FileCSV(dir.file(QStringLiteral("list.csv")),
                                     [&seen](const QStringList &fields) { seen.append(fields); }, QLatin1Char(';')));
    const QList<QStringList> expected{
        {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
        {QStringLiteral("x;y"), QStringLiteral("ele disse \"oi\""), QString()},
        {},
        {QStringLiteral("d "), QStringLiteral(" e")},
        {QString::fromUtf8("São Paulo"), QString()},
    };
    EXPECT_EQ(seen, expected);

    seen.clear();
    // A blank path counts as nothing to read and reports true; a missing file reports false; the
    // callback runs in neither case.
    EXPECT_TRUE(TQVRIOUtils::FileCSV(QStringLiteral("  "), [&seen](const QStringList &f) { seen.append(f); },
                                     QLatin1Char(';')));
    EXPECT_FALSE(TQVRIOUtils::FileCSV(dir.file(QStringLiteral("missing.csv")),
                                      [&seen](const QStringList &f) { seen.append(f); }, QLatin1Char(';')));
    EXPECT_TRUE(seen.isEmpty());
}

TEST(QVRIOUtils, FileBytes_RoundTripAndKeepTheGivenDate)
{
    TempProgramDir dir;
    const QByteArray data("\x00\x01binary\xff", 9);
    const QString target = dir.file(QStringLiteral("out.bin"));
    dir.writeFile(QStringLiteral("out.bin"), QByteArray(100, 'o')); // replaced entirely
    const QDateTime stamp(QDate(2023, 1, 31), QTime(10, 20, 30));
    // The bytes are written and read back exactly as given, with no encoding step, and the file
    // takes the given moment as its modification time.
    EXPECT_TRUE(TQVRIOUtils::Base64ToFile(data, target, TQvrDateTime::FromQDateTime(stamp)));
    EXPECT_EQ(readAll(target), data);
    EXPECT_EQ(TQVRIOUtils::FileToBase64(target), data);
    EXPECT_EQ(QFileInfo(target).lastModified(), stamp);

    // Data made only of blanks writes no file and returns false, as does a target whose folder is
    // missing; reading a missing file gives an empty result.
    EXPECT_FALSE(TQVRIOUtils::Base64ToFile(QByteArray(" \t\r\n"), dir.file(QStringLiteral("blank.bin")), 0));
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("blank.bin"))));
    EXPECT_FALSE(TQVRIOUtils::Base64ToFile(data, dir.file(QStringLiteral("no/folder/x.bin")), 0));
    EXPECT_TRUE(TQVRIOUtils::FileToBase64(dir.file(QStringLiteral("missing.bin"))).isEmpty());
}

TEST(QVRIOUtils, Streams_CopyFromThePositionAndRestoreIt)
{
    QBuffer buffer;
    buffer.setData("hello world");
    buffer.open(QIODevice::ReadOnly);
    // Reading starts at the current position, so only "world" comes back, and the position is
    // restored to 6 afterward.
    buffer.seek(6);
    EXPECT_EQ(TQVRIOUtils::StreamToBase64(&buffer), QByteArray("world"));
    EXPECT_EQ(buffer.pos(), 6);
    EXPECT_TRUE(TQVRIOUtils::StreamToBase64(nullptr).isEmpty());

    // The returned device is read-only and holds the bytes unchanged, NUL included.
    const std::unique_ptr<QIODevice> stream = TQVRIOUtils::Base64ToStream(QByteArray("abc\0d", 5));
    EXPECT_TRUE(stream->isReadable());
    EXPECT_FALSE(stream->isWritable());
    EXPECT_EQ(stream->readAll(), QByteArray("abc\0d", 5));
}

TEST(QVRIOUtils, RenameUpdateNew_PutsThePendingUpdaterInPlace)
{
    struct Case { bool current; bool pending; QByteArray expected; };
    // Each row runs in a fresh directory. A pending _New file replaces the current updater and
    // becomes executable, and with nothing pending the current file stays. With neither file, no
    // updater exists afterward, and the _New name is gone in every case.
    const Case cases[] = {
        {true, true, "new"},
        {false, true, "new"},
        {true, false, "old"},
        {false, false, QByteArray()},
    };
    for (const Case &c : cases) {
        TempProgramDir dir;
        if (c.current)
            dir.writeFile(QStringLiteral("QVRPlenixClientUpdate"), "old");
        if (c.pending)
            dir.writeFile(QStringLiteral("QVRPlenixClientUpdate_New"), "new");
        TQVRIOUtils::RenameUpdateNew();
        const QString current = dir.file(QStringLiteral("QVRPlenixClientUpdate"));
        EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("QVRPlenixClientUpdate_New"))));
        EXPECT_EQ(QFileInfo::exists(current), !c.expected.isNull());
        EXPECT_EQ(readAll(current), c.expected);
        if (c.pending) {
            EXPECT_TRUE(QFileInfo(current).isExecutable());
        }
    }
}

TEST(QVRIOUtils, UpdateParameters_NameTheUpdaterProgramAndVersion)
{
    TempProgramDir dir;
    // The text is " /c ", the updater path in the program directory, the program name and the
    // version, each split by one blank, so an empty version leaves a trailing blank.
    EXPECT_EQ(TQVRIOUtils::UpdateParameters(QStringLiteral("/opt/qvr/X.exe"), QString()),
              QStringLiteral(" /c ") + dir.path() + QStringLiteral("/QVRPlenixClientUpdate X "));
    EXPECT_EQ(TQVRIOUtils::UpdateParameters(QStringLiteral("/opt/qvr/QuiveroRepresentantes"), QStringLiteral("1.2")),
              QStringLiteral(" /c ") + dir.path() + QStringLiteral("/QVRPlenixClientUpdate QuiveroRepresentantes 1.2"));
    struct Case { const char *file; const char *name; };
    const Case cases[] = {
        {"/opt/qvr/QuiveroRepresentantes", "QuiveroRepresentantes"},
        {"/opt/q.v/Programa.exe", "Programa"},
        {"/x/a.exe.b.exe", "a.b.exe"}, // the first occurrence of the extension goes
        {"Programa", "Programa"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TQVRIOUtils::UpdateProgramName(QString::fromLatin1(c.file)), QString::fromLatin1(c.name)) << c.file;
}

TEST(QVRIOUtils, UpdateApp_StartsTheUpdaterWithProgramAndVersion)
{
    TempProgramDir dir;
    const QString record = dir.file(QStringLiteral("record"));
    ArgumentRecorder::Install(dir.file(QStringLiteral("QVRPlenixClientUpdate")), record);
    // The program name loses ".bin" and keeps its blank inside one argument, as does the version;
    // the updater starts in the program directory.
    ASSERT_TRUE(TQVRIOUtils::UpdateApp(QStringLiteral("/somewhere/Meu Programa.bin"), QStringLiteral("1.1 beta")));
    const auto started = ArgumentRecorder::Wait(record);
    ASSERT_TRUE(started.has_value());
    EXPECT_EQ(started->arguments, (QStringList{QStringLiteral("Meu Programa"), QStringLiteral("1.1 beta")}));
    EXPECT_EQ(started->workingDirectory, dir.path());
}

TEST(QVRIOUtils, UpdateApp_WithoutUpdaterReportsNoStart)
{
    TempProgramDir dir;
    // With no updater file in the program directory, nothing starts and the call returns false.
    EXPECT_FALSE(TQVRIOUtils::UpdateApp(QStringLiteral("/x/QuiveroRepresentantes"), QString()));
}

TEST(QVRIOUtils, OpenFile_StartsProgramsWithTheirArgumentsAndOpensDocuments)
{
    TempProgramDir dir;
    const QString programRecord = dir.file(QStringLiteral("program.record"));
    ArgumentRecorder::Install(dir.file(QStringLiteral("tool")), programRecord);
    // The argument text is split like a command line: quotes group "a b", while ';' and "$(x)"
    // pass through literally because no shell reads them.
    EXPECT_TRUE(TQVRIOUtils::OpenFile(dir.file(QStringLiteral("tool")), QStringLiteral("\"a b\" c;d $(x)")));
    const auto program = ArgumentRecorder::Wait(programRecord);
    ASSERT_TRUE(program.has_value());
    EXPECT_EQ(program->arguments, (QStringList{QStringLiteral("a b"), QStringLiteral("c;d"), QStringLiteral("$(x)")}));

    // Documents go to the desktop handler, here a recorder first on PATH.
    QDir().mkpath(dir.file(QStringLiteral("bin")));
    const QString openRecord = dir.file(QStringLiteral("open.record"));
    ArgumentRecorder::Install(dir.file(QStringLiteral("bin/xdg-open")), openRecord);
    PathPrefix path(dir.file(QStringLiteral("bin")));
    dir.writeFile(QStringLiteral("-pedido 1.pdf"), "%PDF");
    EXPECT_TRUE(TQVRIOUtils::OpenFile(dir.file(QStringLiteral("-pedido 1.pdf"))));
    const auto opened = ArgumentRecorder::Wait(openRecord);
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(opened->arguments, QStringList{QStringLiteral("file://") + dir.path() + QStringLiteral("/-pedido%201.pdf")});
}

TEST(QVRIOUtils, ExecCmd_RunsTheCommandTextWithoutAShell)
{
    TempProgramDir dir;
    const QString record = dir.file(QStringLiteral("record"));
    ArgumentRecorder::Install(dir.file(QStringLiteral("tool")), record);
    // Only the text after " /c " runs, split into words with quotes honoured, so "&&", "rm" and
    // "-rf" reach the program as plain arguments. Text that is empty after the prefix, or empty
    // altogether, starts nothing and returns false.
    EXPECT_TRUE(TQVRIOUtils::ExecCmd(QStringLiteral(" /c ") + dir.file(QStringLiteral("tool"))
                                     + QStringLiteral(" um \"dois tres\" && rm -rf x")));
    const auto started = ArgumentRecorder::Wait(record);
    ASSERT_TRUE(started.has_value());
    EXPECT_EQ(started->arguments, (QStringList{QStringLiteral("um"), QStringLiteral("dois tres"), QStringLiteral("&&"),
                                               QStringLiteral("rm"), QStringLiteral("-rf"), QStringLiteral("x")}));
    EXPECT_FALSE(TQVRIOUtils::ExecCmd(QStringLiteral(" /c ")));
    EXPECT_FALSE(TQVRIOUtils::ExecCmd(QString()));
}

TEST(QVRIOUtils, ChildProcesses_InheritNoFileThisProgramOpened)
{
    TempProgramDir dir;
    // Opened the way the database engine opens its files: without close-on-exec.
    const QString held = dir.file(QStringLiteral("held.FDB"));
    // Opened with plain open and no O_CLOEXEC, so a child started by exec would inherit it unless
    // the helper keeps it out.
    const int fd = ::open(QFile::encodeName(held).constData(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_FALSE(::fcntl(fd, F_GETFD) & FD_CLOEXEC);
    const QString program = dir.file(QStringLiteral("QVRPlenixClientUpdate"));
    const QString record = dir.file(QStringLiteral("fds.txt"));
    ChildDescriptors::Install(program, record);
    const struct {
        const char *how;
        std::function<bool()> start;
    } cases[] = {
        {"StartDetached", [&] { return TQVRIOUtils::StartDetached(program, {}); }},
        {"OpenFile", [&] { return TQVRIOUtils::OpenFile(program); }},
        {"ExecCmd", [&] { return TQVRIOUtils::ExecCmd(QStringLiteral("/c ") + program); }},
        {"UpdateApp", [&] { return TQVRIOUtils::UpdateApp(QStringLiteral("QuiveroRepresentantes"), QString()); }},
    };
    for (const auto &c : cases) {
        QFile::remove(record);
        // The record is removed first so that Wait reads this start's list, not the one left by
        // the previous case.
        ASSERT_TRUE(c.start()) << c.how;
        const QStringList inherited = ChildDescriptors::Wait(record);
        // A non-empty list shows the child ran and reported; the held file must not be among its
        // open descriptors.
        ASSERT_FALSE(inherited.isEmpty()) << c.how;
        EXPECT_FALSE(inherited.contains(held)) << c.how;
        // Reset, as a library would open its next file.
        ::fcntl(fd, F_SETFD, 0);
    }
    // The program keeps its own descriptor.
    EXPECT_GE(::fcntl(fd, F_GETFD), 0);
    ::close(fd);
}
