#pragma once

#include <QFile>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QNetworkReply;

// Fetches one package over HTTP(S) into a file. Server certificates are verified
// (TLS 1.2 or later), redirects are followed only to https, or within the same
// scheme, host and port of a plain http address. The bytes go to a ".part" file
// beside the target, which replaces the target only when the transfer is complete.
class TUpdateDownload : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 DefaultMaxBytes = qint64(1) << 30;

    explicit TUpdateDownload(QObject *parent = nullptr);
    ~TUpdateDownload() override;

    void SetCaFile(const QString &FileName) { m_caFile = FileName; }
    void SetTimeoutMs(int Ms) { m_timeoutMs = Ms; }
    void SetMaxBytes(qint64 Bytes) { m_maxBytes = Bytes; }

    // Starts the transfer. False, with MessageError, when it cannot start or one is
    // already running (a second call never starts a second transfer).
    bool Start(const QUrl &Url, const QString &FileName);
    bool IsRunning() const { return !m_reply.isNull(); }
    // What went wrong, for the log (technical, with the library's words).
    QString MessageError() const { return m_messageError; }
    // The same for the user: a Portuguese clause that completes
    // "A atualização não foi concluída: ".
    QString Reason() const { return m_reason; }
    // The HTTP status of the failed reply; 0 when there was none.
    int FailedStatus() const { return m_failedStatus; }

    static bool RedirectAllowed(const QUrl &From, const QUrl &To);

Q_SIGNALS:
    void StartTransfer();
    // BytesTotal is the size the server announced, -1 when it did not.
    void Transfer(qint64 BytesTransferred, qint64 BytesTotal);
    void EndTransfer(qint64 BytesTransferred);
    void Error(const QString &Description);

private:
    void onMetaDataChanged();
    void onReadyRead();
    void onFinished();
    void onRedirected(const QUrl &To);
    void fail(const QString &Reason, const QString &Description);
    bool refuse(const QString &Reason, const QString &Description);
    int statusCode() const;

    QNetworkAccessManager m_manager;
    QPointer<QNetworkReply> m_reply;
    QFile m_part;
    QString m_fileName;
    QUrl m_url;
    QString m_caFile;
    QString m_messageError;
    QString m_reason;
    int m_failedStatus = 0;
    int m_timeoutMs = 30000;
    qint64 m_maxBytes = DefaultMaxBytes;
    qint64 m_bytes = 0;
    qint64 m_expected = -1;
    bool m_started = false;
};
