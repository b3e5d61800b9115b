/*
 * Builds the shared picture set. The constructor fills three icon lists from the running
 * application style's standard icons and records itself as the instance that Instance returns. The
 * two logo functions paint pixmaps at any requested size and need no instance. Screens pick icons
 * by their position in a list, so the order set here is the order they see. A QApplication must
 * already exist when the constructor runs, because it asks QApplication::style for every icon.
 */
#include "DmoImages.h"

#include <QApplication>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QStyle>

// Stays null until a TdmoImages is constructed, and goes back to null when the registered instance
// is destroyed.
TdmoImages *TdmoImages::s_instance = nullptr;

namespace {

QIcon standard(QStyle::StandardPixmap pixmap)
{
    return QApplication::style()->standardIcon(pixmap);
}

QPixmap drawLogo(const QSize &size, const QString &title, const QString &subtitle, const QColor &accent)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The mark's side is 70% of the smaller of the height and a third of the width. For 300x100,
    // min(100, 100) * 7 / 10 = 70 pixels.
    const int mark = qMin(size.height(), size.width() / 3) * 7 / 10;
    // The mark is inset a sixth of the height from the left and centred vertically. For 300x100
    // its left edge is at 16 and its top at (100 - 70) / 2 = 15.
    const QRect markRect(size.height() / 6, (size.height() - mark) / 2, mark, mark);
    QLinearGradient gradient(markRect.topLeft(), markRect.bottomRight());
    gradient.setColorAt(0, accent.lighter(130));
    gradient.setColorAt(1, accent);
    painter.setBrush(gradient);
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(markRect, mark / 5.0, mark / 5.0);
    painter.setPen(Qt::white);
    QFont markFont(QStringLiteral("Sans Serif"));
    markFont.setBold(true);
    markFont.setPixelSize(mark * 6 / 10);
    painter.setFont(markFont);
    painter.drawText(markRect, Qt::AlignCenter, QStringLiteral("Q"));

    // The text box starts a sixth of the height past the mark and stops a twelfth of the height
    // short of the right edge. For 300x100, markRect.right() is 85, so the box starts at 101 and
    // is 300 - 85 - 25 = 190 wide.
    const QRect textRect(markRect.right() + size.height() / 6, 0, size.width() - markRect.right() - size.height() / 4,
                         size.height());
    QFont titleFont(QStringLiteral("Sans Serif"));
    titleFont.setBold(true);
    // The title's pixel size is a sixth of the height, but never below 8. A height of 100 gives
    // 16.
    titleFont.setPixelSize(qMax(8, size.height() / 6));
    painter.setFont(titleFont);
    painter.setPen(QColor(0x34, 0x49, 0x5E));
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, title);
    // With no subtitle, only the title is drawn, centred vertically in the text box.
    if (!subtitle.isEmpty()) {
        QFont subtitleFont(QStringLiteral("Sans Serif"));
        subtitleFont.setPixelSize(qMax(7, size.height() / 14));
        painter.setFont(subtitleFont);
        painter.setPen(QColor(0x7F, 0x8C, 0x8D));
        // Moving the box's top down by a quarter of the height puts the subtitle's centre below
        // the title's.
        painter.drawText(textRect.adjusted(0, size.height() / 4, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, subtitle);
    }
    return pixmap;
}

} // namespace

TdmoImages::TdmoImages()
{
    // The most recently constructed instance is the one that is registered.
    s_instance = this;
    ImgLBotoesCons = {standard(QStyle::SP_FileDialogContentsView), standard(QStyle::SP_BrowserReload),
                      standard(QStyle::SP_DialogOkButton), standard(QStyle::SP_DialogCloseButton),
                      standard(QStyle::SP_FileDialogDetailedView), standard(QStyle::SP_FileIcon)};
    ImgLBotoesCada = {standard(QStyle::SP_FileDialogContentsView), standard(QStyle::SP_DialogSaveButton),
                      standard(QStyle::SP_TrashIcon), standard(QStyle::SP_DialogCloseButton),
                      standard(QStyle::SP_ArrowBack), standard(QStyle::SP_FileIcon)};
    ImageListMenu = {
        standard(QStyle::SP_DirHomeIcon),           // 0 customer
        standard(QStyle::SP_FileIcon),              // 1 order
        standard(QStyle::SP_BrowserReload),         // 2 synchronization
        standard(QStyle::SP_MessageBoxInformation), // 3 e-mail
        standard(QStyle::SP_DriveHDIcon),           // 4 billing types
        standard(QStyle::SP_FileDialogDetailedView), // 5 products
        standard(QStyle::SP_DialogCloseButton),     // 6 finish
        standard(QStyle::SP_DialogApplyButton),     // 7 payment conditions
        standard(QStyle::SP_FileDialogListView),    // 8
        standard(QStyle::SP_ComputerIcon),          // 9 work environment
        standard(QStyle::SP_DriveNetIcon),          // 10 select environment
        standard(QStyle::SP_ArrowDown),             // 11 update
    };
}

TdmoImages::~TdmoImages()
{
    // The pointer is cleared only if it still points here, so destroying an older instance keeps a
    // newer registration.
    if (s_instance == this)
        s_instance = nullptr;
}

TdmoImages *TdmoImages::Instance()
{
    return s_instance;
}

QPixmap TdmoImages::ProductLogo(const QSize &size)
{
    return drawLogo(size, QStringLiteral("Quivero Representante"), QStringLiteral("Pedidos de venda"), QColor(0x34, 0x49, 0x5E));
}

QPixmap TdmoImages::CompanyLogo(const QSize &size)
{
    return drawLogo(size, QStringLiteral("Quivero"), QString(), QColor(0x29, 0x80, 0xB9));
}
