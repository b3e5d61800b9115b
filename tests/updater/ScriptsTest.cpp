// scripts/package and scripts/install on a small stand-in build.
#include "SigningKey.h"
#include "UpdatePackage.h"
#include "UpdateSettings.h"
#include "UpdateSignature.h"
#include "UpdaterTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTest>
#include <QTemporaryDir>

using namespace UpdaterTest;

namespace {
// The path of a script in the source tree's scripts folder.
QString script(const QString &Name)
{
    return sourceDir() + QStringLiteral("/scripts/") + Name;
}

// exitCode stays -1 unless the process ends normally, so a timeout or a crash never reads as exit
// code 0.
struct ScriptRun {
    int exitCode = -1;
    QString output;
};

// Runs Script through bash with the given environment. Stdout and stderr are merged so failure
// messages carry both, and stdin comes from the null device. Waits up to 60 seconds; the output is
// read even when the run failed, for the assertion messages.
ScriptRun run(const QString &Script, const QStringList &Arguments, const QProcessEnvironment &Environment)
{
    QProcess process;
    process.setProcessEnvironment(Environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    // A question from the script reads end of input and gets no answer; the uninstall test relies
    // on this for its default of keeping the data.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QStringLiteral("bash"), QStringList { Script } + Arguments);
    ScriptRun result;
    if (process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit)
        result.exitCode = process.exitCode();
    result.output = QString::fromLocal8Bit(process.readAll());
    return result;
}

// A build's program directory in small: stand-in programs, scripts, template and the
// files a run of the program leaves there.
struct FakeBuild {
    // The directory and everything under it are removed when the FakeBuild goes out of scope.
    QTemporaryDir dir;
    // Members are initialised in declaration order, so dir already exists when bin takes its path.
    QString bin = dir.filePath(QStringLiteral("bin"));

    FakeBuild()
    {
        // The program and the updater are written with the flag true; the tests later expect both
        // to be executable after packaging and install.
        writeFile(bin + QStringLiteral("/QuiveroRepresentantes"), standIn("program"), true);
        writeFile(bin + QStringLiteral("/QVRPlenixClientUpdate"), "updater", true);
        // A file in Update that is not an SQL script; the package test expects only
        // 0001_schema.sql from this folder.
        writeFile(bin + QStringLiteral("/Update/0001_schema.sql"), "create table x;");
        writeFile(bin + QStringLiteral("/Update/README"), "not a script");
        writeFile(bin + QStringLiteral("/html/confped.html"), "<html/>");
        // The template database: install copies it, while the package's file list leaves it out.
        writeFile(bin + QStringLiteral("/Dados/QVRREP_NEW.FDB"), "template");
        // The data file, the store and the log below are what a run of the program leaves behind;
        // neither package nor install may take them.
        writeFile(bin + QStringLiteral("/Dados/QVRREP.FDB"), "the developer's data");
        writeFile(bin + QStringLiteral("/QuiveroRepresentantes.db"), "the developer's store");
        writeFile(bin + QStringLiteral("/Log/LogQvrAdm_01012024.log"), "log");
    }
};
} // namespace

TEST(Scripts, Package_HoldsTheProgramTheNewUpdaterTheScriptsAndTheTemplates)
{
    FakeBuild build;
    const QString out = build.dir.filePath(QStringLiteral("out"));
    const ScriptRun result
        = run(script(QStringLiteral("package")), { build.bin, out }, QProcessEnvironment::systemEnvironment());
    // The output goes into the failure message, so a script error shows why.
    ASSERT_EQ(result.exitCode, 0) << result.output.toStdString();

    const QString staging = build.dir.filePath(QStringLiteral("staging"));
    QDir().mkpath(staging);
    // The name has nothing between "_" and ".zip", the same form the client builds from an empty
    // version.
    TUpdatePackage package(out + QStringLiteral("/QuiveroRepresentantes_.zip"));
    // Extract takes the program's name, and the check below expects the program to be executable
    // in staging, so the archive must keep its mode bits.
    ASSERT_TRUE(package.Extract(staging, QStringLiteral("QuiveroRepresentantes")))
        << package.MessageError().toStdString();
    QStringList files = package.Files();
    // Sorted, since only the set of entries is checked, not their order in the archive.
    files.sort();
    // The updater is packed under the _New name, beside the program, the SQL script and the html
    // page; the README, template, data, store and log are all absent.
    EXPECT_EQ(files,
        QStringList({ QStringLiteral("QVRPlenixClientUpdate_New"), QStringLiteral("QuiveroRepresentantes"),
            QStringLiteral("Update/0001_schema.sql"), QStringLiteral("html/confped.html") }));
    EXPECT_EQ(readFile(staging + QStringLiteral("/QVRPlenixClientUpdate_New")), "updater");
    EXPECT_TRUE(QFileInfo(staging + QStringLiteral("/QuiveroRepresentantes")).isExecutable());
}

TEST(Scripts, DeployersKey_SignsThePackageForTheSettingsLineItPrints)
{
    FakeBuild build;
    const QString key = build.dir.filePath(QStringLiteral("keys/deployer.pem"));
    // The folder is made first; the script writes the key into it.
    QDir().mkpath(QFileInfo(key).path());
    const auto environment = QProcessEnvironment::systemEnvironment();
    const ScriptRun made = run(script(QStringLiteral("update-key")), { key }, environment);
    ASSERT_EQ(made.exitCode, 0) << made.output.toStdString();
    // The private key file must not be readable by group or others.
    EXPECT_FALSE(QFileInfo(key).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther));
    // The first output line holding "PublicKey=" is the settings line; value(0) gives an empty
    // string when there is none, which the next assert catches.
    const QString line = made.output.split(QLatin1Char('\n')).filter(QStringLiteral("PublicKey=")).value(0);
    ASSERT_FALSE(line.isEmpty()) << made.output.toStdString();
    // Asked again, the key stays and the line is the same.
    const QByteArray pem = readFile(key);
    // A second run must neither replace the key file nor print a different line.
    const ScriptRun again = run(script(QStringLiteral("update-key")), { key }, environment);
    EXPECT_TRUE(again.output.contains(line)) << again.output.toStdString();
    EXPECT_EQ(readFile(key), pem);

    // The line as the deployer pastes it into the settings file.
    writeFile(build.bin + QStringLiteral("/QuiveroRepresentantes.conf"), "[Update]\n" + line.toUtf8() + "\n");
    const QString publicKey = TUpdateSettings(build.bin).PublicKeyBase64();
    // The key the settings return must be one TUpdateSignature accepts.
    ASSERT_TRUE(TUpdateSignature(publicKey).IsKeyValid()) << line.toStdString();

    const QString out = build.dir.filePath(QStringLiteral("out"));
    const QString package = out + QStringLiteral("/QuiveroRepresentantes_.zip");
    const ScriptRun signedRun
        = run(script(QStringLiteral("package")), { QStringLiteral("--key"), key, build.bin, out }, environment);
    ASSERT_EQ(signedRun.exitCode, 0) << signedRun.output.toStdString();
    // The signature is written next to the package, with ".sig" added to its name.
    const QByteArray signature = readFile(package + QStringLiteral(".sig"));
    EXPECT_TRUE(TUpdateSignature(publicKey).Verify(package, signature));
    // A freshly made key must not verify it, so the check shows the signature depends on the
    // deployer's key.
    EXPECT_FALSE(TUpdateSignature(SigningKey().publicKeyBase64()).Verify(package, signature));

    // Unsigned again: no signature of an older package is left beside it.
    const ScriptRun unsignedRun = run(script(QStringLiteral("package")), { build.bin, out }, environment);
    ASSERT_EQ(unsignedRun.exitCode, 0) << unsignedRun.output.toStdString();
    EXPECT_FALSE(QFileInfo::exists(package + QStringLiteral(".sig")));

    // A key path that does not exist ends with exit code 1 and a message naming
    // scripts/update-key, the way to make a key.
    const ScriptRun noKey = run(script(QStringLiteral("package")),
        { QStringLiteral("--key"), build.dir.filePath(QStringLiteral("missing.pem")), build.bin, out }, environment);
    EXPECT_EQ(noKey.exitCode, 1);
    EXPECT_TRUE(noKey.output.contains(QStringLiteral("scripts/update-key"))) << noKey.output.toStdString();
}

TEST(Scripts, Package_WithoutABuild_SaysSo)
{
    // A folder with no program in it.
    QTemporaryDir empty;
    const ScriptRun result = run(script(QStringLiteral("package")),
        { empty.path(), empty.filePath(QStringLiteral("out")) }, QProcessEnvironment::systemEnvironment());
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.output.contains(QStringLiteral("build first"))) << result.output.toStdString();
    // The output folder is not created when the check for a build fails.
    EXPECT_FALSE(QFileInfo::exists(empty.filePath(QStringLiteral("out"))));
}

TEST(Scripts, InstallAndUninstall_KeepTheUsersData)
{
    FakeBuild build;
    QTemporaryDir home;
    // HOME points at a temporary folder; with XDG_DATA_HOME unset, the install goes to
    // HOME/.local/share. QVR_BIN_DIR tells the script where the build is.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.remove(QStringLiteral("XDG_DATA_HOME"));
    environment.insert(QStringLiteral("QVR_BIN_DIR"), build.bin);
    const QString target = home.filePath(QStringLiteral(".local/share/QuiveroRepresentante"));
    const QString entry = home.filePath(QStringLiteral(".local/share/applications/quivero-representante.desktop"));

    ScriptRun result = run(script(QStringLiteral("install")), {}, environment);
    ASSERT_EQ(result.exitCode, 0) << result.output.toStdString();
    EXPECT_TRUE(QFileInfo(target + QStringLiteral("/QuiveroRepresentantes")).isExecutable());
    EXPECT_TRUE(QFileInfo(target + QStringLiteral("/QVRPlenixClientUpdate")).isExecutable());
    EXPECT_EQ(readFile(target + QStringLiteral("/Update/0001_schema.sql")), "create table x;");
    EXPECT_EQ(readFile(target + QStringLiteral("/html/confped.html")), "<html/>");
    EXPECT_EQ(readFile(target + QStringLiteral("/Dados/QVRREP_NEW.FDB")), "template");
    // What a run of the build left behind is not the user's.
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("/Dados/QVRREP.FDB")));
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("/QuiveroRepresentantes.db")));
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("/Log")));

    QSettings desktop(entry, QSettings::IniFormat);
    desktop.beginGroup(QStringLiteral("Desktop Entry"));
    EXPECT_EQ(desktop.value(QStringLiteral("Name")).toString(), QStringLiteral("Quivero Representante"));
    // Exec and Path both point into the installed folder, so the program starts with that folder
    // as its working directory.
    EXPECT_EQ(desktop.value(QStringLiteral("Exec")).toString(), target + QStringLiteral("/QuiveroRepresentantes"));
    EXPECT_EQ(desktop.value(QStringLiteral("Path")).toString(), target);
    EXPECT_EQ(desktop.value(QStringLiteral("Icon")).toString(), QStringLiteral("quivero-representante"));
    desktop.endGroup();
    EXPECT_TRUE(QFileInfo::exists(
        home.filePath(QStringLiteral(".local/share/icons/hicolor/scalable/apps/quivero-representante.svg"))));

    // The user works, the updater leaves a dated copy; a new build is installed over it.
    writeFile(target + QStringLiteral("/Dados/QVRREP.FDB"), "orders");
    writeFile(target + QStringLiteral("/QuiveroRepresentantes.db"), "environments");
    // A dated copy like the one the updater leaves, e.g. _240101; uninstall must remove it as
    // well.
    writeFile(target + QStringLiteral("/QuiveroRepresentantes_240101"), "old program", true);
    // A changed program in the build; reinstalling must replace the installed program and keep the
    // user's data.
    writeFile(build.bin + QStringLiteral("/QuiveroRepresentantes"), standIn("newer"), true);
    result = run(script(QStringLiteral("install")), {}, environment);
    ASSERT_EQ(result.exitCode, 0) << result.output.toStdString();
    EXPECT_EQ(readFile(target + QStringLiteral("/QuiveroRepresentantes")), standIn("newer"));
    EXPECT_EQ(readFile(target + QStringLiteral("/Dados/QVRREP.FDB")), "orders");

    // Without anyone to answer, the data stays.
    result = run(script(QStringLiteral("install")), { QStringLiteral("--uninstall") }, environment);
    ASSERT_EQ(result.exitCode, 0) << result.output.toStdString();
    EXPECT_FALSE(QFileInfo::exists(entry));
    // Program, updater, dated copy, script and html folders and the template are removed; the data
    // file and the store stay.
    for (const char *removed : { "QuiveroRepresentantes", "QVRPlenixClientUpdate", "QuiveroRepresentantes_240101",
             "Update", "html", "Dados/QVRREP_NEW.FDB" })
        EXPECT_FALSE(QFileInfo::exists(target + QLatin1Char('/') + QLatin1String(removed))) << removed;
    EXPECT_EQ(readFile(target + QStringLiteral("/Dados/QVRREP.FDB")), "orders");
    EXPECT_EQ(readFile(target + QStringLiteral("/QuiveroRepresentantes.db")), "environments");
    // The message that the data was kept.
    EXPECT_TRUE(result.output.contains(QStringLiteral("Dados mantidos."))) << result.output.toStdString();
}

TEST(Scripts, Uninstall_AsksInPortugueseAndRemovesTheDataOnlyOnSim)
{
    // "n" must keep the data file, "s" must remove it; each answer gets a fresh build and home.
    for (const char *answer : { "n", "s" }) {
        SCOPED_TRACE(answer);
        FakeBuild build;
        QTemporaryDir home;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.remove(QStringLiteral("XDG_DATA_HOME"));
        environment.insert(QStringLiteral("QVR_BIN_DIR"), build.bin);
        const QString target = home.filePath(QStringLiteral(".local/share/QuiveroRepresentante"));
        // ASSERT inside the loop ends the whole test at the first failure.
        ASSERT_EQ(run(script(QStringLiteral("install")), {}, environment).exitCode, 0);
        writeFile(target + QStringLiteral("/Dados/QVRREP.FDB"), "orders");

        // The question needs a terminal: the user answers on a pseudo-terminal.
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        // The script command runs the uninstall on a pseudo-terminal: -q keeps it quiet, -e
        // returns the child's exit code, -c gives the command, and /dev/null takes the typescript.
        process.start(QStringLiteral("script"),
            { QStringLiteral("-qec"), QStringLiteral("bash '%1' --uninstall").arg(script(QStringLiteral("install"))),
                QStringLiteral("/dev/null") });
        ASSERT_TRUE(process.waitForStarted());
        // Polls for up to 20 seconds until the [s/N] prompt appears; peek leaves the bytes unread,
        // so the full output read later still holds the question.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            process.waitForReadyRead(100);
            return process.peek(4096).contains("[s/N]");
        }, 20000)) << process.readAll().toStdString();
        process.write(QByteArray(answer) + '\n');
        ASSERT_TRUE(process.waitForFinished(20000));
        const QString output = QString::fromUtf8(process.readAll());
        EXPECT_EQ(process.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("Remover também os dados (pedidos, clientes, configurações)? [s/N]")))
            << output.toStdString();
        // The data file exists only when the answer was "n".
        EXPECT_EQ(QFileInfo::exists(target + QStringLiteral("/Dados/QVRREP.FDB")), QLatin1String(answer) == QLatin1String("n"));
    }
}
