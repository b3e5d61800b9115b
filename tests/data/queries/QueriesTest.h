/*
 * Sets up the shared fixture for the query tests. QueriesDatabase extends DatabaseTest, and its
 * SetUp fills the template copy with one small company inside a single transaction before any test
 * body runs. The helpers run, rows and value send prepared statements with positional bindings
 * over the same connection, so the fixture and the tests see one database. orderNumbers drains a
 * reader that has already been executed. The namespace constants hold the registry numbers that
 * link customers, branches and orders, nullInt and nullText supply typed NULLs for bound columns,
 * and day turns calendar parts into a TQvrDateTime number.
 */
#pragma once

#include "DBConnection.h"
#include "DatabaseTest.h"
#include "QVROrmClient.h"
#include "QvrDateTime.h"
#include "TempProgramDir.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>

#include <ostream>

namespace queries {

// Registry numbers are the keys that tie rows together: customers carry them in CNPJ, and orders
// carry them in CNPJ_CLIENTE and CNPJ_FILIAL. insertFixture adds branch rows only for kCentro,
// kNorte and kFechada; kPadrao is named only by order 4.
const QString kAlfa = QStringLiteral("12.345.678/0001-95");
const QString kBeta = QStringLiteral("98.765.432/0001-10");
const QString kGama = QStringLiteral("123.456.789-09");
const QString kCentro = QStringLiteral("11.111.111/0001-11");
const QString kNorte = QStringLiteral("22.222.222/0001-22");
const QString kFechada = QStringLiteral("33.333.333/0001-33");
const QString kPadrao = QStringLiteral("99.999.999/0001-91");
// Bytes stored as the picture of CAM01-AZ in PRODUTO_IMAGENS, so a test can compare the blob it
// reads back against this array. No other product gets a picture.
const QByteArray kFotoAzul = QByteArray::fromHex("89504e470d0a1a0a0000ff00fe01");

// A QVariant that carries the int type but no value. It is bound where an integer column must hold
// NULL, such as the back-office number of the third customer or the TIPO_ENTREGA of CAL01 and
// MEIA.
inline QVariant nullInt()
{
    return QVariant(QMetaType::fromType<int>());
}

// The text counterpart of nullInt, used for the empty contact fields of the closed branch, the
// trade name of the third customer and the variation columns of base products.
inline QVariant nullText()
{
    return QVariant(QMetaType::fromType<QString>());
}

// Builds the QDateTime from its parts, with hour and minute defaulting to 0 so that day(y, m, d)
// means midnight, and returns the double that TQvrDateTime::FromQDateTime makes of it.
inline double day(int y, int m, int d, int h = 0, int min = 0)
{
    return TQvrDateTime::FromQDateTime(QDateTime(QDate(y, m, d), QTime(h, min)));
}

// A copy of the template database opened as environment 1 by a master user, with
// this small company:
//  - branches Centro (1) and Norte (2), the closed branch 3 and the placeholder;
//  - customers Alfa (back-office 501), Beta (502) and Gama (a person without a
//    trade name), each with phones and a main address;
//  - collections 1 Verão, 2 Inverno, 3 Outono;
//  - reference CAM01 with colours AZ (picture, 5-day delivery) and VM (30 days),
//    trousers CAL01 made to order, inactive socks MEIA; sizes P/M/G and 38/40/42;
//  - price tables 1 and 2 with size surcharges, stock per branch;
//  - orders 1 Alfa pending at Centro (200.00 of products, 5.00 of surcharges,
//    10 %), 2 Beta awaiting approval at Norte, 3 Gama synchronized and in
//    production, 4 Alfa pending on the placeholder branch without items.
class QueriesDatabase : public DatabaseTest {
protected:
    // Adds the fixture on top of the template copy that DatabaseTest::SetUp prepares, so each test
    // starts from the same rows.
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // Stops when the base setup has already failed fatally, so the fixture is only inserted
        // after the base setup succeeded.
        if (HasFatalFailure())
            return;
        QSqlDatabase db = connection.GetDbxQuiveroRepres();
        // All fixture inserts, including the generator step, run in one transaction that is
        // committed before the test body starts. A failed begin or commit stops SetUp through its
        // assertion.
        ASSERT_TRUE(db.transaction());
        insertFixture();
        ASSERT_TRUE(db.commit());
    }

    // Prepares the statement on the shared connection, binds the values positionally in list order
    // and executes it. Each step asserts, and the failure message carries the SQL text and the
    // driver's error.
    void run(const QString &sql, const QVariantList &values = {})
    {
        QSqlQuery query(connection.GetDbxQuiveroRepres());
        ASSERT_TRUE(query.prepare(sql)) << qPrintable(sql) << "\n" << qPrintable(query.lastError().text());
        for (const QVariant &value : values)
            query.addBindValue(value);
        ASSERT_TRUE(query.exec()) << qPrintable(sql) << "\n" << qPrintable(query.lastError().text());
    }

    // Uses EXPECT rather than ASSERT because googletest allows ASSERT only in functions that
    // return void. On a failed prepare or exec the failure is recorded and the list comes back
    // empty. The query is forward-only because each record is read once and copied into the list.
    QList<QSqlRecord> rows(const QString &sql, const QVariantList &values = {})
    {
        QSqlQuery query(connection.GetDbxQuiveroRepres());
        query.setForwardOnly(true);
        EXPECT_TRUE(query.prepare(sql)) << qPrintable(sql) << "\n" << qPrintable(query.lastError().text());
        for (const QVariant &value : values)
            query.addBindValue(value);
        EXPECT_TRUE(query.exec()) << qPrintable(sql) << "\n" << qPrintable(query.lastError().text());
        QList<QSqlRecord> result;
        while (query.next())
            result << query.record();
        return result;
    }

    // Reads the first column of the first row through rows(). With no rows it returns an invalid
    // QVariant, which gives 0 under toInt().
    QVariant value(const QString &sql, const QVariantList &values = {})
    {
        const QList<QSqlRecord> result = rows(sql, values);
        return result.isEmpty() ? QVariant() : result.first().value(0);
    }

    // The order numbers a reader returns, in its order.
    static QList<int> orderNumbers(QSqlQuery &reader)
    {
        // The reader must already be executed and positioned before its first row. It is left
        // after its last row, so it can't be drained a second time.
        QList<int> numbers;
        while (reader.next())
            numbers << reader.value(QStringLiteral("PEDIDO")).toInt();
        return numbers;
    }

    void insertItem(int pedido, int sequencia, const QString &produto, double quantidade, double unitario)
    {
        run(QStringLiteral("insert into PEDIDOS_ITENS values (?, ?, ?, ?, ?, ?)"),
            { pedido, sequencia, produto, quantidade, unitario, quantidade * unitario });
    }

    // Adds one size of an order line. grade is the size position 1 to 3 from PRODUTOS_GRADES,
    // quantidade is the number of units in that size, and acrescimo is the surcharge per unit of
    // that size.
    void insertSize(int pedido, int sequencia, const QString &produto, int grade, double quantidade, double acrescimo)
    {
        run(QStringLiteral("insert into PEDIDOS_ITENS_GRADE values (?, ?, ?, ?, ?, ?)"),
            { pedido, sequencia, produto, grade, quantidade, acrescimo });
    }

    // Rows go in before the rows that name them. Branches, the payment term, the billing type,
    // price tables and delivery types come first. Then customers with their phones and addresses,
    // then products with sizes, prices and stock. Last come the orders with their lines, sizes and
    // events.
    void insertFixture()
    {
        // Each branch binds nine values, starting with the registry number and the branch number.
        // The last value is 1 for Centro and Norte and 0 for the closed branch 3. Norte is
        // inserted before Centro.
        const QString branch = QStringLiteral("insert into FILIAIS values (?, ?, ?, ?, ?, ?, ?, ?, ?)");
        run(branch,
            { kNorte, 2, QStringLiteral("Loja Norte"), QStringLiteral("Quivero Norte Ltda"),
                QStringLiteral("Av. Norte, 200"), QStringLiteral("(92) 3000-2000"),
                QStringLiteral("norte@quivero.test"), QStringLiteral("norte.test"), 1 });
        run(branch,
            { kCentro, 1, QStringLiteral("Loja Centro"), QStringLiteral("Quivero Centro Ltda"),
                QStringLiteral("Rua Direita, 10"), QStringLiteral("(11) 3000-1000"),
                QStringLiteral("centro@quivero.test"), QStringLiteral("centro.test"), 1 });
        run(branch,
            { kFechada, 3, QStringLiteral("Loja Fechada"), QStringLiteral("Quivero Sul Ltda"), nullText(), nullText(),
                nullText(), nullText(), 0 });
        run(QStringLiteral("insert into CONDICOES_PAGAMENTO values (?, ?)"), { 30, QStringLiteral("30 dias") });
        run(QStringLiteral("insert into TIPO_COBRANCA values (?, ?)"),
            { QStringLiteral("BOL"), QStringLiteral("Boleto") });
        run(QStringLiteral("insert into TABELAS values (?, ?)"), { 1, QStringLiteral("Atacado") });
        run(QStringLiteral("insert into TABELAS values (?, ?)"), { 2, QStringLiteral("Varejo") });
        run(QStringLiteral("insert into TIPOS_ENTREGAS values (?, ?)"), { 2, QStringLiteral("Retira na loja") });
        run(QStringLiteral("insert into TIPOS_ENTREGAS values (?, ?)"), { 1, QStringLiteral("Transportadora") });
        // Delivery terms 10 and 20 carry 5 and 30 as their last value. Products point to them in
        // TIPO_ENTREGA: 10 for CAM01 and CAM01-AZ, 20 for CAM01-VM.
        const QString term = QStringLiteral("insert into TIPOS_ENTREGAS_ITEM values (?, ?, ?)");
        run(term, { 10, QStringLiteral("Pronta entrega"), 5 });
        run(term, { 20, QStringLiteral("Sob encomenda"), 30 });

        // Every customer is inserted with CLIENTE_SITUACAO 1; the other six columns are bound per
        // row.
        const QString customer = QStringLiteral("insert into CLIENTES (CLIENTE, PESSOA, FANTASIA, RAZAO_SOCIAL, CNPJ,"
                                                " QVRADM_CLIENTE, CLIENTE_SITUACAO) values (?, ?, ?, ?, ?, ?, 1)");
        run(customer,
            { 1, QStringLiteral("J"), QStringLiteral("Alfa"), QStringLiteral("Confecções Alfa Ltda"), kAlfa, 501 });
        run(customer,
            { 2, QStringLiteral("J"), QStringLiteral("Beta Modas"), QStringLiteral("Beta Comércio de Roupas"), kBeta,
                502 });
        // The third customer is a person (PESSOA F) with a NULL trade name and a NULL back-office
        // number, unlike the two companies with 501 and 502.
        run(customer, { 3, QStringLiteral("F"), nullText(), QStringLiteral("Gabriela Gama"), kGama, nullInt() });
        // In both phones and addresses, customer 1 gets two rows, told apart by a leading value of
        // 1 or 3, and customers 2 and 3 get one row each. The phone's second column and ORIGEM are
        // fixed at 1.
        const QString phone = QStringLiteral("insert into TELEFONES values (?, 1, ?, ?, ?)");
        run(phone, { 1, 1, 11, QStringLiteral("3333-4444") });
        run(phone, { 3, 1, 11, QStringLiteral("99999-0000") });
        run(phone, { 1, 2, 21, QStringLiteral("2222-1111") });
        run(phone, { 3, 3, 41, QStringLiteral("98888-7777") });
        const QString address
            = QStringLiteral("insert into ENDERECOS (TIPO, ORIGEM, CODIGO, ENDER_LOGRAD, ENDER_NUMERO,"
                             " ENDER_BAIRRO, ENDER_NOME_CIDADE, ENDER_UF, ENDER_CEP)"
                             " values (?, 1, ?, ?, ?, ?, ?, ?, ?)");
        run(address,
            { 1, 1, QStringLiteral("Rua das Flores"), QStringLiteral("100"), QStringLiteral("Centro"),
                QStringLiteral("São Paulo"), QStringLiteral("SP"), QStringLiteral("01000-000") });
        run(address,
            { 3, 1, QStringLiteral("Rua do Porto"), QStringLiteral("5"), QStringLiteral("Cais"),
                QStringLiteral("Santos"), QStringLiteral("SP"), QStringLiteral("11010-000") });
        run(address,
            { 1, 2, QStringLiteral("Rua B"), QStringLiteral("2"), QStringLiteral("Bairro B"),
                QStringLiteral("Rio de Janeiro"), QStringLiteral("RJ"), QStringLiteral("20000-000") });
        run(address,
            { 1, 3, QStringLiteral("Rua C"), QStringLiteral("3"), QStringLiteral("Bairro C"),
                QStringLiteral("Curitiba"), QStringLiteral("PR"), QStringLiteral("80000-000") });

        const QString collection = QStringLiteral("insert into COLECOES (COLECAO, DESCRICAO) values (?, ?)");
        run(collection, { 1, QStringLiteral("Verão") });
        run(collection, { 2, QStringLiteral("Inverno") });
        run(collection, { 3, QStringLiteral("Outono") });
        // Each product binds twelve values. CAM01 is the base reference with REFERENCIA_BASE 1.
        // CAM01-AZ and CAM01-VM are its colour variations, with REFERENCIA CAM01 and
        // REFERENCIA_BASE 0. MEIA is the only row with ATIVO 0 and GRADE N, and it gets no sizes
        // below.
        const QString product = QStringLiteral(
            "insert into PRODUTOS (PRODUTO, DESCRICAO, UNIDADE, GRADE, COLECAO, REFERENCIA, CODIGO_VARIACAO,"
            " DESCRICAO_VARIACAO, REFERENCIA_BASE, ATIVO, GESTOR_ESTOQUE, TIPO_ENTREGA)"
            " values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        run(product,
            { QStringLiteral("CAM01"), QStringLiteral("Camiseta básica"), QStringLiteral("PC"), QStringLiteral("S"), 1,
                QStringLiteral("CAM01"), nullText(), nullText(), 1, 1, 0, 10 });
        run(product,
            { QStringLiteral("CAM01-AZ"), QStringLiteral("Camiseta básica azul"), QStringLiteral("PC"),
                QStringLiteral("S"), 1, QStringLiteral("CAM01"), QStringLiteral("AZ"), QStringLiteral("Azul"), 0, 1, 0,
                10 });
        run(product,
            { QStringLiteral("CAM01-VM"), QStringLiteral("Camiseta básica vermelha"), QStringLiteral("PC"),
                QStringLiteral("S"), 1, QStringLiteral("CAM01"), QStringLiteral("VM"), QStringLiteral("Vermelho"), 0, 1,
                0, 20 });
        run(product,
            { QStringLiteral("CAL01"), QStringLiteral("Calça jeans"), QStringLiteral("PC"), QStringLiteral("S"), 2,
                QStringLiteral("CAL01"), nullText(), nullText(), 1, 1, 1, nullInt() });
        run(product,
            { QStringLiteral("MEIA"), QStringLiteral("Meia"), QStringLiteral("PR"), QStringLiteral("N"), 3,
                QStringLiteral("MEIA"), nullText(), nullText(), 1, 0, 2, nullInt() });
        // Sizes are stored by position 1 to 3, the same way for the base shirt and both colours.
        // The same positions appear as the grade values of surcharges, stock and order sizes.
        const QString size = QStringLiteral("insert into PRODUTOS_GRADES values (?, ?, ?)");
        for (const QString &shirt :
            { QStringLiteral("CAM01"), QStringLiteral("CAM01-AZ"), QStringLiteral("CAM01-VM") }) {
            run(size, { shirt, 1, QStringLiteral("P") });
            run(size, { shirt, 2, QStringLiteral("M") });
            run(size, { shirt, 3, QStringLiteral("G") });
        }
        run(size, { QStringLiteral("CAL01"), 1, QStringLiteral("38") });
        run(size, { QStringLiteral("CAL01"), 2, QStringLiteral("40") });
        run(size, { QStringLiteral("CAL01"), 3, QStringLiteral("42") });
        run(QStringLiteral("insert into PRODUTO_IMAGENS values (?, ?)"), { QStringLiteral("CAM01-AZ"), kFotoAzul });

        // There is one price per product and table. CAM01-VM has a price only on table 1, and the
        // base CAM01 has none, so a lookup for those cases finds no row.
        const QString price = QStringLiteral("insert into PRODUTOS_TABELA values (?, ?, ?)");
        run(price, { QStringLiteral("CAM01-AZ"), 1, 20.0 });
        run(price, { QStringLiteral("CAM01-AZ"), 2, 25.0 });
        run(price, { QStringLiteral("CAM01-VM"), 1, 22.0 });
        run(price, { QStringLiteral("CAL01"), 1, 50.0 });
        run(price, { QStringLiteral("CAL01"), 2, 60.0 });
        // Read alongside the orders, the second value is the size position and the third is the
        // table. Order 1 is on table 1 and pays 1.0 per unit of size 3 for both CAM01-AZ and
        // CAL01, as its size rows record.
        const QString surcharge = QStringLiteral("insert into PRODUTOS_TABELA_GRADE values (?, ?, ?, ?)");
        run(surcharge, { QStringLiteral("CAM01-AZ"), 3, 1, 1.0 });
        run(surcharge, { QStringLiteral("CAM01-AZ"), 3, 2, 1.5 });
        run(surcharge, { QStringLiteral("CAL01"), 3, 1, 1.0 });
        run(surcharge, { QStringLiteral("CAL01"), 3, 2, 3.0 });
        // Stock is kept per product, size position and branch number, and position 0 holds the
        // total: 10 + 12 + 8 = 30 for CAM01-AZ at branch 1. At branch 2 the only size is position
        // 2, so the total equals it, 5. CAM01-VM has only a total.
        const QString stock = QStringLiteral("insert into PRODUTOS_ESTOQUE values (?, ?, ?, ?)");
        run(stock, { QStringLiteral("CAM01-AZ"), 0, 1, 30.0 });
        run(stock, { QStringLiteral("CAM01-AZ"), 1, 1, 10.0 });
        run(stock, { QStringLiteral("CAM01-AZ"), 2, 1, 12.0 });
        run(stock, { QStringLiteral("CAM01-AZ"), 3, 1, 8.0 });
        run(stock, { QStringLiteral("CAM01-AZ"), 0, 2, 5.0 });
        run(stock, { QStringLiteral("CAM01-AZ"), 2, 2, 5.0 });
        run(stock, { QStringLiteral("CAM01-VM"), 0, 1, 7.0 });

        // Payment term 30, billing type BOL, salesman 7 and delivery type 1 are the same for every
        // order; the rest is bound per order in the listed column order.
        const QString header = QStringLiteral(
            "insert into PEDIDOS (PEDIDO, EMISSAO, ENTREGA, CNPJ_CLIENTE, COND_PGTO, TIPO_COBRANCA, TABELA, VENDEDOR,"
            " PER_DESC, EXPORTACAO, QVRADM_PEDIDO, QVRADM_ORCAMENTO, QVRADM_SINCRONIZADO, CNPJ_FILIAL, STATUS,"
            " TIPO_ENTREGA) values (?, ?, ?, ?, 30, 'BOL', ?, 7, ?, ?, ?, ?, ?, ?, ?, 1)");
        // The same timestamp goes into EXPORTACAO of all four orders. After the headers,
        // SEQ_PEDIDOS is advanced by 4 and must then read 4. So it started at 0, and the next
        // number it gives is 5, after the fixed numbers 1 to 4.
        const QDateTime saved(QDate(2024, 5, 2), QTime(14, 0));
        run(header, { 1, QDate(2024, 5, 2), QDate(2024, 5, 12), kAlfa, 1, 10.0, saved, 0, 0, 0, kCentro, 0 });
        run(header, { 2, QDate(2024, 5, 3), QDate(2024, 5, 20), kBeta, 1, 0.0, saved, 0, 2002, 0, kNorte, 99 });
        run(header, { 3, QDate(2024, 4, 10), QDate(2024, 4, 30), kGama, 2, 0.0, saved, 3001, 2001, 1, kNorte, 2 });
        // Order 4 is the only header that binds a NULL QVRADM_ORCAMENTO, and it gets no lines.
        run(header, { 4, QDate(2024, 5, 20), QDate(2024, 6, 1), kAlfa, 1, 5.0, saved, 0, nullInt(), 0, kPadrao, 0 });
        // Order numbers come from the generator, as the order form takes them.
        ASSERT_EQ(value(QStringLiteral("select gen_id(SEQ_PEDIDOS, 4) from RDB$DATABASE")).toInt(), 4);

        // Order 1: two lines of the blue shirt at one price, trousers with size 42.
        insertItem(1, 1, QStringLiteral("CAM01-AZ"), 3, 20.0);
        insertSize(1, 1, QStringLiteral("CAM01-AZ"), 1, 1, 0.0);
        insertSize(1, 1, QStringLiteral("CAM01-AZ"), 3, 2, 1.0);
        insertItem(1, 2, QStringLiteral("CAM01-AZ"), 2, 20.0);
        insertSize(1, 2, QStringLiteral("CAM01-AZ"), 2, 1, 0.0);
        insertSize(1, 2, QStringLiteral("CAM01-AZ"), 3, 1, 1.0);
        insertItem(1, 3, QStringLiteral("CAL01"), 2, 50.0);
        insertSize(1, 3, QStringLiteral("CAL01"), 3, 2, 1.0);
        // Order 2: the red shirt at two prices, and the blue one.
        insertItem(2, 1, QStringLiteral("CAM01-VM"), 1, 25.0);
        // Two lines hold the same product, and only the 22.0 line matches the table 1 price of
        // CAM01-VM, so a line's price need not equal its table price.
        insertSize(2, 1, QStringLiteral("CAM01-VM"), 2, 1, 0.0);
        insertItem(2, 2, QStringLiteral("CAM01-VM"), 1, 22.0);
        insertSize(2, 2, QStringLiteral("CAM01-VM"), 1, 1, 0.0);
        insertItem(2, 3, QStringLiteral("CAM01-AZ"), 1, 20.0);
        insertSize(2, 3, QStringLiteral("CAM01-AZ"), 1, 1, 0.0);
        // Order 3: trousers and the blue shirt in size M.
        insertItem(3, 1, QStringLiteral("CAL01"), 1, 60.0);
        // Order 3 uses table 2, and both of its lines carry the table 2 prices, 60.0 for CAL01 and
        // 25.0 for CAM01-AZ.
        insertSize(3, 1, QStringLiteral("CAL01"), 2, 1, 0.0);
        insertItem(3, 2, QStringLiteral("CAM01-AZ"), 2, 25.0);
        insertSize(3, 2, QStringLiteral("CAM01-AZ"), 2, 2, 0.0);
        // Events bind order, sequence, timestamp and text. Sequence 2 is inserted before sequence
        // 1, so a test that expects them in sequence order checks the query's sorting rather than
        // the insertion order.
        const QString event = QStringLiteral("insert into PEDIDOS_EVENTOS values (?, ?, ?, ?)");
        run(event, { 3, 2, QDateTime(QDate(2024, 4, 15), QTime(8, 0)), QStringLiteral("Em produção") });
        run(event, { 3, 1, QDateTime(QDate(2024, 4, 11), QTime(9, 0)), QStringLiteral("Gerado") });
    }
};

} // namespace queries
