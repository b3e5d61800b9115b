#include "QvrApplication.h"

#include "QvrDialogs.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <exception>

TQvrApplication::TQvrApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("QuiveroRepresentantes"));
    InstallPortuguese();
}

void TQvrApplication::InstallPortuguese()
{
    const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    QLocale::setDefault(brazil);
    // Qt's own texts: file dialogs, standard buttons, calendar.
    auto *translator = new QTranslator(qApp);
    if (translator->load(brazil, QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

void TQvrApplication::ShowCurrentException()
{
    QString text;
    try {
        throw;
    } catch (const std::exception &error) {
        text = QString::fromUtf8(error.what());
    } catch (...) {
    }
    if (text.trimmed().isEmpty())
        text = QStringLiteral("Erro inesperado.");
    // A failure that repeats while its box is open (a paint, for one) is not
    // stacked box upon box.
    static bool showing = false;
    if (showing) {
        qWarning("%s", qUtf8Printable(text));
        return;
    }
    showing = true;
    TQvrDialogs::Error(QApplication::activeWindow(), text);
    showing = false;
}

bool TQvrApplication::notify(QObject *receiver, QEvent *event)
{
    // A failure in a screen (a database read, for one) is told to the user and
    // the program goes on, instead of the exception ending the process.
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowCurrentException();
    }
    return false;
}
