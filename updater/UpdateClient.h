#pragma once

#include "UpdateDownload.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

// One update run of the program named on the command line, without a window:
// download the package into update/download, unpack it into a staging folder,
// put its files in place (old program kept under its dated name), start the
// updated program. Any failure ends the run with the program directory as it was.
class TUpdateClient : public QObject {
    Q_OBJECT

public:
    // Path is the updater's own directory, which is the program directory;
    // Arguments are the command-line arguments after the updater's name.
    TUpdateClient(const QString &Path, const QStringList &Arguments, QObject *parent = nullptr);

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

    void SetToday(const QDate &Today) { m_today = Today; }
    TUpdateDownload &Download() { return m_download; }

    // Starts the run once: later calls do nothing.
    void Start();
    bool IsStarted() const { return m_started; }

Q_SIGNALS:
    void StartTransfer();
    void Transfer(qint64 BytesTransferred);
    void EndTransfer(qint64 BytesTransferred);
    // The package was accepted; its files are being put in place.
    void Updating();
    // Updated is True when the files are in place and the program was started.
    void Finished(bool Updated);

private:
    void install();
    void restart();
    void finish(bool Updated, const QString &Reason = QString());
    QString workDir(const QString &Name) const;

    QString FPath;
    QString FPathDownload;
    QString FFileNameApp;
    QString FVersionApp;
    TUpdateDownload m_download;
    QDate m_today = QDate::currentDate();
    bool m_started = false;
};
