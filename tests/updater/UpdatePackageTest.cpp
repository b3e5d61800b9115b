/*
 * Exercises unpacking the update ZIP into a staging folder. PackageFixture places the package
 * under a temporary root and creates an empty staging folder next to it, and stagedBytes adds up
 * the size of every file under staging, hidden ones included. The tests check which entry names
 * are allowed, a normal extraction with its modes and its lists of files and folders, a range of
 * hostile or broken archives that must be refused without changes outside staging, and the limit
 * on unpacked bytes.
 */
#include "UpdatePackage.h"
#include "UpdaterTestSupport.h"
#include "ZipBytes.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace UpdaterTest;

namespace {
const QString Program = QStringLiteral("QuiveroRepresentantes");

// A package file and an empty staging folder beneath one temporary folder.
struct PackageFixture {
    QTemporaryDir root;
    // The package sits outside the program folder, so a snapshot that skips the program folder
    // still covers the package file.
    QString package = root.filePath(QStringLiteral("download/QuiveroRepresentantes_.zip"));
    QString staging = root.filePath(QStringLiteral("program/update/staging"));

    PackageFixture() { QDir().mkpath(staging); }
    void write(const QByteArray &Bytes) { writeFile(package, Bytes); }
    qint64 stagedBytes() const
    {
        qint64 total = 0;
        // Counts files in every subfolder, hidden ones included.
        QDirIterator it(staging, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            total += QFileInfo(it.next()).size();
        return total;
    }
};
} // namespace

// Only plain relative paths pass: "a..b/c" is allowed because ".." is not a whole component, a
// trailing slash marks a folder, and absolute paths, drive letters, backslashes, empty or "."
// components and anything under the lower-case update/download folder are refused.
TEST(UpdatePackage, EntryNameAllowed_OnlyPlainRelativePaths)
{
    const struct {
        const char *name;
        bool allowed;
    } cases[] = {
        { "QuiveroRepresentantes", true },
        { "Update/0001_schema.sql", true },
        { "html/", true },
        { "a..b/c", true },
        { "../../etc/x", false },
        { "Update/../../x", false },
        { "..", false },
        { "/tmp/x", false },
        { "./x", false },
        { "a//b", false },
        { "..\\..\\x", false },
        { "C:/x", false },
        { "C:x", false },
        { "update/download/x", false },
        { "", false },
        { "/", false },
    };
    for (const auto &c : cases)
        EXPECT_EQ(TUpdatePackage::EntryNameAllowed(QString::fromUtf8(c.name)), c.allowed) << c.name;
}

TEST(UpdatePackage, Extract_UnpacksFilesAndFoldersWithTheirModes)
{
    PackageFixture f;
    // Mode 0100755 marks a regular file with execute bits; the other entries are given no mode.
    f.write(zipBytes({ ZipEntry::file("QuiveroRepresentantes", "new program", 0100755), ZipEntry::directory("Imagens/"),
        ZipEntry::file("Update/0001_schema.sql", "create table x;"), ZipEntry::file("html/confped.html", "<html/>") }));
    TUpdatePackage package(f.package);
    ASSERT_TRUE(package.Extract(f.staging, Program)) << package.MessageError().toStdString();
    // Files lists only file entries, in archive order, and Dirs lists only explicit folder entries
    // without their trailing slash, so the html and Update folders implied by file paths are not
    // listed.
    EXPECT_EQ(package.Files(),
        QStringList({ Program, QStringLiteral("Update/0001_schema.sql"), QStringLiteral("html/confped.html") }));
    EXPECT_EQ(package.Dirs(), QStringList { QStringLiteral("Imagens") });
    EXPECT_EQ(readFile(f.staging + QStringLiteral("/Update/0001_schema.sql")), "create table x;");
    EXPECT_TRUE(QFileInfo(f.staging + QStringLiteral("/Imagens")).isDir());
    EXPECT_TRUE(QFileInfo(f.staging + QLatin1Char('/') + Program).isExecutable());
    EXPECT_FALSE(QFileInfo(f.staging + QStringLiteral("/html/confped.html")).isExecutable());
}

TEST(UpdatePackage, HostilePackages_AreRefusedWithoutWritingOutsideStaging)
{
    const ZipEntry program = ZipEntry::file("QuiveroRepresentantes", "new program", 0100755);
    ZipEntry badCrc = ZipEntry::file("Update/0001.sql", "create table x;");
    // Flipping the lowest bit makes the stored CRC disagree with the data.
    badCrc.crc ^= 1;
    ZipEntry fifo = ZipEntry::file("pipe", "");
    // The file-type bits mark this entry as a FIFO.
    fifo.unixMode = 010644;
    const QByteArray good = zipBytes({ program });
    const struct {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        { "parent path", zipBytes({ program, ZipEntry::file("../../etc/x", "owned") }) },
        { "absolute path", zipBytes({ program, ZipEntry::file("/tmp/x", "owned") }) },
        { "backslash path", zipBytes({ program, ZipEntry::file("..\\..\\x", "owned") }) },
        { "symbolic link", zipBytes({ program, ZipEntry::symlink("Update", "/etc") }) },
        { "fifo", zipBytes({ program, fifo }) },
        { "1 GiB entry declared as 1 KiB", zipBytes({ program, zeroBomb("Dados/x", qint64(1) << 30, 1024) }) },
        { "2 GiB declared", zipBytes({ program, zeroBomb("Dados/x", 1 << 20, qint64(2) << 30) }) },
        { "entry shorter than declared", zipBytes({ program, zeroBomb("Dados/x", 1 << 20, (1 << 20) + 1) }) },
        { "checksum mismatch", zipBytes({ program, badCrc }) },
        { "name given twice", zipBytes({ program, ZipEntry::file("a", "1"), ZipEntry::file("a", "2") }) },
        { "file and folder of one name", zipBytes({ program, ZipEntry::file("a", "1"), ZipEntry::file("a/b", "2") }) },
        { "without the program", zipBytes({ ZipEntry::file("Update/0001.sql", "x") }) },
        { "program is a folder", zipBytes({ ZipEntry::directory("QuiveroRepresentantes/") }) },
        { "no entries", zipBytes({}) },
        { "zero bytes", QByteArray() },
        { "not a ZIP", QByteArray("<html>404</html>") },
        { "truncated", good.left(good.size() / 2) },
        { "cut before the directory end", good.left(good.size() - 10) },
    };
    // The check on /tmp/x at the end means something only if that path did not exist beforehand.
    const bool tmpXExisted = QFileInfo::exists(QStringLiteral("/tmp/x"));
    for (const auto &c : cases) {
        PackageFixture f;
        f.write(c.bytes);
        // Compares everything under the root except the program folder, which contains staging.
        const auto before = snapshot(f.root.path(), { QStringLiteral("program") });
        TUpdatePackage package(f.package);
        EXPECT_FALSE(package.Extract(f.staging, Program)) << c.what;
        EXPECT_FALSE(package.MessageError().isEmpty()) << c.what;
        EXPECT_EQ(snapshot(f.root.path(), { QStringLiteral("program") }), before) << c.what;
        EXPECT_FALSE(QFileInfo::exists(f.root.filePath(QStringLiteral("etc/x")))) << c.what;
        // The bomb stops at what its entry declared, not at what it holds.
        EXPECT_LT(f.stagedBytes(), 2 << 20) << c.what;
    }
    if (!tmpXExisted) {
        EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/x")));
    }
}

TEST(UpdatePackage, UnpackedLimit_CountsBytesRead)
{
    PackageFixture f;
    f.write(zipBytes({ ZipEntry::file("QuiveroRepresentantes", QByteArray(600, 'p')),
        ZipEntry::file("Update/0001.sql", QByteArray(600, 's')) }));
    TUpdatePackage package(f.package);
    package.SetMaxUnpackedBytes(1000);
    // Two 600-byte entries add up to 1200, over the limit of 1000; the next run shows that a total
    // equal to the limit is accepted.
    EXPECT_FALSE(package.Extract(f.staging, Program));
    package.SetMaxUnpackedBytes(1200);
    // Staging is emptied and recreated because the refused run may have left files in it.
    QDir(f.staging).removeRecursively();
    QDir().mkpath(f.staging);
    EXPECT_TRUE(package.Extract(f.staging, Program)) << package.MessageError().toStdString();
}
