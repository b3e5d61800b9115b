#pragma once

#include "UpdateClient.h"

#include <QWidget>

#include <memory>

namespace Ui {
class TFrmUpdateClient;
}
class QLabel;

// The updater's only window: shows the run of TUpdateClient in three status
// lines, the current step in bold, and closes when the run ends.
class TFrmUpdateClient : public QWidget {
    Q_OBJECT

public:
    // Path: the updater's directory; Arguments: the command line after the program.
    TFrmUpdateClient(const QString &Path, const QStringList &Arguments, QWidget *parent = nullptr);
    ~TFrmUpdateClient() override;

    TUpdateClient &Client() { return m_client; }
    qint64 BytesTransferred() const { return FBytesTransferred; }
    // True once the run ended with the program updated and started.
    bool Updated() const { return m_updated; }
    // "Transferindo Arquivo 1,5 KB de 6 KB (25%)"; only the bytes when the size is unknown.
    static QString TransferText(qint64 BytesTransferred, qint64 BytesTotal);

protected:
    bool event(QEvent *event) override;

private:
    void FormCreate();
    void FormActivate();
    void ipwHTTPStartTransfer();
    void ipwHTTPTransfer(qint64 BytesTransferred, qint64 BytesTotal);
    void ipwHTTPEndTransfer(qint64 BytesTransferred);
    void Updating();
    void Finished(bool Updated);
    static void SetBold(QLabel *Label, bool Bold);

    std::unique_ptr<Ui::TFrmUpdateClient> ui;
    TUpdateClient m_client;
    qint64 FBytesTransferred = 0;
    bool m_updated = false;
};
