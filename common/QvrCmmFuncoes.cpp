/*
 * Program-side machine and file helpers built on Linux sources. They read the password database,
 * CPUID, the resolver, /sys/class/net, statvfs with QStorageInfo, and the /proc/net routing
 * tables. Each call reads the system afresh and keeps no state between calls. IsInterConnected
 * passes the standard table paths to HasDefaultRoute, which scans each table through
 * defaultRouteIn. IsValidCnpj filters the digits and hands them to TQvrLibCmmFuncoes::IsCnpjValid.
 */
#include "QvrCmmFuncoes.h"

#include "QVRDir.h"
#include "QVRIOUtils.h"
#include "QvrLibCmmFuncoes.h"
#include "QvrText.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStorageInfo>
#include <QSysInfo>

#include <arpa/inet.h>
#include <netdb.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace {
// Empty when the file cannot be opened. Only the first line is read, with its line break and edge
// spaces trimmed.
QString firstLine(const QString &APath)
{
    QFile file(APath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(file.readLine()).trimmed();
}

// True when a routing table in the /proc/net layout lists a default route on a real interface.
bool defaultRouteIn(const QString &ATable, int AInterfaceColumn, int ADestinationColumn, int APrefixColumn)
{
    // A table that cannot be read counts as having no route. simplified() collapses the column
    // padding, so split(' ') yields one field per column. Lines too short for the highest column
    // index, such as the trailing empty one, are skipped; the header line fails the all-zero
    // destination test.
    QFile file(ATable);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray &line : lines) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() <= qMax(AInterfaceColumn, qMax(ADestinationColumn, APrefixColumn)))
            continue;
        if (fields.at(AInterfaceColumn) == "lo")
            continue;
        const QByteArray destination = fields.at(ADestinationColumn);
        // An all-zero destination marks the default route: "00000000" in the IPv4 table, or 32
        // zeros in the IPv6 table, where the prefix length must also be "00".
        const bool allZero = !destination.isEmpty() && destination.count('0') == destination.size();
        const bool prefixZero = APrefixColumn < 0 || fields.at(APrefixColumn) == "00";
        if (allZero && prefixZero)
            return true;
    }
    return false;
}
} // namespace

QString TQvrCmmFuncoes::GetPathApplication()
{
    return TQVRIOUtils::AppDir();
}

QString TQvrCmmFuncoes::GetNumberOnly(const QString &S, const QString &Return)
{
    // Return comes back when S holds no digit at all.
    const QString digits = TQvrText::Digits(S);
    return digits.isEmpty() ? Return : digits;
}

void TQvrCmmFuncoes::SalvarImagem(const QString &Path, QIODevice *Imagem)
{
    if (Imagem == nullptr)
        return;
    // A JPEG starts with the SOI marker; its bytes are stored as they came, as
    // a JPEG object saves back the data it loaded.
    const QByteArray picture = Imagem->readAll();
    // Data that does not start with FF D8 FF is ignored without error; the rest of the device has
    // been consumed either way.
    if (!picture.startsWith("\xFF\xD8\xFF"))
        return;
    // QSaveFile writes to a temporary file, and only commit() puts it at Path, so a failed write
    // leaves any earlier file at Path untouched.
    QSaveFile file(Path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(picture);
    file.commit();
}

bool TQvrCmmFuncoes::IsValidCnpj(const QString &Cnpj)
{
    // The "0" fallback has a single digit and fails the size test. Exactly fourteen digits are
    // required before the check-digit test runs.
    const QString digits = GetNumberOnly(Cnpj, QStringLiteral("0"));
    return digits.size() == 14 && TQvrLibCmmFuncoes::IsCnpjValid(digits);
}

QString TQvrCmmFuncoes::GetComputerName()
{
    return QSysInfo::machineHostName();
}

QString TQvrCmmFuncoes::GetUserName()
{
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
    passwd entry {};
    passwd *found = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr)
        return QStringLiteral("Unknown");
    return QString::fromLocal8Bit(entry.pw_name);
}

QString TQvrCmmFuncoes::GetSistemaOperacional()
{
    return {};
}

QString TQvrCmmFuncoes::GetCpuId()
{
#if defined(__x86_64__) || defined(__i386__)
    unsigned a = 0, b = 0, c = 0, d = 0;
    // Leaf 1 registers EAX to EDX, each written as eight upper-case hexadecimal digits and joined
    // by "-", as in "XXXXXXXX-XXXXXXXX-XXXXXXXX-XXXXXXXX".
    __cpuid(1, a, b, c, d);
    QStringList registers;
    for (const unsigned value : {a, b, c, d})
        registers.append(QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0')).toUpper());
    return registers.join(QLatin1Char('-'));
#else
    return QStringLiteral("ERRO!");
#endif
}

QString TQvrCmmFuncoes::GetLocalIp()
{
    char name[256] = {};
    // Passing one byte less than the zeroed buffer size keeps a terminating zero even when the
    // name is cut.
    if (gethostname(name, sizeof name - 1) != 0)
        return {};
    addrinfo hints {};
    hints.ai_family = AF_INET;
    addrinfo *found = nullptr;
    // Only IPv4 is asked for. The first address the resolver lists for the host name is used, and
    // any failure gives empty text.
    if (getaddrinfo(name, nullptr, &hints, &found) != 0 || found == nullptr)
        return {};
    QString result;
    char text[INET_ADDRSTRLEN] = {};
    const auto *address = reinterpret_cast<const sockaddr_in *>(found->ai_addr);
    if (inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) != nullptr)
        result = QString::fromLatin1(text);
    // The list is released only after the address text has been copied out of it.
    freeaddrinfo(found);
    return result;
}

QString TQvrCmmFuncoes::GetMacAddressAdapter()
{
    // The first Ethernet-type interface (by name) with a hardware address.
    const QDir interfaces(QStringLiteral("/sys/class/net"));
    const QStringList names = interfaces.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    for (const QString &name : names) {
        const QString folder = interfaces.absoluteFilePath(name);
        // Type 1 in /sys/class/net is the Ethernet hardware type; interfaces are tried in name
        // order.
        if (firstLine(folder + QStringLiteral("/type")) != QLatin1String("1"))
            continue;
        const QString address = firstLine(folder + QStringLiteral("/address"));
        if (address.isEmpty() || address == QLatin1String("00:00:00:00:00:00"))
            continue;
        // "aa:bb:cc:00:11:22" is returned as "AA-BB-CC-00-11-22"; an all-zero address is skipped
        // before this point.
        return address.toUpper().replace(QLatin1Char(':'), QLatin1Char('-'));
    }
    return {};
}

TQvrVolumeHDD TQvrCmmFuncoes::GetVolumeHDD()
{
    TQvrVolumeHDD volume;
    // On failure only SerialId is set, to "0"; every other field stays empty or zero.
    volume.SerialId = QStringLiteral("0");
    const QString program = TQVRDir::PathApp();
    const QStorageInfo storage(program);
    struct statvfs facts {};
    if (!storage.isValid() || !storage.isReady() || statvfs(QFile::encodeName(program).constData(), &facts) != 0)
        return volume;
    volume.Drive = storage.rootPath();
    if (!volume.Drive.endsWith(QLatin1Char('/')))
        volume.Drive += QLatin1Char('/');
    volume.LabelName = storage.name();
    volume.DriveType = QString::fromLatin1(storage.fileSystemType());
    volume.DriveSize = storage.bytesTotal();
    // The file-system identifier plays the volume serial number (32 bits).
    const quint32 serial = quint32(facts.f_fsid);
    // Example: an identifier of 0x1A2B gives SerialId "6699" and SerialVolume "00001A2B".
    volume.SerialId = QString::number(serial);
    volume.SerialVolume = QStringLiteral("%1").arg(serial, 8, 16, QLatin1Char('0')).toUpper();
    return volume;
}

bool TQvrCmmFuncoes::IsInterConnected()
{
    return HasDefaultRoute(QStringLiteral("/proc/net/route"), QStringLiteral("/proc/net/ipv6_route"));
}

// Taking the paths as arguments lets any files of the same layout be checked. A default route in
// either table is enough.
bool TQvrCmmFuncoes::HasDefaultRoute(const QString &ARouteTable, const QString &AIpv6RouteTable)
{
    // route: Iface Destination Gateway ...; ipv6_route: destination, prefix length, ..., interface last.
    return defaultRouteIn(ARouteTable, 0, 1, -1) || defaultRouteIn(AIpv6RouteTable, 9, 0, 1);
}
