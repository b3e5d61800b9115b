/*
 * Builds the XML upload document of one order and reads the server's reply. TRowWriter turns the
 * columns of the current row into text elements with fixed number and date formats. Build writes
 * the order header, payment terms, customer data with its three addresses, and the totals from the
 * order row. writeItems reads the items and their sizes from the database inside one read scope.
 * ReadReply walks the reply with a stream reader and keeps only orcamento and erro elements that
 * are direct children of a retPedidos root. It throws on a DTD or on malformed XML.
 */
#include "OrderDocument.h"

#include "DataSetVirtual.h"
#include "DbaListPedidos.h"
#include "DbaReadScope.h"
#include "DisplayFormat.h"
#include "MemField.h"
#include "QvrLibCmmFuncoes.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <memory>
#include <stdexcept>

namespace {

// Money is written with two fixed decimals and grouped thousands. Quantities and unit prices use
// kQuantity, which keeps at most four decimals and drops trailing zeros.
const QString kMoney = QStringLiteral("###,###,##0.00");
const QString kQuantity = QStringLiteral("0.####");

// Writes elements from the columns of one row, in the formats of the document.
class TRowWriter {
public:
    TRowWriter(QXmlStreamWriter &xml, const TMemTable &row)
        : m_xml(xml)
        , m_row(row)
    {
    }

    // Every value goes through writeTextElement, which escapes markup characters in the text.
    void text(const char *element, const QString &value) { m_xml.writeTextElement(QLatin1String(element), value); }
    // A const char* names a column to read. A QString is written as given, which is why Build
    // passes UserName as a QString.
    void text(const char *element, const char *column) { text(element, field(column)->AsString()); }
    void cleaned(const char *element, const char *column)
    {
        text(element, TQvrLibCmmFuncoes::ClearXml(field(column)->AsString()));
    }
    void integer(const char *element, const char *column)
    {
        text(element, QString::number(field(column)->AsLargeInt()));
    }
    void date(const char *element, const char *column)
    {
        text(element, TDisplayFormat::FormatDateTime(QStringLiteral("dd-mm-yyyy"), field(column)->AsDateTime()));
    }
    void money(const char *element, const char *column)
    {
        text(element, TDisplayFormat::FormatFloat(kMoney, field(column)->AsFloat()));
    }
    void quantity(const char *element, const char *column)
    {
        text(element, TDisplayFormat::FormatFloat(kQuantity, field(column)->AsFloat()));
    }
    void address(const char *element, const QString &prefix)
    {
        // Each pair is an element name and a column suffix appended to the prefix. For example,
        // prefix "ENDER_COB_" with "CEP" reads column ENDER_COB_CEP into <cep>.
        static const char *const parts[][2] = { { "logradouro", "LOGRAD" }, { "numero", "NUMERO" },
            { "complemento", "COMPLEM" }, { "bairro", "BAIRRO" }, { "codigocidade", "CODIGO_CIDADE" },
            { "nomecidade", "NOME_CIDADE" }, { "uf", "UF" }, { "cep", "CEP" } };
        m_xml.writeStartElement(QLatin1String(element));
        for (const auto &part : parts)
            text(part[0], TQvrLibCmmFuncoes::ClearXml(m_row.FieldByName(prefix + QLatin1String(part[1]))->AsString()));
        m_xml.writeEndElement();
    }

private:
    TMemField *field(const char *column) const { return m_row.FieldByName(QLatin1String(column)); }

    QXmlStreamWriter &m_xml;
    const TMemTable &m_row;
};

// Writes <itens> with one <item> per item of the order. Each item's sizes are queried by order and
// product code.
void writeItems(QXmlStreamWriter &xml, int pedido)
{
    // One read transaction for the items and all their sizes: each transaction of its
    // own would write the database header.
    TDbaReadScope read;
    TDbaListPedidos queries;
    std::unique_ptr<TDataSetVirtual> items(TDataSetVirtual::ToDataSet(nullptr, queries.GetExportarPedidoItens(pedido)));
    xml.writeStartElement(QStringLiteral("itens"));
    for (items->First(); !items->Eof(); items->Next()) {
        TRowWriter item(xml, *items);
        xml.writeStartElement(QStringLiteral("item"));
        item.cleaned("sequencia", "SEQUENCIA");
        item.cleaned("codigoproduto", "PRODUTO");
        item.cleaned("descricaoproduto", "DESCRICAO_PRODUTO");
        item.cleaned("unidadeproduto", "UNIDADE_PRODUTO");
        item.quantity("quantidade", "QUANTIDADE");
        item.quantity("valorunitario", "VALOR_UNITARIO");
        item.money("valortotal", "VALOR_TOTAL");
        item.cleaned("codigograde", "GRADE_PRODUTO");
        std::unique_ptr<TDataSetVirtual> sizes(TDataSetVirtual::ToDataSet(nullptr,
            queries.GetExportarPedidoItensGrade(pedido, items->FieldByName(QStringLiteral("PRODUTO"))->AsString())));
        for (sizes->First(); !sizes->Eof(); sizes->Next()) {
            const double quantity = sizes->FieldByName(QStringLiteral("QUANTIDADE"))->AsFloat();
            // Sizes with a zero or negative quantity are left out. Each kept size becomes an
            // element named by its trimmed GRADE text.
            if (quantity > 0)
                xml.writeTextElement(sizes->FieldByName(QStringLiteral("GRADE"))->AsString().trimmed(),
                    TDisplayFormat::FormatFloat(kQuantity, quantity));
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
}

} // namespace

QString TOrderDocument::Build(const TMemTable &Order, const QString &UserName)
{
    QString document;
    QXmlStreamWriter xml(&document);
    // No indentation or newlines are written between elements.
    xml.setAutoFormatting(false);
    // All order-level values are read from the row the Order cursor is on.
    TRowWriter order(xml, Order);
    xml.writeStartElement(QStringLiteral("pedidos"));
    xml.writeStartElement(QStringLiteral("pedido"));
    order.integer("lancamento", "PEDIDO");
    // UserName is passed as a QString, so it is written as the value itself rather than looked up
    // as a column.
    order.text("logusuario", UserName);
    order.integer("codigoempresa", "CODIGO_FILIAL");
    order.date("dataemissao", "EMISSAO");
    order.date("dataentrega", "ENTREGA");
    order.integer("tipoentrega", "TIPO_ENTREGA_ID");
    order.text("pedidohashcode", "PEDIDO_HASH_CODE");
    xml.writeStartElement(QStringLiteral("condpgto"));
    order.text("codigo", "COND_PGTO");
    order.text("descricao", "DESCRICAO_COND_PGTO");
    xml.writeEndElement();
    order.text("tipocobranca", "TIPO_COBRANCA");
    order.text("tabelapreco", "TABELA");
    order.text("codigovendedor", "VENDEDOR");
    order.text("nomevendedor", "NOME_VENDEDOR");
    order.money("percdesconto", "PER_DESC");
    order.cleaned("observacoes", "OBSERVACOES");

    xml.writeStartElement(QStringLiteral("cliente"));
    order.cleaned("codigo", "CODIGO_CLIENTE");
    order.cleaned("pessoa", "PESSOA_CLIENTE");
    order.cleaned("razaosocial", "RAZAO_CLIENTE");
    order.cleaned("fantasia", "FANTASIA_CLIENTE");
    order.cleaned("cnpj", "CNPJ_CLIENTE");
    order.cleaned("ie", "IE_CLIENTE");
    order.cleaned("im", "IM_CLIENTE");
    order.cleaned("contato", "CONTATO_CLIENTE");
    order.cleaned("email", "EMAIL_CLIENTE");
    order.cleaned("http", "HTTP_CLIENTE");
    order.cleaned("facebook", "FACEBOOK");
    order.cleaned("instagram", "INSTAGRAM");
    order.cleaned("twitter", "TWITTER");
    order.cleaned("observacoes", "OBSERVACOES_CLIENTE");
    order.cleaned("dddfone", "DDD_FONE");
    order.cleaned("telefone", "TELEFONE");
    order.cleaned("dddcel", "DDS_CEL");
    order.cleaned("celular", "CELULAR");
    order.cleaned("dddfax", "DDD_FAX");
    order.cleaned("fax", "FAX");
    order.address("endereco", QStringLiteral("ENDER_"));
    order.address("endercobr", QStringLiteral("ENDER_COB_"));
    order.address("enderentr", QStringLiteral("ENDER_ENT_"));
    xml.writeEndElement();

    // Items go between the customer and the totals, and are keyed by the row's PEDIDO.
    writeItems(xml, Order.FieldByName(QStringLiteral("PEDIDO"))->AsInteger());

    xml.writeStartElement(QStringLiteral("totais"));
    order.money("totalprodutos", "TOTAL_PRODUTOS");
    order.money("totaldescontos", "TOTAL_DESCONTOS");
    order.money("totalpedido", "TOTAL_PEDIDO");
    xml.writeEndElement();
    // These two ends close pedido and then pedidos, matching the starts at the top.
    xml.writeEndElement();
    xml.writeEndElement();
    // writeStartDocument is never called, so the declaration is prepended by hand in front of the
    // trimmed body.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + document.trimmed();
}

TOrderDocument::TReply TOrderDocument::ReadReply(const QString &Xml)
{
    TReply reply;
    QXmlStreamReader xml(Xml);
    // depth counts the open elements. inRoot is decided once, from the first element at depth 1.
    int depth = 0;
    bool inRoot = false;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::DTD:
            // Throwing on the DTD event stops the read before any declared entity could be used.
            throw std::runtime_error("Resposta do servidor inválida: declaração de tipo de documento não aceita.");
        case QXmlStreamReader::StartElement:
            ++depth;
            if (depth == 1) {
                inRoot = xml.name() == QLatin1String("retPedidos");
            } else if (depth == 2 && inRoot && xml.name() == QLatin1String("orcamento")) {
                bool ok = false;
                const qint64 number
                    = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed().toLongLong(&ok);
                reply.Orcamento = ok ? number : 0;
                --depth;
            } else if (depth == 2 && inRoot && xml.name() == QLatin1String("erro")) {
                // A later erro or orcamento element overwrites an earlier one.
                reply.Erro = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
                --depth;
            }
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    // Errors raised inside readElementText also end the loop and are reported here with their
    // position.
    if (xml.hasError())
        throw std::runtime_error(QStringLiteral("Resposta do servidor inválida: %1 (linha %2, coluna %3).")
                                     .arg(xml.errorString())
                                     .arg(xml.lineNumber())
                                     .arg(xml.columnNumber())
                                     .toStdString());
    return reply;
}
