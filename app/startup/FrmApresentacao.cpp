/*
 * Builds a fixed-size, borderless splash window with a white background and a boxed frame holding
 * the product logo, then centres it on the primary screen.
 */
#include "FrmApresentacao.h"

#include "DmoImages.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

TFrmApresentacao::TFrmApresentacao(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FrmApresentacao"));
    // Borderless, but task bars still name it: never by the program's file name.
    setWindowTitle(QStringLiteral("Quivero Representante"));
    setFixedSize(613, 353);
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, Qt::white);
    setPalette(background);

    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameShape(QFrame::Box);
    auto *logo = new QLabel(panel);
    logo->setObjectName(QStringLiteral("ImgLogo"));
    logo->setAlignment(Qt::AlignCenter);
    // The logo is requested at 560x200 to fit inside the 613x353 window with its margins.
    logo->setPixmap(TdmoImages::ProductLogo(QSize(560, 200)));
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->addWidget(logo);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(panel);

    // The size is already fixed, so rect() gives the final centre. Without a primary screen the
    // window keeps its default position.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}
