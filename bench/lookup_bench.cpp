// Product lookup over 20 000 products (half with pictures): time to open and per
// search, with the process CPU time of the open and the reload (the engine runs
// in-process), which tells a busy machine apart from a slow lookup. With a folder
// argument it also saves pictures of the customer lookup, the product lookup and
// the environment editor.
// Usage: lookup_bench [screenshot folder]
#include "DBConnection.h"
#include "FrmClientesConsulta.h"
#include "FrmEnvironment.h"
#include "FrmProdutosConsulta.h"
#include "MemTable.h"
#include "QVRDir.h"
#include "QVROrmClient.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>

namespace {

// Product i is described by kind (i / 5) % 8 and colour i % 5, so the five products of one
// reference share a kind and differ in colour.
const char *const kColours[] = {"AZUL", "PRETO", "BRANCO", "VERMELHO", "VERDE"};
const char *const kItems[] = {"CAMISA POLO", "CALÇA JEANS", "BERMUDA", "VESTIDO", "SAIA", "JAQUETA", "BLUSA", "SHORT"};

// Encodes a 48×48 PNG coloured with hue (seed × 37) % 360 and showing seed % 100. For example,
// seed 10 gives hue 10 and the text 10.
QByteArray picture(int seed)
{
    QImage image(48, 48, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((seed * 37) % 360, 160, 220));
    QPainter painter(&image);
    painter.setPen(Qt::white);
    painter.drawText(image.rect(), Qt::AlignCenter, QString::number(seed % 100));
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// Binds the values by position and runs the statement. A failure is printed without the statement,
// and the filling goes on.
void exec(QSqlQuery &query, const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values.at(i));
    if (!query.exec())
        std::fprintf(stderr, "insert failed\n");
}

// Fills everything in one transaction. Products come in groups of five under one reference: the
// first keeps the reference as its code and the others append 1 to 4. For example, i = 7 gives
// reference REF00001 and code REF000012.
void fill(int products)
{
    QSqlDatabase db = TDBConnection::Instance()->GetDbxQuiveroRepres();
    db.transaction();
    QSqlQuery q(db);
    q.exec(QStringLiteral("INSERT INTO COLECOES (COLECAO, DESCRICAO) VALUES (1, 'VERÃO 2027')"));
    q.exec(QStringLiteral("INSERT INTO TABELAS (TABELA, DESCRICAO) VALUES (1, 'VAREJO')"));
    q.exec(QStringLiteral("INSERT INTO TABELAS (TABELA, DESCRICAO) VALUES (2, 'ATACADO')"));
    QSqlQuery product(db), price(db), size(db), image(db), customer(db), address(db), phone(db);
    product.prepare(QStringLiteral("INSERT INTO PRODUTOS (PRODUTO, DESCRICAO, UNIDADE, GRADE, COLECAO, REFERENCIA, ATIVO, "
                                   "GESTOR_ESTOQUE) VALUES (?, ?, 'UN', '1', 1, ?, ?, ?)"));
    price.prepare(QStringLiteral("INSERT INTO PRODUTOS_TABELA (PRODUTO, TABELA, VALOR) VALUES (?, ?, ?)"));
    size.prepare(QStringLiteral("INSERT INTO PRODUTOS_GRADES (PRODUTO, GRADE, TAMANHO) VALUES (?, ?, ?)"));
    image.prepare(QStringLiteral("INSERT INTO PRODUTO_IMAGENS (PRODUTO, IMAGEM48X48) VALUES (?, ?)"));
    for (int i = 0; i < products; ++i) {
        const QString reference = QStringLiteral("REF%1").arg(i / 5, 5, 10, QLatin1Char('0'));
        const QString code = i % 5 == 0 ? reference : reference + QString::number(i % 5);
        const QString description = QString::fromUtf8(kItems[(i / 5) % 8]) + QLatin1Char(' ')
            + QString::fromUtf8(kColours[i % 5]) + QStringLiteral(" %1").arg(i / 5);
        // ATIVO is 0 when i is a multiple of 17 (i = 0, 17, 34, and so on), and GESTOR_ESTOQUE
        // cycles through 0, 1 and 2.
        exec(product, {code, description, reference, i % 17 == 0 ? 0 : 1, i % 3});
        // Two prices per product: table 1 from 59.9 in steps of 1 over 40 values, table 2 from
        // 39.9 over 30 values.
        exec(price, {code, 1, 59.9 + i % 40});
        exec(price, {code, 2, 39.9 + i % 30});
        int grade = 1;
        for (const char *label : {"P", "M", "G", "GG"})
            exec(size, {code, grade++, QString::fromLatin1(label)});
        // Only even i gets a picture, so half the products have one.
        if (i % 2 == 0)
            exec(image, {code, picture(i)});
    }
    customer.prepare(QStringLiteral("INSERT INTO CLIENTES (CLIENTE, PESSOA, FANTASIA, RAZAO_SOCIAL, CNPJ, IE, CONTATO, EMAIL, "
                                    "CLIENTE_SITUACAO, LIMITE_TOTAL, LIMITE_UTILIZADO, LIMITE_DISPONIVEL, OBSERVACOES) "
                                    "VALUES (?, 'J', ?, ?, ?, 'ISENTO', ?, ?, ?, 5000, ?, ?, ?)"));
    address.prepare(QStringLiteral("INSERT INTO ENDERECOS (TIPO, ORIGEM, CODIGO, ENDER_LOGRAD, ENDER_NUMERO, ENDER_BAIRRO, "
                                   "ENDER_NOME_CIDADE, ENDER_UF, ENDER_CEP) VALUES (?, 1, ?, ?, ?, 'CENTRO', 'MARINGÁ', 'PR', "
                                   "'87013-000')"));
    phone.prepare(QStringLiteral("INSERT INTO TELEFONES (TIPO, ORIGEM, CODIGO, DDD, TELEFONE) VALUES (?, 1, ?, 44, ?)"));
    const char *const names[] = {"MODAS", "CONFECÇÕES", "BOUTIQUE", "MAGAZINE", "STORE"};
    const char *const owners[] = {"ALFA", "BELA", "CENTRAL", "DONA", "ESTRELA", "FLOR", "GAROA", "HORIZONTE"};
    for (int c = 1; c <= 200; ++c) {
        const QString fantasia = QString::fromUtf8(owners[c % 8]) + QLatin1Char(' ') + QString::fromUtf8(names[c % 5])
            + QStringLiteral(" %1").arg(c);
        // The tests run in order, so 11 beats 7 and 7 beats 13. For example, c = 77 gives 5, c =
        // 91 gives 3 and c = 26 gives 2; anything else gives 1.
        const int situation = c % 11 == 0 ? 5 : c % 7 == 0 ? 3 : c % 13 == 0 ? 2 : 1;
        // Used credit is (c × 37) % 5000 and the available credit is the rest of 5000. For
        // example, c = 200 gives 2400 used and 2600 available.
        const double used = (c * 37) % 5000;
        // For example, c = 5 gives document 15.222.333/0001-15.
        const QString document = QStringLiteral("%1.222.333/0001-%2").arg(10 + c).arg(c % 90 + 10);
        exec(customer, {QVariant(c), QVariant(fantasia), QVariant(fantasia + QStringLiteral(" LTDA")), QVariant(document),
                        QVariant(QStringLiteral("CONTATO %1").arg(c)), QVariant(QStringLiteral("compras%1@loja.com.br").arg(c)),
                        QVariant(situation), QVariant(used), QVariant(5000 - used),
                        QVariant(QStringLiteral("Cliente desde 2019. Prefere entrega às terças."))});
        // Three addresses per customer, with TIPO 1 to 3 and house number 100 + c × kind.
        for (int kind = 1; kind <= 3; ++kind)
            exec(address, {kind, c, QStringLiteral("RUA DAS FLORES"), QString::number(100 + c * kind)});
        exec(phone, {1, c, QStringLiteral("3030-%1").arg(1000 + c)});
        exec(phone, {3, c, QStringLiteral("99999-%1").arg(1000 + c)});
    }
    db.commit();
}

// CPU time of the whole process in milliseconds. It includes the embedded engine's work.
double cpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Resizes and shows the window, then processes pending events so layout and painting happen before
// grab. The image format follows the file name's suffix.
void save(QWidget &window, const QString &folder, const QString &name)
{
    window.resize(1200, 760);
    window.show();
    QCoreApplication::processEvents();
    window.grab().save(QDir(folder).filePath(name));
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir programDir;
    // Points the engine's lock directory and the program directory at the temporary directory, and
    // copies the template database from QVR_BIN_DIR or the build's bin folder.
    qputenv("FIREBIRD_LOCK", programDir.filePath(QStringLiteral("lock")).toLocal8Bit());
    const QString bin = qEnvironmentVariable("QVR_BIN_DIR", QDir(app.applicationDirPath()).absoluteFilePath(QStringLiteral("../bin")));
    TQVRDir::SetPathApp(programDir.path());
    QDir().mkpath(programDir.filePath(QStringLiteral("Dados")));
    QFile::copy(bin + QStringLiteral("/Dados/QVRREP_NEW.FDB"), programDir.filePath(QStringLiteral("Dados/QVRREP_NEW.FDB")));
    if (!TQVROrmClient::Init(programDir.filePath(QStringLiteral("store.db")), nullptr))
        return 1;
    {
        TDBConnection connection;
        connection.SetEnvironmentID(1);
        connection.SetMasterUser(true);
        if (!connection.IsOpen())
            return 1;
        // The products are written before the lookup is created, so its first load already lists
        // them.
        fill(20000);

        QElapsedTimer timer;
        // The timing covers construction, show and one round of pending events.
        double cpuStart = cpuMs();
        timer.start();
        TFrmProdutosConsulta products;
        products.show();
        QCoreApplication::processEvents();
        const double openMs = double(timer.nsecsElapsed()) / 1e6;
        std::printf("products lookup: %d products listed, opened in %.0f ms (cpu %.0f ms)\n",
                    products.Lista()->RecordCount(), openMs, cpuMs() - cpuStart);
        // Growing prefixes, a full phrase and a number. Each search is timed alone, and the list
        // count after it is printed.
        for (const char *text : {"C", "CA", "CAM", "CAMISA", "CAMISA POLO AZUL", "12"}) {
            products.EdtBusca()->setText(QString::fromLatin1(text));
            timer.restart();
            products.Search();
            std::printf("  search \"%s\": %d rows in %.1f ms\n", text, products.Lista()->RecordCount(),
                        double(timer.nsecsElapsed()) / 1e6);
        }
        // Clears the search and runs it again so the list is unfiltered before the reload.
        products.EdtBusca()->clear();
        products.Search();
        products.CbkInativos()->setChecked(true);
        products.CbkVariacoes()->setChecked(true);
        cpuStart = cpuMs();
        timer.restart();
        // The reload with inactive products and variations is timed with its CPU time, like the
        // first open.
        products.LoadProducts();
        std::printf("  reload with inactives and variations: %d products in %.0f ms (cpu %.0f ms)\n",
                    products.Lista()->RecordCount(), double(timer.nsecsElapsed()) / 1e6, cpuMs() - cpuStart);
        products.EdtBusca()->setText(QStringLiteral("CAMISA POLO AZUL"));
        timer.restart();
        products.Search();
        std::printf("  search \"CAMISA POLO AZUL\" over all: %d rows in %.1f ms\n", products.Lista()->RecordCount(),
                    double(timer.nsecsElapsed()) / 1e6);
        // Restores the default options and reloads, so the pictures show the default list.
        products.CbkInativos()->setChecked(false);
        products.CbkVariacoes()->setChecked(false);
        products.LoadProducts();
        // Pictures are saved only when a folder is given. The product lookup is saved filtered on
        // CAMISA, and the environment editor on environment 1.
        if (argc > 1) {
            const QString folder = QString::fromLocal8Bit(argv[1]);
            QDir().mkpath(folder);
            products.EdtBusca()->setText(QStringLiteral("CAMISA"));
            products.Search();
            save(products, folder, QStringLiteral("produtos.png"));
            TFrmClientesConsulta customers;
            save(customers, folder, QStringLiteral("clientes.png"));
            TFrmEnvironment editor;
            editor.SetPrimaryKey(qint64(1));
            save(editor, folder, QStringLiteral("ambiente.png"));
        }
    }
    TQVROrmClient::ReleaseInstance();
    return 0;
}
