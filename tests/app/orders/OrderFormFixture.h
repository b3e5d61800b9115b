#pragma once

#include "DBConnection.h"
#include "DatabaseTest.h"
#include "DbaListConfiguracoes.h"
#include "DmoPedido.h"
#include "FrmPedido.h"
#include "NextModal.h"
#include "ui_FrmPedido.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTableView>
#include <QTest>

#include <functional>
#include <memory>

// The order form over a copy of the template database holding a test's own fixture,
// with the keys and lookups a representative uses.
class OrderFormFixture : public DatabaseTest
{
protected:
    // Runs the fixture's statements; prices come from table 1 and discounts stop at 10 %.
    template<size_t N>
    void SetUpWith(const char *const (&statements)[N])
    {
        DatabaseTest::SetUp();
        if (HasFatalFailure())
            return;
        for (const char *sql : statements)
            ASSERT_TRUE(TDBConnection::ExecCMDMain(QString::fromUtf8(sql))) << sql;
        connection.SetPriceTableDefault(1);
        connection.SetDescMax(10);
        TDbaListConfiguracoes::ReleaseInstance();
    }

    void TearDown() override
    {
        form.reset();
        TDbaListConfiguracoes::ReleaseInstance();
        DatabaseTest::TearDown();
    }

    static void exec(const QString &sql) { ASSERT_TRUE(TDBConnection::ExecCMDMain(sql)) << qPrintable(sql); }
    static int number(const QString &sql) { return TDBConnection::GetCMDInt32(sql); }
    static QString text(const QString &sql) { return TDBConnection::GetCMDStr(sql); }

    void open(int pedido = 0)
    {
        form = std::make_unique<TFrmPedido>();
        if (pedido > 0)
            form->SetPrimaryKey(qint64(pedido));
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    Ui::TFrmPedido *ui() const { return form->Controls(); }
    TMemTable *itens() const { return form->Dmo()->CdsPedidoItens(); }

    static QWidget *focus() { return QApplication::focusWidget(); }

    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        ASSERT_NE(focus(), nullptr);
        QTest::keyClick(focus(), key, modifiers);
    }

    static void type(const QString &keys)
    {
        ASSERT_NE(focus(), nullptr);
        QTest::keyClicks(focus(), keys);
    }

    // F1 in a header field opens its lookup; the answer searches, goes down into the grid and chooses.
    void chooseInLookup(QLineEdit *field, const QString &search)
    {
        field->setFocus();
        ASSERT_EQ(focus(), field);
        NextModal lookup(lookupAnswer(search));
        press(Qt::Key_F1);
        ASSERT_TRUE(lookup.seen);
        // Without a window manager nobody hands the activation back after a modal window.
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    // The same with a click on the field's lookup button.
    void chooseByButton(QAbstractButton *button, const QString &search)
    {
        NextModal lookup(lookupAnswer(search));
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(lookup.seen);
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    static std::function<void(QWidget *)> lookupAnswer(const QString &search)
    {
        return [search](QWidget *dialog) {
            // Whatever happens, the lookup does not stay open and hang the test.
            const auto closeLeftOpen = qScopeGuard([dialog] {
                if (dialog->isVisible()) {
                    ADD_FAILURE() << "the lookup did not close";
                    dialog->close();
                }
            });
            ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
            auto *busca = dialog->findChild<QLineEdit *>(QStringLiteral("EdtBusca"));
            ASSERT_NE(busca, nullptr);
            busca->setFocus();
            QTest::keyClicks(busca, search);
            QTest::keyClick(busca, Qt::Key_Return);
            QTest::keyClick(busca, Qt::Key_Down);
            ASSERT_NE(qobject_cast<QTableView *>(QApplication::focusWidget()), nullptr);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        };
    }

    std::unique_ptr<TFrmPedido> form;
};
