#pragma once

#include "UpdateDownload.h"

#include <QDate>
#include <QDeadlineTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

class QLockFile;

// One update run of the program named on the command line, without a window:
// download the package (and, with a public key in the settings, its signature)
// into update/download, check it, unpack it into a staging folder, put its files
// in place (old program kept under its dated name), start the updated program.
// Any failure leaves the program directory as it was, writes why into
// update/failure.txt and starts the old program again, which shows it.
class TUpdateClient : public QObject {
    Q_OBJECT

public:
    // Path is the updater's own directory, which is the program directory;
    // Arguments are the command-line arguments after the updater's name.
    TUpdateClient(const QString &Path, const QStringList &Arguments, QObject *parent = nullptr);
    ~TUpdateClient() override;

    QString Path() const { return FPath; }
    QString PathDownload() const { return FPathDownload; }
    QString FileNameApp() const { return FFileNameApp; }
    QString VersionApp() const { return FVersionApp; }

    // A program name was given, and it and the version are plain names (no folder).
    bool HasProgram() const;
    // FFileNameApp + "_" + FVersionApp + ".zip"
    QString PackageName() const;
    QString PackageFile() const;
    QUrl PackageUrl() const;
    // The package name + ".sig", beside the package.
    QString SignatureFile() const;
    QUrl SignatureUrl() const;

    // One updater per program directory: false when another one holds it (this one
    // then ends without touching anything). The claim lasts as long as this object.
    bool ClaimProgramDirectory();

    void SetToday(const QDate &Today) { m_today = Today; }
    TUpdateDownload &Download() { return m_download; }

    // Starts the run once: later calls do nothing.
    void Start();
    bool IsStarted() const { return m_started; }

    // "A atualização não foi concluída: " + Reason, as the program shows it.
    static QString FailureText(const QString &Reason);

Q_SIGNALS:
    void StartTransfer();
    // BytesTotal is -1 when the server did not say the size.
    void Transfer(qint64 BytesTransferred, qint64 BytesTotal);
    void EndTransfer(qint64 BytesTransferred);
    // The package was accepted; its files are being put in place.
    void Updating();
    // Updated is True when the files are in place and the program was started.
    void Finished(bool Updated);

private:
    enum class Claim { NotTried, Held, Busy };

    void downloadPackage();
    void install();
    // Reason completes "A atualização não foi concluída: "; Detail goes to the log.
    void fail(const QString &Reason, const QString &Detail = QString());
    // Starts the program once the one that handed over has ended (its lock is free).
    void startProgram(bool Updated);
    void finish(bool Updated);
    QString workDir(const QString &Name) const;

    QString FPath;
    QString FPathDownload;
    QString FFileNameApp;
    QString FVersionApp;
    TUpdateDownload m_signatureDownload;
    TUpdateDownload m_download;
    QString m_publicKey;
    QDate m_today = QDate::currentDate();
    bool m_started = false;
    Claim m_claim = Claim::NotTried;
    std::unique_ptr<QLockFile> m_lock;
    QDeadlineTimer m_programEnd;
};
