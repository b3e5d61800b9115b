#pragma once

#include "DatabaseTest.h"
#include "DialogRecorder.h"
#include "FrmCfgEmail.h"
#include "ui_FrmCfgEmail.h"

#include <QApplication>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include <memory>

// The account window over a fresh database; every dialog is answered and recorded.
class CfgEmailFixture : public DatabaseTest {
protected:
    std::unique_ptr<TFrmCfgEmail> open()
    {
        auto form = std::make_unique<TFrmCfgEmail>();
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        return form;
    }

    // Clicks into a field and replaces its text by typing.
    static void fill(QLineEdit *field, const QString &text)
    {
        QTest::mouseClick(field, Qt::LeftButton);
        ASSERT_EQ(QApplication::focusWidget(), field) << qPrintable(field->objectName());
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
    }

    // The account of the sending tests: vendas@empresa.com.br on a loopback server's port.
    static void fillLoopbackAccount(Ui::TFrmCfgEmail *ui, int port)
    {
        fill(ui->EdtEmail, QStringLiteral("vendas@empresa.com.br"));
        fill(ui->EdtSenha, QStringLiteral("x"));
        fill(ui->EdtServidor, QStringLiteral("127.0.0.1"));
        fill(ui->EdtPorta, QString::number(port));
    }

    // The CFGEMAILS rows, columns joined by "|".
    static QStringList rows()
    {
        QSqlQuery query(TDBConnection::Instance()->GetDbxQuiveroRepres());
        EXPECT_TRUE(query.exec(QStringLiteral("SELECT IDEMAIL, EMAIL, LOGIN, PASSWRD, SERVERSMTP, AUTENTICADO, "
                                              "PORTA_ENVIO, ASSINATURA, CRIPTO FROM CFGEMAILS")));
        QStringList result;
        while (query.next()) {
            QStringList values;
            for (int i = 0; i < query.record().count(); ++i)
                values << query.value(i).toString();
            result << values.join(QLatin1Char('|'));
        }
        return result;
    }

    DialogRecorder dialogs;
};
