/*
 * The updater window, which drives one TUpdateClient run and shows its progress. The constructor
 * builds the form, paints a logo and wires the client's signals to slots. Those slots move the
 * bold type from the download line to the unpack line to the update line. The run starts on the
 * first window activation rather than at construction, and Finished records the result and closes
 * the window.
 */
#include "FrmUpdateClient.h"
#include "ui_FrmUpdateClient.h"

#include "QVRIOUtils.h"

#include <QApplication>
#include <QPainter>
#include <QScreen>

namespace {
QPixmap drawLogo(const QSize &Size)
{
    QPixmap pixmap(Size);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent(0x34, 0x49, 0x5E);
    // The mark is a square 8 px shorter than the pixmap, 4 px from the top; a 48 px high pixmap
    // gives a 40 px mark at (2,4), with the word starting at x 51.
    const int mark = Size.height() - 8;
    const QRect markRect(2, 4, mark, mark);
    QLinearGradient gradient(markRect.topLeft(), markRect.bottomRight());
    gradient.setColorAt(0, accent.lighter(150));
    gradient.setColorAt(1, accent);
    painter.setBrush(gradient);
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(markRect, mark / 5.0, mark / 5.0);
    QFont markFont(QStringLiteral("Sans Serif"));
    markFont.setBold(true);
    // The letter is 60% of the mark's height, while the word beside it uses 3/8 of the full
    // height.
    markFont.setPixelSize(mark * 6 / 10);
    painter.setFont(markFont);
    painter.setPen(Qt::white);
    painter.drawText(markRect, Qt::AlignCenter, QStringLiteral("Q"));

    const QRect textRect(markRect.right() + 10, 0, Size.width() - markRect.right() - 10, Size.height());
    QFont titleFont(QStringLiteral("Sans Serif"));
    titleFont.setBold(true);
    titleFont.setPixelSize(Size.height() * 3 / 8);
    painter.setFont(titleFont);
    painter.setPen(accent);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Quivero"));
    return pixmap;
}
} // namespace

TFrmUpdateClient::TFrmUpdateClient(const QString &Path, const QStringList &Arguments, QWidget *parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::TFrmUpdateClient>())
    , m_client(Path, Arguments)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_StyledBackground);
    setFixedSize(460, 180);
    QFont title = ui->Label1->font();
    title.setPixelSize(19);
    ui->Label1->setFont(title);
    ui->ImgLogo->setPixmap(drawLogo(ui->ImgLogo->size()));

    // The signals are connected before FormActivate can start the run, so no progress step is
    // missed.
    connect(&m_client, &TUpdateClient::StartTransfer, this, &TFrmUpdateClient::ipwHTTPStartTransfer);
    connect(&m_client, &TUpdateClient::Transfer, this, &TFrmUpdateClient::ipwHTTPTransfer);
    connect(&m_client, &TUpdateClient::EndTransfer, this, &TFrmUpdateClient::ipwHTTPEndTransfer);
    connect(&m_client, &TUpdateClient::Updating, this, &TFrmUpdateClient::Updating);
    connect(&m_client, &TUpdateClient::Finished, this, &TFrmUpdateClient::Finished);
    FormCreate();
}

TFrmUpdateClient::~TFrmUpdateClient() = default;

void TFrmUpdateClient::FormCreate()
{
    // Centring uses rect() after setFixedSize, so the 460 by 180 window lands in the middle of the
    // primary screen's free area; with no screen it stays where it is.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // Seen only on the task bar: the window has no title bar.
    setWindowTitle(
        QStringLiteral("Quivero Plenix Update ") + m_client.FileNameApp() + QLatin1Char('_') + m_client.VersionApp());
    ui->LabelDownload->clear();
    ui->LabelZipFile->setText(QStringLiteral("Descompactando Arquivo..."));
    ui->LabelUpdateFile->setText(QStringLiteral("Atualizando Aplicação..."));
    FBytesTransferred = 0;
}

bool TFrmUpdateClient::event(QEvent *event)
{
    // FormActivate runs on every activation, before the base class handles the event; its own
    // guard keeps the run to one.
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    return QWidget::event(event);
}

void TFrmUpdateClient::FormActivate()
{
    // An empty program name closes the window without starting the client, leaving Updated()
    // false.
    if (m_client.FileNameApp().isEmpty()) {
        close();
        return;
    }
    // The window is activated again whenever it regains focus: one run only.
    if (m_client.IsStarted())
        return;
    ui->ActivityIndicator->SetAnimate(true);
    m_client.Start();
}

void TFrmUpdateClient::SetBold(QLabel *Label, bool Bold)
{
    QFont font = Label->font();
    font.setBold(Bold);
    Label->setFont(font);
}

void TFrmUpdateClient::ipwHTTPStartTransfer()
{
    SetBold(ui->LabelDownload, true);
}

QString TFrmUpdateClient::TransferText(qint64 BytesTransferred, qint64 BytesTotal)
{
    QString text = QStringLiteral("Transferindo Arquivo ") + TQVRIOUtils::FileSize(BytesTransferred);
    if (BytesTotal > 0)
        text += QStringLiteral(" de %1 (%2%)")
                    .arg(TQVRIOUtils::FileSize(BytesTotal))
                    .arg(qMin<qint64>(100, BytesTransferred * 100 / BytesTotal));
    return text;
}

void TFrmUpdateClient::ipwHTTPTransfer(qint64 BytesTransferred, qint64 BytesTotal)
{
    // Kept so that BytesTransferred() reports the latest progress value.
    FBytesTransferred = BytesTransferred;
    ui->LabelDownload->setText(TransferText(BytesTransferred, BytesTotal));
}

void TFrmUpdateClient::ipwHTTPEndTransfer(qint64 BytesTransferred)
{
    FBytesTransferred = BytesTransferred;
    SetBold(ui->LabelDownload, false);
    // With the download over, the bold moves to the unpack line, and the download label keeps the
    // final byte count.
    SetBold(ui->LabelZipFile, true);
    ui->LabelDownload->setText(QStringLiteral("Tranferência Concluída ") + TQVRIOUtils::FileSize(FBytesTransferred));
}

void TFrmUpdateClient::Updating()
{
    SetBold(ui->LabelZipFile, false);
    SetBold(ui->LabelUpdateFile, true);
}

void TFrmUpdateClient::Finished(bool Updated)
{
    // Stored before close, so Updated() can be read after the window has closed.
    m_updated = Updated;
    SetBold(ui->LabelUpdateFile, false);
    ui->ActivityIndicator->SetAnimate(false);
    close();
}
