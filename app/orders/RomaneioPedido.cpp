/*
 * Renders one order and its items as an A4 portrait PDF at 300 dpi in a folder under the program
 * directory. Gerar reads the order and its items through the filter and list classes, creates the
 * folder, loads the branch logo when its file is not empty, and hands a configured QPdfWriter to
 * Report. Report.Build turns the order into a flat list of bands (header fields, observation
 * lines, column captions, item lines grouped by size grid with partial totals, summary), each with
 * a measured height and a drawing closure. paginate then assigns bands to pages with their top
 * offsets, and Paint draws each page's header and bands. Failures are written to FMessageError and
 * an empty path is returned.
 */
#include "RomaneioPedido.h"

#include "DataSetVirtual.h"
#include "DbaFilterPedido.h"
#include "DbaListPedidos.h"
#include "DisplayFormat.h"
#include "MemField.h"
#include "QVRIOUtils.h"
#include "QvrDateTime.h"
#include "TotaisPedido.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>
#include <QTextOption>

#include <array>
#include <cmath>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace {

// The number of size columns, matching the fields TAM01 to TAM15 and GD01 to GD15 read in
// addItems.
constexpr int kSizes = 15;
// Gerar sets the writer to this resolution, so mm() converts millimetres straight into the
// writer's device units.
constexpr int kDpi = 300;

double mm(double value)
{
    // Example: 10 mm gives 10 * 300 / 25.4, about 118.1 device units.
    return value * kDpi / 25.4;
}

// "%2.2n": thousands separated, two decimals.
QString number2(double value)
{
    return TDisplayFormat::FormatFloat(QStringLiteral("#,##0.00"), value);
}

// Up to three decimals, no thousands separator, nothing for zero.
QString quantity(double value)
{
    return TDisplayFormat::FormatFloat(QStringLiteral("#.###"), value);
}

QString dateText(const TMemField *field)
{
    // The date is stored as a day number; zero or below gives an empty string instead of a date.
    const double day = field->AsFloat();
    return day > 0 ? TQvrDateTime::ToQDate(day).toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// A column of the item bands, in millimetres from the left margin.
struct Column {
    // Left edge and width in millimetres; align holds Qt alignment flags.
    double x;
    double w;
    int align;
};

// A4's 210 mm minus the 10 mm margins set on each side in Gerar.
constexpr double kWidth = 190;
// Photos are scaled into a square of this size at the left of an item line, before the code column
// at 15 mm.
constexpr double kPhoto = 12;
constexpr Column kCodigo { 15, 27, Qt::AlignLeft };
constexpr Column kDescricao { 43, 72, Qt::AlignLeft };
constexpr Column kUnidade { 116, 9, Qt::AlignHCenter };
constexpr Column kQtde { 126, 18, Qt::AlignRight };
constexpr Column kUnitario { 145, 20, Qt::AlignRight };
constexpr Column kTotal { 166, 24, Qt::AlignRight };
// The fifteen size columns under the line's first row.
constexpr double kSizesX = 15;
// Example: (190 - 15) / 15, about 11.67 mm per size; column 0 starts at 15 mm and column 14 ends
// at 190 mm.
constexpr double kSizeW = (kWidth - kSizesX) / kSizes;

Column sizeColumn(int index)
{
    return { kSizesX + index * kSizeW, kSizeW, Qt::AlignHCenter };
}

// Whole words to a line; only a word wider than its cell is broken.
QTextOption wrapping(Qt::Alignment alignment)
{
    QTextOption option(alignment);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

enum class BandKind { Normal, Captions, GroupHeader };

// One unit of the report that a page break never cuts.
struct Band {
    // Height in device units, measured when the band is built.
    double height = 0;
    BandKind kind = BandKind::Normal;
    // The index of the band's group header (its own for a header); -1 outside a group.
    int group = -1;
    // An item line: the column captions are repeated above it on a new page (not above totals).
    bool item = false;
    // Receives the painter and the top y, in device units, that paginate chose for the band.
    std::function<void(QPainter &, double)> draw;
};

class Report {
public:
    Report(QPdfWriter &writer, QImage logo)
        : m_writer(writer)
        , m_logo(std::move(logo))
    {
    }

    void Build(TDataSetVirtual &pedido, TDataSetVirtual &itens);
    bool Paint();

private:
    QFont font(double points, bool bold = false) const;
    // Fonts are measured against the writer, so heights come out in the page's own device units.
    double lineHeight(const QFont &f) const { return QFontMetricsF(f, &m_writer).height(); }
    double textHeight(const QFont &f, double widthMm, const QString &text) const;
    static QRectF cell(const Column &c, double top, double height) { return { mm(c.x), top, mm(c.w), height }; }

    struct Field {
        QString label;
        QString value;
        double x;
        double w;
    };
    void addFields(const std::vector<Field> &fields);
    void addObservacoes(const QString &text);
    void addCaptions();
    void addItems(TDataSetVirtual &itens);
    void addSummary(TDataSetVirtual &pedido);
    void paginate();
    void drawPageHeader(QPainter &painter, int page) const;

    QPdfWriter &m_writer;
    QImage m_logo;
    QString m_numero;
    QString m_emissao;
    std::vector<Band> m_bands;
    // One list per page of band indexes and their top offsets; captions and group headers can be
    // listed on several pages.
    std::vector<std::vector<std::pair<int, double>>> m_pages;
};

QFont Report::font(double points, bool bold) const
{
    // The sans-serif style hint guides font matching when Arial is not installed.
    QFont f(QStringLiteral("Arial"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

double Report::textHeight(const QFont &f, double widthMm, const QString &text) const
{
    const QFontMetricsF metrics(f, &m_writer);
    // Empty text still counts as one line, so an empty field keeps its row height.
    if (text.isEmpty())
        return metrics.height();
    double height = 0;
    QTextLayout layout(text, f, &m_writer);
    layout.setTextOption(wrapping(Qt::AlignLeft));
    layout.beginLayout();
    // Lines are laid out at the column width until the text runs out; the sum of their heights is
    // the wrapped height.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(mm(widthMm));
        height += line.height();
    }
    layout.endLayout();
    return std::max(height, metrics.height());
}

void Report::Build(TDataSetVirtual &pedido, TDataSetVirtual &itens)
{
    const auto text
        = [&pedido](const char *name) { return pedido.FieldByName(QLatin1String(name))->AsString().trimmed(); };
    // Zero-padded to nine digits: order 1234 prints as 000001234.
    m_numero
        = QStringLiteral("%1").arg(pedido.FieldByName(QStringLiteral("PEDIDO"))->AsInteger(), 9, 10, QLatin1Char('0'));
    m_emissao = dateText(pedido.FieldByName(QStringLiteral("EMISSAO")));

    // Each call makes one band of side-by-side boxes whose x and width in millimetres fill the 190
    // mm row, e.g. 0 + 120 and 120 + 70.
    addFields({ { QStringLiteral("Razão Social"), text("RAZAO_CLIENTE"), 0, 120 },
        { QStringLiteral("e-mail"), text("EMAIL_CLIENTE"), 120, 70 } });
    addFields({ { QStringLiteral("Nome Fantasia"), text("FANTASIA_CLIENTE"), 0, 120 },
        { QStringLiteral("Telefone/Fax"), text("TELEFONES_CLIENTES"), 120, 70 } });
    addFields({ { QStringLiteral("Endereço"), text("ENDER_COMPLETO"), 0, 120 },
        { QStringLiteral("Bairro"), text("ENDER_BAIRRO"), 120, 70 } });
    addFields({ { QStringLiteral("Cidade"), text("ENDER_NOME_CIDADE"), 0, 90 },
        { QStringLiteral("UF"), text("ENDER_UF"), 90, 15 }, { QStringLiteral("CEP"), text("ENDER_CEP"), 105, 30 },
        { QStringLiteral("CNPJ/CPF"), text("CNPJ_CLIENTE"), 135, 55 } });
    addFields({ { QStringLiteral("Contato"), text("CONTATO_CLIENTE"), 0, 90 },
        { QStringLiteral("Código Representante"), text("VENDEDOR"), 90, 45 },
        { QStringLiteral("Nome Representante"), text("NOME_VENDEDOR"), 135, 55 } });
    addFields({ { QStringLiteral("Condições de Pagamento"), text("DESCRICAO_COND_PGTO"), 0, kWidth } });
    addObservacoes(pedido.FieldByName(QStringLiteral("OBSERVACOES"))->AsString());
    // Captions must come before the items, because paginate only repeats the last captions band it
    // has already passed.
    addCaptions();
    addItems(itens);
    addSummary(pedido);
    // Pagination runs last, since it needs every band's height.
    paginate();
}

void Report::addFields(const std::vector<Field> &fields)
{
    const QFont labelFont = font(6.5);
    const QFont valueFont = font(9);
    const double labelHeight = lineHeight(labelFont);
    double valueHeight = 0;
    for (const Field &field : fields)
        valueHeight = std::max(valueHeight, textHeight(valueFont, field.w - 2, field.value));
    const double height = labelHeight + valueHeight + mm(1.5);
    Band band;
    band.height = height;
    // Fields and fonts are captured by value, so the closure stays valid after this call returns.
    band.draw = [=](QPainter &painter, double top) {
        for (const Field &field : fields) {
            const QRectF box(mm(field.x), top, mm(field.w), height);
            painter.setPen(QPen(Qt::gray, mm(0.15)));
            painter.drawRect(box);
            painter.setPen(Qt::darkGray);
            painter.setFont(labelFont);
            painter.drawText(box.adjusted(mm(1), mm(0.3), -mm(1), 0), Qt::AlignLeft | Qt::AlignTop, field.label);
            painter.setPen(Qt::black);
            painter.setFont(valueFont);
            painter.drawText(
                box.adjusted(mm(1), labelHeight + mm(0.3), -mm(1), 0), field.value, wrapping(Qt::AlignLeft));
        }
    };
    m_bands.push_back(std::move(band));
}

void Report::addObservacoes(const QString &text)
{
    const QFont labelFont = font(6.5);
    const QFont valueFont = font(9);
    // Line by line, so a long text flows on to the next page instead of being cut.
    QStringList lines;
    QString normalized = text;
    // \r\n and lone \r both become \n, so the text splits into paragraphs once.
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Trimming drops leading and trailing blank lines.
    for (const QString &paragraph : normalized.trimmed().split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, valueFont, &m_writer);
        layout.setTextOption(wrapping(Qt::AlignLeft));
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(mm(kWidth - 2));
            // Each wrapped line is kept as a substring and later drawn without rewrapping, at the
            // same width as the layout here.
            lines << paragraph.mid(line.textStart(), line.textLength());
        }
        layout.endLayout();
        if (paragraph.isEmpty())
            lines << QString();
    }
    const double labelHeight = lineHeight(labelFont);
    const double valueHeight = lineHeight(valueFont);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const bool first = i == 0;
        const bool last = i == lines.size() - 1;
        // Example: with three lines, the first is taller by the label height plus 0.3 mm, the last
        // by 1.2 mm of bottom padding, and the middle one is a bare text line; a single line gets
        // both additions.
        const double height = valueHeight + (first ? labelHeight + mm(0.3) : 0) + (last ? mm(1.2) : 0);
        Band band;
        band.height = height;
        band.draw = [=, line = lines.at(i)](QPainter &painter, double top) {
            const QRectF box(0, top, mm(kWidth), height);
            painter.setPen(QPen(Qt::gray, mm(0.15)));
            // Every band draws the side borders, and only the first and last draw the top and
            // bottom, so the frame reads as one box even when split across pages.
            painter.drawLine(box.topLeft(), box.bottomLeft());
            painter.drawLine(box.topRight(), box.bottomRight());
            if (first)
                painter.drawLine(box.topLeft(), box.topRight());
            if (last)
                painter.drawLine(box.bottomLeft(), box.bottomRight());
            double y = top;
            if (first) {
                painter.setPen(Qt::darkGray);
                painter.setFont(labelFont);
                painter.drawText(QRectF(mm(1), y + mm(0.3), mm(kWidth - 2), labelHeight), Qt::AlignLeft,
                    QStringLiteral("Observações"));
                y += labelHeight + mm(0.3);
            }
            painter.setPen(Qt::black);
            painter.setFont(valueFont);
            painter.drawText(QRectF(mm(1), y, mm(kWidth - 2), valueHeight), Qt::AlignLeft | Qt::AlignTop, line);
        };
        m_bands.push_back(std::move(band));
    }
}

void Report::addCaptions()
{
    const QFont bold = font(8, true);
    const double row = lineHeight(bold) + mm(0.6);
    Band band;
    band.kind = BandKind::Captions;
    // Two caption rows (columns, then the size caption) plus 2 mm, 1.5 mm of which sits above the
    // shaded area.
    band.height = 2 * row + mm(2);
    band.draw = [=](QPainter &painter, double top) {
        const double y = top + mm(1.5);
        painter.fillRect(QRectF(0, y, mm(kWidth), 2 * row), QColor(225, 225, 225));
        painter.setPen(Qt::black);
        painter.setFont(bold);
        const std::array<std::pair<Column, const char16_t *>, 6> captions { {
            { kCodigo, u"Código" },
            { kDescricao, u"Descrição do Produto" },
            { kUnidade, u"UN" },
            { kQtde, u"Qtde" },
            { kUnitario, u"Unitário" },
            { kTotal, u"Valor Total" },
        } };
        for (const auto &[column, caption] : captions)
            painter.drawText(cell(column, y, row), column.align | Qt::AlignVCenter, QString::fromUtf16(caption));
        // The second caption row starts over the size columns.
        painter.drawText(QRectF(mm(kSizesX), y + row, mm(kWidth - kSizesX), row), Qt::AlignLeft | Qt::AlignVCenter,
            QStringLiteral(" Grade/Tamanhos"));
    };
    m_bands.push_back(std::move(band));
}

void Report::addItems(TDataSetVirtual &itens)
{
    const QFont textFont = font(8);
    const QFont sizeFont = font(7);
    const QFont sizeBold = font(7, true);
    const QFont bold = font(8, true);
    const double textLine = lineHeight(textFont);
    const double sizeLine = lineHeight(sizeFont) + mm(0.6);

    TMemField *produto = itens.FieldByName(QStringLiteral("PRODUTO"));
    TMemField *descricao = itens.FieldByName(QStringLiteral("DESCRICAO"));
    TMemField *unidade = itens.FieldByName(QStringLiteral("UNIDADE"));
    TMemField *quantidade = itens.FieldByName(QStringLiteral("QUANTIDADE"));
    TMemField *unitario = itens.FieldByName(QStringLiteral("VALOR_UNITARIO"));
    TMemField *total = itens.FieldByName(QStringLiteral("VALOR_TOTAL"));
    TMemField *tamanhos = itens.FieldByName(QStringLiteral("TAMANHOS"));
    TMemField *foto = itens.FieldByName(QStringLiteral("FOTO_PRODUTO"));
    std::array<TMemField *, kSizes> tam {};
    std::array<TMemField *, kSizes> gd {};
    for (int i = 0; i < kSizes; ++i) {
        // i = 0 gives "01", so the fields read are TAM01 and GD01.
        const QString position = QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0'));
        tam[size_t(i)] = itens.FieldByName(QStringLiteral("TAM") + position);
        gd[size_t(i)] = itens.FieldByName(QStringLiteral("GD") + position);
    }

    // group holds the band index of the open group's header, -1 before the first item.
    int group = -1;
    QString groupKey;
    std::array<double, kSizes> groupSizes {};
    double groupQuantity = 0;
    // Adds the partial-total band of the open group; before the first group it adds nothing.
    const auto closeGroup = [&] {
        if (group < 0)
            return;
        Band band;
        band.group = group;
        band.height = textLine + sizeLine + mm(1.5);
        // The closure copies the sums when the group closes, so it prints the group's final
        // figures.
        band.draw = [=](QPainter &painter, double top) {
            painter.setPen(QPen(Qt::black, mm(0.2)));
            painter.drawLine(QPointF(mm(kSizesX), top + mm(0.3)), QPointF(mm(kWidth), top + mm(0.3)));
            painter.setFont(bold);
            const double y = top + mm(0.6);
            painter.drawText(QRectF(mm(kSizesX), y, mm(kQtde.x - kSizesX - 1), textLine), Qt::AlignRight,
                QStringLiteral("Total Parcial:"));
            painter.drawText(cell(kQtde, y, textLine), kQtde.align, number2(groupQuantity));
            painter.setFont(sizeBold);
            for (int i = 0; i < kSizes; ++i)
                painter.drawText(
                    cell(sizeColumn(i), y + textLine, sizeLine), Qt::AlignCenter, quantity(groupSizes[size_t(i)]));
        };
        m_bands.push_back(std::move(band));
    };

    for (itens.First(); !itens.Eof(); itens.Next()) {
        // Consecutive items with the same TAMANHOS text form one group; the same key after a
        // different one starts a new group, since the items are read in the order given.
        const QString key = tamanhos->AsString();
        if (group < 0 || key != groupKey) {
            closeGroup();
            groupKey = key;
            groupSizes.fill(0);
            groupQuantity = 0;
            // The size captions come from the group's first item.
            QStringList captions;
            for (TMemField *field : tam)
                captions << field->AsString().trimmed();
            Band header;
            header.kind = BandKind::GroupHeader;
            // A header's group is its own index, the one it takes when pushed below.
            header.group = int(m_bands.size());
            header.height = sizeLine + mm(1);
            header.draw = [=](QPainter &painter, double top) {
                painter.fillRect(
                    QRectF(mm(kSizesX), top + mm(0.5), mm(kWidth - kSizesX), sizeLine), QColor(240, 240, 240));
                painter.setPen(Qt::black);
                painter.setFont(sizeBold);
                for (int i = 0; i < kSizes; ++i)
                    painter.drawText(cell(sizeColumn(i), top + mm(0.5), sizeLine), Qt::AlignCenter,
                        QFontMetricsF(sizeBold, painter.device())
                            .elidedText(captions.at(i), Qt::ElideRight, mm(kSizeW - 0.5)));
            };
            group = header.group;
            m_bands.push_back(std::move(header));
        }

        std::array<double, kSizes> sizes {};
        for (int i = 0; i < kSizes; ++i) {
            sizes[size_t(i)] = gd[size_t(i)]->AsFloat();
            // The partial total sums GD per size column, and QUANTIDADE separately for the
            // quantity column.
            groupSizes[size_t(i)] += sizes[size_t(i)];
        }
        groupQuantity += quantidade->AsFloat();
        const QString codigo = produto->AsString().trimmed();
        const QString nome = descricao->AsString().trimmed();
        const QString un = unidade->AsString().trimmed();
        const QString qtde = number2(quantidade->AsFloat());
        const QString valorUnitario = number2(unitario->AsFloat());
        const QString valorTotal = number2(total->AsFloat());
        QImage picture;
        if (!foto->IsNull())
            picture = QImage::fromData(foto->AsBytes());

        const double firstRow
            = std::max({ textLine, textHeight(textFont, kCodigo.w, codigo), textHeight(textFont, kDescricao.w, nome) });
        // Example in millimetres: a 3 mm first row and a 3 mm size row give 6; a photo lifts that
        // to 12; then 1.5 is added.
        const double height = std::max(firstRow + sizeLine, picture.isNull() ? 0 : mm(kPhoto)) + mm(1.5);
        Band band;
        band.group = group;
        band.item = true;
        band.height = height;
        band.draw = [=](QPainter &painter, double top) {
            const double y = top + mm(0.5);
            if (!picture.isNull()) {
                QSizeF size = picture.size();
                size.scale(mm(kPhoto), mm(kPhoto), Qt::KeepAspectRatio);
                painter.drawImage(QRectF(QPointF(0, y), size), picture);
            }
            painter.setPen(Qt::black);
            painter.setFont(textFont);
            painter.drawText(cell(kCodigo, y, firstRow), codigo, wrapping(Qt::Alignment(kCodigo.align)));
            painter.drawText(cell(kDescricao, y, firstRow), nome, wrapping(Qt::Alignment(kDescricao.align)));
            painter.drawText(cell(kUnidade, y, firstRow), kUnidade.align | Qt::AlignTop, un);
            painter.drawText(cell(kQtde, y, firstRow), kQtde.align | Qt::AlignTop, qtde);
            painter.drawText(cell(kUnitario, y, firstRow), kUnitario.align | Qt::AlignTop, valorUnitario);
            painter.drawText(cell(kTotal, y, firstRow), kTotal.align | Qt::AlignTop, valorTotal);
            painter.setFont(sizeFont);
            for (int i = 0; i < kSizes; ++i)
                painter.drawText(
                    cell(sizeColumn(i), y + firstRow, sizeLine), Qt::AlignCenter, quantity(sizes[size_t(i)]));
            painter.setPen(QPen(QColor(200, 200, 200), mm(0.1)));
            painter.drawLine(QPointF(0, top + height - mm(0.2)), QPointF(mm(kWidth), top + height - mm(0.2)));
        };
        m_bands.push_back(std::move(band));
    }
    // Closes the last group; with no items no group was opened and nothing is added.
    closeGroup();
}

void Report::addSummary(TDataSetVirtual &pedido)
{
    const auto value = [&pedido](const char *name) { return pedido.FieldByName(QLatin1String(name))->AsFloat(); };
    const QFont normal = font(9);
    const QFont bold = font(10, true);
    const double line = lineHeight(bold) + mm(0.5);
    const QStringList labels { QStringLiteral("Total Produtos:"), QStringLiteral("Desconto:"),
        QStringLiteral("Acréscimo:"), QStringLiteral("TOTAL DO PEDIDO:") };
    // The figures of the order form, computed the same way.
    const TTotaisPedido totaisPedido
        = TTotaisPedido::Calcular(value("TOTAL_PRODUTOS"), value("PER_DESC"), value("TOTAL_ACRESCIMO"));
    const QStringList values {
        QStringLiteral("R$ ") + number2(totaisPedido.Produtos),
        QStringLiteral("R$ ") + number2(totaisPedido.Desconto) + QLatin1Char(' ') + number2(value("PER_DESC"))
            + QLatin1Char('%'),
        QStringLiteral("R$ ") + number2(totaisPedido.Acrescimo),
        QStringLiteral("R$  ") + number2(totaisPedido.Liquido),
    };
    const double quantidadeTotal = value("QUANTIDADE_TOTAL");
    const QString totais = QStringLiteral("Qtde Total: ")
        + (quantidadeTotal == 0 ? QStringLiteral("0") : quantity(quantidadeTotal)) + QStringLiteral("    ")
        + QStringLiteral("Nº Itens: ") + QString::number(qRound(value("QUANTIDADE_ITENS")));
    const QString razao = pedido.FieldByName(QStringLiteral("RAZAO_CLIENTE"))->AsString().trimmed();

    Band band;
    // Must match the drawing's advances: 2 mm at the top, four total lines, 3 mm, the quantity
    // line, 14 mm of signature space, and the customer name under the signature line.
    band.height = 4 * line + mm(3) + line + mm(16) + line + mm(2);
    band.draw = [=](QPainter &painter, double top) {
        double y = top + mm(2);
        painter.setPen(QPen(Qt::black, mm(0.25)));
        painter.drawLine(QPointF(0, top + mm(1)), QPointF(mm(kWidth), top + mm(1)));
        for (int i = 0; i < labels.size(); ++i) {
            const bool last = i == labels.size() - 1;
            painter.setFont(last ? bold : normal);
            painter.drawText(QRectF(mm(100), y, mm(50), line), Qt::AlignRight | Qt::AlignVCenter, labels.at(i));
            painter.drawText(
                QRectF(mm(150), y, mm(kWidth - 150), line), Qt::AlignRight | Qt::AlignVCenter, values.at(i));
            y += line;
        }
        y += mm(3);
        painter.setFont(bold);
        painter.drawText(QRectF(0, y, mm(kWidth), line), Qt::AlignHCenter | Qt::AlignVCenter, totais);
        y += line + mm(14);
        painter.setPen(QPen(Qt::black, mm(0.2)));
        painter.drawLine(QPointF(mm(45), y), QPointF(mm(kWidth - 45), y));
        painter.setFont(normal);
        painter.drawText(QRectF(0, y + mm(1), mm(kWidth), line), Qt::AlignHCenter | Qt::AlignTop, razao);
    };
    m_bands.push_back(std::move(band));
}

constexpr double kHeaderHeight = 27;
constexpr double kFooterHeight = 6;

void Report::paginate()
{
    // The usable area lies between the 27 mm header and the 6 mm footer, in page coordinates
    // inside the margins.
    const double bottom = m_writer.height() - mm(kFooterHeight);
    const double top = mm(kHeaderHeight);
    int captions = -1;
    double y = top;
    // fresh is true only before the first band, so the first band is placed on page one even if it
    // alone overflows.
    bool fresh = true; // only repeated bands on the page so far
    m_pages.assign(1, {});
    const auto place = [&](int index) {
        m_pages.back().emplace_back(index, y);
        y += m_bands[size_t(index)].height;
    };
    for (int index = 0; index < int(m_bands.size()); ++index) {
        const Band &band = m_bands[size_t(index)];
        double need = band.height;
        // A group header stays with the group's first line.
        if (band.kind == BandKind::GroupHeader && index + 1 < int(m_bands.size()))
            need += m_bands[size_t(index) + 1].height;
        if (y + need > bottom && !fresh) {
            m_pages.emplace_back();
            y = top;
            // Captions are repeated only above item lines, not above partial totals or the
            // summary.
            if (captions >= 0 && band.item)
                place(captions);
            // A continuing group's item or partial total gets its header repeated at the top of
            // the new page.
            if (band.group >= 0 && band.kind != BandKind::GroupHeader)
                place(band.group);
        }
        place(index);
        fresh = false;
        // The captions index is recorded after placing, so later page breaks can repeat it.
        if (band.kind == BandKind::Captions)
            captions = index;
    }
}

void Report::drawPageHeader(QPainter &painter, int page) const
{
    // The header box is 24 mm tall, leaving 3 mm before the first band at 27 mm.
    const double height = mm(kHeaderHeight - 3);
    const QRectF box(0, 0, mm(kWidth), height);
    painter.setPen(QPen(Qt::black, mm(0.3)));
    painter.drawRect(box);
    // Three panels: logo from 0 to 65 mm, number from 65 to 135 mm, date from 135 to 190 mm.
    painter.drawLine(QPointF(mm(65), 0), QPointF(mm(65), height));
    painter.drawLine(QPointF(mm(135), 0), QPointF(mm(135), height));
    if (!m_logo.isNull()) {
        QSizeF size = m_logo.size();
        size.scale(mm(61), height - mm(4), Qt::KeepAspectRatio);
        const QRectF area(mm(2), mm(2), mm(61), height - mm(4));
        // The logo keeps its aspect ratio and is centred in its 61 mm wide area.
        painter.drawImage(QRectF(area.center() - QPointF(size.width() / 2, size.height() / 2), size), m_logo);
    }
    const QFont caption = font(11, true);
    const QFont numero = font(16, true);
    const QFont label = font(9);
    const QFont date = font(12, true);
    painter.setPen(Qt::black);
    const QRectF middle(mm(65), mm(2), mm(70), height - mm(4));
    painter.setFont(caption);
    painter.drawText(middle, Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("PEDIDO"));
    painter.setFont(numero);
    painter.drawText(middle, Qt::AlignHCenter | Qt::AlignBottom, m_numero);
    const QRectF right(mm(135), mm(2), mm(kWidth - 135), height - mm(4));
    painter.setFont(label);
    painter.drawText(right, Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("Data de Emissão:"));
    painter.setFont(date);
    painter.drawText(right, Qt::AlignHCenter | Qt::AlignBottom, m_emissao);

    painter.setFont(font(7));
    // The page count comes from m_pages, so paginate must run before painting; the text sits in
    // the last 4 mm, inside the 6 mm footer space.
    painter.drawText(QRectF(0, m_writer.height() - mm(4), mm(kWidth), mm(4)), Qt::AlignRight | Qt::AlignBottom,
        QStringLiteral("Página %1 de %2").arg(page + 1).arg(m_pages.size()));
}

bool Report::Paint()
{
    QPainter painter;
    // When the writer cannot be opened, nothing is drawn and false is returned.
    if (!painter.begin(&m_writer))
        return false;
    for (int page = 0; page < int(m_pages.size()); ++page) {
        // The painter starts on page one, so a new page is added before each later one.
        if (page > 0)
            m_writer.newPage();
        drawPageHeader(painter, page);
        for (const auto &[index, top] : m_pages[size_t(page)])
            m_bands[size_t(index)].draw(painter, top);
    }
    return painter.end();
}

} // namespace

QString TRomaneioPedido::FileName(int APedido, const QDateTime &AWhen)
{
    // Example: order 42 at 14:05:07 gives "Pedido000000042_" followed by the date, "_1405", "7"
    // and ".pdf"; the seconds are not zero-padded, so 7 s adds "7" and 17 s adds "17".
    return QStringLiteral("Pedido%1_").arg(APedido, 9, 10, QLatin1Char('0'))
        + AWhen.toString(QStringLiteral("yyyyMMdd_hhmm")) + QString::number(AWhen.time().second())
        + QStringLiteral(".pdf");
}

QString TRomaneioPedido::Folder(const QString &AProgramDir)
{
    return QDir(AProgramDir).filePath(QStringLiteral("Relatorios/Pedidos"));
}

QString TRomaneioPedido::Gerar(int APedido, const QString &AProgramDir, const QDateTime &AWhen)
{
    // Cleared first, so a successful call does not keep the error of an earlier one.
    FMessageError.clear();
    // The filter leaves out an order number of 0, which would read every order.
    if (APedido <= 0) {
        FMessageError = QStringLiteral("Código do Pedido não informado.");
        return {};
    }
    std::unique_ptr<TDataSetVirtual> pedido;
    std::unique_ptr<TDataSetVirtual> itens;
    try {
        TDbaFilterPedido filter;
        filter.SetCodigoPedido(APedido);
        TDbaListPedidos list;
        pedido = list.GetPedidosCds(filter);
        itens = list.GetPedidosItensCds(APedido);
    } catch (const std::exception &error) {
        FMessageError = QString::fromStdString(error.what());
        return {};
    }
    if (pedido->IsEmpty()) {
        FMessageError = QStringLiteral("Pedido Não Cadastrado");
        return {};
    }
    pedido->First();

    const QString folder = Folder(AProgramDir);
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder)) {
        FMessageError = QStringLiteral("Não foi possível criar a pasta \"%1\".").arg(QDir::toNativeSeparators(folder));
        return {};
    }
    const QString path = QDir(folder).filePath(FileName(APedido, AWhen));

    QImage logo;
    // The logo is looked up per branch from CNPJ_FILIAL; a missing or empty file leaves the
    // header's logo panel blank.
    const QString logoFile = TQVRIOUtils::LogoFilialFileName(AProgramDir, pedido->FieldByName(QStringLiteral("CNPJ_FILIAL"))->AsString());
    if (TQVRIOUtils::GetFileSize(logoFile) > 0)
        logo.load(logoFile);

    QPdfWriter writer(path);
    writer.setResolution(kDpi);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageOrientation(QPageLayout::Portrait);
    // Page coordinates start inside these margins, which leaves the 190 mm width used by the
    // layout.
    writer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    writer.setTitle(QStringLiteral("Pedido ") + QString::number(APedido));
    writer.setCreator(QStringLiteral("Quivero Representante"));

    Report report(writer, logo);
    report.Build(*pedido, *itens);
    // A failed Paint and a file that is not on disk afterwards both count as a failed write.
    if (!report.Paint() || !QFileInfo(path).isFile()) {
        FMessageError = QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(QDir::toNativeSeparators(path));
        return {};
    }
    // On success the full path of the new PDF is returned.
    return path;
}
