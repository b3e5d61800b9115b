// Saves a new work environment through its editor, in a process of its own, for the
// test that kills it while the template database is being copied.
// Argument: the program directory (holding the store "store.db").

#include "FrmEnvironment.h"
#include "QVRDir.h"
#include "QVROrmClient.h"
#include "QvrDialogs.h"
#include "ui_FrmEnvironment.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fputs("usage: environment_save_child <program dir>\n", stderr);
        return 2;
    }
    TQVRDir::SetPathApp(args.at(1));
    if (!TQVROrmClient::Init(TQVRDir::Combine(args.at(1), QStringLiteral("store.db")), nullptr))
        return 3;
    TQvrDialogs::SetResponder([](const TQvrDialogs::Request &request) {
        std::fprintf(stderr, "dialog: %s\n", qPrintable(request.text));
        return false;
    });
    // As the user does: a new record, the required fields typed, F2.
    TFrmEnvironment form;
    form.show();
    if (!QTest::qWaitForWindowActive(&form))
        return 4;
    QTest::keyClick(form.EdtPrimaryKey(), Qt::Key_Tab);
    Ui::TFrmEnvironment *ui = form.Controls();
    QTest::keyClicks(ui->EdtDisplayName, QStringLiteral("filial sul"));
    QTest::keyClicks(ui->EdtServerURL, QStringLiteral("servidor"));
    QTest::keyClicks(ui->EdtServerPortNumber, QStringLiteral("301"));
    QTest::keyClicks(ui->EdtUserName, QStringLiteral("ana"));
    QTest::keyClick(ui->EdtUserName, Qt::Key_F2);
    if (form.State() != TStatePersistent::stEmpty)
        return 5; // not saved
    TQVROrmClient::ReleaseInstance();
    return 0;
}
