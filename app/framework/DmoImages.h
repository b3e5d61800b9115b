#pragma once

#include <QIcon>
#include <QList>
#include <QPixmap>

// The shared pictures: button images of the base forms, the side-menu icons
// and the logos.
class TdmoImages
{
public:
    TdmoImages();
    ~TdmoImages();
    TdmoImages(const TdmoImages &) = delete;
    TdmoImages &operator=(const TdmoImages &) = delete;
    static TdmoImages *Instance();

    QList<QIcon> ImgLBotoesCons; // buttons of lookup screens
    QList<QIcon> ImgLBotoesCada; // buttons of registration screens
    QList<QIcon> ImageListMenu;  // side menu, by the menu's icon index

    static QPixmap ProductLogo(const QSize &size);
    static QPixmap CompanyLogo(const QSize &size);

private:
    static TdmoImages *s_instance;
};
