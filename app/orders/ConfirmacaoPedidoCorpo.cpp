/*
 * Turns an order row and a template file into the body of the confirmation e-mail. FromPedido and
 * the caller fill a TDados, and LerModelo reads and decodes the template. Montar then replaces the
 * bracketed placeholders with escaped values, appends the signature and makes every line break CR
 * LF.
 */
#include "ConfirmacaoPedidoCorpo.h"

#include "MemField.h"
#include "MemTable.h"
#include "QvrDateTime.h"
#include "QvrLibCmmFuncoes.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

#include <map>

namespace {

// Windows-1252 at 0x80..0x9F; the five unassigned bytes read as U+FFFD.
constexpr char16_t kCp1252High[32] = {
    0x20AC,
    0xFFFD,
    0x201A,
    0x0192,
    0x201E,
    0x2026,
    0x2020,
    0x2021,
    0x02C6,
    0x2030,
    0x0160,
    0x2039,
    0x0152,
    0xFFFD,
    0x017D,
    0xFFFD,
    0xFFFD,
    0x2018,
    0x2019,
    0x201C,
    0x201D,
    0x2022,
    0x2013,
    0x2014,
    0x02DC,
    0x2122,
    0x0161,
    0x203A,
    0x0153,
    0xFFFD,
    0x017E,
    0x0178,
};

// Maps one character per byte: bytes 0x80 to 0x9F go through the table above, and every other byte
// becomes the code point of the same number.
QString fromWindows1252(const QByteArray &bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        text += byte >= 0x80 && byte <= 0x9F ? QChar(kCp1252High[byte - 0x80]) : QChar(char16_t(byte));
    }
    return text;
}

QString dateText(const TMemTable &pedido, const QString &name)
{
    const double day = pedido.FieldByName(name)->AsFloat();
    // The date field is a day count; zero or a negative value yields an empty string instead of a
    // date.
    return day > 0 ? TQvrDateTime::ToQDate(day).toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

} // namespace

TConfirmacaoPedidoCorpo::TDados TConfirmacaoPedidoCorpo::FromPedido(const TMemTable &APedido)
{
    // Every text value is trimmed of surrounding whitespace.
    const auto text
        = [&APedido](const char *name) { return APedido.FieldByName(QLatin1String(name))->AsString().trimmed(); };
    TDados dados;
    dados.Pedido = APedido.FieldByName(QStringLiteral("PEDIDO"))->AsInteger();
    dados.Cidade = text("ENDER_NOME_CIDADE");
    dados.Uf = text("ENDER_UF");
    dados.FantasiaCliente = text("FANTASIA_CLIENTE");
    dados.Contato = text("CONTATO_CLIENTE");
    dados.Emissao = dateText(APedido, QStringLiteral("EMISSAO"));
    dados.Entrega = dateText(APedido, QStringLiteral("ENTREGA"));
    dados.NomeVendedor = text("NOME_VENDEDOR");
    dados.FantasiaFilial = text("FANTASIA_FILIAL");
    dados.EnderecoFilial = text("ENDERECO_FILIAL");
    dados.TelefonesFilial = text("TELEFONES_FILIAL");
    dados.EmailFilial = text("EMAIL_FILIAL");
    dados.HostFilial = text("HOST_FILIAL");
    return dados;
}

QString TConfirmacaoPedidoCorpo::ModeloFileName(const QString &AProgramDir)
{
    return QDir(AProgramDir).filePath(QStringLiteral("html/confped.html"));
}

QString TConfirmacaoPedidoCorpo::Decode(const QByteArray &ABytes)
{
    // A byte-order mark decides the encoding outright.
    if (const std::optional<QStringConverter::Encoding> bom = QStringConverter::encodingForData(ABytes)) {
        QStringDecoder decoder(*bom); // drops the mark itself
        return decoder.decode(ABytes);
    }
    QStringDecoder utf8(QStringConverter::Utf8);
    const QString text = utf8.decode(ABytes);
    // Any invalid UTF-8 sequence sends the whole buffer to fromWindows1252, not just the bad
    // bytes.
    return utf8.hasError() ? fromWindows1252(ABytes) : text;
}

bool TConfirmacaoPedidoCorpo::LerModelo(const QString &AFileName, QString &AText, QString &AError)
{
    QFile file(AFileName);
    // On failure AText is left untouched and only AError is set, with the path in native
    // separators.
    if (!file.open(QIODevice::ReadOnly)) {
        AError = QStringLiteral("Não foi possível ler o modelo do e-mail \"%1\".")
                     .arg(QDir::toNativeSeparators(AFileName));
        return false;
    }
    AText = Decode(file.readAll());
    return true;
}

QString TConfirmacaoPedidoCorpo::Montar(const QString &AModelo, const TDados &ADados, const QString &AAssinatura)
{
    // CODIGO_PEDIDO is the order number padded to nine digits with zeros, so 1234 becomes
    // 000001234. TOTAL_FRETE is always empty, and DATA_EXTENSO reads city/UF followed by the day
    // written out from Hoje.
    const std::map<QString, QString> values {
        { QStringLiteral("DATA_EXTENSO"),
            ADados.Cidade + QLatin1Char('/') + ADados.Uf + QStringLiteral(", ")
                + TQvrLibCmmFuncoes::GetDataExtenso(ADados.Hoje) },
        { QStringLiteral("FANTASIA_CLIENTE"), ADados.FantasiaCliente },
        { QStringLiteral("CONTATO"), ADados.Contato },
        { QStringLiteral("DATA_EMISSAO"), ADados.Emissao },
        { QStringLiteral("CODIGO_PEDIDO"), QStringLiteral("%1").arg(ADados.Pedido, 9, 10, QLatin1Char('0')) },
        { QStringLiteral("DATA_ENTREGA"), ADados.Entrega },
        { QStringLiteral("TOTAL_PRODUTOS"), ADados.TotalProdutos },
        { QStringLiteral("TOTAL_FRETE"), QString() },
        { QStringLiteral("TOTAL_PEDIDO"), ADados.TotalPedido },
        { QStringLiteral("TIPO_COBRANCA"), ADados.TipoCobranca },
        { QStringLiteral("COND_PGTOS"), ADados.CondPgtos },
        { QStringLiteral("NOME_VENDEDOR"), ADados.NomeVendedor },
        { QStringLiteral("FANTASIA_FILIAL"), ADados.FantasiaFilial },
        { QStringLiteral("ENDEREÇO_FILIAL"), ADados.EnderecoFilial },
        { QStringLiteral("TELEFONES_FILIAL"), ADados.TelefonesFilial },
        { QStringLiteral("EMAIL_FILIAL"), ADados.EmailFilial },
        { QStringLiteral("HOST_FILIAL"), ADados.HostFilial },
    };
    // One pass over the template, so a value that reads like a placeholder stays as it is.
    static const QRegularExpression placeholder(QStringLiteral("\\[([A-ZÇ_]+)\\]"));
    // body collects the template piece by piece; from marks where the next unread template text
    // starts.
    QString body;
    qsizetype from = 0;
    for (auto it = placeholder.globalMatch(AModelo); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const auto value = values.find(match.captured(1));
        // A bracketed name that is not in the map is skipped without moving from, so it is copied
        // unchanged along with the next piece.
        if (value == values.end())
            continue;
        body += QStringView(AModelo).mid(from, match.capturedStart() - from);
        // Values are HTML-escaped, so a customer name containing & or < cannot break the markup;
        // the signature below is not escaped.
        body += value->second.toHtmlEscaped();
        from = match.capturedEnd();
    }
    body += QStringView(AModelo).mid(from);

    if (!AAssinatura.isEmpty()) {
        QString assinatura = AAssinatura;
        // The signature box stores LF; older rows carry CR LF.
        assinatura.replace(QRegularExpression(QStringLiteral("\r\n|\n|\r")), QStringLiteral("<br>"));
        // Only the exact text <font> counts as already formatted; any other signature is wrapped
        // in an Arial size 1 font tag.
        if (!assinatura.contains(QStringLiteral("<font>")))
            assinatura = QStringLiteral("<font face=\"Arial\" size=\"1\">") + assinatura + QStringLiteral("</font>");
        body += assinatura;
    }
    // CR LF and lone CR are turned into LF first, so the final LF to CR LF step never produces CR
    // CR LF.
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return body.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}
