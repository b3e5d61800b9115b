// Every window on the screen of a common laptop (CTest gives the offscreen platform a
// 1366x768 screen): the window fits the screen, no control lies outside its window or
// its panel, no caption, column title or masked field is cut, no grid needs a
// horizontal scroll bar, and the title is the window's own.
// With QVR_SCREENSHOTS set to a folder, each window is also saved there as a picture
// (run it under Xvfb with QT_QPA_PLATFORM=xcb to see the real look).
#include "DatabaseTest.h"
#include "DbaListConfiguracoes.h"
#include "DmoPedido.h"
#include "FrmAguarde.h"
#include "FrmAmbienteTrabalhoSelecao.h"
#include "FrmApresentacao.h"
#include "FrmCfgEmail.h"
#include "FrmCliente.h"
#include "FrmClientesConsulta.h"
#include "FrmCodeListConsulta.h"
#include "FrmDuplicarPedido.h"
#include "FrmEnvironment.h"
#include "FrmEnvironmentSearch.h"
#include "FrmImportacaoQuiveroAdministrativo.h"
#include "FrmLoginServidor.h"
#include "FrmPedido.h"
#include "FrmPedidoEntregas.h"
#include "FrmPedidoItemGrade.h"
#include "FrmPedidoItemVariacao.h"
#include "FrmPedidoRelatorios.h"
#include "FrmProdutosConsulta.h"
#include "FrmProgress.h"
#include "FrmQuiveroRepresentantes.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <memory>

namespace {

// Rows the windows load: lookup tables, one branch, one customer with a phone, two products (a
// sized one and a reference with a variation), and one order with one item. FILIAIS is emptied
// before its single row goes in. The long names, description and seven-digit amounts put wide text
// into the fields the checks measure.
const char *const kFixture[] = {
    "DELETE FROM FILIAIS",
    "INSERT INTO TABELAS (TABELA, DESCRICAO) VALUES (1, 'VAREJO')",
    "INSERT INTO CONDICOES_PAGAMENTO (COND_PGTO, DESCRICAO) VALUES (30, '30 DIAS')",
    "INSERT INTO TIPO_COBRANCA (TIPO_COBRANCA, DESCRICAO) VALUES ('BOL', 'BOLETO')",
    "INSERT INTO FILIAIS (CNPJ_FILIAL, FILIAL, FANTASIA, ATIVO) VALUES ('11.111.111/0001-11', 1, 'MATRIZ', 1)",
    "INSERT INTO TIPOS_ENTREGAS (TIPO_ENTREGA_ID, TIPENT_DESCRICAO) VALUES (1, 'NORMAL')",
    "INSERT INTO CLIENTES (CLIENTE, PESSOA, FANTASIA, RAZAO_SOCIAL, CNPJ, IE, EMAIL, CLIENTE_SITUACAO, LIMITE_TOTAL, "
    "LIMITE_UTILIZADO, LIMITE_DISPONIVEL) VALUES (1, 'J', 'ALFA MODAS E CONFECÇÕES', 'ALFA MODAS E CONFECÇÕES LTDA', "
    "'11.222.333/0001-81', '9023456789', 'compras@alfamodas.com.br', 3, 1250000, 987654.32, 262345.68)",
    "INSERT INTO TELEFONES (TIPO, ORIGEM, CODIGO, DDD, TELEFONE) VALUES (1, 1, 1, 44, '33334444')",
    "INSERT INTO PRODUTOS (PRODUTO, DESCRICAO, UNIDADE, GRADE, REFERENCIA_BASE, ATIVO, GESTOR_ESTOQUE) "
    "VALUES ('TENIS', 'TENIS CORRIDA AMORTECIDO COM PALMILHA EM GEL', 'PR', 'N', 0, 1, 0)",
    "INSERT INTO PRODUTOS_GRADES (PRODUTO, GRADE, TAMANHO) VALUES ('TENIS', 1, '38')",
    "INSERT INTO PRODUTOS_GRADES (PRODUTO, GRADE, TAMANHO) VALUES ('TENIS', 2, '39')",
    "INSERT INTO PRODUTOS_TABELA (PRODUTO, TABELA, VALOR) VALUES ('TENIS', 1, 1299.9)",
    "INSERT INTO PRODUTOS (PRODUTO, DESCRICAO, UNIDADE, GRADE, REFERENCIA, REFERENCIA_BASE, ATIVO, GESTOR_ESTOQUE) "
    "VALUES ('JAQUETA', 'JAQUETA NYLON', 'PC', 'N', 'JAQUETA', 1, 1, 0)",
    "INSERT INTO PRODUTOS (PRODUTO, DESCRICAO, UNIDADE, GRADE, REFERENCIA, DESCRICAO_VARIACAO, REFERENCIA_BASE, ATIVO, "
    "GESTOR_ESTOQUE) VALUES ('JAQUETA-AZ', 'JAQUETA NYLON AZUL', 'PC', 'N', 'JAQUETA', 'Azul Marinho', 0, 1, 0)",
    "INSERT INTO PRODUTOS_GRADES (PRODUTO, GRADE, TAMANHO) VALUES ('JAQUETA-AZ', 1, 'GG')",
    "INSERT INTO PRODUTOS_TABELA (PRODUTO, TABELA, VALOR) VALUES ('JAQUETA-AZ', 1, 1480)",
    "INSERT INTO PEDIDOS (PEDIDO, EMISSAO, ENTREGA, CNPJ_CLIENTE, PER_DESC, QVRADM_SINCRONIZADO, CNPJ_FILIAL, STATUS, "
    "COND_PGTO, TIPO_COBRANCA, TABELA) VALUES (1, '2030-03-01', '2030-04-01', '11.222.333/0001-81', 0, 0, "
    "'11.111.111/0001-11', 0, 30, 'BOL', 1)",
    "INSERT INTO PEDIDOS_ITENS (PEDIDO, SEQUENCIA, PRODUTO, QUANTIDADE, VALOR_UNITARIO, VALOR_TOTAL) "
    "VALUES (1, 1, 'TENIS', 2, 1299.9, 2599.8)",
};

// A child's rectangle in its window's coordinates.
QRect inWindow(const QWidget *child)
{
    // Maps the child's origin to its top-level window and keeps its size.
    return QRect(child->mapTo(child->window(), QPoint(0, 0)), child->size());
}

// Children a scroll area scrolls (its viewport's content) may lie beyond its edge.
bool scrolled(const QWidget *child)
{
    // Walks up from the child's parent toward the window. If any ancestor is the viewport of a
    // scroll area, the child is scrolled content. For a widget set into a QScrollArea, the first
    // step already finds the viewport, so that widget and everything inside it are skipped.
    for (const QWidget *parent = child->parentWidget(); parent && !parent->isWindow(); parent = parent->parentWidget()) {
        if (const auto *area = qobject_cast<const QAbstractScrollArea *>(parent->parentWidget())) {
            if (area->viewport() == parent)
                return true;
        }
    }
    return false;
}

QString describe(const QWidget *widget)
{
    // Names a widget by its objectName, or by its class when it has none, and adds the visible
    // caption for labels, buttons and group boxes, so a fault names what the user sees.
    const QString name = widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                                        : widget->objectName();
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return name + QStringLiteral(" \"") + label->text() + QLatin1Char('"');
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        return name + QStringLiteral(" \"") + button->text() + QLatin1Char('"');
    if (const auto *group = qobject_cast<const QGroupBox *>(widget))
        return name + QStringLiteral(" \"") + group->title() + QLatin1Char('"');
    return name;
}

// Every fault a person would see on the screen, one line each.
// Lists of many columns (lookups, the orders list) may scroll sideways; the grids of
// a window marked `wholeGrids` may not.
QStringList layoutFaults(QWidget *window, bool wholeGrids)
{
    QStringList faults;
    const QScreen *screen = window->screen();
    // Compares the frame, title bar included, with the screen's available area, so a window hidden
    // partly behind a task bar counts as too big.
    if (!screen->availableGeometry().contains(window->frameGeometry()))
        faults << QStringLiteral("the window (%1x%2) does not fit the screen").arg(window->width()).arg(window->height());
    for (QWidget *child : window->findChildren<QWidget *>()) {
        // Child windows, hidden widgets and scrolled content are not checked here.
        if (child->isWindow() || !child->isVisibleTo(window) || scrolled(child))
            continue;
        const QWidget *parent = child->parentWidget();
        // Checks the geometry, in the parent's coordinates, against the parent's own rectangle.
        if (!QRect(QPoint(0, 0), parent->size()).contains(child->geometry()))
            faults << describe(child) + QStringLiteral(" lies outside ") + describe(parent);
        // Also checks against the whole window, which catches a child that fits its parent while
        // the parent itself overflows.
        if (!QRect(QPoint(0, 0), window->size()).contains(inWindow(child)))
            faults << describe(child) + QStringLiteral(" lies outside the window");
        // A caption narrower than it needs is cut. Push and tool buttons are only
        // as wide as their text needs: the style's wider minimum is no cut.
        auto *button = qobject_cast<QAbstractButton *>(child);
        const bool pushed = qobject_cast<QPushButton *>(child) || qobject_cast<QToolButton *>(child);
        if (button && pushed && !button->text().isEmpty()) {
            // Measures the caption without '&', the mnemonic marker that is not drawn.
            int text = button->fontMetrics().horizontalAdvance(QString(button->text()).remove(QLatin1Char('&')));
            const auto *tool = qobject_cast<QToolButton *>(child);
            // Text under the icon needs the wider of the two. Text beside an icon adds the icon's
            // width plus 4 pixels. Example: text 60 and icon 16 give 80, so the button must be at
            // least 84 wide once the 4-pixel margin is added.
            if (tool && tool->toolButtonStyle() == Qt::ToolButtonTextUnderIcon)
                text = qMax(text, tool->iconSize().width());
            else if (!button->icon().isNull() && !(tool && tool->toolButtonStyle() == Qt::ToolButtonTextOnly))
                text += button->iconSize().width() + 4;
            if (text + 4 > button->width())
                faults << describe(child) + QStringLiteral(" is cut (%1 of %2 pixels)").arg(button->width()).arg(text + 4);
        }
        // Non-wrapping, non-empty labels other than TElidedLabel, check and radio buttons with
        // text, and titled group boxes must be as wide as their minimumSizeHint and as tall as one
        // line of their font.
        const bool captioned = (qobject_cast<QLabel *>(child) && !qobject_cast<QLabel *>(child)->wordWrap()
                                && !qobject_cast<QLabel *>(child)->text().isEmpty()
                                && !child->inherits("TElidedLabel"))
            || (button && !pushed && !button->text().isEmpty())
            || (qobject_cast<QGroupBox *>(child) && !qobject_cast<QGroupBox *>(child)->title().isEmpty());
        if (captioned && child->width() < child->minimumSizeHint().width())
            faults << describe(child) + QStringLiteral(" is cut (%1 of %2 pixels)")
                                            .arg(child->width())
                                            .arg(child->minimumSizeHint().width());
        if (captioned && child->height() < child->fontMetrics().height())
            faults << describe(child) + QStringLiteral(" is cut in height (%1 of %2 pixels)")
                                            .arg(child->height())
                                            .arg(child->fontMetrics().height());
        // A field shows its whole text, a masked one its whole mask filled with digits
        // (a whole CNPJ, CEP or date).
        if (auto *edit = qobject_cast<QLineEdit *>(child); edit && edit->echoMode() == QLineEdit::Normal) {
            QString shown = edit->displayText();
            if (!edit->inputMask().isEmpty()) {
                // A fresh edit with the same mask shows the mask's literals and blanks. Blanks
                // shown as '_' become '0', so the width measured is that of a filled value.
                QLineEdit probe;
                probe.setInputMask(edit->inputMask());
                shown = probe.displayText().replace(QLatin1Char('_'), QLatin1Char('0'));
            }
            const int text = edit->fontMetrics().horizontalAdvance(shown);
            const QMargins margins = edit->textMargins();
            const int frame = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit) : 0;
            // QLineEdit keeps two pixels each side between frame and text.
            const int room = edit->width() - 2 * frame - 4 - margins.left() - margins.right();
            if (text > room)
                faults << describe(child) + QStringLiteral(" cuts its text (%1 of %2 pixels)").arg(room).arg(text);
        }
        if (auto *grid = qobject_cast<QTableView *>(child)) {
            QHeaderView *header = grid->horizontalHeader();
            for (int section = 0; section < header->count(); ++section) {
                // Hidden or zero-width columns show no title and are skipped.
                if (header->isSectionHidden(section) || header->sectionSize(section) == 0)
                    continue;
                const QString title = grid->model()->headerData(section, Qt::Horizontal).toString();
                if (header->sectionSize(section) < header->sectionSizeHint(section))
                    faults << describe(child) + QStringLiteral(" cuts the title \"") + title
                            + QStringLiteral("\" (%1 of %2 pixels)")
                                  .arg(header->sectionSize(section))
                                  .arg(header->sectionSizeHint(section));
            }
            // A scroll bar maximum above 0 means the columns are wider than the viewport.
            if (wholeGrids && grid->horizontalScrollBar()->maximum() > 0)
                faults << describe(child) + QStringLiteral(" needs a horizontal scroll bar");
        }
    }
    return faults;
}

// A window opened as the program opens it, with its title as the user reads it.
struct Screen
{
    // The window title expected, also used to name failures and screenshot files.
    const char *title;
    // Builds the window as the program would, including any key or data set before showing.
    std::function<std::unique_ptr<QWidget>()> open;
    // When true, the window's grids must fit without a horizontal scroll bar.
    bool wholeGrids = false;
    // Checks of its own on the laid-out window.
    std::function<void(QWidget *)> alsoCheck = {};
};

class ScreenLayout : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // When the base setup failed fatally, no database is there to fill.
        if (HasFatalFailure())
            return;
        for (const char *sql : kFixture)
            ASSERT_TRUE(TDBConnection::ExecCMDMain(QString::fromUtf8(sql))) << sql;
        // Default price table 1, the only one the fixture inserts.
        connection.SetPriceTableDefault(1);
        // ReleaseInstance is called here and in TearDown, so each test starts and ends with no
        // TDbaListConfiguracoes instance left from another test.
        TDbaListConfiguracoes::ReleaseInstance();
        const QString expected = qEnvironmentVariable("QVR_TEST_SCREEN");
        const QSize size = QGuiApplication::primaryScreen()->size();
        // When QVR_TEST_SCREEN is set, for example to "1366x768", the primary screen must have
        // that size. This stops a run on a different screen from passing quietly.
        if (!expected.isEmpty()) {
            ASSERT_EQ(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()), expected);
        }
    }

    void TearDown() override
    {
        TDbaListConfiguracoes::ReleaseInstance();
        DatabaseTest::TearDown();
    }

    // Shows the window, lets it lay out, then lists what is wrong with it.
    void check(const Screen &screen)
    {
        // Tags every failure below with the window's title.
        SCOPED_TRACE(screen.title);
        std::unique_ptr<QWidget> window = screen.open();
        ASSERT_NE(window, nullptr);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // A short wait after exposure lets queued layout and resize events run before anything is
        // measured.
        QTest::qWait(50);
        EXPECT_EQ(window->windowTitle(), QString::fromUtf8(screen.title));
        // Comparing with an empty list prints every fault found in a single failure.
        EXPECT_EQ(layoutFaults(window.get(), screen.wholeGrids), QStringList());
        if (screen.alsoCheck)
            screen.alsoCheck(window.get());
        const QString folder = qEnvironmentVariable("QVR_SCREENSHOTS");
        if (!folder.isEmpty()) {
            const QSize size = window->screen()->size();
            // Names each picture "<width>x<height> <title>.png", with ':' removed from titles such
            // as "Produto: TENIS", a character some file systems reject.
            window->grab().save(QDir(folder).filePath(QStringLiteral("%1x%2 %3.png")
                                                          .arg(size.width())
                                                          .arg(size.height())
                                                          .arg(QString::fromUtf8(screen.title).remove(QLatin1Char(':')))));
        }
        // Hidden, not closed: the main window would ask before closing.
        window->hide();
    }
};

template<typename Form>
std::unique_ptr<QWidget> plain()
{
    // Default-constructs the form, for windows that need nothing set before showing.
    return std::make_unique<Form>();
}

TEST_F(ScreenLayout, StartAndFrameworkWindows_FitWhole)
{
    for (const Screen &screen : {
             Screen{"Quivero Daduzeze", plain<TFrmQuiveroRepresentantes>},
             Screen{"Quivero Representante", plain<TFrmApresentacao>},
             Screen{"Selecionar Ambiente de Trabalho", plain<TFrmAmbienteTrabalhoSelecao>},
             Screen{"Consultar Ambiente de Trabalho",
                    [] {
                        auto form = std::make_unique<TFrmEnvironmentSearch>();
                        form->SetIsLoadData(true);
                        return std::unique_ptr<QWidget>(std::move(form));
                    }},
             Screen{"Ambiente de Trabalho",
                    [] {
                        auto form = std::make_unique<TFrmEnvironment>();
                        // Key 1 set before showing loads the customer or environment row, so its
                        // fields hold real values.
                        form->SetPrimaryKey(qint64(1));
                        return std::unique_ptr<QWidget>(std::move(form));
                    }},
             Screen{"Atualizando a Base de Dados", plain<TFrmProgress>},
             Screen{"Aguarde",
                    [] {
                        auto wait = std::make_unique<TFrmAguarde>(nullptr);
                        wait->SetText(QStringLiteral("Conectando Servidor. Aguarde..."));
                        return std::unique_ptr<QWidget>(std::move(wait));
                    }},
         })
        check(screen);
}

TEST_F(ScreenLayout, LookupWindows_FitWhole)
{
    for (const Screen &screen : {
             Screen{"Clientes", plain<TFrmClientesConsulta>},
             Screen{"Produtos", plain<TFrmProdutosConsulta>},
             Screen{"Condições de Pagamento", plain<TFrmCondicaoPagamentoConsulta>},
             Screen{"Tipos de Cobrança", plain<TFrmTiposCobrancaConsulta>},
             Screen{"Tabelas de Preços", plain<TFrmTabelasConsulta>},
         })
        check(screen);
}

TEST_F(ScreenLayout, CustomerSyncAndMailWindows_FitWhole)
{
    for (const Screen &screen : {
             Screen{"Cliente",
                    [] {
                        auto form = std::make_unique<TFrmCliente>();
                        form->SetPrimaryKey(qint64(1));
                        return std::unique_ptr<QWidget>(std::move(form));
                    }},
             Screen{"Login Servidor", plain<TFrmLoginServidor>},
             Screen{"Importação Quivero Administrativo", plain<TFrmImportacaoQuiveroAdministrativo>},
             Screen{"Configuração de e-mail", plain<TFrmCfgEmail>},
         })
        check(screen);
}

TEST_F(ScreenLayout, OrderWindows_FitWhole)
{
    for (const Screen &screen : {
             Screen{"Pedido",
                    [] {
                        // Loads order 1 with its item. Its grids must fit whole, and alsoCheck
                        // compares the product grid's columns with its viewport.
                        auto form = std::make_unique<TFrmPedido>();
                        form->SetPrimaryKey(qint64(1));
                        return std::unique_ptr<QWidget>(std::move(form));
                    },
                    true,
                    [](QWidget *window) {
                        // No empty strip beside "Dias" while the description is cut.
                        auto *grid = window->findChild<QTableView *>(QStringLiteral("DbgProdutos"));
                        ASSERT_NE(grid, nullptr);
                        // The columns together fill exactly the grid's visible width.
                        EXPECT_EQ(grid->horizontalHeader()->length(), grid->viewport()->width());
                    }},
             Screen{"Relatório de Pedidos", plain<TFrmPedidoRelatorios>},
             Screen{"Pedido | Entregas",
                    [] {
                        auto form = std::make_unique<TFrmPedidoEntregas>();
                        form->SetPedidoID(1);
                        return std::unique_ptr<QWidget>(std::move(form));
                    }},
             Screen{"Duplicar Pedido Nº 1",
                    [] {
                        auto form = std::make_unique<TFrmDuplicarPedido>();
                        form->SetCodigoPedido(1);
                        return std::unique_ptr<QWidget>(std::move(form));
                    }},
         })
        check(screen);
}

TEST_F(ScreenLayout, ItemDialogs_FitWhole)
{
    // The dialogs work on the data module of an open order form.
    TFrmPedido order;
    // The order is loaded and shown first, because both dialogs take it as parent and work on its
    // data.
    order.SetPrimaryKey(qint64(1));
    order.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&order));
    for (const Screen &screen : {
             Screen{"Produto: TENIS",
                    [&order] {
                        // Sets order 1, item 1, product TENIS with its two sizes, branch 1, table
                        // 1 and the item's unit price.
                        auto dialog = std::make_unique<TFrmPedidoItemGrade>(&order);
                        dialog->SetPedido(1);
                        dialog->SetSequencia(1);
                        dialog->SetProduto(QStringLiteral("TENIS"));
                        dialog->SetCodigoFilial(1);
                        dialog->SetCodigoTabela(1);
                        dialog->SetUpdate(true);
                        dialog->SetValorUnitario(1299.9);
                        return std::unique_ptr<QWidget>(std::move(dialog));
                    },
                    true},
             Screen{"Referência: JAQUETA",
                    [&order] {
                        // Opens the variation dialog for reference JAQUETA, whose one variation
                        // carries a long description.
                        auto dialog = std::make_unique<TfrmPedidoItemVariacao>(&order);
                        dialog->SetPedidoID(1);
                        dialog->SetItemID(QStringLiteral("JAQUETA"));
                        dialog->SetTabelaID(1);
                        dialog->SetFilialID(1);
                        return std::unique_ptr<QWidget>(std::move(dialog));
                    },
                    true},
         })
        check(screen);
    order.close();
}

} // namespace
