#pragma once

#include <QString>

class QIODevice;

// The volume that holds the program directory.
struct TQvrVolumeHDD
{
    QString Drive;        // mount point, with a trailing "/"
    QString LabelName;    // volume label
    QString DriveType;    // file-system name
    qint64 DriveSize = 0; // bytes
    QString SerialId;     // file-system identifier, unsigned decimal
    QString SerialVolume; // the same as eight upper-case hexadecimal digits
};

// Program-side helpers: application path, digit filtering, pictures and machine facts.
class TQvrCmmFuncoes
{
public:
    static QString GetPathApplication();
    static QString GetNumberOnly(const QString &S, const QString &Return);
    // Saves the JPEG held by Imagem (from its current position) as the file Path;
    // anything that is not a JPEG, or a failed write, leaves no file.
    static void SalvarImagem(const QString &Path, QIODevice *Imagem);
    static bool IsValidCnpj(const QString &Cnpj);
    static QString GetComputerName();
    static QString GetUserName();
    static QString GetSistemaOperacional();
    static QString GetCpuId();
    static QString GetLocalIp();
    static QString GetMacAddressAdapter();
    static TQvrVolumeHDD GetVolumeHDD();
    // Connected when the routing tables list a default route on an interface
    // other than loopback.
    static bool IsInterConnected();
    static bool HasDefaultRoute(const QString &ARouteTable, const QString &AIpv6RouteTable);
};
