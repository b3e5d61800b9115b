#pragma once

#include "DBConnection.h"
#include "DmoImages.h"
#include "FrmQuiveroRepresentantes.h"
#include "NextModal.h"
#include "QVROrmClient.h"
#include "TempProgramDir.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

// True while the event loop still runs: once the program's loop was told to end, no loop runs.
inline bool eventLoopRuns()
{
    QEventLoop loop;
    QTimer::singleShot(10, &loop, [&loop] { loop.exit(7); });
    return loop.exec() == 7;
}

// The main window over the default environment of a temporary program directory.
class MainWindowFixture : public ::testing::Test
{
protected:
    // Opens the store and the default environment; a test adds environments before the window.
    void openDefaultEnvironment()
    {
        dir.copyTemplateDatabase();
        ASSERT_TRUE(TQVROrmClient::Init(dir.file(QStringLiteral("store.db")), nullptr));
        connection.SetEnvironmentID(1);
        ASSERT_TRUE(connection.IsOpen());
    }

    void TearDown() override
    {
        window.reset();
        TQVROrmClient::ReleaseInstance();
    }

    void showAndActivate()
    {
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // Clicks "Selecionar Ambiente" and picks the list's item at `index` with the keyboard.
    void chooseEnvironment(int index)
    {
        NextModal chooser([index](QWidget *form) {
            auto *list = form->findChild<QComboBox *>(QStringLiteral("CmbAmbiente"));
            ASSERT_NE(list, nullptr);
            list->setFocus();
            for (int i = 0; i < index; ++i)
                QTest::keyClick(list, Qt::Key_Down);
            QTest::keyClick(list, Qt::Key_Return);
        });
        QTest::mouseClick(window->MenuItem(QStringLiteral("CtbBarraLateralCategories3Items2Click")), Qt::LeftButton);
        ASSERT_TRUE(chooser.seen);
    }

    TempProgramDir dir;
    TdmoImages images;
    TDBConnection connection;
    std::unique_ptr<TFrmQuiveroRepresentantes> window;
};
