#include "UpdateClient.h"

#include "QVRDir.h"
#include "QVRIOUtils.h"
#include "QvrText.h"
#include "UpdateInstall.h"
#include "UpdatePackage.h"
#include "UpdateSettings.h"

#include <QDateTime>
#include <QDir>
#include <QTimer>

namespace {
bool plainName(const QString &Name)
{
    return !Name.contains(QLatin1Char('/')) && !Name.contains(QLatin1Char('\\')) && Name != QLatin1String(".")
        && Name != QLatin1String("..");
}
} // namespace

TUpdateClient::TUpdateClient(const QString &Path, const QStringList &Arguments, QObject *parent)
    : QObject(parent)
    , FPath(Path)
    , FPathDownload(TQVRDir::Combine(Path, QStringLiteral("update/download")))
    , FFileNameApp(TQvrText::Trim(Arguments.value(0)))
    , FVersionApp(TQvrText::Trim(Arguments.value(1)))
{
    connect(&m_download, &TUpdateDownload::StartTransfer, this, &TUpdateClient::StartTransfer);
    connect(&m_download, &TUpdateDownload::Transfer, this, &TUpdateClient::Transfer);
    connect(&m_download, &TUpdateDownload::EndTransfer, this, [this](qint64 Bytes) {
        Q_EMIT EndTransfer(Bytes);
        // Unpacking starts after the window has shown the finished transfer.
        QTimer::singleShot(0, this, &TUpdateClient::install);
    });
    connect(
        &m_download, &TUpdateDownload::Error, this, [this](const QString &Description) { finish(false, Description); });
}

bool TUpdateClient::HasProgram() const
{
    return !FFileNameApp.isEmpty() && plainName(FFileNameApp) && plainName(FVersionApp);
}

QString TUpdateClient::PackageName() const
{
    return FFileNameApp + QLatin1Char('_') + FVersionApp + QStringLiteral(".zip");
}

QString TUpdateClient::PackageFile() const
{
    return TQVRDir::Combine(FPathDownload, PackageName());
}

QUrl TUpdateClient::PackageUrl() const
{
    const QUrl base = TUpdateSettings(FPath).BaseUrl();
    return base.resolved(QUrl(QString::fromLatin1(QUrl::toPercentEncoding(PackageName()))));
}

QString TUpdateClient::workDir(const QString &Name) const
{
    return TQVRDir::Combine(FPath, QStringLiteral("update/") + Name);
}

void TUpdateClient::Start()
{
    if (m_started)
        return;
    m_started = true;
    if (!HasProgram()) {
        finish(false, QStringLiteral("Programa não informado."));
        return;
    }
    const TUpdateSettings settings(FPath);
    m_download.SetCaFile(settings.CaFilePath());
    m_download.SetTimeoutMs(settings.TimeoutMs());
    if (!QDir().mkpath(FPathDownload)) {
        finish(false, QStringLiteral("Falha ao criar a pasta %1").arg(FPathDownload));
        return;
    }
    if (!m_download.Start(PackageUrl(), PackageFile()))
        finish(false, m_download.MessageError());
}

void TUpdateClient::install()
{
    const QString staging = workDir(QStringLiteral("staging"));
    // The files this run replaces; one left by a run that was cut short is kept,
    // as it may hold the only copy of an old file.
    const QString backup = workDir(
        QStringLiteral("backup-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmsszzz")));
    // Left over by an earlier run that was cut short.
    QDir(staging).removeRecursively();
    if (!QDir().mkpath(staging)) {
        finish(false, QStringLiteral("Falha ao criar a pasta %1").arg(staging));
        return;
    }
    TUpdatePackage package(PackageFile());
    if (!package.Extract(staging, FFileNameApp)) {
        QDir(staging).removeRecursively();
        finish(false, package.MessageError());
        return;
    }
    Q_EMIT Updating();
    TUpdateInstall files(FPath, FFileNameApp, m_today);
    const bool installed = files.Install(staging, package.Files(), package.Dirs(), backup);
    QDir(staging).removeRecursively();
    if (!installed) {
        finish(false, files.MessageError());
        return;
    }
    QTimer::singleShot(500, this, &TUpdateClient::restart);
}

void TUpdateClient::restart()
{
    const QString program = TQVRDir::Combine(FPath, FFileNameApp);
    if (!TQVRIOUtils::OpenFile(program)) {
        finish(false, QStringLiteral("Falha ao iniciar %1").arg(program));
        return;
    }
    finish(true);
}

void TUpdateClient::finish(bool Updated, const QString &Reason)
{
    if (!Reason.isEmpty())
        qWarning("QVRPlenixClientUpdate: %s", qUtf8Printable(Reason));
    // Delivered after the current event, so a window can close from it safely.
    QMetaObject::invokeMethod(
        this, [this, Updated] { Q_EMIT Finished(Updated); }, Qt::QueuedConnection);
}
