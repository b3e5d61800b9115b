#include "FrmUpdateClient.h"

#include "QvrText.h"

#include <QApplication>

// QVRPlenixClientUpdate program-name [version]
int main(int argc, char **argv)
{
    // Nothing to update without a program name: end before anything is shown or written.
    if (argc < 2 || TQvrText::Trim(QString::fromLocal8Bit(argv[1])).isEmpty())
        return 1;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QVRPlenixClientUpdate"));
    TFrmUpdateClient form(QCoreApplication::applicationDirPath(), QCoreApplication::arguments().mid(1));
    // A second updater for the same folder leaves it to the first one.
    if (!form.Client().HasProgram() || !form.Client().ClaimProgramDirectory())
        return 1;
    form.show();
    form.activateWindow();
    QApplication::exec();
    return form.Updated() ? 0 : 1;
}
