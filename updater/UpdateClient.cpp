/*
 * Drives one update run as a chain of Qt callbacks. Start checks the program name, claims the
 * program directory with a lock file, and reads the key, CA file and timeout from the settings.
 * With a public key it first fetches the signature through m_signatureDownload, whose EndTransfer
 * starts the package download in m_download. The package's EndTransfer queues install, which
 * verifies the signature, unpacks into update/staging with TUpdatePackage and hands the files to
 * TUpdateInstall. Every failure goes through fail, which logs the error, writes the failure text
 * and then calls startProgram, just as success does.
 */
#include "UpdateClient.h"

#include "QVRDir.h"
#include "QVRIOUtils.h"
#include "QvrText.h"
#include "UpdateInstall.h"
#include "UpdatePackage.h"
#include "UpdateSettings.h"
#include "UpdateSignature.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QTimer>

namespace {
// Longest wait for the program that handed over to end before it is started again.
constexpr int ProgramEndMs = 15000;
// A signature is 64 bytes: anything much larger is not one.
constexpr qint64 MaxSignatureBytes = 4096;

// True for a single name component: no slash or backslash, and neither "." nor "..", so the name
// cannot lead out of its folder. An empty name passes here; HasProgram rejects an empty program
// name separately.
bool plainName(const QString &Name)
{
    return !Name.contains(QLatin1Char('/')) && !Name.contains(QLatin1Char('\\')) && Name != QLatin1String(".")
        && Name != QLatin1String("..");
}

QByteArray fileBytes(const QString &FileName)
{
    QFile file(FileName);
    // Reads at most MaxSignatureBytes. A file that cannot be opened yields an empty array, which
    // Verify then receives as the signature.
    return file.open(QIODevice::ReadOnly) ? file.read(MaxSignatureBytes) : QByteArray();
}
} // namespace

// Arguments[0] is the program file name and Arguments[1] its version, both trimmed. A missing
// argument gives an empty string through QStringList::value.
TUpdateClient::TUpdateClient(const QString &Path, const QStringList &Arguments, QObject *parent)
    : QObject(parent)
    , FPath(Path)
    , FPathDownload(TQVRDir::Combine(Path, QStringLiteral("update/download")))
    , FFileNameApp(TQvrText::Trim(Arguments.value(0)))
    , FVersionApp(TQvrText::Trim(Arguments.value(1)))
{
    // The signature transfer gets a 4096-byte cap instead of the default, so a large body fails it
    // early.
    m_signatureDownload.SetMaxBytes(MaxSignatureBytes);
    // The signature's EndTransfer leads straight to the package download, so the package is
    // fetched only after its signature has arrived.
    connect(&m_signatureDownload, &TUpdateDownload::EndTransfer, this, &TUpdateClient::downloadPackage);
    connect(&m_signatureDownload, &TUpdateDownload::Error, this, [this](const QString &Description) {
        // A 404 on the signature is reported as an unsigned package rather than with the
        // download's own not-found reason.
        if (m_signatureDownload.FailedStatus() == 404)
            fail(QStringLiteral("o pacote de atualização não está assinado."), Description);
        else
            fail(m_signatureDownload.Reason(), Description);
    });
    connect(&m_download, &TUpdateDownload::StartTransfer, this, &TUpdateClient::StartTransfer);
    connect(&m_download, &TUpdateDownload::Transfer, this, &TUpdateClient::Transfer);
    connect(&m_download, &TUpdateDownload::EndTransfer, this, [this](qint64 Bytes) {
        Q_EMIT EndTransfer(Bytes);
        // Unpacking starts after the window has shown the finished transfer.
        QTimer::singleShot(0, this, &TUpdateClient::install);
    });
    connect(&m_download, &TUpdateDownload::Error, this,
        [this](const QString &Description) { fail(m_download.Reason(), Description); });
}

TUpdateClient::~TUpdateClient() = default;

bool TUpdateClient::HasProgram() const
{
    // The version is checked too, because PackageName puts it into a file name and a URL.
    return !FFileNameApp.isEmpty() && plainName(FFileNameApp) && plainName(FVersionApp);
}

QString TUpdateClient::PackageName() const
{
    // For program "app" and version "2.1" this gives "app_2.1.zip".
    return FFileNameApp + QLatin1Char('_') + FVersionApp + QStringLiteral(".zip");
}

QString TUpdateClient::PackageFile() const
{
    return TQVRDir::Combine(FPathDownload, PackageName());
}

QUrl TUpdateClient::PackageUrl() const
{
    const QUrl base = TUpdateSettings(FPath).BaseUrl();
    // The encoded name is resolved as a relative reference. A base path ending in a slash keeps
    // its last segment; without the slash, that segment is replaced by the package name.
    return base.resolved(QUrl(QString::fromLatin1(QUrl::toPercentEncoding(PackageName()))));
}

QString TUpdateClient::SignatureFile() const
{
    return PackageFile() + QStringLiteral(".sig");
}

QUrl TUpdateClient::SignatureUrl() const
{
    const QUrl base = TUpdateSettings(FPath).BaseUrl();
    return base.resolved(QUrl(QString::fromLatin1(QUrl::toPercentEncoding(PackageName() + QStringLiteral(".sig")))));
}

QString TUpdateClient::FailureText(const QString &Reason)
{
    return QStringLiteral("A atualização não foi concluída: ") + Reason;
}

QString TUpdateClient::workDir(const QString &Name) const
{
    // An empty Name gives the update folder itself.
    return TQVRDir::Combine(FPath, QStringLiteral("update/") + Name);
}

bool TUpdateClient::ClaimProgramDirectory()
{
    // The lock is tried only once; later calls return the stored outcome. m_lock keeps the
    // QLockFile, and with it the lock, for the object's lifetime.
    if (m_claim == Claim::NotTried) {
        m_claim = Claim::Held;
        QDir().mkpath(workDir(QString()));
        m_lock = std::make_unique<QLockFile>(workDir(QStringLiteral("QVRPlenixClientUpdate.lock")));
        // A folder where no lock can be made is not held by another updater: the
        // run goes on and reports what it cannot write.
        if (!m_lock->tryLock(0) && m_lock->error() == QLockFile::LockFailedError)
            m_claim = Claim::Busy;
    }
    return m_claim == Claim::Held;
}

void TUpdateClient::Start()
{
    // Repeated calls return at once, even after a failure, so a run never starts twice.
    if (m_started)
        return;
    m_started = true;
    if (!HasProgram()) {
        qWarning("QVRPlenixClientUpdate: programa não informado.");
        // This ends through finish, not fail: no failure text is written and no program is
        // started.
        finish(false);
        return;
    }
    if (!ClaimProgramDirectory()) {
        qWarning("QVRPlenixClientUpdate: outra atualização já está em andamento nesta pasta.");
        finish(false);
        return;
    }
    // Any failure text from an earlier run is removed, so only this run's outcome can be seen.
    QFile::remove(TQVRIOUtils::UpdateFailureFile(FPath));
    const TUpdateSettings settings(FPath);
    m_publicKey = settings.PublicKeyBase64();
    // An empty key means unsigned packages are accepted. A non-empty key that is not valid stops
    // the run before any transfer.
    if (!m_publicKey.isEmpty() && !TUpdateSignature(m_publicKey).IsKeyValid()) {
        fail(QStringLiteral("a chave pública de atualização configurada (Update/PublicKey) é inválida."));
        return;
    }
    // Without a key the transport is the only trust: it must be authenticated.
    if (m_publicKey.isEmpty() && PackageUrl().scheme() == QLatin1String("http")) {
        fail(QStringLiteral("o endereço de atualização usa http, aceito só com uma chave pública configurada "
                            "(Update/PublicKey); sem ela, use https."),
            PackageUrl().toString());
        return;
    }
    for (TUpdateDownload *download : { &m_signatureDownload, &m_download }) {
        download->SetCaFile(settings.CaFilePath());
        download->SetTimeoutMs(settings.TimeoutMs());
    }
    if (!QDir().mkpath(FPathDownload)) {
        fail(QStringLiteral("não foi possível gravar o pacote na pasta do programa."),
            QStringLiteral("Falha ao criar a pasta %1").arg(FPathDownload));
        return;
    }
    if (m_publicKey.isEmpty()) {
        downloadPackage();
        return;
    }
    // Start reports a refusal only through its return value and never emits Error, so the refusal
    // is turned into a failure here.
    if (!m_signatureDownload.Start(SignatureUrl(), SignatureFile()))
        fail(m_signatureDownload.Reason(), m_signatureDownload.MessageError());
}

void TUpdateClient::downloadPackage()
{
    if (!m_download.Start(PackageUrl(), PackageFile()))
        fail(m_download.Reason(), m_download.MessageError());
}

void TUpdateClient::install()
{
    // The package is checked only when a key is set, against the bytes of the downloaded .sig
    // file.
    if (!m_publicKey.isEmpty() && !TUpdateSignature(m_publicKey).Verify(PackageFile(), fileBytes(SignatureFile()))) {
        // Not ours: nothing of it is kept.
        QFile::remove(PackageFile());
        QFile::remove(SignatureFile());
        fail(QStringLiteral("a assinatura do pacote não confere; ele não foi instalado."),
            QStringLiteral("Assinatura inválida: %1").arg(SignatureUrl().toString()));
        return;
    }
    const QString staging = workDir(QStringLiteral("staging"));
    // The files this run replaces; one left by a run that was cut short is kept,
    // as it may hold the only copy of an old file.
    const QString backup = workDir(
        QStringLiteral("backup-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmsszzz")));
    // Left over by an earlier run that was cut short.
    QDir(staging).removeRecursively();
    if (!QDir().mkpath(staging)) {
        fail(QStringLiteral("não foi possível descompactar o pacote na pasta do programa."),
            QStringLiteral("Falha ao criar a pasta %1").arg(staging));
        return;
    }
    // Extract requires FFileNameApp among the package's files, so a package without the program is
    // refused as corrupt.
    TUpdatePackage package(PackageFile());
    if (!package.Extract(staging, FFileNameApp)) {
        QDir(staging).removeRecursively();
        fail(QStringLiteral("o pacote está corrompido."), package.MessageError());
        return;
    }
    // Emitted only after the whole package has been unpacked and checked, just before the program
    // directory changes.
    Q_EMIT Updating();
    TUpdateInstall files(FPath, FFileNameApp, m_today);
    const bool installed = files.Install(staging, package.Files(), package.Dirs(), backup);
    // Staging is removed whether or not Install succeeded; on failure, Install has already put
    // back what it moved.
    QDir(staging).removeRecursively();
    if (!installed) {
        fail(QStringLiteral("não foi possível substituir os arquivos do programa."), files.MessageError());
        return;
    }
    QTimer::singleShot(500, this, [this] { startProgram(true); });
}

void TUpdateClient::fail(const QString &Reason, const QString &Detail)
{
    qWarning("QVRPlenixClientUpdate: %s%s%s", qUtf8Printable(FailureText(Reason)), Detail.isEmpty() ? "" : " ",
        qUtf8Printable(Detail));
    QFile file(TQVRIOUtils::UpdateFailureFile(FPath));
    // The update folder is created first, because fail can run before Start has made it. If the
    // file cannot be written, the failure is only logged.
    if (QDir().mkpath(workDir(QString())) && file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(FailureText(Reason).toUtf8() + '\n');
    file.close();
    // After any failure the program in the folder is started again, and Finished then reports
    // false.
    startProgram(false);
}

void TUpdateClient::startProgram(bool Updated)
{
    // The deadline is set on the first call only, so all retries share one 15-second limit.
    if (m_programEnd.isForever())
        m_programEnd.setRemainingTime(ProgramEndMs);
    QLockFile running(TQVRIOUtils::ProgramLockFile(FPath));
    // Taking the lock means the previous program has ended. The lock is released at once so the
    // started program can take it.
    if (running.tryLock(0))
        running.unlock();
    else if (running.error() == QLockFile::LockFailedError && !m_programEnd.hasExpired()) {
        QTimer::singleShot(100, this, [this, Updated] { startProgram(Updated); });
        return;
    }
    const QString program = TQVRDir::Combine(FPath, FFileNameApp);
    // A program that cannot be opened ends the run with false, even after a successful install.
    if (!TQVRIOUtils::OpenFile(program)) {
        qWarning("QVRPlenixClientUpdate: falha ao iniciar %s", qUtf8Printable(program));
        finish(false);
        return;
    }
    finish(Updated);
}

void TUpdateClient::finish(bool Updated)
{
    // Delivered after the current event, so a window can close from it safely.
    QMetaObject::invokeMethod(
        this, [this, Updated] { Q_EMIT Finished(Updated); }, Qt::QueuedConnection);
}
