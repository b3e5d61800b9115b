/*
 * Drives the customer form (TFrmCliente) end to end through real key presses and mouse clicks
 * against a seeded database, then checks what was written to the CLIENTES, TELEFONES, ENDERECOS
 * and PEDIDOS tables. SetUp seeds two customers: 12, with three phones, three addresses and two
 * receivables, and 13, with one phone, one address and one receivable. It also seeds a default
 * seller setting and restarts the customer sequence, so the next new customer gets code 14. The
 * anonymous-namespace helpers type and click through the form the way a user would, and rows()
 * flattens query results into strings so that each test can compare the stored state directly.
 * Modal forms opened from the main window, the opener or the lookup are handled by NextModal
 * callbacks, and every message box is captured by the fixture's DialogRecorder.
 */
#include "DBConnection.h"
#include "DatabaseTest.h"
#include "DbaListConfiguracoes.h"
#include "DialogRecorder.h"
#include "DmoImages.h"
#include "FrmCadastros.h"
#include "FrmCliente.h"
#include "FrmConsultas.h"
#include "FrmQuiveroRepresentantes.h"
#include "NextModal.h"
#include "ui_FrmCliente.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include <functional>

namespace {

// The seeded customers' documents in the masked form in which SetUp inserts them and the form
// displays them.
const QString kDoc12 = QStringLiteral("11.444.777/0001-61");
const QString kDoc13 = QStringLiteral("33.400.000/0001-38");

// Fixture that runs every test on the database prepared by DatabaseTest, plus the rows inserted
// here, with dialogs recorded instead of shown.
class CustomerForm : public DatabaseTest {
protected:
    // Each seeded row is a precondition of several tests: phone and address TIPO 1, 2 and 3 fill
    // the telephone, fax and mobile fields and the main, billing and delivery pages; ORIGEM 1
    // marks rows that belong to a customer; CLIENTE_SITUACAO 5 and 1 display as Bloqueado and
    // Ativo.
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // A failed base setup means there is no usable database, so inserting the rows would only
        // add misleading failures.
        if (HasFatalFailure())
            return;
        // The CONFIGURACOES row with CODIGO 77 is the seller that new customers are saved with
        // (VENDEDOR 77 in kKeyboardCustomer14). Restarting SEQ_CLIENTES with 13 makes the next
        // generated code 14.
        const char *statements[] = {
            "INSERT INTO CONFIGURACOES (CONFIG, DESCRICAO, TIPO, CODIGO) VALUES (1, 'VENDEDOR PADRAO', 1, 77)",
            "INSERT INTO CLIENTES (CLIENTE, PESSOA, FANTASIA, RAZAO_SOCIAL, CNPJ, IE, IM, VENDEDOR, CONTATO, EMAIL, "
            "HTTP, "
            "OBSERVACOES, DATA_UPDATE, QVRADM_CLIENTE, CLIENTE_SITUACAO, LIMITE_TOTAL, LIMITE_UTILIZADO, "
            "LIMITE_DISPONIVEL, "
            "FACEBOOK, INSTAGRAM, TWITTER) VALUES (12, 'J', 'LOJA DOZE', 'DOZE COMERCIO LTDA', '11.444.777/0001-61', "
            "'ISENTO', 'IM12', 5, 'ANA', 'compras@doze.com.br', 'www.doze.com.br', 'entrega pela manha', "
            "'2026-11-03 14:30:00', 9012, 5, 1500.5, 500, 1000.5, 'lojadoze', 'doze.oficial', 'doze')",
            "INSERT INTO CLIENTES (CLIENTE, PESSOA, FANTASIA, RAZAO_SOCIAL, CNPJ, IE, CLIENTE_SITUACAO) "
            "VALUES (13, 'J', 'TREZE', 'TREZE LTDA', '33.400.000/0001-38', 'ISENTO', 1)",
            "INSERT INTO TELEFONES (TIPO, ORIGEM, CODIGO, DDD, TELEFONE) VALUES (1, 1, 12, 44, '30301010')",
            "INSERT INTO TELEFONES (TIPO, ORIGEM, CODIGO, DDD, TELEFONE) VALUES (2, 1, 12, 44, '30302020')",
            "INSERT INTO TELEFONES (TIPO, ORIGEM, CODIGO, DDD, TELEFONE) VALUES (3, 1, 12, 44, '999990000')",
            "INSERT INTO TELEFONES (TIPO, ORIGEM, CODIGO, DDD, TELEFONE) VALUES (1, 1, 13, 11, '40041313')",
            "INSERT INTO ENDERECOS (TIPO, ORIGEM, CODIGO, ENDER_LOGRAD, ENDER_NUMERO, ENDER_COMPLEM, ENDER_BAIRRO, "
            "ENDER_NOME_CIDADE, ENDER_CODIGO_CIDADE, ENDER_UF, ENDER_CEP) VALUES (1, 1, 12, 'AV BRASIL', '500', 'SALA "
            "2', "
            "'ZONA 1', 'MARINGA', 0, 'PR', '87.013-000')",
            "INSERT INTO ENDERECOS (TIPO, ORIGEM, CODIGO, ENDER_LOGRAD, ENDER_NUMERO, ENDER_BAIRRO, ENDER_NOME_CIDADE, "
            "ENDER_CODIGO_CIDADE, ENDER_UF, ENDER_CEP) VALUES (2, 1, 12, 'RUA COBRANCA', '20', 'CENTRO', 'LONDRINA', "
            "0, "
            "'PR', '86.010-000')",
            "INSERT INTO ENDERECOS (TIPO, ORIGEM, CODIGO, ENDER_LOGRAD, ENDER_NUMERO, ENDER_BAIRRO, ENDER_NOME_CIDADE, "
            "ENDER_CODIGO_CIDADE, ENDER_UF, ENDER_CEP) VALUES (3, 1, 12, 'RUA ENTREGA', '30', 'JARDIM', 'CIANORTE', 0, "
            "'PR', '87.200-000')",
            "INSERT INTO ENDERECOS (TIPO, ORIGEM, CODIGO, ENDER_LOGRAD, ENDER_NUMERO, ENDER_BAIRRO, ENDER_NOME_CIDADE, "
            "ENDER_CODIGO_CIDADE, ENDER_UF, ENDER_CEP) VALUES (1, 1, 13, 'RUA TREZE', '13', 'CENTRO', 'CAMPINAS', 0, "
            "'SP', '13.010-000')",
            "INSERT INTO CLIENTES_RECEBER (CLIENTE, NUMERO_DOCUMENTO, DATA_VENCIMENTO, VALOR, CODIGO_PEDIDO, "
            "NOTA_FISCAL) "
            "VALUES (12, 'DUP-2', '2026-10-20 00:00:00', 1234.5, 301, 'NF-9')",
            "INSERT INTO CLIENTES_RECEBER (CLIENTE, NUMERO_DOCUMENTO, DATA_VENCIMENTO, VALOR, CODIGO_PEDIDO, "
            "NOTA_FISCAL) "
            "VALUES (12, 'DUP-1', '2026-09-10 00:00:00', 80, 300, 'NF-8')",
            "INSERT INTO CLIENTES_RECEBER (CLIENTE, NUMERO_DOCUMENTO, DATA_VENCIMENTO, VALOR) "
            "VALUES (13, 'OUTRO', '2026-08-01 00:00:00', 5)",
            "ALTER SEQUENCE SEQ_CLIENTES RESTART WITH 13",
        };
        // ASSERT stops SetUp at the first statement that fails and streams that statement's SQL
        // into the failure message.
        for (const char *sql : statements)
            ASSERT_TRUE(TDBConnection::ExecCMDMain(QString::fromUtf8(sql))) << sql;
    }

    // Releases the configuration list singleton, so the next test reads the default seller from
    // its own freshly seeded CONFIGURACOES instead of a cached copy.
    void TearDown() override
    {
        TDbaListConfiguracoes::ReleaseInstance();
        DatabaseTest::TearDown();
    }

    // Captures every dialog the form raises. Tests read the recorded texts, clear them between
    // steps and set the answer given to questions.
    DialogRecorder dialogs;
};

// Every row a query returns, its columns joined by "|".
QStringList rows(const QString &sql)
{
    // Queries go through the same connection the form uses, so what the form saved is visible
    // here.
    QSqlQuery query(TDBConnection::Instance()->GetDbxQuiveroRepres());
    // EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions returning
    // void. A failed query yields an empty list.
    EXPECT_TRUE(query.exec(sql)) << qPrintable(sql);
    QStringList result;
    while (query.next()) {
        QStringList values;
        // Columns come out in select order, so "SELECT *" rows follow the table's column order and
        // can be compared before and after an action.
        for (int i = 0; i < query.record().count(); ++i)
            values << query.value(i).toString();
        result << values.join(QLatin1Char('|'));
    }
    return result;
}

// What is stored of a customer: the customer row, its phones and its addresses.
QStringList storedCustomer(int code)
{
    // Concatenates the customer row, then its phones and then its addresses, each group ordered by
    // TIPO. Seeded customer 12 gives 1 + 3 + 3 = 7 strings, and a deleted customer gives an empty
    // list.
    const QString key = QString::number(code);
    return rows(QStringLiteral("SELECT * FROM CLIENTES WHERE CLIENTE = ") + key)
        + rows(QStringLiteral("SELECT * FROM TELEFONES WHERE ORIGEM = 1 AND CODIGO = ") + key
            + QStringLiteral(" ORDER BY TIPO"))
        + rows(QStringLiteral("SELECT * FROM ENDERECOS WHERE ORIGEM = 1 AND CODIGO = ") + key
            + QStringLiteral(" ORDER BY TIPO"));
}

// Finds a line edit by object name anywhere under form. It returns nullptr after a non-fatal
// failure, so callers that dereference the pointer must ASSERT on it first, as fill does.
QLineEdit *edit(QWidget *form, const QString &name)
{
    auto *found = form->findChild<QLineEdit *>(name);
    EXPECT_NE(found, nullptr) << qPrintable(name);
    return found;
}

// Object name of the application's focus widget, or an empty string when nothing has focus, so
// comparisons never dereference null.
QString focusName()
{
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
}

// Types text as keys; what a keyboard cannot send as a plain key (accents, emoji)
// goes as a key event carrying the character.
void typeText(QWidget *target, const QString &text)
{
    // Walks code points rather than UTF-16 units, so an emoji is sent as one event. Printable
    // ASCII from 0x20 to 0x7e goes through keyClick, which gives the widget a real key code to
    // filter on.
    for (const uint code : text.toUcs4()) {
        // Anything else, such as the 'á' (0xE1) or the emoji used in the name tests, is sent with
        // Qt::Key_unknown and the character as event text. fromUcs4 turns a code point above
        // 0xFFFF into a surrogate pair.
        if (code >= 0x20 && code < 0x7f)
            QTest::keyClick(target, char(code));
        else
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown,
                QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1), Qt::NoModifier);
    }
}

// In the field that has the focus: types and moves on with Enter, as the user fills the screen.
void typeAndEnter(const QString &fieldName, const QString &text)
{
    // The two ASSERTs check the tab order: each Enter must have moved the focus to the field the
    // caller names next. An empty text only presses Enter, which skips an optional field.
    QWidget *focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    // A fatal failure here ends only this helper; the calling test keeps going, which is why later
    // focus checks also fail once the order is wrong.
    ASSERT_EQ(focus->objectName(), fieldName);
    typeText(focus, text);
    QTest::keyClick(focus, Qt::Key_Return);
}

// Sends the key to whichever widget has the focus, as a user pressing a shortcut would; F2, F3,
// F4, Escape and F1 are all sent this way.
void pressOnFocus(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}

// Brings an address page to the front with a click on its tab.
void clickPage(QWidget *form, int index)
{
    // PcEnderecos is the tab widget that holds the address pages.
    auto *pages = form->findChild<QTabWidget *>(QStringLiteral("PcEnderecos"));
    ASSERT_NE(pages, nullptr);
    // Clicks the centre of the tab's rectangle on the tab bar, so switching pages goes through the
    // same mouse path as a user.
    QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(index).center());
    ASSERT_EQ(pages->currentIndex(), index);
}

// Clicks into a field (its page first), replaces its text by typing.
void fill(QWidget *form, const QString &name, const QString &text)
{
    // Replaces a field's text the way a user would: show its page, click into it, select all,
    // delete and type. An empty text just clears the field.
    QLineEdit *field = edit(form, name);
    ASSERT_NE(field, nullptr);
    auto *pages = form->findChild<QTabWidget *>(QStringLiteral("PcEnderecos"));
    // Only a field that lies inside an address page causes a page switch. Fields outside
    // PcEnderecos match no page and are clicked directly.
    for (int page = 0; page < pages->count(); ++page) {
        if (pages->widget(page)->isAncestorOf(field) && pages->currentIndex() != page)
            clickPage(form, page);
    }
    // The focus check after the click fails when the field is hidden or disabled, instead of
    // typing into the wrong widget.
    QTest::mouseClick(field, Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), field) << qPrintable(name);
    // Ctrl+A followed by Delete empties masked fields too, so the typed digits fill the mask from
    // its start.
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Delete);
    typeText(field, text);
}

// Every test assumes the freshly shown form is active with the focus in the key field; this helper
// asserts both.
void showActive(TFrmCliente &form)
{
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // Typing into EdtPrimaryKey in the helpers below depends on this initial focus.
    ASSERT_EQ(QApplication::focusWidget(), form.EdtPrimaryKey());
}

// Leaves the empty key field: a new customer.
void startNew(TFrmCliente &form)
{
    // Tab out of an empty key field switches the form to insert mode. A test that typed into the
    // key first has to clear it, as the typing test does.
    QTest::keyClick(form.EdtPrimaryKey(), Qt::Key_Tab);
    ASSERT_EQ(form.State(), TStatePersistent::stInsert);
}

// Typing an existing code and pressing Return loads that customer and puts the form in update
// mode.
void openCustomer(TFrmCliente &form, int code)
{
    // keyClicks is enough here because a code is plain ASCII digits.
    QTest::keyClicks(form.EdtPrimaryKey(), QString::number(code));
    QTest::keyClick(form.EdtPrimaryKey(), Qt::Key_Return);
    ASSERT_EQ(form.State(), TStatePersistent::stUpdate);
}

// Everything a new customer needs, typed into the fields by clicks and keys.
void fillRequired(QWidget *form)
{
    // The minimal set of values that lets a new customer save without any message. The Save test
    // starts from this set and breaks one field at a time, so adding a required field means adding
    // it here. Lowercase input is expected to be uppercased on save, and the e-mail lowercased.
    fill(form, QStringLiteral("EdtCnpj"), QStringLiteral("06048025000141"));
    fill(form, QStringLiteral("EdtIE"), QStringLiteral("isento"));
    fill(form, QStringLiteral("EdtFantasia"), QStringLiteral("loja nova"));
    fill(form, QStringLiteral("EdtRazaoSocial"), QStringLiteral("loja nova ltda"));
    fill(form, QStringLiteral("EdtEmail"), QStringLiteral("compras@lojanova.com.br"));
    fill(form, QStringLiteral("EdtTelefoneDDD"), QStringLiteral("44"));
    fill(form, QStringLiteral("EdtTelefoneNumero"), QStringLiteral("32251234"));
    fill(form, QStringLiteral("EdtEnderCep"), QStringLiteral("87020000"));
    fill(form, QStringLiteral("EdtEnderLogradouro"), QStringLiteral("rua nova"));
    fill(form, QStringLiteral("EdtEnderNumero"), QStringLiteral("100"));
    fill(form, QStringLiteral("EdtEnderBairro"), QStringLiteral("centro"));
    fill(form, QStringLiteral("EdtEnderCidade"), QStringLiteral("maringa"));
    fill(form, QStringLiteral("EdtEnderUF"), QStringLiteral("pr"));
}

// A new customer typed from the key field on with Tab and Enter only; Enter in the UF saves.
void registerByKeyboard(QWidget *form)
{
    // Runs the whole tab order of the form for a new customer. Every optional field, such as IM,
    // site, social profiles and fax, is passed with an empty Enter, and the UF Enter that saves
    // clears the form.
    auto *key = edit(form, QStringLiteral("EdtPrimaryKey"));
    ASSERT_EQ(QApplication::focusWidget(), key);
    QTest::keyClick(key, Qt::Key_Tab);
    ASSERT_EQ(focusName(), QStringLiteral("CmbPessoa"));
    // Enter on the person-type combo moves on to the document without changing the type, so the
    // default J (Jurídica) is kept.
    pressOnFocus(Qt::Key_Return);
    typeAndEnter(QStringLiteral("EdtCnpj"), QStringLiteral("06048025000141"));
    typeAndEnter(QStringLiteral("EdtIE"), QStringLiteral("isento"));
    // An empty Enter here checks that IM may be skipped and that the focus still moves on to
    // EdtFantasia.
    typeAndEnter(QStringLiteral("EdtIM"), QString());
    typeAndEnter(QStringLiteral("EdtFantasia"), QStringLiteral("loja do teclado"));
    typeAndEnter(QStringLiteral("EdtRazaoSocial"), QStringLiteral("teclado comercio ltda"));
    typeAndEnter(QStringLiteral("EdtContato"), QStringLiteral("bia"));
    typeAndEnter(QStringLiteral("EdtEmail"), QStringLiteral("Vendas@Teclado.com.br"));
    typeAndEnter(QStringLiteral("EdtHttp"), QString());
    typeAndEnter(QStringLiteral("EdtFacebook"), QString());
    typeAndEnter(QStringLiteral("EdtInstagram"), QString());
    typeAndEnter(QStringLiteral("EdtTwitter"), QString());
    typeAndEnter(QStringLiteral("EdtTelefoneDDD"), QStringLiteral("44"));
    typeAndEnter(QStringLiteral("EdtTelefoneNumero"), QStringLiteral("32251234"));
    typeAndEnter(QStringLiteral("EdtFaxDDD"), QString());
    typeAndEnter(QStringLiteral("EdtFaxNumero"), QString());
    typeAndEnter(QStringLiteral("EdtCelularDDD"), QStringLiteral("44"));
    // Leaving the mobile number goes on to the main address.
    typeAndEnter(QStringLiteral("EdtCelularNumero"), QStringLiteral("998877665"));
    typeAndEnter(QStringLiteral("EdtEnderCep"), QStringLiteral("87020000"));
    typeAndEnter(QStringLiteral("EdtEnderLogradouro"), QStringLiteral("rua do teclado"));
    typeAndEnter(QStringLiteral("EdtEnderNumero"), QStringLiteral("10"));
    typeAndEnter(QStringLiteral("EdtEnderComplemento"), QString());
    typeAndEnter(QStringLiteral("EdtEnderBairro"), QStringLiteral("zona 7"));
    typeAndEnter(QStringLiteral("EdtEnderCidade"), QStringLiteral("maringa"));
    typeAndEnter(QStringLiteral("EdtEnderUF"), QStringLiteral("pr"));
}

// Query and expected row for the customer registered by registerByKeyboard. Code 14 follows the
// sequence restart, the CNPJ is stored masked, names are uppercased, the e-mail is lowercased, the
// situation is 1, the three limits are 0 and the seller is the 77 from CONFIGURACOES.
const QStringList kKeyboardCustomer14 = {
    QStringLiteral("SELECT CLIENTE, PESSOA, FANTASIA, RAZAO_SOCIAL, CNPJ, IE, EMAIL, CLIENTE_SITUACAO, LIMITE_TOTAL, "
                   "LIMITE_UTILIZADO, LIMITE_DISPONIVEL, VENDEDOR FROM CLIENTES WHERE CLIENTE = 14"),
    QStringLiteral(
        "14|J|LOJA DO TECLADO|TECLADO COMERCIO LTDA|06.048.025/0001-41|ISENTO|vendas@teclado.com.br|1|0|0|0|77"),
};

} // namespace

// Starts from the main window: pressing C must open the customer form as a modal, and the
// NextModal callback runs while that modal is on screen.
TEST_F(CustomerForm, MainWindowKeyC_OpensTheFormWhereANewCustomerIsRegisteredByKeyboard)
{
    TdmoImages images;
    TFrmQuiveroRepresentantes window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_TRUE(window.MenuItem(QStringLiteral("CtbBarraLateralCategories0Items0Click"))->isEnabled());
    // The callback runs inside the modal's event loop. Pressing F4 at its end closes the form, so
    // keyClick below returns and the database checks see the saved data.
    NextModal form([this](QWidget *modal) {
        ASSERT_EQ(modal->objectName(), QStringLiteral("FrmCliente"));
        ASSERT_TRUE(QTest::qWaitFor([modal] { return QApplication::activeWindow() == modal; }));
        EXPECT_EQ(modal->windowTitle(), QStringLiteral("Cliente"));
        registerByKeyboard(modal);
        // No dialog may appear during a correct registration; any that did are joined into the
        // failure message.
        EXPECT_TRUE(dialogs.requests.isEmpty()) << qPrintable(dialogs.texts().join(QLatin1Char('|')));
        EXPECT_EQ(edit(modal, QStringLiteral("EdtPrimaryKey"))->text(), QString()) << "saved and cleared";
        // F4 closes the form that has just been saved and cleared without asking anything.
        pressOnFocus(Qt::Key_F4);
    });
    // Blocks until the modal closes, so form.seen and the rows below are only read after the whole
    // callback has run.
    QTest::keyClick(&window, Qt::Key_C);
    ASSERT_TRUE(form.seen);
    EXPECT_EQ(rows(kKeyboardCustomer14[0]), QStringList { kKeyboardCustomer14[1] });
    // Only telephone (TIPO 1) and mobile (TIPO 3) rows are stored, because both fax fields were
    // left empty.
    EXPECT_EQ(rows(QStringLiteral(
                  "SELECT TIPO, DDD, TELEFONE FROM TELEFONES WHERE ORIGEM = 1 AND CODIGO = 14 ORDER BY TIPO")),
        (QStringList { QStringLiteral("1|44|32251234"), QStringLiteral("3|44|998877665") }));
    // A single main address row: no billing or delivery fields were typed. The CEP is stored
    // masked, the text uppercased and the city code 0.
    EXPECT_EQ(
        rows(QStringLiteral("SELECT TIPO, ENDER_CEP, ENDER_LOGRAD, ENDER_NUMERO, ENDER_BAIRRO, ENDER_NOME_CIDADE, "
                            "ENDER_CODIGO_CIDADE, ENDER_UF FROM ENDERECOS WHERE ORIGEM = 1 AND CODIGO = 14")),
        QStringList { QStringLiteral("1|87.020-000|RUA DO TECLADO|10|ZONA 7|MARINGA|0|PR") });
}

// A changed contact is not lost by closing the form, the main window or the program: each
// asks the form's question first, and No keeps the form open with the change.
TEST_F(CustomerForm, ChangedContact_EveryWayOfClosingAsksAndNoKeepsTheChange)
{
    // Each Way is one route to closing the form: the F4 key, the BtnFechar button, the window's
    // own close, closing the main window, and a Quit event sent to the application.
    enum class Way { F4, Fechar, TitleBar, MainWindow, ProgramEnd };
    // The exact question the form asks when it is closed with unsaved changes; each Way must raise
    // it exactly once.
    const QString question = QStringLiteral("A(s) alteração(ões) do(a) \"Cliente\" não foram salvos. Deseja Finalizar ?");
    TdmoImages images;
    TFrmQuiveroRepresentantes window;
    // One main window serves all five ways. It is shown again at the start of each iteration
    // because the MainWindow way hides it.
    for (const Way way : { Way::F4, Way::Fechar, Way::TitleBar, Way::MainWindow, Way::ProgramEnd }) {
        window.show();
        window.activateWindow(); // no window manager gives it back after the form
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        bool answered = false;
        // answered shows that the callback reached its end, since an ASSERT inside it would return
        // early without setting it.
        NextModal form([&](QWidget *modal) {
            auto *cliente = qobject_cast<TFrmCliente *>(modal);
            ASSERT_NE(cliente, nullptr);
            // When a way fails to close the form, rejecting it ends the modal's event loop.
            // Without this, the keyClick that opened the form would never return and the loop
            // would hang.
            const auto closeLeftOpen = qScopeGuard([cliente] {
                if (cliente->isVisible()) {
                    ADD_FAILURE() << "the form did not close";
                    cliente->reject();
                }
            });
            ASSERT_TRUE(QTest::qWaitFor([modal] { return QApplication::activeWindow() == modal; }));
            openCustomer(*cliente, 12);
            fill(modal, QStringLiteral("EdtContato"), QStringLiteral("bia"));
            // Captures window and modal by reference, so the same lambda is used for the "No"
            // round and for the "Yes" round.
            const auto closeBy = [&](Way by) {
                switch (by) {
                case Way::F4:
                    pressOnFocus(Qt::Key_F4);
                    break;
                case Way::Fechar:
                    QTest::mouseClick(modal->findChild<QToolButton *>(QStringLiteral("BtnFechar")), Qt::LeftButton);
                    break;
                case Way::TitleBar:
                    modal->windowHandle()->close();
                    break;
                case Way::MainWindow:
                    window.windowHandle()->close();
                    break;
                case Way::ProgramEnd: {
                    // What the desktop sends when the session ends.
                    QEvent quit(QEvent::Quit);
                    QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
                    break;
                }
                }
            };
            // First round: the recorder answers No, so the form, the main window and the typed
            // contact must all survive.
            dialogs.requests.clear();
            dialogs.answer = false;
            closeBy(way);
            EXPECT_EQ(dialogs.texts(), QStringList { question }) << int(way);
            EXPECT_TRUE(modal->isVisible()) << int(way);
            EXPECT_TRUE(window.isVisible()) << int(way);
            // The field shows "BIA" because the contact is uppercased as it is typed; the change
            // is still there after the refused close.
            EXPECT_EQ(edit(modal, QStringLiteral("EdtContato"))->text(), QStringLiteral("BIA")) << int(way);

            // Yes closes without saving; the end of the program is not tried for real here.
            dialogs.requests.clear();
            dialogs.answer = true;
            // The refused close may leave another window active, and keys from pressOnFocus must
            // reach the form again.
            cliente->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(cliente));
            edit(modal, QStringLiteral("EdtContato"))->setFocus();
            // Second round: answering Yes closes the form without saving.
            closeBy(way == Way::ProgramEnd ? Way::F4 : way);
            EXPECT_FALSE(modal->isVisible()) << int(way);
            // Closing the main window asks twice: first the form's unsaved-changes question, then
            // whether to end the system.
            QStringList expected { question };
            if (way == Way::MainWindow)
                expected << QStringLiteral("Deseja Finalizar o Sistema?");
            EXPECT_EQ(dialogs.texts(), expected) << int(way);
            answered = true;
        });
        QTest::keyClick(&window, Qt::Key_C);
        ASSERT_TRUE(form.seen) << int(way);
        EXPECT_TRUE(answered) << int(way);
        // The main window stays visible except on the MainWindow way, where the second Yes closed
        // it.
        EXPECT_EQ(window.isVisible(), way != Way::MainWindow) << int(way);
        // The stored contact is still ANA for every way, so no route saved the change on its way
        // out.
        EXPECT_EQ(rows(QStringLiteral("SELECT CONTATO FROM CLIENTES WHERE CLIENTE = 12")), QStringList { QStringLiteral("ANA") })
            << int(way);
    }
    dialogs.requests.clear();
}

// TFrmCadastros::FrmCliente returns the code of the last customer saved while the form was open,
// and 0 when nothing was saved.
TEST_F(CustomerForm, Opener_ReturnsTheCodeSavedLastOrZero)
{
    NextModal newCustomer([](QWidget *modal) {
        ASSERT_TRUE(QTest::qWaitFor([modal] { return QApplication::activeWindow() == modal; }));
        registerByKeyboard(modal);
        pressOnFocus(Qt::Key_F4);
    });
    // 14 is the code the restarted sequence gives the keyboard registration.
    EXPECT_EQ(TFrmCadastros::FrmCliente(TTypeFormOpen::foFormNormal, 0), 14);
    ASSERT_TRUE(newCustomer.seen);
    EXPECT_TRUE(dialogs.requests.isEmpty()) << qPrintable(dialogs.texts().join(QLatin1Char('|')));

    NextModal existing([](QWidget *modal) {
        ASSERT_TRUE(QTest::qWaitFor([modal] { return QApplication::activeWindow() == modal; }));
        EXPECT_EQ(edit(modal, QStringLiteral("EdtFantasia"))->text(), QStringLiteral("LOJA DOZE")) << "opened on 12";
        pressOnFocus(Qt::Key_F4);
    });
    // Opening on 12 and closing without a save returns 0, even though a customer was shown.
    EXPECT_EQ(TFrmCadastros::FrmCliente(TTypeFormOpen::foFormNormal, 12), 0) << "nothing saved";
    ASSERT_TRUE(existing.seen);

    // This callback closes any modal that appears; in tab mode none should appear at all.
    NextModal none([](QWidget *modal) { modal->close(); }, 300);
    EXPECT_EQ(TFrmCadastros::FrmCliente(TTypeFormOpen::foFormAbas, 12), 0);
    // Waits before checking that no modal appeared after the call returned.
    QTest::qWait(400);
    EXPECT_FALSE(none.seen) << "only the normal mode opens the form";
}

// Loads customer 12 by code and checks every field against the seeded row, phones and addresses,
// then does the same for the sparse customer 13.
TEST_F(CustomerForm, OpenedByCode_ShowsEverythingStoredAndTheOverdueTitles)
{
    TFrmCliente form;
    showActive(form);
    Ui::TFrmCliente *ui = form.Controls();
    // Panel 6 of the status bar carries the legend for the required-field marker.
    EXPECT_EQ(form.StatusPanel(6), QStringLiteral(" * Campos Obrigatórios"));
    openCustomer(form, 12);
    // PESSOA 'J' is shown as the combo item "J - Jurídica".
    EXPECT_EQ(ui->CmbPessoa->currentText(), QStringLiteral("J - Jurídica"));
    // Stored values come back formatted: DATA_UPDATE as dd/MM/yyyy hh:mm:ss, limits with a dot for
    // thousands and a comma for decimals (1500.5 becomes 1.500,50), and situation 5 as
    // "Bloqueado".
    const std::pair<QLineEdit *, const char *> shown[] = {
        { ui->EdtCnpj, "11.444.777/0001-61" },
        { ui->EdtIE, "ISENTO" },
        { ui->EdtIM, "IM12" },
        { ui->EdtFantasia, "LOJA DOZE" },
        { ui->EdtRazaoSocial, "DOZE COMERCIO LTDA" },
        { ui->EdtContato, "ANA" },
        { ui->EdtEmail, "compras@doze.com.br" },
        { ui->EdtHttp, "www.doze.com.br" },
        { ui->EdtFacebook, "lojadoze" },
        { ui->EdtInstagram, "doze.oficial" },
        { ui->EdtTwitter, "doze" },
        { ui->EdtTelefoneDDD, "44" },
        { ui->EdtTelefoneNumero, "30301010" },
        { ui->EdtFaxDDD, "44" },
        { ui->EdtFaxNumero, "30302020" },
        { ui->EdtCelularDDD, "44" },
        { ui->EdtCelularNumero, "999990000" },
        { ui->EdtEnderCep, "87.013-000" },
        { ui->EdtEnderLogradouro, "AV BRASIL" },
        { ui->EdtEnderComplemento, "SALA 2" },
        { ui->EdtEnderUF, "PR" },
        { ui->EdtEnderCobCep, "86.010-000" },
        { ui->EdtEnderCobCidade, "LONDRINA" },
        { ui->EdtEnderEntLograd, "RUA ENTREGA" },
        { ui->EdtEnderEntCidade, "CIANORTE" },
        { ui->EdtQvrAdmCodigoCliente, "9012" },
        { ui->EdtQvrAdmDataAtualiza, "03/11/2026 14:30:00" },
        { ui->EdtQvrAdmSituacao, "Bloqueado" },
        { ui->EdtQvrAdmLimiteTotal, "1.500,50" },
        { ui->EdtQvrAdmLimiteUtilizado, "500,00" },
        { ui->EdtQvrAdmLimiteDisponivel, "1.000,50" },
    };
    // The object name in each failure message tells which field was wrong.
    for (const auto &[field, text] : shown)
        EXPECT_EQ(field->text(), QString::fromUtf8(text)) << qPrintable(field->objectName());
    EXPECT_EQ(ui->EdtObservacoes->toPlainText(), QStringLiteral("entrega pela manha"));
    // The back-office group only displays values and must not be editable.
    EXPECT_FALSE(ui->GrbQuiveroAdministrativo->isEnabled());

    // The receivables grid holds 2 of the 3 seeded rows, because the third belongs to customer 13.
    QAbstractItemModel *titles = ui->DbgReceberVencidos->model();
    ASSERT_EQ(titles->rowCount(), 2) << "only this customer's titles";
    QStringList headers;
    for (int column = 0; column < titles->columnCount(); ++column)
        headers << titles->headerData(column, Qt::Horizontal).toString();
    EXPECT_EQ(headers,
        (QStringList { QStringLiteral("Nº Documento"), QStringLiteral("Vencimento"), QStringLiteral("Valor"),
            QStringLiteral("Pedido"), QStringLiteral("Nota Fiscal") }));
    // DUP-1 is inserted after DUP-2 but has the earlier due date, so it comes first only if the
    // grid orders by due date.
    EXPECT_EQ(titles->index(0, 0).data().toString(), QStringLiteral("DUP-1")) << "by due date";
    EXPECT_EQ(titles->index(1, 0).data().toString(), QStringLiteral("DUP-2"));
    // Column 2 is the value: 1234.5 is shown as 1.234,50.
    EXPECT_EQ(titles->index(1, 2).data().toString(), QStringLiteral("1.234,50"));

    // A customer without fax or other addresses shows those fields empty.
    pressOnFocus(Qt::Key_Escape);
    // Escape drops the loaded customer and returns the form to its empty state, which lets the
    // next code be typed.
    ASSERT_EQ(form.State(), TStatePersistent::stEmpty);
    openCustomer(form, 13);
    for (QLineEdit *field : { ui->EdtFaxDDD, ui->EdtFaxNumero, ui->EdtCelularDDD, ui->EdtEnderCobLograd,
             ui->EdtEnderEntLograd, ui->EdtQvrAdmCodigoCliente, ui->EdtQvrAdmDataAtualiza })
        EXPECT_EQ(field->text(), QString()) << qPrintable(field->objectName());
    // Customer 13 has CLIENTE_SITUACAO 1, shown as "Ativo".
    EXPECT_EQ(ui->EdtQvrAdmSituacao->text(), QStringLiteral("Ativo"));
    EXPECT_EQ(ui->DbgReceberVencidos->model()->rowCount(), 1);
}

// Saves a change to 12, then deletes 12, checking what a save must keep and that deletion stays
// within one customer.
TEST_F(CustomerForm, ExistingCustomer_ChangedKeepsBackOfficeValuesThenDeletedWithPhonesAndAddresses)
{
    // Snapshot of customer 13, which must come through the deletion of 12 unchanged.
    const QStringList customer13 = storedCustomer(13);
    TFrmCliente form;
    showActive(form);
    openCustomer(form, 12);
    fill(&form, QStringLiteral("EdtFantasia"), QStringLiteral("doze renovada"));
    fill(&form, QStringLiteral("EdtEnderEntNumero"), QStringLiteral("31"));
    // F2 saves and clears the form, and CodigoSalvo keeps the code of the customer just saved.
    pressOnFocus(Qt::Key_F2);
    EXPECT_TRUE(dialogs.requests.isEmpty()) << qPrintable(dialogs.texts().join(QLatin1Char('|')));
    EXPECT_EQ(form.State(), TStatePersistent::stEmpty);
    EXPECT_EQ(form.CodigoSalvo(), 12);
    // Fields the form does not edit (situation 5, the limits, QVRADM_CLIENTE 9012, seller 77 and
    // observations) must survive the save unchanged.
    EXPECT_EQ(rows(QStringLiteral(
                  "SELECT FANTASIA, CNPJ, CLIENTE_SITUACAO, LIMITE_TOTAL, LIMITE_UTILIZADO, "
                  "LIMITE_DISPONIVEL, QVRADM_CLIENTE, VENDEDOR, OBSERVACOES FROM CLIENTES WHERE CLIENTE = 12")),
        QStringList {
            QStringLiteral("DOZE RENOVADA|11.444.777/0001-61|5|1500.5|500|1000.5|9012|77|entrega pela manha") });
    // DATA_UPDATE is read back as text and parsed as ISO; the check allows 120 seconds for clock
    // and query delay.
    const QDateTime updated = QDateTime::fromString(
        rows(QStringLiteral("SELECT DATA_UPDATE FROM CLIENTES WHERE CLIENTE = 12")).value(0), Qt::ISODate);
    // The stamp is compared with the current time rather than a fixed value, because the save sets
    // it.
    EXPECT_LT(qAbs(updated.secsTo(QDateTime::currentDateTime())), 120) << "stamped at the save";
    EXPECT_EQ(rows(QStringLiteral("SELECT ENDER_NUMERO FROM ENDERECOS WHERE TIPO = 3 AND CODIGO = 12")),
        QStringList { QStringLiteral("31") });

    openCustomer(form, 12);
    // F3 on the loaded customer asks the confirmation recorded below, after which the customer,
    // its phones and its addresses are deleted.
    pressOnFocus(Qt::Key_F3);
    EXPECT_EQ(dialogs.texts(), QStringList { QStringLiteral("Excluir o(a) \"Cliente\"") });
    EXPECT_EQ(form.State(), TStatePersistent::stEmpty);
    EXPECT_EQ(storedCustomer(12), QStringList()) << "customer, phones and addresses gone";
    EXPECT_EQ(storedCustomer(13), customer13);
}

// Deleting a customer that has orders must be refused with an error that lists their numbers, and
// no row may go.
TEST_F(CustomerForm, CustomerWithOrders_DeletionRefusedNamingThemAndNothingGoes)
{
    // The orders below name this branch through CNPJ_FILIAL, so it is inserted first.
    ASSERT_TRUE(TDBConnection::ExecCMDMain(QStringLiteral("INSERT INTO FILIAIS (CNPJ_FILIAL, FILIAL, FANTASIA, ATIVO) "
                                                          "VALUES ('99.999.999/0001-99', 9, 'MATRIZ', 1)")));
    // Orders point to their customer by its document; 58 is another customer's.
    for (const auto &[pedido, cnpj] : { std::pair { 60, "11.444.777/0001-61" }, std::pair { 57, "11.444.777/0001-61" },
             std::pair { 58, "33.400.000/0001-38" } })
        ASSERT_TRUE(TDBConnection::ExecCMDMain(
            QStringLiteral("INSERT INTO PEDIDOS (PEDIDO, CNPJ_CLIENTE, CNPJ_FILIAL, STATUS) VALUES (%1, '%2', "
                           "'99.999.999/0001-99', 0)")
                .arg(pedido)
                .arg(QLatin1String(cnpj))));
    // Snapshot of 12 taken before the attempt, to compare with its state afterwards.
    const QStringList customer12 = storedCustomer(12);
    TFrmCliente form;
    showActive(form);
    openCustomer(form, 12);
    pressOnFocus(Qt::Key_F3);
    // Two dialogs are expected: the deletion question first, then the refusal.
    ASSERT_EQ(dialogs.requests.size(), 2) << qPrintable(dialogs.texts().join(QLatin1Char('|')));
    EXPECT_EQ(dialogs.requests.at(0).text, QStringLiteral("Excluir o(a) \"Cliente\""));
    EXPECT_EQ(dialogs.requests.at(1).kind, TQvrDialogs::Kind::Error);
    // Orders 57 and 60 belong to 12 and are listed in ascending order; 58 carries 13's document
    // and is left out.
    EXPECT_EQ(dialogs.requests.at(1).text, QStringLiteral("Cliente possui pedido(s): 57, 60."));
    EXPECT_EQ(form.State(), TStatePersistent::stUpdate) << "the customer stays on the screen";
    EXPECT_EQ(storedCustomer(12), customer12) << "customer, phones and addresses kept";
}

// Correcting a customer's document must move that customer's orders to the new document and leave
// other customers' orders untouched.
TEST_F(CustomerForm, CorrectedDocument_TheCustomersOrdersFollowIt)
{
    ASSERT_TRUE(TDBConnection::ExecCMDMain(QStringLiteral("INSERT INTO FILIAIS (CNPJ_FILIAL, FILIAL, FANTASIA, ATIVO) "
                                                          "VALUES ('99.999.999/0001-99', 9, 'MATRIZ', 1)")));
    for (const auto &[pedido, cnpj] :
        { std::pair { 57, "11.444.777/0001-61" }, std::pair { 58, "33.400.000/0001-38" } })
        ASSERT_TRUE(TDBConnection::ExecCMDMain(
            QStringLiteral("INSERT INTO PEDIDOS (PEDIDO, CNPJ_CLIENTE, CNPJ_FILIAL, STATUS) VALUES (%1, '%2', "
                           "'99.999.999/0001-99', 0)")
                .arg(pedido)
                .arg(QLatin1String(cnpj))));
    TFrmCliente form;
    showActive(form);
    openCustomer(form, 12);
    // A new CNPJ typed as digits; the mask stores it as 11.222.333/0001-81.
    fill(&form, QStringLiteral("EdtCnpj"), QStringLiteral("11222333000181"));
    pressOnFocus(Qt::Key_F2);
    EXPECT_TRUE(dialogs.requests.isEmpty()) << qPrintable(dialogs.texts().join(QLatin1Char('|')));
    EXPECT_EQ(rows(QStringLiteral("SELECT CNPJ FROM CLIENTES WHERE CLIENTE = 12")),
        QStringList { QStringLiteral("11.222.333/0001-81") });
    // Order 57 follows the new document while 58 keeps customer 13's.
    EXPECT_EQ(rows(QStringLiteral("SELECT PEDIDO, CNPJ_CLIENTE FROM PEDIDOS ORDER BY PEDIDO")),
        (QStringList { QStringLiteral("57|11.222.333/0001-81"), QStringLiteral("58|33.400.000/0001-38") }))
        << "the other customer's order stays with it";
}

// A new customer shows the next code as a preview, but takes its code from the sequence only at
// save time.
TEST_F(CustomerForm, NewCustomer_SavedWithSituation1ZeroLimitsAndTheCodeTakenAtSave)
{
    TFrmCliente form;
    showActive(form);
    startNew(form);
    // The preview reads the sequence without consuming it: the GEN_ID call below still returns 14.
    EXPECT_EQ(form.EdtPrimaryKey()->text(), QStringLiteral("14")) << "preview";
    // Someone else takes 14 meanwhile.
    EXPECT_EQ(TDBConnection::GetCMDInt32(QStringLiteral("SELECT GEN_ID(SEQ_CLIENTES, 1) FROM RDB$DATABASE")), 14);
    // With 14 taken, the save must draw 15, which CodigoSalvo and the stored row confirm.
    fillRequired(&form);
    fill(&form, QStringLiteral("EdtEnderEntCep"), QStringLiteral("87200000"));
    fill(&form, QStringLiteral("EdtEnderEntLograd"), QStringLiteral("rua entrega"));
    fill(&form, QStringLiteral("EdtEnderEntNumero"), QStringLiteral("5"));
    fill(&form, QStringLiteral("EdtEnderEntBairro"), QStringLiteral("centro"));
    fill(&form, QStringLiteral("EdtEnderEntCidade"), QStringLiteral("cianorte"));
    fill(&form, QStringLiteral("EdtEnderEntUF"), QStringLiteral("pr"));
    pressOnFocus(Qt::Key_F2);
    EXPECT_TRUE(dialogs.requests.isEmpty()) << qPrintable(dialogs.texts().join(QLatin1Char('|')));
    // Situation 1, limits 0 and QVRADM_CLIENTE 0 are the defaults a new customer is stored with.
    EXPECT_EQ(form.CodigoSalvo(), 15);
    EXPECT_EQ(
        rows(QStringLiteral("SELECT CLIENTE, CLIENTE_SITUACAO, LIMITE_TOTAL, LIMITE_UTILIZADO, LIMITE_DISPONIVEL, "
                            "QVRADM_CLIENTE FROM CLIENTES WHERE CNPJ = '06.048.025/0001-41'")),
        QStringList { QStringLiteral("15|1|0|0|0|0") });
    // Main (1) and delivery (3) are stored; no billing row is written because no billing CEP was
    // typed.
    EXPECT_EQ(rows(QStringLiteral("SELECT TIPO FROM ENDERECOS WHERE ORIGEM = 1 AND CODIGO = 15 ORDER BY TIPO")),
        (QStringList { QStringLiteral("1"), QStringLiteral("3") }))
        << "no billing address without its CEP";
}

// The person type chosen in the combo switches the document field between the CNPJ and CPF masks.
TEST_F(CustomerForm, PersonType_SwitchesTheDocumentMask)
{
    TFrmCliente form;
    showActive(form);
    startNew(form);
    Ui::TFrmCliente *ui = form.Controls();
    EXPECT_EQ(ui->CmbPessoa->currentText(), QStringLiteral("J - Jurídica"));
    // The default type is Jurídica, with the 14-digit CNPJ mask.
    EXPECT_EQ(ui->EdtCnpj->inputMask(), QStringLiteral("99.999.999/9999-99;_"));
    // A CPF typed under the CNPJ mask: going back to the person type is still allowed.
    fill(&form, QStringLiteral("EdtCnpj"), QStringLiteral("98765432100"));
    // Going back to the combo with an invalid document must not trigger the document check, so the
    // user can still change the type.
    pressOnFocus(Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_EQ(focusName(), QStringLiteral("CmbPessoa"));
    EXPECT_TRUE(dialogs.requests.isEmpty()) << qPrintable(dialogs.texts().join(QLatin1Char('|')));
    // Up selects the previous item, F - Física, which switches to the 11-digit CPF mask.
    pressOnFocus(Qt::Key_Up);
    EXPECT_EQ(ui->CmbPessoa->currentText(), QStringLiteral("F - Física"));
    EXPECT_EQ(ui->EdtCnpj->inputMask(), QStringLiteral("999.999.999-99;_"));
    fill(&form, QStringLiteral("EdtCnpj"), QStringLiteral("98765432100"));
    EXPECT_EQ(ui->EdtCnpj->text(), QStringLiteral("987.654.321-00"));
    pressOnFocus(Qt::Key_Tab);
    EXPECT_EQ(focusName(), QStringLiteral("EdtIE"));
    EXPECT_TRUE(dialogs.requests.isEmpty()) << qPrintable(dialogs.texts().join(QLatin1Char('|')));
    // Two Shift+Tabs go back from EdtIE through EdtCnpj to the combo; Down then restores the CNPJ
    // mask.
    pressOnFocus(Qt::Key_Tab, Qt::ShiftModifier);
    pressOnFocus(Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_EQ(focusName(), QStringLiteral("CmbPessoa"));
    pressOnFocus(Qt::Key_Down);
    EXPECT_EQ(ui->EdtCnpj->inputMask(), QStringLiteral("99.999.999/9999-99;_"));
}

// Leaving the document field checks its digits: a wrong document shows a message and keeps the
// focus, a valid one lets the focus go on to EdtIE.
TEST_F(CustomerForm, LeavingTheDocument_RefusesWrongCheckDigitsAndKeepsTheFocus)
{
    struct Case {
        int pessoa;
        const char *typed;
        const char *message;
    };
    // pessoa 0 is a CPF and 1 a CNPJ. An empty message means the value is accepted. The cases
    // cover a wrong check digit, repeated digits, a CNPJ one digit short, and letters that the
    // mask drops, leaving the valid 06048025000141.
    const Case cases[] = {
        { 0, "98765432101", "CPF Inválido" },
        { 0, "11111111111", "CPF Inválido" },
        { 0, "98765432100", "" },
        { 1, "11444777000162", "CNPJ Inválido" },
        { 1, "00000000000000", "CNPJ Inválido" },
        { 1, "0604802500014", "CNPJ Inválido" },
        { 1, "06ab048025000141", "" },
    };
    for (const Case &c : cases) {
        dialogs.requests.clear();
        TFrmCliente form;
        showActive(form);
        startNew(form);
        // Up picks Física and Down Jurídica, starting from the default Jurídica set by startNew.
        pressOnFocus(c.pessoa == 0 ? Qt::Key_Up : Qt::Key_Down);
        fill(&form, QStringLiteral("EdtCnpj"), QString::fromLatin1(c.typed));
        // Clicking EdtIE is what leaves the document field and triggers its check.
        QTest::mouseClick(form.Controls()->EdtIE, Qt::LeftButton);
        const QString message = QString::fromUtf8(c.message);
        EXPECT_EQ(dialogs.texts(), message.isEmpty() ? QStringList() : QStringList { message }) << c.typed;
        EXPECT_EQ(focusName(), message.isEmpty() ? QStringLiteral("EdtIE") : QStringLiteral("EdtCnpj")) << c.typed;
        form.close();
    }
}

// A document that already belongs to another customer is refused with that customer's code and
// names, both in insert mode and in update mode.
TEST_F(CustomerForm, DocumentOfCustomer12_IsRefusedNamingItAndRestoredInUpdateMode)
{
    // The message lines are separated by '\r', and the blank second line comes from the doubled
    // '\r'.
    const QString message = QStringLiteral("Cliente já cadastrado com Cpf/Cnpj!\r\rCódigo: 12\rFantasia: LOJA DOZE\r"
                                           "Razão Social: DOZE COMERCIO LTDA");
    TFrmCliente form;
    showActive(form);
    startNew(form);
    fillRequired(&form);
    fill(&form, QStringLiteral("EdtCnpj"), QStringLiteral("11444777000161"));
    // Leaving the field in insert mode raises the message and keeps the focus on the document.
    QTest::mouseClick(form.Controls()->EdtIE, Qt::LeftButton);
    EXPECT_EQ(dialogs.texts(), QStringList { message });
    EXPECT_EQ(focusName(), QStringLiteral("EdtCnpj"));
    // Saving straight from the field is refused the same way.
    dialogs.requests.clear();
    // F2 pressed while still in the field runs the same check, and nothing is inserted: CLIENTES
    // still has its 2 rows.
    pressOnFocus(Qt::Key_F2);
    EXPECT_EQ(dialogs.texts(), QStringList { message });
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM CLIENTES")), QStringList { QStringLiteral("2") });

    pressOnFocus(Qt::Key_Escape);
    // Update mode on 13: typing 12's document must be refused as well.
    openCustomer(form, 13);
    dialogs.requests.clear();
    fill(&form, QStringLiteral("EdtCnpj"), QStringLiteral("11444777000161"));
    QTest::mouseClick(form.Controls()->EdtFantasia, Qt::LeftButton);
    EXPECT_EQ(dialogs.texts(), QStringList { message });
    // After the refusal the field is back to 13's stored document, so an invalid value cannot stay
    // on the screen.
    EXPECT_EQ(form.Controls()->EdtCnpj->text(), kDoc13) << "the stored document is back";
    EXPECT_EQ(focusName(), QStringLiteral("EdtCnpj"));
}

// Each case breaks one part of an otherwise complete new customer and expects the listed messages,
// the focus on the field named, the form still in insert mode and no new rows.
TEST_F(CustomerForm, Save_ShowsTheMessagesOfTheMissingOrWrongFieldsAndStoresNothing)
{
    struct Case {
        const char *name;
        std::function<void(QWidget *)> change;
        QStringList messages;
        const char *focus;
    };
    // Builds a case's change step that fills one field with a text, using fill's clear-and-type
    // behaviour.
    const auto type = [](const char *field, const char *text) {
        return [=](QWidget *form) { fill(form, QString::fromLatin1(field), QString::fromLatin1(text)); };
    };
    // The empty-change case skips fillRequired, and only the first missing field (the document) is
    // reported. An area code of 00 counts as no telephone, and the focus goes to the number.
    // Typing a billing CEP makes the billing street required. The last case breaks every address
    // page and expects one message per page, main first, with the focus on the last failing field.
    const Case cases[] = {
        { "every field empty", {}, { QStringLiteral("Cnpj/Cpf * Não Informado(a)") }, "EdtCnpj" },
        { "only the telephone missing", type("EdtTelefoneNumero", ""),
            { QStringLiteral("Ddd/Telefone Não Informado(a)") }, "EdtTelefoneNumero" },
        { "area code 00", type("EdtTelefoneDDD", "00"), { QStringLiteral("Ddd/Telefone Não Informado(a)") },
            "EdtTelefoneNumero" },
        { "blank e-mail", type("EdtEmail", "   "), { QStringLiteral("e-mail * Não Informado(a)") }, "EdtEmail" },
        { "billing CEP without street", type("EdtEnderCobCep", "86010000"),
            { QStringLiteral("Logradouro * Não Informado(a)") }, "EdtEnderCobLograd" },
        { "main CEP of zeros", type("EdtEnderCep", "00000000"), { QStringLiteral("Cep Não Informado(a)") },
            "EdtEnderCep" },
        { "main CEP cut short", type("EdtEnderCep", "8702"), { QStringLiteral("CEP Inválido") }, "EdtEnderCep" },
        { "state of one letter", type("EdtEnderUF", "p"), { QStringLiteral("UF Inválido") }, "EdtEnderUF" },
        { "state that does not exist", type("EdtEnderUF", "xx"), { QStringLiteral("UF Inválido") }, "EdtEnderUF" },
        { "wrong CNPJ saved from its field", type("EdtCnpj", "06048025000142"), { QStringLiteral("CNPJ Inválido") },
            "EdtCnpj" },
        { "one failure on each address page",
            [&](QWidget *form) {
                type("EdtEnderLogradouro", "")(form);
                type("EdtEnderCobCep", "86010000")(form);
                type("EdtEnderEntCep", "87200000")(form);
                type("EdtEnderEntLograd", "rua entrega")(form);
            },
            { QStringLiteral("Logradouro * Não Informado(a)"), QStringLiteral("Logradouro * Não Informado(a)"),
                QStringLiteral("Número * Não Informado(a)") },
            "EdtEnderEntNumero" },
    };
    // A new form per case, so fields and state from one case do not carry over into the next.
    for (const Case &c : cases) {
        TFrmCliente form;
        showActive(form);
        startNew(form);
        // Without a change, every field is left empty.
        if (c.change) {
            fillRequired(&form);
            c.change(&form);
        }
        dialogs.requests.clear();
        pressOnFocus(Qt::Key_F2);
        EXPECT_EQ(dialogs.texts(), c.messages) << c.name;
        EXPECT_EQ(focusName(), QString::fromLatin1(c.focus)) << c.name;
        EXPECT_EQ(form.State(), TStatePersistent::stInsert) << c.name;
        // Counts stay at the seeded 2 customers and 4 phones, so a refused save writes nothing at
        // all.
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM CLIENTES")), QStringList { QStringLiteral("2") }) << c.name;
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM TELEFONES")), QStringList { QStringLiteral("4") })
            << c.name;
        form.close();
    }
}

// Clearing the billing CEP of an existing customer deletes its stored billing address; main and
// delivery remain.
TEST_F(CustomerForm, Update_EmptyBillingCepDeletesTheStoredBillingAddress)
{
    TFrmCliente form;
    showActive(form);
    openCustomer(form, 12);
    fill(&form, QStringLiteral("EdtEnderCobCep"), QString());
    pressOnFocus(Qt::Key_F2);
    EXPECT_TRUE(dialogs.requests.isEmpty()) << qPrintable(dialogs.texts().join(QLatin1Char('|')));
    EXPECT_EQ(rows(QStringLiteral("SELECT TIPO FROM ENDERECOS WHERE ORIGEM = 1 AND CODIGO = 12 ORDER BY TIPO")),
        (QStringList { QStringLiteral("1"), QStringLiteral("3") }));
}

// A cleared fax is not a deletion: the stored fax row keeps its number while the telephone change
// is saved.
TEST_F(CustomerForm, Update_ClearedFaxKeepsTheStoredFax)
{
    TFrmCliente form;
    showActive(form);
    openCustomer(form, 12);
    // The telephone change below makes this a real save, and the fax row is checked against it.
    fill(&form, QStringLiteral("EdtFaxNumero"), QString());
    fill(&form, QStringLiteral("EdtTelefoneNumero"), QStringLiteral("30309999"));
    pressOnFocus(Qt::Key_F2);
    EXPECT_TRUE(dialogs.requests.isEmpty()) << qPrintable(dialogs.texts().join(QLatin1Char('|')));
    // TIPO 2 keeps 30302020 even though EdtFaxNumero was empty at save time.
    EXPECT_EQ(rows(QStringLiteral(
                  "SELECT TIPO, DDD, TELEFONE FROM TELEFONES WHERE ORIGEM = 1 AND CODIGO = 12 ORDER BY TIPO")),
        (QStringList {
            QStringLiteral("1|44|30309999"), QStringLiteral("2|44|30302020"), QStringLiteral("3|44|999990000") }));
}

// A database error at any step of a save must roll back everything the save had already written.
TEST_F(CustomerForm, FailureInTheMiddleOfASave_LeavesCustomerPhonesAndAddressesAsTheyWere)
{
    // The triggers created below raise this exception to make a chosen insert fail.
    ASSERT_TRUE(TDBConnection::ExecCMDMain(QStringLiteral("CREATE EXCEPTION E_FALHA 'falha simulada'")));
    struct Case {
        const char *table;
        int tipo;
    };
    // The mobile phone comes after the customer and the telephone; the main address after
    // every phone and the delete of the stored one; the delivery address is the last write.
    const Case cases[] = { { "TELEFONES", 3 }, { "ENDERECOS", 1 }, { "ENDERECOS", 3 } };
    // The 7 entries (customer, 3 phones, 3 addresses) are the state every failed save must leave.
    const QStringList before = storedCustomer(12);
    ASSERT_EQ(before.size(), 7);
    for (const Case &c : cases) {
        const QString table = QString::fromLatin1(c.table);
        // The trigger fails only inserts of the given TIPO into the given table, so the earlier
        // writes of the same save happen first and must be undone.
        ASSERT_TRUE(TDBConnection::ExecCMDMain(QStringLiteral("CREATE TRIGGER TR_FALHA FOR ") + table
            + QStringLiteral(" BEFORE INSERT AS BEGIN IF (NEW.TIPO = ") + QString::number(c.tipo)
            + QStringLiteral(") THEN EXCEPTION E_FALHA; END")));
        dialogs.requests.clear();
        TFrmCliente form;
        showActive(form);
        openCustomer(form, 12);
        fill(&form, QStringLiteral("EdtFantasia"), QStringLiteral("nao deve ficar"));
        fill(&form, QStringLiteral("EdtTelefoneNumero"), QStringLiteral("11112222"));
        fill(&form, QStringLiteral("EdtCelularNumero"), QStringLiteral("933334444"));
        fill(&form, QStringLiteral("EdtEnderLogradouro"), QStringLiteral("outra rua"));
        fill(&form, QStringLiteral("EdtEnderCobCep"), QString());
        fill(&form, QStringLiteral("EdtEnderEntLograd"), QStringLiteral("outra entrega"));
        pressOnFocus(Qt::Key_F2);
        EXPECT_EQ(dialogs.texts(),
            QStringList { QStringLiteral("O Cliente não foi gravado: o banco de dados recusou a "
                                         "gravação.\n\nNenhuma alteração foi gravada.") })
            << c.table << c.tipo;
        // After the failure the form stays in update mode with what was typed, so the user can
        // save again.
        EXPECT_EQ(form.State(), TStatePersistent::stUpdate) << "the typed values stay to try again";
        EXPECT_EQ(storedCustomer(12), before) << c.table << c.tipo;
        form.close();
        // Dropping the trigger lets the next case create one with the same name on another table.
        ASSERT_TRUE(TDBConnection::ExecCMDMain(QStringLiteral("DROP TRIGGER TR_FALHA")));
    }

    // A new customer is not left without its address either.
    ASSERT_TRUE(TDBConnection::ExecCMDMain(
        QStringLiteral("CREATE TRIGGER TR_FALHA FOR ENDERECOS BEFORE INSERT AS BEGIN EXCEPTION E_FALHA; END")));
    // Every address insert fails here: the new customer row and its phone must not remain either.
    TFrmCliente form;
    showActive(form);
    startNew(form);
    fillRequired(&form);
    dialogs.requests.clear();
    pressOnFocus(Qt::Key_F2);
    // Only the count of dialogs is checked, not the text; the counts below show nothing was kept.
    EXPECT_EQ(dialogs.texts().size(), 1) << qPrintable(dialogs.texts().join(QLatin1Char('|')));
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM CLIENTES")), QStringList { QStringLiteral("2") });
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM TELEFONES")), QStringList { QStringLiteral("4") });
}

// Each field filters what is typed: digits only, a length limit, forced case or a mask.
TEST_F(CustomerForm, Typing_KeepsOnlyWhatEachFieldTakes)
{
    TFrmCliente form;
    showActive(form);
    // The key field drops the letter, keeping only the digits 12.
    QTest::keyClicks(form.EdtPrimaryKey(), QStringLiteral("1a2"));
    EXPECT_EQ(form.EdtPrimaryKey()->text(), QStringLiteral("12"));
    // Clearing the key is needed because startNew expects an empty key field.
    form.EdtPrimaryKey()->clear();
    startNew(form);
    struct Case {
        const char *field;
        QString typed;
        QString kept;
    };
    // name60 has 60 UTF-16 units: a quote, an accented letter, double quotes, an emoji counting as
    // two, and 43 x characters.
    const QString name60 = QStringLiteral("d'ávila \"bar\" 😀 ") + QString(43, QLatin1Char('x'));
    // The telephone keeps 15 of 16 digits, the DDD and the CEP lose their letters, the UF keeps
    // only letters and uppercases them, the e-mail and profile fields are lowercased, and the
    // trade name is uppercased whole.
    const Case cases[] = {
        { "EdtTelefoneNumero", QStringLiteral("1234567890123456"), QStringLiteral("123456789012345") },
        { "EdtTelefoneDDD", QStringLiteral("4a4"), QStringLiteral("44") },
        { "EdtEnderUF", QStringLiteral("1a"), QStringLiteral("A") },
        { "EdtEnderCep", QStringLiteral("87a020000"), QStringLiteral("87.020-000") },
        { "EdtEmail", QStringLiteral("COMPRAS@LOJA.COM"), QStringLiteral("compras@loja.com") },
        { "EdtFacebook", QStringLiteral("Loja.Oficial"), QStringLiteral("loja.oficial") },
        { "EdtFantasia", name60, name60.toUpper() },
    };
    for (const Case &c : cases) {
        fill(&form, QString::fromLatin1(c.field), c.typed);
        EXPECT_EQ(edit(&form, QString::fromLatin1(c.field))->text(), c.kept) << c.field;
    }
}

// Quotes, an accented letter and an emoji must reach the database intact, uppercased, in both name
// columns.
TEST_F(CustomerForm, NamesWithQuotesAndEmoji_AreStoredWhole)
{
    const QString name = QStringLiteral("d'ávila \"bar\" 😀 ") + QString(43, QLatin1Char('x'));
    TFrmCliente form;
    showActive(form);
    startNew(form);
    fillRequired(&form);
    fill(&form, QStringLiteral("EdtFantasia"), name);
    fill(&form, QStringLiteral("EdtRazaoSocial"), name);
    pressOnFocus(Qt::Key_F2);
    EXPECT_TRUE(dialogs.requests.isEmpty()) << qPrintable(dialogs.texts().join(QLatin1Char('|')));
    // Code 14 is the next sequence value; the two columns are joined by rows() with '|'.
    EXPECT_EQ(rows(QStringLiteral("SELECT FANTASIA, RAZAO_SOCIAL FROM CLIENTES WHERE CLIENTE = 14")),
        QStringList { name.toUpper() + QLatin1Char('|') + name.toUpper() });
}

// Checks the focus paths: Enter inside the observations, Tab out of them, returning to the main
// address page, and Enter in the billing UF.
TEST_F(CustomerForm, Navigation_ObservationsAndTheMainAddressPageLeadToTheMainCep)
{
    TFrmCliente form;
    showActive(form);
    openCustomer(form, 12);
    Ui::TFrmCliente *ui = form.Controls();
    // Enter in the observations is a new line there.
    QTest::mouseClick(ui->EdtObservacoes->viewport(), Qt::LeftButton);
    // Ctrl+End puts the cursor after the stored text, so the new line is appended.
    QTest::keyClick(ui->EdtObservacoes, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(ui->EdtObservacoes, Qt::Key_Return);
    typeText(ui->EdtObservacoes, QStringLiteral("e a tarde"));
    EXPECT_EQ(ui->EdtObservacoes->toPlainText(), QStringLiteral("entrega pela manha\ne a tarde"));
    EXPECT_EQ(focusName(), QStringLiteral("EdtObservacoes"));
    // Tab leaves the observations for the main CEP, with its text selected so typing replaces it.
    pressOnFocus(Qt::Key_Tab);
    EXPECT_EQ(focusName(), QStringLiteral("EdtEnderCep"));
    EXPECT_EQ(ui->EdtEnderCep->selectedText(), ui->EdtEnderCep->text());

    // fill itself would switch to the page that holds EdtEnderEntNumero; the explicit click checks
    // the tab click first.
    clickPage(&form, 1);
    fill(&form, QStringLiteral("EdtEnderEntNumero"), QStringLiteral("32"));
    // Bringing page 0 back to the front puts the focus in the main CEP.
    clickPage(&form, 0);
    EXPECT_EQ(focusName(), QStringLiteral("EdtEnderCep"));

    // Enter in the billing state saves.
    fill(&form, QStringLiteral("EdtEnderCobUF"), QStringLiteral("sp"));
    // Enter in the billing UF saves, with the observations' new line included, and clears the
    // form.
    pressOnFocus(Qt::Key_Return);
    EXPECT_TRUE(dialogs.requests.isEmpty()) << qPrintable(dialogs.texts().join(QLatin1Char('|')));
    EXPECT_EQ(form.State(), TStatePersistent::stEmpty);
    EXPECT_EQ(rows(QStringLiteral("SELECT ENDER_UF FROM ENDERECOS WHERE TIPO = 2 AND CODIGO = 12")),
        QStringList { QStringLiteral("SP") });
    EXPECT_EQ(rows(QStringLiteral("SELECT OBSERVACOES FROM CLIENTES WHERE CLIENTE = 12")),
        QStringList { QStringLiteral("entrega pela manha\ne a tarde") });
}

// F1 opens the lookup; choosing a customer there loads it into the form in update mode.
TEST_F(CustomerForm, ConsultKey_LoadsTheCustomerChosenInTheLookup)
{
    TFrmCliente form;
    showActive(form);
    // Searches for TREZE, then moves to the result with Down and picks it with Return.
    NextModal lookup([](QWidget *modal) {
        auto *search = modal->findChild<QLineEdit *>(QStringLiteral("EdtBusca"));
        ASSERT_NE(search, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([modal] { return QApplication::activeWindow() == modal; }));
        QTest::mouseClick(search, Qt::LeftButton);
        QTest::keyClicks(search, QStringLiteral("TREZE"));
        QTest::keyClick(search, Qt::Key_Return);
        pressOnFocus(Qt::Key_Down);
        pressOnFocus(Qt::Key_Return);
    });
    // Blocks until the lookup closes, so the form's state is read afterwards.
    pressOnFocus(Qt::Key_F1);
    ASSERT_TRUE(lookup.seen);
    EXPECT_EQ(form.State(), TStatePersistent::stUpdate);
    EXPECT_EQ(form.EdtPrimaryKey()->text(), QStringLiteral("13"));
    EXPECT_EQ(form.Controls()->EdtFantasia->text(), QStringLiteral("TREZE"));
}

namespace {

// The desktop's "open" program, replaced by one that appends each address it gets to a file.
class BrowserRecorder {
public:
    // Writes an executable xdg-open into directory/bin that appends its arguments as one line to
    // opened.log, then puts that bin first on PATH. The constructor keeps the original PATH so the
    // destructor can restore it.
    explicit BrowserRecorder(const QString &directory)
        : m_log(directory + QStringLiteral("/opened.log"))
        , m_path(qgetenv("PATH"))
    {
        QDir().mkpath(directory + QStringLiteral("/bin"));
        QFile script(directory + QStringLiteral("/bin/xdg-open"));
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        // "$*" joins all arguments, so each call adds exactly one line, and appending with >>
        // keeps every call.
        script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$*\" >> '%1'\n").arg(m_log).toUtf8());
        script.close();
        // Only the owner's permissions are set; the owner's execute bit is what makes the script
        // runnable.
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("PATH", QFile::encodeName(directory + QStringLiteral("/bin")) + ':' + m_path);
    }
    // Restores PATH, so later tests and processes find the real opener again.
    ~BrowserRecorder() { qputenv("PATH", m_path); }

    // Lines of the log in call order, skipping empty ones. Before the first call there is no file,
    // and the result is an empty list.
    QStringList opened() const
    {
        QFile file(m_log);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    QString m_log;
    QByteArray m_path;
};

} // namespace

// Each social button opens its field only when it holds a profile name or an http/https address,
// and refuses everything else with a message.
TEST_F(CustomerForm, SocialButtons_OpenOnlyProfilesAndWebAddresses)
{
    // dir is the fixture's directory; the fake opener and its log live there, so each test starts
    // without a log.
    BrowserRecorder browser(dir.path());
    TFrmCliente form;
    showActive(form);
    startNew(form);
    const QString refused
        = QStringLiteral("Endereço inválido: informe o nome do perfil ou um endereço http:// ou https://.");
    struct Case {
        const char *field;
        const char *button;
        QString typed;
        QString opened;
    };
    const Case cases[] = {
        { "EdtFacebook", "BtnFacebook", QStringLiteral("file:///etc/passwd"), QString() },
        { "EdtInstagram", "BtnInstagram", QStringLiteral("@loja.modas"),
            QStringLiteral("https://www.instagram.com/loja.modas") },
        { "EdtTwitter", "BtnTwitter", QStringLiteral("loja; rm -rf ~"), QString() },
        { "EdtFacebook", "BtnFacebook", QStringLiteral("javascript:alert(1)"), QString() },
        { "EdtFacebook", "BtnFacebook", QStringLiteral("$(reboot)"), QString() },
        { "EdtFacebook", "BtnFacebook", QStringLiteral("https://www.facebook.com/loja.modas"),
            QStringLiteral("https://www.facebook.com/loja.modas") },
        { "EdtTwitter", "BtnTwitter", QStringLiteral("twitter.com/lojamodas"),
            QStringLiteral("https://twitter.com/lojamodas") },
    };
    QStringList expected;
    for (const Case &c : cases) {
        dialogs.requests.clear();
        fill(&form, QString::fromLatin1(c.field), c.typed);
        auto *button = form.findChild<QToolButton *>(QString::fromLatin1(c.button));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        // Accepted cases raise no dialog; refused ones raise exactly the refusal text.
        EXPECT_EQ(dialogs.texts(), c.opened.isEmpty() ? QStringList { refused } : QStringList()) << qPrintable(c.typed);
        if (!c.opened.isEmpty())
            expected << c.opened;
    }
    // The opener runs as a separate process, so this waits up to 20 seconds until as many lines as
    // accepted cases are logged.
    ASSERT_TRUE(QTest::qWaitFor([&] { return browser.opened().size() >= expected.size(); }, 20000));
    // The short extra wait lets a late line from a refused case show up before the exact
    // comparison.
    QTest::qWait(200);
    EXPECT_EQ(browser.opened(), expected);
}

// From the customer lookup, a double-click on a row opens the form on that customer, and the
// lookup stays open after the form closes.
TEST_F(CustomerForm, BrowsingCustomers_DoubleClickOpensTheFormOnThatCustomer)
{
    QString shown;
    bool lookupStaysOpen = false;
    // The outer callback runs in the lookup's modal loop, and the inner NextModal in the form's
    // loop opened from it.
    NextModal browse([&](QWidget *lookup) {
        ASSERT_TRUE(QTest::qWaitFor([lookup] { return QApplication::activeWindow() == lookup; }));
        auto *grid = lookup->findChild<QTableView *>(QStringLiteral("DbgConsultas"));
        ASSERT_NE(grid, nullptr);
        ASSERT_EQ(grid->model()->rowCount(), 2);
        // Records the form's code and trade name, then closes the form with F4.
        NextModal form([&](QWidget *modal) {
            ASSERT_TRUE(QTest::qWaitFor([modal] { return QApplication::activeWindow() == modal; }));
            shown = edit(modal, QStringLiteral("EdtPrimaryKey"))->text() + QLatin1Char(' ')
                + edit(modal, QStringLiteral("EdtFantasia"))->text();
            pressOnFocus(Qt::Key_F4);
        });
        // A double-click is a click and then the double-click event, as the system sends them.
        const QPoint row = grid->visualRect(grid->model()->index(1, 1)).center();
        // Row 1 of the grid is expected to be customer 13, which the shown check below confirms.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, row);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, row);
        EXPECT_TRUE(form.seen);
        lookupStaysOpen = lookup->isVisible();
        // Closing the lookup ends its modal loop, so FrmClientesConsulta returns to the test.
        lookup->close();
    });
    // Blocks while the lookup is open; shown and lookupStaysOpen are set inside the callbacks.
    TFrmConsultas::FrmClientesConsulta(nullptr);
    ASSERT_TRUE(browse.seen);
    EXPECT_EQ(shown, QStringLiteral("13 TREZE"));
    // The lookup was still visible after the form had closed, before the callback closed it.
    EXPECT_TRUE(lookupStaysOpen);
}
