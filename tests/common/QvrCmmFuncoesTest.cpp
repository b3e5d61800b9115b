/*
 * Checks TQvrCmmFuncoes helpers: the application path, digit filtering, CNPJ checking, saving JPEG
 * data from a device, facts about the machine and the program's volume, and detecting a default
 * network route from routing-table files. TempProgramDir provides a temporary folder that
 * GetPathApplication and GetVolumeHDD are expected to use while it lives. Files written there are
 * read back through readAll.
 */
#include "QVRDir.h"
#include "QVRIOUtils.h"
#include "QvrCmmFuncoes.h"
#include "TempProgramDir.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <pwd.h>
#include <unistd.h>

namespace {
// Gives an empty array when the file cannot be opened, so a file that was never written compares
// as empty.
QByteArray readAll(const QString &APath)
{
    QFile file(APath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool matches(const char *APattern, const QString &AText)
{
    return QRegularExpression(QString::fromLatin1(APattern)).match(AText).hasMatch();
}
} // namespace

TEST(QvrCmmFuncoes, PathAndDigits)
{
    TempProgramDir dir;
    // The path is expected with a trailing slash. GetNumberOnly keeps only the digits and returns
    // its second argument when none are found.
    EXPECT_EQ(TQvrCmmFuncoes::GetPathApplication(), dir.path() + QLatin1Char('/'));
    EXPECT_EQ(TQvrCmmFuncoes::GetNumberOnly(QStringLiteral("(44) 3025-1234"), QStringLiteral("0")),
              QStringLiteral("4430251234"));
    EXPECT_EQ(TQvrCmmFuncoes::GetNumberOnly(QStringLiteral("sem"), QStringLiteral("X")), QStringLiteral("X"));
    EXPECT_EQ(TQvrCmmFuncoes::GetNumberOnly(QString(), QString()), QString());
}

TEST(QvrCmmFuncoes, IsValidCnpj_NeedsExactlyFourteenDigits)
{
    struct Case { const char *value; bool valid; };
    const Case cases[] = {
        {"11.222.333/0001-81", true},
        {"11.222.333/0001-80", false},
        {"11.222.333/0001-817", false},
        {"123.456.789-09", false},
        {"", false},
        {"abc", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TQvrCmmFuncoes::IsValidCnpj(QString::fromLatin1(c.value)), c.valid) << c.value;
}

TEST(QvrCmmFuncoes, SalvarImagem_StoresJpegBytesOnly)
{
    TempProgramDir dir;
    // Seventeen bytes that begin with the JPEG start marker; the explicit length keeps the
    // embedded zero bytes.
    const QByteArray jpeg("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00rest\xFF\xD9", 17);
    QBuffer source;
    source.setData(QByteArray("skip") + jpeg);
    source.open(QIODevice::ReadOnly);
    // SalvarImagem reads from the device's current position, so the four prefix bytes are skipped
    // and only the JPEG bytes are stored.
    source.seek(4);
    TQvrCmmFuncoes::SalvarImagem(dir.file(QStringLiteral("Logo1.jpg")), &source);
    EXPECT_EQ(readAll(dir.file(QStringLiteral("Logo1.jpg"))), jpeg);

    QBuffer png;
    png.setData("\x89PNG\r\n\x1a\n");
    png.open(QIODevice::ReadOnly);
    // Data that is not JPEG, a null device, or a path whose folder does not exist leaves no file,
    // and no folder is created.
    TQvrCmmFuncoes::SalvarImagem(dir.file(QStringLiteral("Logo2.jpg")), &png);
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("Logo2.jpg"))));

    TQvrCmmFuncoes::SalvarImagem(dir.file(QStringLiteral("Logo3.jpg")), nullptr);
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("Logo3.jpg"))));
    // Rewound because the first save read the buffer to its end.
    source.seek(4);
    TQvrCmmFuncoes::SalvarImagem(dir.file(QStringLiteral("no/folder/Logo4.jpg")), &source);
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("no"))));
}

TEST(QvrCmmFuncoes, MachineFacts_HaveTheirShapes)
{
    char host[256] = {};
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    // Unlike TQVRSystem::HostName, the computer name keeps its original case. The user name falls
    // back to "Unknown" when there is no password-database entry, and the operating-system text is
    // empty here.
    EXPECT_EQ(TQvrCmmFuncoes::GetComputerName(), QString::fromLocal8Bit(host));
    const passwd *user = getpwuid(geteuid());
    EXPECT_EQ(TQvrCmmFuncoes::GetUserName(),
              user ? QString::fromLocal8Bit(user->pw_name) : QStringLiteral("Unknown"));
    EXPECT_EQ(TQvrCmmFuncoes::GetSistemaOperacional(), QString());
#if defined(__x86_64__) || defined(__i386__)
    const QString cpu = TQvrCmmFuncoes::GetCpuId();
    // The CPU id is four groups of eight upper-case hex digits joined by dashes.
    EXPECT_TRUE(matches("^[0-9A-F]{8}(-[0-9A-F]{8}){3}$", cpu)) << cpu.toStdString();
    // The first register (signature: family, model, stepping) is the same on every core.
    EXPECT_EQ(TQvrCmmFuncoes::GetCpuId().left(8), cpu.left(8));
#endif
    const QString ip = TQvrCmmFuncoes::GetLocalIp();
    // Either value may be empty. When present, the IP must be a dotted quad and the MAC six
    // dash-separated upper-case hex pairs.
    EXPECT_TRUE(ip.isEmpty() || matches("^\\d{1,3}(\\.\\d{1,3}){3}$", ip)) << ip.toStdString();
    const QString mac = TQvrCmmFuncoes::GetMacAddressAdapter();
    EXPECT_TRUE(mac.isEmpty() || matches("^([0-9A-F]{2}-){5}[0-9A-F]{2}$", mac)) << mac.toStdString();
}

TEST(QvrCmmFuncoes, GetVolumeHDD_DescribesTheProgramVolume)
{
    TempProgramDir dir;
    const TQvrVolumeHDD volume = TQvrCmmFuncoes::GetVolumeHDD();
    // Drive is a mount-point path with slashes at both ends that contains the program folder.
    // SerialId is SerialVolume read as hex and written in decimal, so 0000000A would give 10.
    EXPECT_TRUE(volume.Drive.startsWith(QLatin1Char('/')) && volume.Drive.endsWith(QLatin1Char('/')));
    EXPECT_TRUE(dir.path().startsWith(volume.Drive.chopped(1)));
    EXPECT_FALSE(volume.DriveType.isEmpty());
    EXPECT_GT(volume.DriveSize, 0);
    EXPECT_TRUE(matches("^[0-9A-F]{8}$", volume.SerialVolume));
    EXPECT_EQ(volume.SerialId, QString::number(volume.SerialVolume.toUInt(nullptr, 16)));
}

TEST(QvrCmmFuncoes, GetVolumeHDD_OfAMissingFolderLeavesTheFactsEmpty)
{
    TempProgramDir dir;
    // Pointing the program path at a folder that does not exist leaves every fact empty and
    // SerialId at "0".
    TQVRDir::SetPathApp(dir.file(QStringLiteral("gone/away")));
    const TQvrVolumeHDD volume = TQvrCmmFuncoes::GetVolumeHDD();
    EXPECT_EQ(volume.SerialId, QStringLiteral("0"));
    EXPECT_TRUE(volume.LabelName.isEmpty() && volume.DriveType.isEmpty() && volume.SerialVolume.isEmpty());
    EXPECT_EQ(volume.DriveSize, 0);
}

TEST(QvrCmmFuncoes, HasDefaultRoute_ReadsTheRoutingTables)
{
    TempProgramDir dir;
    // The files follow the Linux /proc/net/route and /proc/net/ipv6_route layouts, and the IPv4
    // files carry the header line that the kernel table has.
    const QByteArray header("Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n");
    dir.writeFile(QStringLiteral("route.default"), header + "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n");
    dir.writeFile(QStringLiteral("route.local"), header + "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n");
    dir.writeFile(QStringLiteral("route.lo"), header + "lo\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n");
    const QByteArray zero(32, '0');
    dir.writeFile(QStringLiteral("ipv6.default"),
                  zero + " 00 " + zero + " 00 fd000000000000000000000000000001 00000400 00000002 00000000 00000003 eth0\n");
    dir.writeFile(QStringLiteral("ipv6.lo"), zero + " 00 " + zero + " 00 " + zero + " ffffffff 00000001 00000000 00200200 lo\n");
    dir.writeFile(QStringLiteral("ipv6.net"),
                  "fe800000000000000000000000000000 40 " + zero + " 00 " + zero + " 00000100 00000001 00000000 00000001 eth0\n");
    struct Case { const char *route; const char *ipv6; bool connected; };
    // A default route with an all-zero destination on a non-loopback interface in either table is
    // enough for true. Routes only to a local or link-local network, routes on lo, and missing
    // files such as "none", which is never written, give false.
    const Case cases[] = {
        {"route.default", "none", true},
        {"route.local", "ipv6.default", true},
        {"route.local", "ipv6.net", false},
        {"route.lo", "ipv6.lo", false},
        {"none", "none", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TQvrCmmFuncoes::HasDefaultRoute(dir.file(QString::fromLatin1(c.route)),
                                                  dir.file(QString::fromLatin1(c.ipv6))),
                  c.connected)
            << c.route << " " << c.ipv6;
}
