/*
 * Exercises installing a staged update into a program directory. InstallFixture builds a temporary
 * program directory with an old program, a script and a data file; stage() writes a file into the
 * staging folder and records its relative path, and install() runs the installer with a fixed day
 * and keeps its error message. The tests check the dated name, that staged files and folders
 * replace the old ones while the old program is kept under its dated name, that a dated copy from
 * earlier that day is left untouched, and that any failed move leaves the directory exactly as it
 * was.
 */
#include "UpdateInstall.h"
#include "UpdaterTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace UpdaterTest;

namespace {
const QString Program = QStringLiteral("QuiveroRepresentantes");
// A fixed day makes the dated name of the old program predictable.
const QDate Today(2023, 1, 31);

// A program directory with an old program and a staging folder holding a new one.
struct InstallFixture {
    QTemporaryDir root;
    QString program = root.filePath(QStringLiteral("program"));
    // Staging and backup both live inside the program's own update folder; a successful install
    // must leave no backup.
    QString staging = root.filePath(QStringLiteral("program/update/staging"));
    QString backup = root.filePath(QStringLiteral("program/update/backup"));
    // files lists the staged paths in the order they were staged, and dirs lists folders to create
    // that have no files of their own; both go to Install unchanged.
    QStringList files;
    QStringList dirs;

    InstallFixture()
    {
        // The trailing true makes the old program executable.
        writeFile(path(Program), "old program", true);
        writeFile(path(QStringLiteral("Update/0001.sql")), "old script");
        writeFile(path(QStringLiteral("Dados/QVRREP.FDB")), "the user's data");
    }
    QString path(const QString &Relative) const { return program + QLatin1Char('/') + Relative; }
    // Executable defaults to false, so the tests stage programs without execute bits.
    void stage(const QString &Relative, const QByteArray &Content, bool Executable = false)
    {
        writeFile(staging + QLatin1Char('/') + Relative, Content, Executable);
        files.append(Relative);
    }
    bool install()
    {
        // A new installer for every call, built from the program directory, the program name and
        // the fixed day.
        TUpdateInstall install(program, Program, Today);
        const bool ok = install.Install(staging, files, dirs, backup);
        message = install.MessageError();
        return ok;
    }
    QString message;
};
} // namespace

TEST(UpdateInstall, DatedName_AddsTheDayAsYymmdd)
{
    // Two-digit year, month and day; the second call shows that single-digit values are
    // zero-padded.
    EXPECT_EQ(TUpdateInstall::DatedName(Program, Today), QStringLiteral("QuiveroRepresentantes_230131"));
    EXPECT_EQ(TUpdateInstall::DatedName(Program, QDate(2009, 12, 5)), QStringLiteral("QuiveroRepresentantes_091205"));
}

TEST(UpdateInstall, Install_PutsFilesInPlaceAndKeepsTheOldProgramUnderItsDatedName)
{
    InstallFixture f;
    f.stage(Program, "new program");
    f.stage(QStringLiteral("Update/0001.sql"), "new script");
    f.stage(QStringLiteral("Update/0002.sql"), "second script");
    f.stage(QStringLiteral("html/confped.html"), "<html/>");
    f.stage(QStringLiteral("QVRPlenixClientUpdate_New"), "new updater");
    // A folder with no staged files is still expected to be created.
    f.dirs.append(QStringLiteral("Imagens"));
    ASSERT_TRUE(f.install()) << f.message.toStdString();

    EXPECT_EQ(readFile(f.path(Program)), "new program");
    EXPECT_EQ(readFile(f.path(QStringLiteral("QuiveroRepresentantes_230131"))), "old program");
    EXPECT_EQ(readFile(f.path(QStringLiteral("Update/0001.sql"))), "new script");
    EXPECT_EQ(readFile(f.path(QStringLiteral("Update/0002.sql"))), "second script");
    EXPECT_EQ(readFile(f.path(QStringLiteral("html/confped.html"))), "<html/>");
    // Files that were not staged, such as the data file, must stay as they were.
    EXPECT_EQ(readFile(f.path(QStringLiteral("Dados/QVRREP.FDB"))), "the user's data");
    EXPECT_TRUE(QFileInfo(f.path(QStringLiteral("Imagens"))).isDir());
    // Programs unpacked without their execute bits get them.
    EXPECT_TRUE(QFileInfo(f.path(Program)).isExecutable());
    // The staged updater file gets execute bits too, while the HTML file does not, so execute bits
    // depend on which file it is.
    EXPECT_TRUE(QFileInfo(f.path(QStringLiteral("QVRPlenixClientUpdate_New"))).isExecutable());
    EXPECT_FALSE(QFileInfo(f.path(QStringLiteral("html/confped.html"))).isExecutable());
    EXPECT_FALSE(QFileInfo::exists(f.backup));
}

TEST(UpdateInstall, SecondUpdateOfTheDay_LeavesTheDatedCopyAsItWas)
{
    InstallFixture f;
    // A dated copy already exists from an earlier update on the same day.
    writeFile(f.path(QStringLiteral("QuiveroRepresentantes_230131")), "first program of the day");
    f.stage(Program, "third program");
    ASSERT_TRUE(f.install()) << f.message.toStdString();
    EXPECT_EQ(readFile(f.path(Program)), "third program");
    EXPECT_EQ(readFile(f.path(QStringLiteral("QuiveroRepresentantes_230131"))), "first program of the day");
    EXPECT_FALSE(QFileInfo::exists(f.backup));
}

TEST(UpdateInstall, FailedMove_PutsTheOldProgramBack)
{
    // Target of the link in the second case; it must still be empty after every case.
    QTemporaryDir outside;
    const struct {
        const char *what;
        std::function<void(InstallFixture &)> arrange;
    } cases[] = {
        { "a file where a folder is",
            [](InstallFixture &f) {
                f.stage(QStringLiteral("Update/0002.sql"), "second script");
                // A staged file named like the existing data folder, so its move has to fail after
                // earlier files were already handled.
                f.stage(QStringLiteral("Dados"), "a file over the data folder");
            } },
        { "a folder that is a link out of the program directory",
            [&outside](InstallFixture &f) {
                // A folder inside the program directory that links outside it; the staged file
                // beneath it must not be written through the link.
                QFile::link(outside.path(), f.path(QStringLiteral("Relatorios")));
                f.stage(QStringLiteral("Update/0002.sql"), "second script");
                f.stage(QStringLiteral("Relatorios/x.fr3"), "report");
            } },
        { "a staged file that vanished",
            [](InstallFixture &f) {
                f.stage(QStringLiteral("Update/0001.sql"), "new script");
                // Listed as staged though no such file exists in staging.
                f.files.append(QStringLiteral("missing"));
            } },
    };
    for (const auto &c : cases) {
        InstallFixture f;
        // The program is staged first and the HTML file last, so each failure happens partway
        // through the list, after some files may already have moved.
        f.stage(Program, "new program");
        c.arrange(f);
        f.stage(QStringLiteral("html/confped.html"), "<html/>");
        const auto before = snapshot(f.program);
        EXPECT_FALSE(f.install()) << c.what;
        EXPECT_FALSE(f.message.isEmpty()) << c.what;
        // Rolling back must restore the whole directory, not only the program.
        EXPECT_EQ(snapshot(f.program), before) << c.what;
        EXPECT_EQ(readFile(f.path(Program)), "old program") << c.what;
        EXPECT_TRUE(QDir(outside.path()).isEmpty()) << c.what;
    }
}
