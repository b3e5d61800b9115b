/*
 * Checks TQVRDir's folder helpers against a temporary program directory: path joining, the folders
 * created at start, B2B folder names and creation on request, the scripts path, and folder
 * creation over a blocking file.
 */
#include "QVRDir.h"
#include "TempProgramDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

TEST(QVRDir, Combine_JoinsWithOneSeparatorAndAbsoluteSecondWins)
{
    // An absolute second part replaces the first, a trailing slash is not doubled, and an empty
    // part on either side leaves the other as it is.
    struct Case { QString a, b, expected; };
    const Case cases[] = {
        {QStringLiteral("/app"), QStringLiteral("Data"), QStringLiteral("/app/Data")},
        {QStringLiteral("/app/"), QStringLiteral("Data"), QStringLiteral("/app/Data")},
        {QStringLiteral("/app"), QStringLiteral("/etc/x"), QStringLiteral("/etc/x")},
        {QStringLiteral("/app"), QString(), QStringLiteral("/app")},
        {QString(), QStringLiteral("Data"), QStringLiteral("Data")},
        {QStringLiteral("/"), QStringLiteral("Data"), QStringLiteral("/Data")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TQVRDir::Combine(c.a, c.b), c.expected) << qPrintable(c.a) << " + " << qPrintable(c.b);
}

TEST(QVRDir, Init_CreatesTheFourFolders)
{
    TempProgramDir dir;
    // Only these four are created; Imagens and Scripts are not made at start.
    TQVRDir::Init();
    for (const char *name : {"Data", "Log", "B2B/Files", "Temp"})
        EXPECT_TRUE(QFileInfo(dir.file(QString::fromLatin1(name))).isDir()) << name;
    EXPECT_FALSE(QFileInfo(dir.file(QStringLiteral("Imagens"))).exists());
    EXPECT_FALSE(QFileInfo(dir.file(QStringLiteral("Scripts"))).exists());
}

TEST(QVRDir, B2BFolders_ArePaddedToSixDigitsAndCreatedOnRequest)
{
    TempProgramDir dir;
    // Ids are zero-padded to six digits: 7 becomes 000007, 1234567 keeps all seven digits, and -42
    // becomes -000042 with the sign ahead of the padding. The flag decides whether the folder is
    // created.
    EXPECT_EQ(TQVRDir::DirB2BFilesService(7, false), dir.file(QStringLiteral("B2B/Files/000007")));
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("B2B/Files/000007"))));
    EXPECT_EQ(TQVRDir::DirB2BFilesUpload(1234567, true), dir.file(QStringLiteral("B2B/Files/1234567/upload")));
    EXPECT_TRUE(QFileInfo(dir.file(QStringLiteral("B2B/Files/1234567/upload"))).isDir());
    EXPECT_EQ(TQVRDir::DirB2BFilesService(-42, false), dir.file(QStringLiteral("B2B/Files/-000042")));
}

TEST(QVRDir, DirScripts_BlankNameGivesTheFolder)
{
    TempProgramDir dir;
    // A name that is blank after trimming gives the Scripts folder itself, while " a.sql" keeps
    // its leading space.
    EXPECT_EQ(TQVRDir::DirScripts(QStringLiteral("  ")), dir.file(QStringLiteral("Scripts")));
    EXPECT_EQ(TQVRDir::DirScripts(QStringLiteral(" a.sql")), dir.file(QStringLiteral("Scripts/ a.sql")));
}

TEST(QVRDir, CreateDir_FailsWhereAFileBlocksThePath)
{
    TempProgramDir dir;
    dir.writeFile(QStringLiteral("blocker"), "x");
    // A regular file in the middle of the path makes creation fail; a free nested path is created
    // whole.
    EXPECT_FALSE(TQVRDir::CreateDir(dir.file(QStringLiteral("blocker/sub"))));
    EXPECT_TRUE(TQVRDir::CreateDir(dir.file(QStringLiteral("a/b/c"))));
}
