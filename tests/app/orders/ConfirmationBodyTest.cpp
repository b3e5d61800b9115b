/*
 * Checks how an order confirmation body is assembled from an HTML template, the order's data and
 * an optional signature, and how the template file is found, read and decoded. Most tests build
 * one fixed set of order data with dados() and pass a template string through montar(), which
 * calls TConfirmacaoPedidoCorpo::Montar. Other tests call Decode on raw bytes, read the shipped
 * template from the build's binary folder, and fill the data from a one-row TMemTable through
 * FromPedido. No test depends on state left by another.
 */
#include "ConfirmacaoPedidoCorpo.h"
#include "MemField.h"
#include "MemTable.h"
#include "QvrDateTime.h"
#include "TempProgramDir.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTemporaryDir>

#include <ostream>

namespace {

// Prints a QString as quoted text in test failure output, so differing strings can be read side by
// side.
inline void PrintTo(const QString &value, std::ostream *out)
{
    *out << '"' << value.toStdString() << '"';
}

// Builds the same order data for every test, with a distinct value in each field so a placeholder
// swapped for the wrong field shows up in the expected string.
TConfirmacaoPedidoCorpo::TDados dados()
{
    TConfirmacaoPedidoCorpo::TDados d;
    // Order 57 is expected back as 000000057, zero-padded to nine digits.
    d.Pedido = 57;
    d.Cidade = QStringLiteral("CAMPINAS");
    d.Uf = QStringLiteral("SP");
    d.FantasiaCliente = QStringLiteral("ALFA");
    d.Contato = QStringLiteral("MARIA");
    d.Emissao = QStringLiteral("09/03/2026");
    d.Entrega = QStringLiteral("14/03/2026");
    d.NomeVendedor = QStringLiteral("JOAO");
    d.FantasiaFilial = QStringLiteral("FILIAL SUL");
    d.EnderecoFilial = QStringLiteral("AV BRASIL, 500");
    d.TelefonesFilial = QStringLiteral("(51) 3333-4444");
    d.EmailFilial = QStringLiteral("sul@fabrica.com.br");
    d.HostFilial = QStringLiteral("www.fabrica.com.br");
    d.TotalProdutos = QStringLiteral("11.550,50");
    d.TotalPedido = QStringLiteral("10.395,45");
    d.TipoCobranca = QStringLiteral("BOLETO");
    d.CondPgtos = QStringLiteral("30/60/90 DIAS");
    // Today's date feeds [DATA_EXTENSO], which the test expects as city/UF followed by the day,
    // month name and year: 9 March 2026 gives "CAMPINAS/SP, 9 de Março de 2026".
    d.Hoje = TQvrDateTime::FromQDate(QDate(2026, 3, 9));
    return d;
}

// Assembles a body from the fixed data; an empty signature adds nothing after the template.
QString montar(const QString &modelo, const QString &assinatura = QString())
{
    return TConfirmacaoPedidoCorpo::Montar(modelo, dados(), assinatura);
}

TEST(ConfirmationBody, Templates_EveryPlaceholderReplacedWhereverItIs)
{
    // The cases expect placeholders to match only in upper case, so [codigo_pedido] and unknown
    // names stay as typed; [TOTAL_FRETE] comes out empty because the data has no freight field;
    // and LF, lone CR and CR LF all come out as CR LF.
    const struct {
        const char *name;
        QString modelo;
        QString expected;
    } cases[] = {
        { "placeholder twice", QStringLiteral("Pedido [CODIGO_PEDIDO]; de novo: [CODIGO_PEDIDO]."),
            QStringLiteral("Pedido 000000057; de novo: 000000057.") },
        { "no placeholder", QStringLiteral("<p>Obrigado!</p>"), QStringLiteral("<p>Obrigado!</p>") },
        { "freight always empty", QStringLiteral("Frete: [TOTAL_FRETE]|"), QStringLiteral("Frete: |") },
        { "unknown bracket kept", QStringLiteral("[OUTRO] [codigo_pedido]"),
            QStringLiteral("[OUTRO] [codigo_pedido]") },
        { "date written out", QStringLiteral("[DATA_EXTENSO]"), QStringLiteral("CAMPINAS/SP, 9 de Março de 2026") },
        { "every placeholder",
            QStringLiteral(
                "[FANTASIA_CLIENTE]|[CONTATO]|[DATA_EMISSAO]|[CODIGO_PEDIDO]|[DATA_ENTREGA]|[TOTAL_PRODUTOS]|"
                "[TOTAL_FRETE]|[TOTAL_PEDIDO]|[TIPO_COBRANCA]|[COND_PGTOS]|[NOME_VENDEDOR]|[FANTASIA_FILIAL]|"
                "[ENDEREÇO_FILIAL]|[TELEFONES_FILIAL]|[EMAIL_FILIAL]|[HOST_FILIAL]"),
            QStringLiteral("ALFA|MARIA|09/03/2026|000000057|14/03/2026|11.550,50||10.395,45|BOLETO|30/60/90 DIAS|JOAO|"
                           "FILIAL SUL|AV BRASIL, 500|(51) 3333-4444|sul@fabrica.com.br|www.fabrica.com.br") },
        { "line breaks made CR LF", QStringLiteral("a\nb\rc\r\nd"), QStringLiteral("a\r\nb\r\nc\r\nd") },
    };
    // Each case carries its name into the failure message, so one loop shows which template went
    // wrong.
    for (const auto &c : cases)
        EXPECT_EQ(montar(c.modelo), c.expected) << c.name;
}

TEST(ConfirmationBody, CustomerValues_AreEscapedAndNeverReadAsPlaceholders)
{
    TConfirmacaoPedidoCorpo::TDados d = dados();
    // Markup characters and quotes in a customer value are expected to come out as HTML entities.
    d.FantasiaCliente = QStringLiteral("<b>&\"Loja\"");
    // A value that looks like a placeholder must come out as typed, so replacements are expected
    // to scan only the template, never text already put in.
    d.Contato = QStringLiteral("[CODIGO_PEDIDO]");
    EXPECT_EQ(TConfirmacaoPedidoCorpo::Montar(QStringLiteral("<p>[FANTASIA_CLIENTE] / [CONTATO]</p>"), d, QString()),
        QStringLiteral("<p>&lt;b&gt;&amp;&quot;Loja&quot; / [CODIGO_PEDIDO]</p>"));
}

TEST(ConfirmationBody, Signature_WrappedUnlessItCarriesItsOwnFont)
{
    // A signature without a font tag is expected inside an Arial size 1 font tag; one that carries
    // its own tag is used as given. Either way its line breaks, CR LF or LF alone, become <br>.
    const struct {
        const char *name;
        QString assinatura;
        QString expected;
    } cases[] = {
        { "two lines", QStringLiteral("Primeira linha\r\nSegunda linha"),
            QStringLiteral("<p>x</p><font face=\"Arial\" size=\"1\">Primeira linha<br>Segunda linha</font>") },
        { "lines typed with LF alone", QStringLiteral("Ana Souza\nRepresentante\n(44) 3333-4444"),
            QStringLiteral("<p>x</p><font face=\"Arial\" size=\"1\">Ana Souza<br>Representante<br>(44) 3333-4444</font>") },
        { "own font", QStringLiteral("<font>Já formatada</font>\r\nfim"),
            QStringLiteral("<p>x</p><font>Já formatada</font><br>fim") },
        { "none", QString(), QStringLiteral("<p>x</p>") },
    };
    for (const auto &c : cases)
        EXPECT_EQ(montar(QStringLiteral("<p>x</p>"), c.assinatura), c.expected) << c.name;
}

TEST(ConfirmationBody, TemplateBytes_ReadByMarkElseUtf8ElseWindows1252)
{
    // The text has accented letters, a dash and a euro sign, which UTF-8, UTF-16 and Windows-1252
    // each encode differently, together with the accented placeholder name.
    const QString text = QStringLiteral("Condições – [ENDEREÇO_FILIAL] €");
    const QByteArray utf8 = text.toUtf8();
    // Each UTF-16 version starts with its byte-order mark, then each character written low byte
    // first or high byte first. Every character here fits in one UTF-16 unit.
    QByteArray utf16le("\xFF\xFE", 2);
    QByteArray utf16be("\xFE\xFF", 2);
    for (const QChar c : text) {
        utf16le.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
        utf16be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
    }
    // The Windows-1252 literal is split in two because a hex escape would otherwise also take the
    // letter "e" after it as a hex digit. The cases expect a byte-order mark to decide first,
    // valid UTF-8 next and Windows-1252 for anything else; a byte Windows-1252 leaves unassigned
    // becomes U+FFFD.
    const struct {
        const char *name;
        QByteArray bytes;
        QString expected;
    } cases[] = {
        { "UTF-8 without mark", utf8, text },
        { "UTF-8 with mark", QByteArray("\xEF\xBB\xBF") + utf8, text },
        { "UTF-16 LE with mark", utf16le, text },
        { "UTF-16 BE with mark", utf16be, text },
        { "Windows-1252",
            QByteArray("Condi\xE7\xF5"
                       "es \x96 [ENDERE\xC7O_FILIAL] \x80"),
            text },
        { "invalid UTF-8 read as Windows-1252", QByteArray("a\xC3\x28 \x93x\x94"), QStringLiteral("aÃ( “x”") },
        { "unassigned Windows-1252 byte", QByteArray("a\x81z"), QStringLiteral("a\uFFFDz") },
    };
    // Decode receives raw bytes; all the well-formed encodings must give the same text.
    for (const auto &c : cases)
        EXPECT_EQ(TConfirmacaoPedidoCorpo::Decode(c.bytes), c.expected) << c.name;
    // A template saved in Windows-1252 still has its accented placeholder replaced.
    EXPECT_EQ(
        montar(TConfirmacaoPedidoCorpo::Decode(QByteArray("[ENDERE\xC7O_FILIAL]"))), QStringLiteral("AV BRASIL, 500"));
}

TEST(ConfirmationBody, ShippedTemplate_HasEveryPlaceholder)
{
    // The template is looked up in the test build's binary folder, so the file has to sit next to
    // the built programs.
    const QString file = TConfirmacaoPedidoCorpo::ModeloFileName(TempProgramDir::buildBinDir());
    QString modelo;
    QString error;
    // LerModelo returns false and fills error when it cannot read the file; the message is printed
    // if the assertion fails.
    ASSERT_TRUE(TConfirmacaoPedidoCorpo::LerModelo(file, modelo, error)) << qPrintable(error);
    // Each placeholder name, the accented one included, must appear in square brackets in the
    // shipped template.
    for (const char *name : { "DATA_EXTENSO", "FANTASIA_CLIENTE", "CONTATO", "DATA_EMISSAO", "CODIGO_PEDIDO",
             "DATA_ENTREGA", "TOTAL_PRODUTOS", "TOTAL_FRETE", "TOTAL_PEDIDO", "TIPO_COBRANCA", "COND_PGTOS",
             "NOME_VENDEDOR", "FANTASIA_FILIAL", "ENDEREÇO_FILIAL", "TELEFONES_FILIAL", "EMAIL_FILIAL", "HOST_FILIAL" })
        EXPECT_TRUE(modelo.contains(QLatin1Char('[') + QString::fromUtf8(name) + QLatin1Char(']'))) << name;
    // After assembly no upper-case bracketed name may remain, so a placeholder misspelled in the
    // template fails this test.
    const QString body = montar(modelo);
    EXPECT_FALSE(QRegularExpression(QStringLiteral("\\[[A-ZÇ_]+\\]")).match(body).hasMatch()) << qPrintable(body);
    EXPECT_TRUE(body.contains(QStringLiteral("Confirmação")));
    EXPECT_TRUE(body.contains(QStringLiteral("000000057")));
}

TEST(ConfirmationBody, MissingTemplate_SaysWhichFile)
{
    // A new empty folder has no template, so the read has to fail.
    QTemporaryDir dir;
    QString modelo;
    QString error;
    EXPECT_FALSE(
        TConfirmacaoPedidoCorpo::LerModelo(TConfirmacaoPedidoCorpo::ModeloFileName(dir.path()), modelo, error));
    // The error must name the missing file so the user knows what to restore.
    EXPECT_TRUE(error.contains(QStringLiteral("confped.html"))) << qPrintable(error);
}

TEST(ConfirmationBody, FromPedido_TakesTheOrderRow)
{
    // The table gets only the columns FromPedido reads, with just the order number, city, branch
    // address and issue date filled in.
    TMemTable pedido;
    for (const char *name : { "ENDER_NOME_CIDADE", "ENDER_UF", "FANTASIA_CLIENTE", "CONTATO_CLIENTE", "NOME_VENDEDOR",
             "FANTASIA_FILIAL", "ENDERECO_FILIAL", "TELEFONES_FILIAL", "EMAIL_FILIAL", "HOST_FILIAL" })
        pedido.AddField(QString::fromLatin1(name), TFieldType::String, 100);
    pedido.AddField(QStringLiteral("PEDIDO"), TFieldType::Integer);
    pedido.AddField(QStringLiteral("EMISSAO"), TFieldType::Date);
    pedido.AddField(QStringLiteral("ENTREGA"), TFieldType::Date);
    // The data set must be created before a row can be appended and given values.
    pedido.CreateDataSet();
    pedido.Append();
    pedido.FieldByName(QStringLiteral("PEDIDO"))->SetValue(57);
    // The trailing space is there to check that FromPedido trims the city.
    pedido.FieldByName(QStringLiteral("ENDER_NOME_CIDADE"))->SetValue(QStringLiteral("CAMPINAS "));
    pedido.FieldByName(QStringLiteral("ENDERECO_FILIAL"))->SetValue(QStringLiteral("AV BRASIL, 500"));
    pedido.FieldByName(QStringLiteral("EMISSAO"))->SetValue(TQvrDateTime::FromQDate(QDate(2026, 3, 9)));
    pedido.Post();

    const TConfirmacaoPedidoCorpo::TDados d = TConfirmacaoPedidoCorpo::FromPedido(pedido);
    EXPECT_EQ(d.Pedido, 57);
    EXPECT_EQ(d.Cidade, QStringLiteral("CAMPINAS"));
    EXPECT_EQ(d.EnderecoFilial, QStringLiteral("AV BRASIL, 500"));
    // Dates are expected as dd/MM/yyyy text.
    EXPECT_EQ(d.Emissao, QStringLiteral("09/03/2026"));
    // ENTREGA is never set, so an empty date field must give an empty string.
    EXPECT_EQ(d.Entrega, QString()) << "no delivery date";
}

} // namespace
