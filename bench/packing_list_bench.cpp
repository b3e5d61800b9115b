// Packing list PDF of an order of 100 lines, each product with its photo and a size grade,
// and of an order of 1 000 lines (the same 100 photos among them): reading the order and
// its items, laying the pages out and writing the file. Each figure is the median of
// several runs, with the process CPU time beside it.
// Usage: packing_list_bench [runs]
#include "BenchProgram.h"
#include "DBConnection.h"
#include "RomaneioPedido.h"

#include <QBuffer>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

// Each constant is both an order number and that order's line count: order 100 has 100 lines and
// order 1000 has 1 000.
const int kPhotoOrder = 100; // 100 lines with photos
const int kBigOrder = 1000; // 1 000 lines

void exec(QSqlQuery &query, const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values.at(i));
    if (!query.exec())
        std::fprintf(stderr, "insert failed: %s\n", qPrintable(query.lastQuery()));
}

// A 48 x 48 JPEG like the catalogue's, a different colour per product.
QByteArray photo(int index)
{
    // The hue index * 37 % 360 varies the colour by product (index 10 gives hue 10). The image is
    // encoded as JPEG into a byte array for the blob column.
    QImage image(48, 48, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(index * 37 % 360, 200, 220));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

void fill()
{
    QSqlDatabase db = TDBConnection::Instance()->GetDbxQuiveroRepres();
    db.transaction();
    QSqlQuery q(db);
    for (const char *sql : { "DELETE FROM FILIAIS", "INSERT INTO TABELAS (TABELA, DESCRICAO) VALUES (1, 'VAREJO')",
             "INSERT INTO CONDICOES_PAGAMENTO (COND_PGTO, DESCRICAO) VALUES (30, '30 DIAS')",
             "INSERT INTO TIPO_COBRANCA (TIPO_COBRANCA, DESCRICAO) VALUES ('BOL', 'BOLETO')",
             "INSERT INTO FILIAIS (CNPJ_FILIAL, FILIAL, FANTASIA, ATIVO) VALUES ('11.111.111/0001-11', 1, 'MATRIZ', 1)",
             "INSERT INTO CLIENTES (CLIENTE, PESSOA, FANTASIA, RAZAO_SOCIAL, CNPJ, CLIENTE_SITUACAO, LIMITE_TOTAL) "
             "VALUES (1, 'J', 'ALFA', 'ALFA MODAS LTDA', '11.222.333/0001-81', 1, 0)" })
        q.exec(QString::fromLatin1(sql));
    QSqlQuery product(db), size(db), image(db), order(db), item(db), grade(db);
    product.prepare(QStringLiteral("INSERT INTO PRODUTOS (PRODUTO, DESCRICAO, UNIDADE, GRADE, REFERENCIA_BASE, ATIVO) "
                                   "VALUES (?, ?, 'PC', 'S', 0, 1)"));
    size.prepare(QStringLiteral("INSERT INTO PRODUTOS_GRADES (PRODUTO, GRADE, TAMANHO) VALUES (?, ?, ?)"));
    image.prepare(QStringLiteral("INSERT INTO PRODUTO_IMAGENS (PRODUTO, IMAGEM48X48) VALUES (?, ?)"));
    // Every product gets six sizes, in grades 1 to 6.
    const char *const sizes[] = { "PP", "P", "M", "G", "GG", "XG" };
    for (int i = 0; i < kBigOrder; ++i) {
        const QString code = QStringLiteral("P%1").arg(i, 5, 10, QLatin1Char('0'));
        exec(product, { code, QStringLiteral("PRODUTO DE LINHA %1 MALHA PENTEADA").arg(i) });
        for (int g = 0; g < 6; ++g)
            exec(size, { code, g + 1, QString::fromLatin1(sizes[g]) });
        // Only the first 100 products, P00000 to P00099, get a photo.
        if (i < kPhotoOrder)
            exec(image, { code, photo(i) });
    }
    order.prepare(
        QStringLiteral("INSERT INTO PEDIDOS (PEDIDO, EMISSAO, ENTREGA, CNPJ_CLIENTE, COND_PGTO, TIPO_COBRANCA, "
                       "TABELA, VENDEDOR, PER_DESC, OBSERVACOES, QVRADM_SINCRONIZADO, CNPJ_FILIAL, STATUS, "
                       "TIPO_ENTREGA) VALUES (?, CURRENT_DATE, CURRENT_DATE + 10, '11.222.333/0001-81', 30, "
                       "'BOL', 1, 1, 5, 'ENTREGAR EM HORARIO COMERCIAL', 0, '11.111.111/0001-11', 0, 1)"));
    // Each line is 12 pieces at 39.9, 478.8 in all. The six grade rows below hold 2 pieces each,
    // which adds up to the same 12.
    item.prepare(QStringLiteral("INSERT INTO PEDIDOS_ITENS (PEDIDO, SEQUENCIA, PRODUTO, QUANTIDADE, VALOR_UNITARIO, "
                                "VALOR_TOTAL) VALUES (?, ?, ?, 12, 39.9, 478.8)"));
    grade.prepare(QStringLiteral("INSERT INTO PEDIDOS_ITENS_GRADE (PEDIDO, SEQUENCIA, PRODUTO, GRADE, QUANTIDADE, "
                                 "VALOR_UNITARIO) VALUES (?, ?, ?, ?, 2, 0)"));
    for (const int pedido : { kPhotoOrder, kBigOrder }) {
        exec(order, { pedido });
        // Line n takes product n - 1, so both orders start with the 100 products that have photos,
        // and order 1000 goes on with 900 products without photos.
        for (int line = 1; line <= pedido; ++line) {
            const QString code = QStringLiteral("P%1").arg(line - 1, 5, 10, QLatin1Char('0'));
            exec(item, { pedido, line, code });
            for (int g = 1; g <= 6; ++g)
                exec(grade, { pedido, line, code, g });
        }
    }
    db.commit();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Only a GUI application object is created, and this benchmark shows no window.
    QGuiApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    QTemporaryDir programDir;
    if (!PrepareBenchProgramDir(programDir))
        return 1;
    {
        TDBConnection connection;
        connection.SetEnvironmentID(1);
        connection.SetMasterUser(true);
        if (!connection.IsOpen())
            return 1;
        fill();
        std::printf("order %d: %d lines with photos; order %d: %d lines; %d runs each\n", kPhotoOrder, kPhotoOrder,
            kBigOrder, kBigOrder, runs);
        // The photo order runs first, then the big order, each with its own list of samples.
        for (const int pedido : { kPhotoOrder, kBigOrder }) {
            std::vector<TBenchSample> samples;
            qint64 bytes = 0;
            for (int run = 0; run < runs; ++run) {
                // A new report object per run. An empty path from Gerar means failure, and the
                // reason is then read from MessageError.
                TRomaneioPedido romaneio;
                QElapsedTimer timer;
                const double cpu = BenchCpuMs();
                timer.start();
                // Each run passes a time one second later than the run before it.
                const QString file
                    = romaneio.Gerar(pedido, programDir.path(), QDateTime::currentDateTime().addSecs(run));
                samples.push_back({ double(timer.nsecsElapsed()) / 1e6, BenchCpuMs() - cpu });
                if (file.isEmpty()) {
                    std::fprintf(stderr, "no packing list: %s\n", qPrintable(romaneio.MessageError()));
                    return 1;
                }
                // Keeps the size of the last run's file, printed below in whole KiB, so 5 000
                // bytes show as 4.
                bytes = QFileInfo(file).size();
            }
            const QByteArray what = pedido == kPhotoOrder ? QByteArray("packing list, 100 lines with photos")
                                                          : QByteArray("packing list, 1 000 lines");
            ReportBenchMedian(what.constData(), samples);
            std::printf("%-52s %lld KiB\n", "  file size", bytes / 1024);
        }
    }
    // Released after the connection's scope has closed.
    TQVROrmClient::ReleaseInstance();
    return 0;
}
