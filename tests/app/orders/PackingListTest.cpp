/*
 * Drives the order form's packing-list action (F8, the BtnRomaneio button and the ActRomaneio
 * action) and its confirmation e-mail end to end, against a seeded database and a temporary
 * program folder, and checks the resulting PDFs with poppler command-line tools. The PackingList
 * fixture loads the kFixture rows and swaps TFrmPedido::PackingListOpener for a recorder, so each
 * file the form would show lands in `opened`; TearDown restores the hook. storeOrder and
 * storePhoto add the data a test needs before open() loads the order. Helpers run pdftotext,
 * pdfinfo and pdfimages and parse their output into text, page counts, image sizes and word boxes.
 * Some tests call TRomaneioPedido::Gerar directly with a fixed time so the file name is known.
 * ConfirmationEmail adds a loopback SMTP server that requires login, a copy of the shipped HTML
 * template, and InputAnswers to fill the input boxes that sending opens, then inspects what the
 * server received.
 */
#include "DataSetVirtual.h"
#include "DbaListPedidos.h"
#include "DialogRecorder.h"
#include "NextModal.h"
#include "OrderDocument.h"
#include "SmtpTestServer.h"
#include "FrmPedido.h"
#include "OrderFormFixture.h"
#include "RomaneioPedido.h"
#include "ui_FrmPedido.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QInputDialog>
#include <QJsonArray>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// Rows loaded by SetUpWith before each test. They are a price table, payment condition 30, a
// billing type, a delivery type, configuration 7 (whose text the first test expects under the
// representative's name), customer 1 with phone and address, and three products. FILIAIS is
// emptied first, so the inserted branch is the only one. The shirt and cap have sizes (GRADE 'S'):
// three for the shirt, one for the cap. The shoes have none ('N'). The shirt's long description is
// the one expected to wrap.
const char *const kFixture[] = {
    "DELETE FROM FILIAIS",
    "INSERT INTO TABELAS (TABELA, DESCRICAO) VALUES (1, 'VAREJO')",
    "INSERT INTO CONDICOES_PAGAMENTO (COND_PGTO, DESCRICAO) VALUES (30, '30/60/90 DIAS')",
    "INSERT INTO TIPO_COBRANCA (TIPO_COBRANCA, DESCRICAO) VALUES ('BOL', 'BOLETO')",
    "INSERT INTO FILIAIS (CNPJ_FILIAL, FILIAL, FANTASIA, ENDERECO, TELEFONES, EMAIL, HOST, ATIVO) VALUES "
    "('22.222.222/0001-22', 2, 'FILIAL SUL', 'AV BRASIL, 500', '(51) 3333-4444', 'sul@fabrica.com.br', "
    "'www.fabrica.com.br', 1)",
    "INSERT INTO TIPOS_ENTREGAS (TIPO_ENTREGA_ID, TIPENT_DESCRICAO) VALUES (1, 'NORMAL')",
    "UPDATE OR INSERT INTO CONFIGURACOES (CONFIG, TEXTOS) VALUES (7, 'JOAO REPRESENTANTE') MATCHING (CONFIG)",
    "INSERT INTO CLIENTES (CLIENTE, PESSOA, FANTASIA, RAZAO_SOCIAL, CNPJ, CLIENTE_SITUACAO, LIMITE_TOTAL, CONTATO, "
    "EMAIL) VALUES (1, 'J', 'ALFA', 'ALFA MODAS LTDA', '11.222.333/0001-81', 1, 0, 'MARIA', 'compras@alfa.com.br')",
    "INSERT INTO TELEFONES (TIPO, ORIGEM, CODIGO, DDD, TELEFONE) VALUES (1, 1, 1, 11, '5555-1234')",
    "INSERT INTO ENDERECOS (TIPO, ORIGEM, CODIGO, ENDER_LOGRAD, ENDER_NUMERO, ENDER_COMPLEM, ENDER_BAIRRO, "
    "ENDER_NOME_CIDADE, ENDER_UF, ENDER_CEP) VALUES (1, 1, 1, 'RUA DAS FLORES', '100', 'SALA 2', 'CENTRO', "
    "'CAMPINAS', 'SP', '13010-000')",
    "INSERT INTO PRODUTOS (PRODUTO, DESCRICAO, UNIDADE, GRADE, REFERENCIA_BASE, ATIVO) "
    "VALUES ('CAMISETA', 'CAMISETA BASICA MANGA CURTA EM MALHA PENTEADA', 'PC', 'S', 0, 1)",
    "INSERT INTO PRODUTOS (PRODUTO, DESCRICAO, UNIDADE, GRADE, REFERENCIA_BASE, ATIVO) "
    "VALUES ('BONE', 'BONE ABA RETA', 'UN', 'S', 0, 1)",
    "INSERT INTO PRODUTOS (PRODUTO, DESCRICAO, UNIDADE, GRADE, REFERENCIA_BASE, ATIVO) "
    "VALUES ('TENIS', 'TENIS CORRIDA', 'PR', 'N', 0, 1)",
    "INSERT INTO PRODUTOS_GRADES (PRODUTO, GRADE, TAMANHO) VALUES ('CAMISETA', 1, 'PP')",
    "INSERT INTO PRODUTOS_GRADES (PRODUTO, GRADE, TAMANHO) VALUES ('CAMISETA', 2, 'MEDIO')",
    "INSERT INTO PRODUTOS_GRADES (PRODUTO, GRADE, TAMANHO) VALUES ('CAMISETA', 3, 'XGG')",
    "INSERT INTO PRODUTOS_GRADES (PRODUTO, GRADE, TAMANHO) VALUES ('BONE', 1, 'UNICO')",
    "INSERT INTO PRODUTOS_TABELA (PRODUTO, TABELA, VALOR) VALUES ('CAMISETA', 1, 1234.5)",
    "INSERT INTO PRODUTOS_TABELA (PRODUTO, TABELA, VALOR) VALUES ('BONE', 1, 20)",
    "INSERT INTO PRODUTOS_TABELA (PRODUTO, TABELA, VALOR) VALUES ('TENIS', 1, 300)",
};

const QString kBranchCnpj = QStringLiteral("22.222.222/0001-22");

// Output of a poppler tool; empty when it fails.
QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // Waits up to 30 s. A timeout or a non-zero exit records a non-fatal gtest failure with the
    // tool's stderr and yields an empty string, so the caller's own checks then fail on empty
    // text.
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        ADD_FAILURE() << qPrintable(program) << " failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString pdfText(const QString &file)
{
    // -layout keeps columns on their rows, which the regex checks below rely on (for example, the
    // partial total followed on the next line by the size sums); "-" sends the text to stdout.
    return run(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), file, QStringLiteral("-") });
}

int pdfPages(const QString &file)
{
    // pdfinfo prints a "Pages:" line. The result is -1 when that line is missing, which includes
    // the case where the tool failed and run returned empty text.
    const QRegularExpressionMatch match
        = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(run(QStringLiteral("pdfinfo"), { file }));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// The pictures of the document as "<width>x<height>".
QStringList pdfImages(const QString &file)
{
    QStringList sizes;
    // pdfimages -list prints two header lines (column names and a rule) before one row per image,
    // and in each row the fourth and fifth columns are width and height. Rows with fewer than five
    // columns are skipped, so a failed run gives an empty list.
    const QStringList lines = run(QStringLiteral("pdfimages"), { QStringLiteral("-list"), file })
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines.mid(2)) {
        const QStringList columns = line.simplified().split(QLatin1Char(' '));
        if (columns.size() > 4)
            sizes << columns.at(3) + QLatin1Char('x') + columns.at(4);
    }
    return sizes;
}

// One word from pdftotext -bbox: its text and vertical extent in points, with y growing downwards.
struct Word {
    QString text;
    double yMin;
    double yMax;
};

// Each page's words with their top and bottom edges, in points from the top of the page.
std::vector<std::vector<Word>> pdfWords(const QString &file, double &pageHeight)
{
    std::vector<std::vector<Word>> pages;
    // -bbox writes an HTML-like listing of <page> and <word> elements. The regex matches either
    // one: capture 1 is a page's height, captures 2 to 4 a word's yMin, yMax and text. A page
    // match starts a new inner vector and overwrites pageHeight, so the caller receives the last
    // page's height. Words met before the first page are dropped.
    const QString html = run(QStringLiteral("pdftotext"), { QStringLiteral("-bbox"), file, QStringLiteral("-") });
    static const QRegularExpression token(
        QStringLiteral("<page width=\"[\\d.]+\" height=\"([\\d.]+)\">|<word xMin=\"[\\d.]+\" yMin=\"([\\d.]+)\" "
                       "xMax=\"[\\d.]+\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    for (auto it = token.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        if (!match.captured(1).isEmpty()) {
            pageHeight = match.captured(1).toDouble();
            pages.emplace_back();
        } else if (!pages.empty()) {
            pages.back().push_back({ match.captured(4), match.captured(2).toDouble(), match.captured(3).toDouble() });
        }
    }
    return pages;
}

QByteArray pngPhoto(const QColor &color)
{
    // 48×48 matches the IMAGEM48X48 column the photo is stored in and the "48x48" size the first
    // test expects from pdfimages.
    QImage image(48, 48, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Packing-list fixture: the order form from OrderFormFixture plus a recording opener, helpers that
// store an order, a product photo or a logo, and the folder and file queries the tests check.
class PackingList : public OrderFormFixture {
protected:
    void SetUp() override
    {
        SetUpWith(kFixture);
        // PackingListOpener is a static hook shared by every form. The previous one is kept so
        // TearDown can put it back for later tests. The lambda only records the path, so no viewer
        // starts.
        m_previousOpener = TFrmPedido::PackingListOpener;
        TFrmPedido::PackingListOpener = [this](const QString &file) { opened << file; };
    }

    void TearDown() override
    {
        // The installed lambda captures this, so the hook is put back before this fixture goes
        // away.
        TFrmPedido::PackingListOpener = m_previousOpener;
        OrderFormFixture::TearDown();
    }

    // Order 57: two shirts by size at 1.234,50, a cap, a pair of shoes without sizes, 10 % off.
    static void storeOrder(int pedido = 57, const QString &observacoes = QStringLiteral("ENTREGAR NA LOJA"))
    {
        // Binds the order number and the observations, which may be null or contain CRLF (see the
        // long-order tests). An ASSERT here only returns from this helper, so callers carry on
        // after a failed insert.
        QSqlQuery insert(TDBConnection::Instance()->GetDbxQuiveroRepres());
        insert.prepare(QStringLiteral(
            "INSERT INTO PEDIDOS (PEDIDO, EMISSAO, ENTREGA, CNPJ_CLIENTE, COND_PGTO, TIPO_COBRANCA, TABELA, VENDEDOR, "
            "PER_DESC, OBSERVACOES, QVRADM_PEDIDO, QVRADM_ORCAMENTO, QVRADM_SINCRONIZADO, CNPJ_FILIAL, STATUS, "
            "TIPO_ENTREGA) VALUES (?, '2026-03-09', CURRENT_DATE + 5, '11.222.333/0001-81', 30, 'BOL', 1, 7, 10, ?, "
            "0, 0, 0, '22.222.222/0001-22', 0, 1)"));
        insert.addBindValue(pedido);
        insert.addBindValue(observacoes);
        ASSERT_TRUE(insert.exec());
        exec(QStringLiteral("INSERT INTO PEDIDOS_ITENS (PEDIDO, SEQUENCIA, PRODUTO, QUANTIDADE, VALOR_UNITARIO, "
                            "VALOR_TOTAL) VALUES (%1, 1, 'CAMISETA', 5, 1234.5, 6172.5)")
                 .arg(pedido));
        exec(QStringLiteral("INSERT INTO PEDIDOS_ITENS_GRADE (PEDIDO, SEQUENCIA, PRODUTO, GRADE, QUANTIDADE, "
                            "VALOR_UNITARIO) VALUES (%1, 1, 'CAMISETA', 1, 2, 0)")
                 .arg(pedido));
        exec(QStringLiteral("INSERT INTO PEDIDOS_ITENS_GRADE (PEDIDO, SEQUENCIA, PRODUTO, GRADE, QUANTIDADE, "
                            "VALOR_UNITARIO) VALUES (%1, 1, 'CAMISETA', 3, 3, 0)")
                 .arg(pedido));
        exec(QStringLiteral("INSERT INTO PEDIDOS_ITENS (PEDIDO, SEQUENCIA, PRODUTO, QUANTIDADE, VALOR_UNITARIO, "
                            "VALOR_TOTAL) VALUES (%1, 2, 'CAMISETA', 4, 1234.5, 4938)")
                 .arg(pedido));
        exec(QStringLiteral("INSERT INTO PEDIDOS_ITENS_GRADE (PEDIDO, SEQUENCIA, PRODUTO, GRADE, QUANTIDADE, "
                            "VALOR_UNITARIO) VALUES (%1, 2, 'CAMISETA', 2, 4, 0)")
                 .arg(pedido));
        exec(QStringLiteral("INSERT INTO PEDIDOS_ITENS (PEDIDO, SEQUENCIA, PRODUTO, QUANTIDADE, VALOR_UNITARIO, "
                            "VALOR_TOTAL) VALUES (%1, 3, 'BONE', 7, 20, 140)")
                 .arg(pedido));
        exec(QStringLiteral("INSERT INTO PEDIDOS_ITENS_GRADE (PEDIDO, SEQUENCIA, PRODUTO, GRADE, QUANTIDADE, "
                            "VALOR_UNITARIO) VALUES (%1, 3, 'BONE', 1, 7, 0)")
                 .arg(pedido));
        // The shoes have GRADE 'N' and no PEDIDOS_ITENS_GRADE row, so they print without sizes;
        // the first test counts them as a group of their own.
        exec(QStringLiteral("INSERT INTO PEDIDOS_ITENS (PEDIDO, SEQUENCIA, PRODUTO, QUANTIDADE, VALOR_UNITARIO, "
                            "VALOR_TOTAL) VALUES (%1, 4, 'TENIS', 1, 300, 300)")
                 .arg(pedido));
    }

    // Stores raw image bytes as a product's photo. The first test gives the shirt one and expects
    // it on each shirt line of the PDF.
    static void storePhoto(const QString &produto, const QByteArray &bytes)
    {
        QSqlQuery insert(TDBConnection::Instance()->GetDbxQuiveroRepres());
        insert.prepare(QStringLiteral("INSERT INTO PRODUTO_IMAGENS (PRODUTO, IMAGEM48X48) VALUES (?, ?)"));
        insert.addBindValue(produto);
        insert.addBindValue(bytes);
        ASSERT_TRUE(insert.exec());
    }

    // Where TRomaneioPedido writes packing lists inside the temporary program folder. Tests check
    // that it only appears once a generation succeeds.
    QString folder() const { return TRomaneioPedido::Folder(dir.path()); }

    // Only the PDF files, sorted by name, so tests can count them and read the single one.
    QStringList pdfs() const { return QDir(folder()).entryList({ QStringLiteral("*.pdf") }, QDir::Files, QDir::Name); }

    void writeLogo(const QByteArray &bytes) const
    {
        // The logo is looked up under Imagens by the digits of the order's branch CNPJ,
        // 22.222.222/0001-22.
        dir.writeFile(QStringLiteral("Imagens/Logo22222222000122.jpg"), bytes);
    }

    static QByteArray jpegLogo()
    {
        // A 300×120 JPEG, a size distinct from the 48×48 photos, so pdfimages shows which picture
        // reached the PDF.
        QImage image(300, 120, QImage::Format_RGB32);
        image.fill(Qt::darkBlue);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPG");
        return bytes;
    }

    // F8 on the loaded order; returns the file the viewer was given.
    QString pressF8()
    {
        // The opener appends to opened, so a path is returned only when this key press handed over
        // exactly one new file. Otherwise the result is an empty string, which the tests assert
        // against.
        const qsizetype before = opened.size();
        press(Qt::Key_F8);
        return opened.size() == before + 1 ? opened.constLast() : QString();
    }

    // Every path the form handed to PackingListOpener, in order.
    QStringList opened;

private:
    std::function<void(const QString &)> m_previousOpener;
};

TEST_F(PackingList, F8OnStoredOrder_WritesEveryBandAndOpensIt)
{
    storeOrder();
    storePhoto(QStringLiteral("CAMISETA"), pngPhoto(Qt::red));
    DialogRecorder dialogs;
    // The stored order 57 is loaded into the form, which should enable both packing-list and
    // e-mail buttons.
    open(57);
    ASSERT_TRUE(ui()->BtnRomaneio->isEnabled());
    EXPECT_TRUE(ui()->BtnEnviarEmail->isEnabled());
    EXPECT_FALSE(QDir(folder()).exists()) << "the folder is made by the first packing list";

    const QString file = pressF8();
    EXPECT_TRUE(dialogs.texts().isEmpty()) << qPrintable(dialogs.texts().join(QLatin1Char('|')));
    ASSERT_FALSE(file.isEmpty()) << "the viewer is given the new file";
    // The file goes straight into the packing-list folder, which this first generation created.
    EXPECT_EQ(QFileInfo(file).absolutePath(), QFileInfo(folder()).absoluteFilePath());
    // A name is Pedido, the order number padded to nine digits, the date as yyyyMMdd, then hour
    // and minute followed by the seconds without a leading zero; hence 5 or 6 final digits (see
    // the FileName test).
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Pedido000000057_\\d{8}_\\d{5,6}\\.pdf$"))
                    .match(QFileInfo(file).fileName())
                    .hasMatch())
        << qPrintable(file);
    EXPECT_TRUE(ui()->BtnRomaneio->isEnabled()) << "enabled again afterwards";
    EXPECT_TRUE(form->findChild<QAction *>(QStringLiteral("ActRomaneio"))->isEnabled());

    const QString text = pdfText(file);
    // Labels and values expected somewhere in the -layout text. The long shirt description is
    // checked only by its start, since it wraps.
    for (const QString &expected : { // page header
             QStringLiteral("PEDIDO"), QStringLiteral("000000057"), QStringLiteral("Data de Emissão:"),
             QStringLiteral("09/03/2026"),
             // order band, label and value
             QStringLiteral("Razão Social"), QStringLiteral("ALFA MODAS LTDA"), QStringLiteral("e-mail"),
             QStringLiteral("compras@alfa.com.br"), QStringLiteral("Nome Fantasia"), QStringLiteral("ALFA"),
             QStringLiteral("Telefone/Fax"), QStringLiteral("(11) 5555-1234"), QStringLiteral("Endereço"),
             QStringLiteral("RUA DAS FLORES, 100 - SALA 2"), QStringLiteral("Bairro"), QStringLiteral("CENTRO"),
             QStringLiteral("Cidade"), QStringLiteral("CAMPINAS"), QStringLiteral("UF"), QStringLiteral("SP"),
             QStringLiteral("CEP"), QStringLiteral("13010-000"), QStringLiteral("Contato"), QStringLiteral("MARIA"),
             QStringLiteral("Código Representante"), QStringLiteral("Nome Representante"),
             QStringLiteral("JOAO REPRESENTANTE"), QStringLiteral("Condições de Pagamento"),
             QStringLiteral("30/60/90 DIAS"), QStringLiteral("CNPJ/CPF"), QStringLiteral("11.222.333/0001-81"),
             QStringLiteral("Observações"), QStringLiteral("ENTREGAR NA LOJA"),
             // item captions
             QStringLiteral("Código"), QStringLiteral("Descrição do Produto"), QStringLiteral("UN"),
             QStringLiteral("Qtde"), QStringLiteral("Unitário"), QStringLiteral("Valor Total"),
             QStringLiteral("Grade/Tamanhos"),
             // groups and items
             QStringLiteral("PP"), QStringLiteral("MEDIO"), QStringLiteral("XGG"), QStringLiteral("UNICO"),
             QStringLiteral("CAMISETA BASICA"), QStringLiteral("BONE ABA RETA"), QStringLiteral("TENIS CORRIDA"),
             QStringLiteral("1.234,50"), QStringLiteral("6.172,50"), QStringLiteral("4.938,00"),
             QStringLiteral("300,00"), QStringLiteral("Total Parcial:"),
             // summary: 11 550,50 of products, 10 % off
             QStringLiteral("Total Produtos:"), QStringLiteral("R$ 11.550,50"), QStringLiteral("Desconto:"),
             QStringLiteral("R$ 1.155,05 10,00%"), QStringLiteral("Acréscimo:"), QStringLiteral("R$ 0,00"),
             QStringLiteral("TOTAL DO PEDIDO:"), QStringLiteral("Qtde Total: 17"), QStringLiteral("Nº Itens: 4"),
             QStringLiteral("Página 1 de 1") })
        EXPECT_TRUE(text.contains(expected)) << qPrintable(expected);
    // Worked through: 11 550,50 − 1 155,05 + 0,00 = 10 395,45, and that figure must end its line.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("TOTAL DO PEDIDO:\\s+R\\$\\s+10\\.395,45\\n")).match(text).hasMatch())
        << "products less the discount plus the surcharge";
    // The shirts form one group with sums 2, 4 and 3 under their sizes and 9,00 in all.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("Total Parcial:\\s+9,00\\s*\\n\\s*2\\s+4\\s+3\\s*\\n"))
                    .match(text)
                    .hasMatch())
        << qPrintable(text);
    // \b requires PENTEADA as a whole word, so a wrap inside the word would fail the match.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\\bPENTEADA\\b")).match(text).hasMatch())
        << "a description wraps between words";
    EXPECT_EQ(text.count(QStringLiteral("Total Parcial:")), 3) << "shirts, cap and shoes are three groups";
    EXPECT_FALSE(text.contains(QStringLiteral("0,000"))) << "no quantity shows for an empty size";
    // Each of the two shirt lines carries the stored photo. The cap and shoes have no photo and no
    // logo file was written, so exactly two images appear.
    EXPECT_EQ(pdfImages(file), (QStringList { QStringLiteral("48x48"), QStringLiteral("48x48") }))
        << "the photo on both shirt lines, no logo file";

    // A look at it (kept beside the PDF while the test runs).
    run(QStringLiteral("pdftoppm"),
        { QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"), file,
            QDir(dir.path()).filePath(QStringLiteral("romaneio")) });
    EXPECT_TRUE(QFileInfo::exists(QDir(dir.path()).filePath(QStringLiteral("romaneio-1.png"))));
}

TEST_F(PackingList, KeyAndButton_RunOneSlot)
{
    storeOrder();
    DialogRecorder dialogs;
    open(57);
    QAction *action = form->findChild<QAction *>(QStringLiteral("ActRomaneio"));
    ASSERT_NE(action, nullptr);
    // F8 and the button both go through ActRomaneio, so two triggers must make and open two files
    // without any dialog.
    QSignalSpy triggered(action, &QAction::triggered);
    pressF8();
    QTest::mouseClick(ui()->BtnRomaneio, Qt::LeftButton);
    EXPECT_EQ(triggered.count(), 2);
    EXPECT_EQ(opened.size(), 2);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << qPrintable(dialogs.texts().join(QLatin1Char('|')));
}

TEST_F(PackingList, EmptyForm_F8AndButtonDisabled)
{
    DialogRecorder dialogs;
    // With no order loaded, both buttons are off and F8 does nothing: no file, no dialog, no
    // folder.
    open();
    EXPECT_FALSE(ui()->BtnRomaneio->isEnabled());
    EXPECT_FALSE(ui()->BtnEnviarEmail->isEnabled());
    press(Qt::Key_F8);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(dialogs.texts().isEmpty());
    EXPECT_FALSE(QDir(folder()).exists());
}

TEST_F(PackingList, NewOrderNumberedZero_SaysCodeMissingAndMakesNothing)
{
    // A generator just before 1 previews the number 0.
    exec(QStringLiteral("ALTER SEQUENCE SEQ_PEDIDOS RESTART WITH -1"));
    DialogRecorder dialogs;
    open();
    // Tab leaves the key field; the asserts below require insert state with the previewed number
    // 0.
    press(Qt::Key_Tab);
    ASSERT_EQ(form->State(), TStatePersistent::stInsert);
    ASSERT_EQ(form->EdtPrimaryKey()->text(), QStringLiteral("0"));
    ASSERT_TRUE(ui()->BtnRomaneio->isEnabled());
    // Code 0 is refused before anything is saved or generated: one message, no order row, no
    // folder.
    press(Qt::Key_F8);
    EXPECT_EQ(dialogs.texts(), QStringList { QStringLiteral("Código do Pedido não informado.") });
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(QDir(folder()).exists());
    EXPECT_EQ(number(QStringLiteral("select count(*) from PEDIDOS")), 0);
}

TEST_F(PackingList, NewOrderTheSaveRefuses_ShowsWhyAndMakesNothing)
{
    DialogRecorder dialogs;
    open();
    press(Qt::Key_Tab);
    ASSERT_EQ(form->State(), TStatePersistent::stInsert);
    ASSERT_EQ(form->EdtPrimaryKey()->text(), QStringLiteral("1")) << "only a preview, nothing stored under it";
    // F8 on a new order tries to save it first. The empty payment condition makes the save fail,
    // its message is the only dialog, and no PDF is written because no order is stored. The button
    // is usable again afterwards.
    press(Qt::Key_F8);
    EXPECT_EQ(
        dialogs.texts(), QStringList { QStringLiteral("Condições de pagamento Não Informado(a) e/ou Não Cadastrado") });
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(pdfs().isEmpty());
    EXPECT_TRUE(ui()->BtnRomaneio->isEnabled());
}

TEST_F(PackingList, UnsavedHeaderChange_IsSavedBeforePrinting)
{
    storeOrder();
    DialogRecorder dialogs;
    open(57);
    // F6 moves focus to the observations field (asserted), and Ctrl+End puts the cursor after the
    // stored text so the typed words are appended.
    press(Qt::Key_F6);
    ASSERT_EQ(focus(), ui()->EdtObservacoes);
    press(Qt::Key_End, Qt::ControlModifier);
    type(QStringLiteral(" PELA MANHA"));
    ASSERT_FALSE(form->RegistroSalvo());

    // F8 saves the pending change before generating, so both the table and the PDF carry the
    // appended text, and the form ends in update with nothing pending.
    const QString file = pressF8();
    EXPECT_TRUE(dialogs.texts().isEmpty()) << qPrintable(dialogs.texts().join(QLatin1Char('|')));
    ASSERT_FALSE(file.isEmpty());
    EXPECT_EQ(text(QStringLiteral("select OBSERVACOES from PEDIDOS where PEDIDO = 57")),
        QStringLiteral("ENTREGAR NA LOJA PELA MANHA"));
    EXPECT_TRUE(pdfText(file).contains(QStringLiteral("ENTREGAR NA LOJA PELA MANHA")));
    EXPECT_TRUE(form->RegistroSalvo()) << "leaving now asks nothing";
    EXPECT_EQ(form->State(), TStatePersistent::stUpdate);
}

TEST_F(PackingList, ChangeTheSaveRefuses_ShowsWhyAndPrintsWhatIsStored)
{
    storeOrder();
    DialogRecorder dialogs;
    open(57);
    // Ctrl+A selects the discount so that 50 replaces 10. Since 50 exceeds the allowed maximum,
    // the save before printing is refused.
    ui()->EdtPercDesconto->setFocus();
    press(Qt::Key_A, Qt::ControlModifier);
    type(QStringLiteral("50"));
    ASSERT_FALSE(form->RegistroSalvo());

    // Unlike a new order, a stored one still prints: the PDF shows the stored 10 % (1 155,05), and
    // the form keeps the refused edit unsaved.
    const QString file = pressF8();
    EXPECT_EQ(dialogs.texts(), QStringList { QStringLiteral("O Desconto Máximo Permitido é de 10%") });
    ASSERT_FALSE(file.isEmpty());
    EXPECT_EQ(number(QStringLiteral("select cast(PER_DESC as integer) from PEDIDOS where PEDIDO = 57")), 10);
    EXPECT_TRUE(pdfText(file).contains(QStringLiteral("R$ 1.155,05 10,00%"))) << "the stored discount";
    EXPECT_FALSE(form->RegistroSalvo()) << "the refused change is still pending";
}

TEST_F(PackingList, LongOrder_BreaksPagesBetweenLinesOnly)
{
    // Order 58 keeps the four lines from storeOrder and gets a two-line observation separated by
    // CRLF.
    storeOrder(58, QStringLiteral("PRIMEIRA LINHA\r\nSEGUNDA LINHA"));
    // 70 more lines, each a product of its own with a description that wraps.
    for (int line = 5; line < 75; ++line) {
        // Codes run from REF005 to REF074: zero-padded to three digits, so every code is six
        // characters, which the word scan below relies on.
        const QString code = QStringLiteral("REF%1").arg(line, 3, 10, QLatin1Char('0'));
        exec(QStringLiteral("INSERT INTO PRODUTOS (PRODUTO, DESCRICAO, UNIDADE, GRADE, REFERENCIA_BASE, ATIVO) VALUES "
                            "('%1', 'DESCRICAO LONGA DO PRODUTO %1 COM TECIDO ESPECIAL E ACABAMENTO', 'UN', 'S', 0, 1)")
                 .arg(code));
        exec(QStringLiteral("INSERT INTO PRODUTOS_GRADES (PRODUTO, GRADE, TAMANHO) VALUES ('%1', 1, 'PP')").arg(code));
        // Sequence, unit price and total all equal the loop counter, and each line has one unit of
        // its single size.
        exec(QStringLiteral("INSERT INTO PEDIDOS_ITENS (PEDIDO, SEQUENCIA, PRODUTO, QUANTIDADE, VALOR_UNITARIO, "
                            "VALOR_TOTAL) VALUES (58, %1, '%2', 1, %1, %1)")
                 .arg(line)
                 .arg(code));
        exec(QStringLiteral("INSERT INTO PEDIDOS_ITENS_GRADE (PEDIDO, SEQUENCIA, PRODUTO, GRADE, QUANTIDADE, "
                            "VALOR_UNITARIO) VALUES (58, %1, '%2', 1, 1, 0)")
                 .arg(line)
                 .arg(code));
    }
    DialogRecorder dialogs;
    open(58);
    const QString file = pressF8();
    ASSERT_FALSE(file.isEmpty());
    EXPECT_TRUE(dialogs.texts().isEmpty()) << qPrintable(dialogs.texts().join(QLatin1Char('|')));

    // With 74 lines and wrapping descriptions, the list needs at least three pages.
    const int pages = pdfPages(file);
    EXPECT_GE(pages, 3);
    const QString text = pdfText(file);
    EXPECT_TRUE(text.contains(QStringLiteral("Página %1 de %1").arg(pages))) << "the last page knows the count";

    double pageHeight = 0;
    const std::vector<std::vector<Word>> words = pdfWords(file, pageHeight);
    ASSERT_EQ(int(words.size()), pages);
    // Above the page number (its own 6 mm over the 10 mm bottom margin) only whole lines.
    const double contentBottom = pageHeight - 16 / 25.4 * 72;
    std::map<QString, std::vector<int>> codePages;
    std::map<QString, std::vector<int>> descriptionPages;
    for (int page = 0; page < pages; ++page) {
        const std::vector<Word> &onPage = words[size_t(page)];
        // The word Página marks the page-number row. Words within 0.5 points of its top belong to
        // that row and are exempt from the bottom check.
        const auto number = std::find_if(
            onPage.begin(), onPage.end(), [](const Word &word) { return word.text == QStringLiteral("Página"); });
        ASSERT_NE(number, onPage.end()) << "page " << page + 1 << " has its number";
        int pedidoCaptions = 0;
        for (const Word &word : onPage) {
            if (std::abs(word.yMin - number->yMin) > 0.5) {
                EXPECT_LE(word.yMax, contentBottom + 0.5) << "page " << page + 1 << ": " << qPrintable(word.text);
            }
            // A code appears twice per line: once in the code column and once inside its
            // description, which starts "DESCRICAO LONGA DO PRODUTO REFnnn". The length test keeps
            // only such codes.
            if (word.text.startsWith(QStringLiteral("REF")) && word.text.size() == 6)
                codePages[word.text].push_back(page);
            // ACABAMENTO ends every added description. Each occurrence takes the next index as its
            // key, so key n is the n-th description in reading order.
            if (word.text == QStringLiteral("ACABAMENTO"))
                descriptionPages[QString::number(descriptionPages.size())].push_back(page);
            // PEDIDO is the page header's title; exactly one per page shows that the header
            // repeats and is not doubled.
            pedidoCaptions += word.text == QStringLiteral("PEDIDO") ? 1 : 0;
        }
        EXPECT_EQ(pedidoCaptions, 1) << "the page header repeats on page " << page + 1;
    }
    // Each line's code and the last word of its wrapped description land on one page, once.
    ASSERT_EQ(codePages.size(), 70u);
    for (const auto &[code, onPages] : codePages) {
        const int line = code.mid(3).toInt();
        ASSERT_EQ(onPages.size(), 2u) << qPrintable(code) << ": in the code column and in the description";
        EXPECT_EQ(onPages[0], onPages[1]) << qPrintable(code) << " is cut by a page break";
        const std::vector<int> &wrapped = descriptionPages[QString::number(line - 5)];
        ASSERT_EQ(wrapped.size(), 1u);
        EXPECT_EQ(wrapped[0], onPages[0]) << qPrintable(code) << ": its description ends on another page";
    }
}

TEST_F(PackingList, PageWithOnlyTheTotals_HasNoColumnCaptions)
{
    // Order 59 has a null observation and, after the delete, no lines, so only the products added
    // below fill it. Their GRADE 'N' means no size rows.
    storeOrder(59, QString());
    exec(QStringLiteral("DELETE FROM PEDIDOS_ITENS WHERE PEDIDO = 59"));
    // Lines are added until the totals no longer fit under the last one and go to a page of their own
    // (the group's partial total with them, under its sizes).
    bool totalsAlone = false;
    // Below 20 lines only data is added. From there on, a PDF is made after each new line until
    // the last page holds no REF code, or 60 lines are reached.
    for (int line = 1; line <= 60 && !totalsAlone; ++line) {
        const QString code = QStringLiteral("REF%1").arg(line, 3, 10, QLatin1Char('0'));
        exec(QStringLiteral("INSERT INTO PRODUTOS (PRODUTO, DESCRICAO, UNIDADE, GRADE, REFERENCIA_BASE, ATIVO) VALUES "
                            "('%1', 'PRODUTO %1', 'UN', 'N', 0, 1)")
                 .arg(code));
        exec(QStringLiteral("INSERT INTO PEDIDOS_ITENS (PEDIDO, SEQUENCIA, PRODUTO, QUANTIDADE, VALOR_UNITARIO, "
                            "VALOR_TOTAL) VALUES (59, %1, '%2', 1, 10, 10)")
                 .arg(line)
                 .arg(code));
        if (line < 20)
            continue;
        // Re-opening loads the lines just inserted before F8 generates.
        open(59);
        const QString file = pressF8();
        ASSERT_FALSE(file.isEmpty());
        double pageHeight = 0;
        const std::vector<std::vector<Word>> words = pdfWords(file, pageHeight);
        ASSERT_FALSE(words.empty());
        // Only the last page is checked. If it still shows a code, the totals share that page with
        // items, so another line is added.
        const std::vector<Word> &last = words.back();
        const auto has = [&last](const auto &match) { return std::any_of(last.begin(), last.end(), match); };
        if (has([](const Word &w) { return w.text.startsWith(QStringLiteral("REF")); }))
            continue;
        totalsAlone = true;
        // The first time the last page has no line, it must hold the totals but not the item
        // column captions.
        EXPECT_TRUE(has([](const Word &w) { return w.text == QStringLiteral("TOTAL"); })) << "the totals are there";
        EXPECT_FALSE(has([](const Word &w) { return w.text == QStringLiteral("Unitário"); }))
            << "no item captions without items under them (" << line << " lines)";
    }
    EXPECT_TRUE(totalsAlone) << "no line count put the totals on a page of their own";
}

TEST_F(PackingList, Logo_ShownFromAFileWithBytesOnly)
{
    storeOrder();
    // Gerar is called directly with a fixed time, so every case writes the same file name, and
    // each check reads that case's output.
    TRomaneioPedido romaneio;
    const QDateTime when(QDate(2026, 3, 9), QTime(10, 0, 0));
    // The cases run in order and share the folder: first no logo file, then a zero-byte one, then
    // a 300×120 JPEG that overwrites it. Only the JPEG yields an image, and the order has no
    // product photo, so pdfImages sees the logo alone.
    const struct {
        const char *name;
        bool write;
        QByteArray bytes;
        QStringList images;
    } cases[] = {
        { "missing", false, {}, {} },
        { "empty", true, {}, {} },
        { "jpeg", true, jpegLogo(), { QStringLiteral("300x120") } },
    };
    for (const auto &c : cases) {
        if (c.write)
            writeLogo(c.bytes);
        const QString file = romaneio.Gerar(57, dir.path(), when);
        ASSERT_FALSE(file.isEmpty()) << c.name << ": " << qPrintable(romaneio.MessageError());
        EXPECT_EQ(pdfImages(file), c.images) << c.name;
    }
}

TEST_F(PackingList, SameSecondTwice_OverwritesOneFile)
{
    storeOrder();
    TRomaneioPedido romaneio;
    const QDateTime when(QDate(2023, 7, 5), QTime(14, 30, 5));
    // 14:30:05 gives Pedido000000057_20230705_14305.pdf. A second call at the same time reuses the
    // name and replaces the file, so the folder holds one PDF with the later observations.
    const QString first = romaneio.Gerar(57, dir.path(), when);
    ASSERT_FALSE(first.isEmpty()) << qPrintable(romaneio.MessageError());
    exec(QStringLiteral("UPDATE PEDIDOS SET OBSERVACOES = 'SEGUNDA VEZ' WHERE PEDIDO = 57"));
    const QString second = romaneio.Gerar(57, dir.path(), when);
    EXPECT_EQ(second, first);
    EXPECT_EQ(pdfs(), QStringList { QStringLiteral("Pedido000000057_20230705_14305.pdf") });
    EXPECT_TRUE(pdfText(second).contains(QStringLiteral("SEGUNDA VEZ")));
}

TEST_F(PackingList, MissingOrder_ReportsIt)
{
    TRomaneioPedido romaneio;
    // An unknown number and 0 are refused with different messages and an empty path each time, and
    // neither creates the folder.
    EXPECT_TRUE(romaneio.Gerar(999, dir.path()).isEmpty());
    EXPECT_EQ(romaneio.MessageError(), QStringLiteral("Pedido Não Cadastrado"));
    EXPECT_TRUE(romaneio.Gerar(0, dir.path()).isEmpty());
    EXPECT_EQ(romaneio.MessageError(), QStringLiteral("Código do Pedido não informado."));
    EXPECT_FALSE(QDir(folder()).exists());
}

TEST_F(PackingList, FolderThatCannotBeMade_ReportsIt)
{
    storeOrder();
    // A plain file named Relatorios sits where the folder path needs a directory, so creating the
    // folder fails and Gerar returns an empty path with that message.
    dir.writeFile(QStringLiteral("Relatorios"), "a file where the folder goes");
    TRomaneioPedido romaneio;
    EXPECT_TRUE(romaneio.Gerar(57, dir.path()).isEmpty());
    EXPECT_TRUE(romaneio.MessageError().startsWith(QStringLiteral("Não foi possível criar a pasta")))
        << qPrintable(romaneio.MessageError());
}

TEST(PackingListFileName, NineDigitsDateAndSecondsWithoutLeadingZero)
{
    // Worked cases: 1234 pads to 000001234; 09:05:00 becomes 0905 and then 0 for the seconds,
    // giving 09050; 23:59:59 keeps 59, giving 235959. Hour and minute keep two digits in every
    // case.
    const struct {
        int pedido;
        QDateTime when;
        const char *expected;
    } cases[] = {
        { 1234, QDateTime(QDate(2023, 7, 5), QTime(14, 30, 5)), "Pedido000001234_20230705_14305.pdf" },
        { 57, QDateTime(QDate(2026, 1, 2), QTime(9, 5, 0)), "Pedido000000057_20260102_09050.pdf" },
        { 1, QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)), "Pedido000000001_20261231_235959.pdf" },
        { 123456789, QDateTime(QDate(2026, 2, 3), QTime(0, 0, 10)), "Pedido123456789_20260203_000010.pdf" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(TRomaneioPedido::FileName(c.pedido, c.when), QString::fromLatin1(c.expected));
}

} // namespace

// "Enviar e-mail": the packing list goes to the customer with the confirmation text, through
// a real SMTP server on loopback that wants the account's login.
class ConfirmationEmail : public PackingList {
protected:
    void SetUp() override
    {
        PackingList::SetUp();
        // The base SetUp's ASSERTs only leave that function, so a fatal failure there is checked
        // before the server is touched.
        if (HasFatalFailure())
            return;
        // The server member is already started when the fixture is built; its failure text
        // explains why it is not listening.
        ASSERT_TRUE(server.isRunning()) << qPrintable(server.failure());
        // The template is read from the build's bin folder and copied into the temporary program
        // folder as html/confped.html.
        QFile shipped(TempProgramDir::buildBinDir() + QStringLiteral("/html/confped.html"));
        ASSERT_TRUE(shipped.open(QIODevice::ReadOnly)) << "the build copies the template";
        dir.writeFile(QStringLiteral("html/confped.html"), shipped.readAll());
    }

    // Stores one account (id 1) that points at the loopback server's port, with authentication on
    // and an empty stored password, so the form must ask for it. The signature's CRLF is expected
    // to come out as <br> in the HTML.
    void storeAccount(const QString &assinatura = QStringLiteral("Ana Souza\r\nRepresentante"))
    {
        QSqlQuery insert(TDBConnection::Instance()->GetDbxQuiveroRepres());
        insert.prepare(QStringLiteral("INSERT INTO CFGEMAILS (IDEMAIL, EMAIL, LOGIN, PASSWRD, SERVERSMTP, AUTENTICADO, "
                                      "PORTA_ENVIO, ASSINATURA, CRIPTO) VALUES (1, 'vendas@fabrica.com.br', "
                                      "'vendas@fabrica.com.br', '', '127.0.0.1', 1, ?, ?, 0)"));
        insert.addBindValue(server.port());
        insert.addBindValue(assinatura);
        ASSERT_TRUE(insert.exec());
    }

    // Answers the input boxes that come one after another, each with its text in turn (a
    // null text cancels), and keeps "title|label" of each.
    class InputAnswers {
    public:
        // Arms the first handler at once, so the box opened by the next action is answered.
        explicit InputAnswers(QStringList answers)
            : m_answers(std::move(answers))
        {
            armNext();
        }
        // The "title|label" of each box answered so far. Its size is also the index of the next
        // answer.
        QStringList asked;

    private:
        void armNext()
        {
            // No handler is armed once every answer has been given.
            if (asked.size() >= m_answers.size())
                return;
            // The handler runs on the next modal widget. A box that is not an input box is
            // recorded as a test failure and closed.
            m_next = std::make_unique<NextModal>([this](QWidget *modal) {
                auto *dialog = qobject_cast<QInputDialog *>(modal);
                if (!dialog) {
                    ADD_FAILURE() << "not an input box: " << qPrintable(modal->windowTitle());
                    modal->close();
                    return;
                }
                // QStringList::value gives a null string past the end. A null answer presses
                // Escape, while an empty but non-null one is typed as nothing and confirmed with
                // Return.
                const QString answer = m_answers.value(asked.size());
                asked << dialog->windowTitle() + QLatin1Char('|') + dialog->labelText();
                // The running handler is moved out of m_next, so armNext can install a new one
                // without destroying the object whose callback is executing.
                std::unique_ptr<NextModal> answering = std::move(m_next);
                armNext(); // while this box is still the modal one, so the next waits for another
                QLineEdit *edit = dialog->findChild<QLineEdit *>();
                if (answer.isNull() || !edit) {
                    QTest::keyClick(dialog, Qt::Key_Escape);
                } else {
                    QTest::keyClicks(edit, answer);
                    QTest::keyClick(edit, Qt::Key_Return);
                }
                // Deletion waits for the event loop, after this callback has returned.
                answering.release()->deleteLater();
            });
        }

        // Answers in the order the boxes appear.
        QStringList m_answers;
        // The handler waiting for the next box; it is null once the last answer has been taken.
        std::unique_ptr<NextModal> m_next;
    };

    void clickSend() { QTest::mouseClick(ui()->BtnEnviarEmail, Qt::LeftButton); }

    // The server accepts mail only after login with this account name and the password the tests
    // type into the input box.
    SmtpTestServer server { { SmtpTestServer::Mode::Auth, {}, {}, QStringLiteral("vendas@fabrica.com.br"),
        QStringLiteral("s3gr3do") } };
};

TEST_F(ConfirmationEmail, Send_MailsTheFilledTemplateAndThePdfToTheCustomerWithTheAccountInCc)
{
    storeOrder();
    storeAccount();
    DialogRecorder dialogs;
    open(57);
    // No credential store here: the account's password is asked for this sending.
    InputAnswers inputs({ QStringLiteral("s3gr3do") });
    clickSend();

    EXPECT_EQ(dialogs.texts(), QStringList { QStringLiteral("e-mail enviado com sucesso!") });
    EXPECT_EQ(inputs.asked,
        QStringList { form->windowTitle() + QStringLiteral("|Senha do e-mail vendas@fabrica.com.br:") });
    EXPECT_TRUE(opened.isEmpty()) << "a packing list that is sent is not opened";
    ASSERT_EQ(pdfs().size(), 1);
    EXPECT_TRUE(ui()->BtnEnviarEmail->isEnabled());
    EXPECT_TRUE(ui()->BtnRomaneio->isEnabled());

    // The server records each received message as JSON: the login used, to, cc, subject and the
    // MIME parts.
    const QList<QJsonObject> messages = server.messages();
    ASSERT_EQ(messages.size(), 1);
    const QJsonObject m = messages[0];
    EXPECT_EQ(m[QStringLiteral("login")].toString(), QStringLiteral("vendas@fabrica.com.br"));
    EXPECT_EQ(m[QStringLiteral("to")].toString(), QStringLiteral("compras@alfa.com.br"));
    EXPECT_EQ(m[QStringLiteral("cc")].toString(), QStringLiteral("vendas@fabrica.com.br"));
    EXPECT_EQ(m[QStringLiteral("subject")].toString(), QStringLiteral("Confirmação de Pedido Nº 57"));
    const QJsonArray parts = m[QStringLiteral("parts")].toArray();
    ASSERT_EQ(parts.size(), 2);
    const QString html = parts[0].toObject()[QStringLiteral("text")].toString();
    EXPECT_EQ(parts[0].toObject()[QStringLiteral("content_type")].toString(), QStringLiteral("text/html"));
    // The filled template must carry order, customer, branch and payment data and the same totals
    // the form shows; the signature's line break becomes <br>.
    for (const QString &expected : { QStringLiteral("000000057"), QStringLiteral("ALFA"), QStringLiteral("MARIA"),
             QStringLiteral("CAMPINAS/SP, "), QStringLiteral("09/03/2026"), QStringLiteral("BOLETO"),
             QStringLiteral("30/60/90 DIAS"), QStringLiteral("FILIAL SUL"), QStringLiteral("sul@fabrica.com.br"),
             ui()->EdtTotalPedido->text(), ui()->EdtTotalProdutos->text(),
             QStringLiteral("<font face=\"Arial\" size=\"1\">Ana Souza<br>Representante</font>") })
        EXPECT_TRUE(html.contains(expected)) << qPrintable(expected);
    EXPECT_FALSE(html.contains(QLatin1Char('['))) << "every placeholder replaced";
    const QJsonObject pdf = parts[1].toObject();
    EXPECT_EQ(pdf[QStringLiteral("content_type")].toString(), QStringLiteral("application/pdf"));
    EXPECT_EQ(pdf[QStringLiteral("filename")].toString(), pdfs().constFirst());
    // The attachment must be the single PDF in the folder, matched by name and byte size.
    EXPECT_EQ(pdf[QStringLiteral("size")].toInt(), QFileInfo(QDir(folder()).filePath(pdfs().constFirst())).size());
}

TEST_F(ConfirmationEmail, Totals_FormPackingListEmailAndExportAgreeToTheCent)
{
    // 890,10 of shirts, 5 % off (44,505 rounds to 44,51) and 5,00 of surcharge on two sizes.
    exec(QStringLiteral("INSERT INTO PEDIDOS (PEDIDO, EMISSAO, ENTREGA, CNPJ_CLIENTE, COND_PGTO, TIPO_COBRANCA, "
                        "TABELA, VENDEDOR, PER_DESC, QVRADM_SINCRONIZADO, CNPJ_FILIAL, STATUS, TIPO_ENTREGA) VALUES "
                        "(58, '2026-03-09', CURRENT_DATE + 5, '11.222.333/0001-81', 30, 'BOL', 1, 7, 5, 0, "
                        "'22.222.222/0001-22', 0, 1)"));
    exec(QStringLiteral("INSERT INTO PEDIDOS_ITENS (PEDIDO, SEQUENCIA, PRODUTO, QUANTIDADE, VALOR_UNITARIO, "
                        "VALOR_TOTAL) VALUES (58, 1, 'CAMISETA', 2, 445.05, 890.1)"));
    // Each size row carries 2,50 per unit; with one unit each, the two sizes add 5,00 of
    // surcharge.
    exec(QStringLiteral("INSERT INTO PEDIDOS_ITENS_GRADE (PEDIDO, SEQUENCIA, PRODUTO, GRADE, QUANTIDADE, "
                        "VALOR_UNITARIO) VALUES (58, 1, 'CAMISETA', 1, 1, 2.5)"));
    exec(QStringLiteral("INSERT INTO PEDIDOS_ITENS_GRADE (PEDIDO, SEQUENCIA, PRODUTO, GRADE, QUANTIDADE, "
                        "VALOR_UNITARIO) VALUES (58, 1, 'CAMISETA', 3, 1, 2.5)"));
    storeAccount();
    DialogRecorder dialogs;
    open(58);
    EXPECT_EQ(ui()->EdtTotalProdutos->text(), QStringLiteral("890,10"));
    EXPECT_EQ(ui()->EdtTotalDescontos->text(), QStringLiteral("44,51"));
    EXPECT_EQ(ui()->EdtTotalAcrescimos->text(), QStringLiteral("5,00"));
    // 890,10 − 44,51 + 5,00 = 850,59: the total uses the rounded discount, so every place that
    // shows it agrees to the cent.
    EXPECT_EQ(ui()->EdtTotalPedido->text(), QStringLiteral("850,59")) << "the sum of the parts shown";

    InputAnswers inputs({ QStringLiteral("s3gr3do") });
    clickSend();
    ASSERT_EQ(dialogs.texts(), QStringList { QStringLiteral("e-mail enviado com sucesso!") });
    const QList<QJsonObject> messages = server.messages();
    ASSERT_EQ(messages.size(), 1);
    const QString html
        = messages[0][QStringLiteral("parts")].toArray()[0].toObject()[QStringLiteral("text")].toString();
    EXPECT_TRUE(html.contains(QStringLiteral("R$ 890,10"))) << qPrintable(html);
    EXPECT_TRUE(html.contains(QStringLiteral("R$ 850,59"))) << qPrintable(html);

    ASSERT_EQ(pdfs().size(), 1);
    const QString text = pdfText(QDir(folder()).filePath(pdfs().constFirst()));
    for (const QString &expected :
        { QStringLiteral("R$ 890,10"), QStringLiteral("R$ 44,51 5,00%"), QStringLiteral("Acréscimo:") })
        EXPECT_TRUE(text.contains(expected)) << qPrintable(expected);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("Acréscimo:\\s+R\\$ 5,00\\n")).match(text).hasMatch());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("TOTAL DO PEDIDO:\\s+R\\$\\s+850,59\\n")).match(text).hasMatch())
        << qPrintable(text);

    // The upload carries the same products and discount; its total is theirs, the sizes bring the surcharge.
    std::unique_ptr<TDataSetVirtual> pendentes = TDbaListPedidos().GetExportarPedidoCds();
    ASSERT_TRUE(pendentes->Locate(QStringLiteral("PEDIDO"), 58));
    // The upload's total is 890,10 − 44,51 = 845,59, leaving out the 5,00 from the sizes.
    const QString xml = TOrderDocument::Build(*pendentes, QStringLiteral("ana"));
    for (const QString &expected :
        { QStringLiteral("<percdesconto>5,00</percdesconto>"), QStringLiteral("<totalprodutos>890,10</totalprodutos>"),
            QStringLiteral("<totaldescontos>44,51</totaldescontos>"),
            QStringLiteral("<totalpedido>845,59</totalpedido>") })
        EXPECT_TRUE(xml.contains(expected)) << qPrintable(expected);
}

TEST_F(ConfirmationEmail, CustomerWithoutEmail_AsksForOneAndDoesNotSaveIt)
{
    storeOrder();
    storeAccount();
    // Customer 1 now has no e-mail, so sending first asks whether to enter one.
    exec(QStringLiteral("UPDATE CLIENTES SET EMAIL = NULL WHERE CLIENTE = 1"));
    struct Case {
        bool informar;
        QString typed;
        QString expectedTo; // empty: nothing is sent
    };
    // Declining asks for no address. An empty address is confirmed but nothing is sent. A typed
    // address receives the message. The second answer is the account password, used when sending
    // gets that far.
    const Case cases[] = {
        { false, QString(), QString() },
        { true, QStringLiteral(""), QString() },
        { true, QStringLiteral("loja@alfa.com.br"), QStringLiteral("loja@alfa.com.br") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(qPrintable(c.typed));
        // The recorder is built with the case's informar flag, and the expected boxes show the
        // e-mail box comes only when the flag is true.
        DialogRecorder dialogs(c.informar);
        open(57);
        InputAnswers inputs({ c.typed, QStringLiteral("s3gr3do") });
        // The server keeps messages across cases, so the count before this click is the baseline.
        const qsizetype sent = server.messages().size();
        clickSend();
        EXPECT_EQ(dialogs.texts().value(0),
            QStringLiteral("O e-mail do cliente não informado no cadastro. Deseja informar?"));
        const QStringList expectedAsked
            = c.informar ? QStringList { form->windowTitle() + QStringLiteral("|e-mail:") } : QStringList {};
        EXPECT_EQ(inputs.asked.mid(0, 1), expectedAsked);
        if (c.expectedTo.isEmpty()) {
            EXPECT_EQ(server.messages().size(), sent);
            EXPECT_EQ(dialogs.texts().size(), 1) << qPrintable(dialogs.texts().join(QLatin1Char('|')));
        } else {
            ASSERT_EQ(server.messages().size(), sent + 1);
            EXPECT_EQ(server.messages().constLast()[QStringLiteral("to")].toString(), c.expectedTo);
            EXPECT_EQ(dialogs.texts().constLast(), QStringLiteral("e-mail enviado com sucesso!"));
        }
        EXPECT_TRUE(text(QStringLiteral("SELECT COALESCE(EMAIL, '') FROM CLIENTES WHERE CLIENTE = 1")).isEmpty())
            << "the customer is not saved";
        // Each case opens its own form, so the previous one is dropped here.
        form.reset();
    }
}

TEST_F(ConfirmationEmail, NoAccount_SaysSoAndOpensTheAccountWindow)
{
    storeOrder();
    DialogRecorder dialogs;
    open(57);
    QString title;
    // Catches the next modal window, the account settings opened after the message, notes its
    // title and closes it.
    NextModal account([&title](QWidget *modal) {
        title = modal->windowTitle();
        modal->close();
    });
    clickSend();
    EXPECT_EQ(dialogs.texts(),
        QStringList { QStringLiteral("Configuração de e-mail inválida! Inserir uma Conta de e-email válida.") });
    EXPECT_EQ(title, QStringLiteral("Configuração de e-mail"));
    EXPECT_TRUE(server.messages().isEmpty());
    // The PDF is written before the account is checked, so it exists even though nothing is sent.
    EXPECT_EQ(pdfs().size(), 1) << "the packing list stays in its folder";
}

TEST_F(ConfirmationEmail, LoginRefused_ShowsTheSendersMessage)
{
    storeOrder();
    storeAccount();
    DialogRecorder dialogs;
    open(57);
    // A wrong password makes the server refuse the login. The single dialog is an error naming the
    // customer's address, nothing is delivered, and the button is usable again.
    InputAnswers inputs({ QStringLiteral("errada") });
    clickSend();
    ASSERT_EQ(dialogs.requests.size(), 1);
    EXPECT_EQ(dialogs.requests[0].kind, TQvrDialogs::Kind::Error);
    EXPECT_TRUE(dialogs.texts()[0].contains(QStringLiteral("Erro ao enviar e-mail para \"compras@alfa.com.br\"")))
        << qPrintable(dialogs.texts()[0]);
    EXPECT_TRUE(server.messages().isEmpty());
    EXPECT_TRUE(ui()->BtnEnviarEmail->isEnabled());
}
