/*
 * Checks the order views, their totals, rounding and hash code, and the procedures that duplicate
 * and reprice orders, on a fresh copy of the template database for each test. SetUp copies the
 * database into a TempProgramDir, opens it as the named connection views, and fills it through
 * insertFixture; TearDown drops the handle before removing that connection. The helpers run, rows
 * and one prepare each statement, bind values by position, and report a failed prepare or execute
 * with the statement and the driver's text. The statement builders reproduce the column lists that
 * the orders list, the upload and the item reads select.
 */
#include "QvrDbaUpdateDatabase.h"
#include "TempProgramDir.h"
#include "TotaisPedido.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>

// Readable texts in failure messages.
void PrintTo(const QString &value, std::ostream *out)
{
    *out << '"' << value.toStdString() << '"';
}

namespace {

// Customer documents. An order reaches its customer by matching CNPJ_CLIENTE to this text, so a
// document with no customer, as in order 4, leaves the customer columns null.
const QString kAlfaCnpj = QStringLiteral("12.345.678/0001-95");
const QString kBetaCnpj = QStringLiteral("98.765.432/0001-10");
// Branch documents. insertFixture adds the first two; the third is already in the template
// database, which is why FILIAIS counts three after the update scripts rerun and order 4 reads a
// branch name it never inserted.
const QString kFilialCentro = QStringLiteral("11.111.111/0001-11");
const QString kFilialNorte = QStringLiteral("22.222.222/0001-22");
const QString kFilialPadrao = QStringLiteral("99.999.999/0001-91");
// Arbitrary bytes stored as the shirt's picture and compared byte for byte with FOTO_PRODUTO.
const QByteArray kFotoCamiseta = QByteArray::fromHex("89504e470d0a1a0a00010203fffe80");

// The columns the orders list reads, in its order; the customer's trade name
// falls back to the company name there.
QString ordersListSql()
{
    // The order here is the list's column order. FANTASIA_CLIENTE is the only column wrapped, so
    // the list shows the company name for a customer without a trade name, while the view itself
    // leaves that column null.
    QStringList columns = {
        QStringLiteral("PEDIDO"), QStringLiteral("EMISSAO"), QStringLiteral("ENTREGA"), QStringLiteral("CNPJ_CLIENTE"),
        QStringLiteral("COND_PGTO"), QStringLiteral("TIPO_COBRANCA"), QStringLiteral("TABELA"), QStringLiteral("VENDEDOR"),
        QStringLiteral("PER_DESC"), QStringLiteral("OBSERVACOES"), QStringLiteral("EXPORTACAO"),
        QStringLiteral("CODIGO_CLIENTE"), QStringLiteral("RAZAO_CLIENTE"),
        QStringLiteral("coalesce(FANTASIA_CLIENTE,RAZAO_CLIENTE) as FANTASIA_CLIENTE"), QStringLiteral("TOTAL_PRODUTOS"),
        QStringLiteral("TOTAL_DESCONTOS"), QStringLiteral("TOTAL_PEDIDO"), QStringLiteral("PESSOA_CLIENTE"),
        QStringLiteral("IE_CLIENTE"), QStringLiteral("IM_CLIENTE"), QStringLiteral("VENDEDOR_CLIENTE"),
        QStringLiteral("CONTATO_CLIENTE"), QStringLiteral("EMAIL_CLIENTE"), QStringLiteral("HTTP_CLIENTE"),
        QStringLiteral("OBSERVACOES_CLIENTE"), QStringLiteral("DESCRICAO_COND_PGTO"),
        QStringLiteral("DESCRICAO_TIPO_COBRANCA"), QStringLiteral("DESCRICAO_TABELA"), QStringLiteral("TELEFONES_CLIENTES"),
        QStringLiteral("ENDER_LOGRAD"), QStringLiteral("ENDER_NUMERO"), QStringLiteral("ENDER_COMPLEM"),
        QStringLiteral("ENDER_BAIRRO"), QStringLiteral("ENDER_NOME_CIDADE"), QStringLiteral("ENDER_CODIGO_CIDADE"),
        QStringLiteral("ENDER_UF"), QStringLiteral("ENDER_CEP"), QStringLiteral("ENDER_COMPLETO"),
        QStringLiteral("QUANTIDADE_TOTAL"), QStringLiteral("QUANTIDADE_ITENS"), QStringLiteral("NOME_VENDEDOR"),
        QStringLiteral("QVRADM_PEDIDO"), QStringLiteral("QVRADM_ORCAMENTO"), QStringLiteral("QVRADM_SINCRONIZADO"),
        QStringLiteral("EXPORTACAO_CLIENTE"), QStringLiteral("DDD_FONE"), QStringLiteral("TELEFONE"),
        QStringLiteral("DDD_FAX"), QStringLiteral("FAX"), QStringLiteral("DDS_CEL"), QStringLiteral("CELULAR"),
        QStringLiteral("CNPJ_FILIAL"), QStringLiteral("CODIGO_FILIAL"), QStringLiteral("FANTASIA_FILIAL"),
        QStringLiteral("RAZAO_FILIAL"), QStringLiteral("ENDERECO_FILIAL"), QStringLiteral("TELEFONES_FILIAL"),
        QStringLiteral("EMAIL_FILIAL"), QStringLiteral("HOST_FILIAL"), QStringLiteral("CODIGO_STATUS"),
        QStringLiteral("DESCRICAO_STATUS"), QStringLiteral("TOTAL_ACRESCIMO"), QStringLiteral("TIPO_ENTREGA_ID"),
        QStringLiteral("TIPENT_DESCRICAO"), QStringLiteral("PEDIDO_HASH_CODE"),
    };
    // The net total is computed in the select as products plus surcharge, each coalesced to 0, so
    // a null surcharge gives the products total instead of null: for order 1 it is 200 + 5 = 205.
    // Only orders numbered above zero are read, in number order.
    return QStringLiteral("select ") + columns.join(QStringLiteral(", "))
        + QStringLiteral(", (coalesce(TOTAL_PRODUTOS,0) + coalesce(TOTAL_ACRESCIMO,0)) as TOTAL_PEDIDO_LIQUIDO"
                         " from VWS_PEDIDOS where PEDIDO > 0 order by PEDIDO");
}

// The orders still to send, with every column the upload document reads.
QString exportSql()
{
    // The upload's header columns. They are later prefixed with the view's alias PE because the
    // statement joins two more tables.
    QStringList columns = {
        QStringLiteral("PEDIDO"), QStringLiteral("EMISSAO"), QStringLiteral("ENTREGA"), QStringLiteral("CNPJ_CLIENTE"),
        QStringLiteral("COND_PGTO"), QStringLiteral("TIPO_COBRANCA"), QStringLiteral("TABELA"), QStringLiteral("VENDEDOR"),
        QStringLiteral("PER_DESC"), QStringLiteral("OBSERVACOES"), QStringLiteral("EXPORTACAO"),
        QStringLiteral("CODIGO_CLIENTE"), QStringLiteral("RAZAO_CLIENTE"), QStringLiteral("FANTASIA_CLIENTE"),
        QStringLiteral("TOTAL_PRODUTOS"), QStringLiteral("TOTAL_DESCONTOS"), QStringLiteral("TOTAL_PEDIDO"),
        QStringLiteral("PESSOA_CLIENTE"), QStringLiteral("IE_CLIENTE"), QStringLiteral("IM_CLIENTE"),
        QStringLiteral("VENDEDOR_CLIENTE"), QStringLiteral("CONTATO_CLIENTE"), QStringLiteral("EMAIL_CLIENTE"),
        QStringLiteral("HTTP_CLIENTE"), QStringLiteral("OBSERVACOES_CLIENTE"), QStringLiteral("FACEBOOK"),
        QStringLiteral("INSTAGRAM"), QStringLiteral("TWITTER"), QStringLiteral("DESCRICAO_COND_PGTO"),
        QStringLiteral("DESCRICAO_TIPO_COBRANCA"), QStringLiteral("DESCRICAO_TABELA"), QStringLiteral("TELEFONES_CLIENTES"),
        QStringLiteral("ENDER_LOGRAD"), QStringLiteral("ENDER_NUMERO"), QStringLiteral("ENDER_COMPLEM"),
        QStringLiteral("ENDER_BAIRRO"), QStringLiteral("ENDER_NOME_CIDADE"), QStringLiteral("ENDER_CODIGO_CIDADE"),
        QStringLiteral("ENDER_UF"), QStringLiteral("ENDER_CEP"), QStringLiteral("ENDER_COMPLETO"),
        QStringLiteral("QUANTIDADE_TOTAL"), QStringLiteral("QUANTIDADE_ITENS"), QStringLiteral("NOME_VENDEDOR"),
        QStringLiteral("QVRADM_PEDIDO"), QStringLiteral("QVRADM_ORCAMENTO"), QStringLiteral("QVRADM_SINCRONIZADO"),
        QStringLiteral("EXPORTACAO_CLIENTE"), QStringLiteral("DDD_FONE"), QStringLiteral("TELEFONE"),
        QStringLiteral("DDD_FAX"), QStringLiteral("FAX"), QStringLiteral("DDS_CEL"), QStringLiteral("CELULAR"),
    };
    // Each suffix is expanded once for the billing kind COB and once for the delivery kind ENT,
    // giving sixteen columns such as PE.ENDER_COB_LOGRAD and PE.ENDER_ENT_CEP.
    QStringList addressColumns = {
        QStringLiteral("LOGRAD"), QStringLiteral("NUMERO"), QStringLiteral("COMPLEM"), QStringLiteral("BAIRRO"),
        QStringLiteral("NOME_CIDADE"), QStringLiteral("CODIGO_CIDADE"), QStringLiteral("UF"), QStringLiteral("CEP"),
    };
    QStringList lines;
    for (const QString &column : columns)
        lines << QStringLiteral("PE.") + column;
    // The branch number is taken from FILIAIS through PEDIDOS.CNPJ_FILIAL rather than from the
    // view's own CODIGO_FILIAL.
    lines << QStringLiteral("FI.FILIAL as CODIGO_FILIAL");
    for (const QString &kind : {QStringLiteral("COB"), QStringLiteral("ENT")}) {
        for (const QString &column : addressColumns)
            lines << QStringLiteral("PE.ENDER_") + kind + QLatin1Char('_') + column;
    }
    lines << QStringLiteral("PE.TIPO_ENTREGA_ID") << QStringLiteral("PE.TIPENT_DESCRICAO")
          << QStringLiteral("PE.PEDIDO_HASH_CODE");
    // The outer joins keep an order whose PEDIDOS row or branch is missing. The filter keeps
    // orders not yet synchronized and not at status 99. Order 4 stored null for both, so it passes
    // only because the view presents both as 0.
    return QStringLiteral("select ") + lines.join(QStringLiteral(", "))
        + QStringLiteral(" from VWS_PEDIDOS PE"
                         " left outer join PEDIDOS PED on (PE.PEDIDO = PED.PEDIDO)"
                         " left outer join FILIAIS FI on (PED.CNPJ_FILIAL = FI.CNPJ_FILIAL)"
                         " where PE.QVRADM_SINCRONIZADO = 0 and PE.CODIGO_STATUS <> 99 order by PE.PEDIDO");
}

QString itemsSql()
{
    QStringList columns = {
        QStringLiteral("PEDIDO"), QStringLiteral("SEQUENCIA"), QStringLiteral("PRODUTO"), QStringLiteral("DESCRICAO"),
        QStringLiteral("UNIDADE"), QStringLiteral("QUANTIDADE"), QStringLiteral("VALOR_UNITARIO"),
        QStringLiteral("VALOR_TOTAL"), QStringLiteral("TAMANHOS"),
    };
    // Adds TAM01 to TAM15, the size names by position, padded to two digits: position 7 gives
    // TAM07.
    for (int position = 1; position <= 15; ++position)
        columns << QStringLiteral("TAM%1").arg(position, 2, 10, QLatin1Char('0'));
    // GD01 to GD15 hold the quantity ordered at each of the same positions.
    for (int position = 1; position <= 15; ++position)
        columns << QStringLiteral("GD%1").arg(position, 2, 10, QLatin1Char('0'));
    // Delivery days are coalesced to 0, so a product with no delivery term, such as the trousers,
    // reads 0 instead of null.
    columns << QStringLiteral("TOTAL_ACRESCIMO") << QStringLiteral("FOTO_PRODUTO") << QStringLiteral("TIPO_ENTREGA_ITEM")
            << QStringLiteral("TEITEM_DESCRICAO")
            << QStringLiteral("coalesce(TEITEM_DIAS_ENTREGA, 0) as TEITEM_DIAS_ENTREGA");
    // The order number is bound, so one statement serves every order; lines come back in sequence
    // order.
    return QStringLiteral("select ") + columns.join(QStringLiteral(", "))
        + QStringLiteral(" from VWS_PEDIDOS_ITENS where PEDIDO = ? order by SEQUENCIA");
}

QString tam(int position)
{
    // Uses the same naming as itemsSql(): tam(15) gives TAM15, which must match the view's column
    // name.
    return QStringLiteral("TAM%1").arg(position, 2, 10, QLatin1Char('0'));
}

QString gd(int position)
{
    return QStringLiteral("GD%1").arg(position, 2, 10, QLatin1Char('0'));
}

QVariant nullInt()
{
    // A null QVariant that still carries the int type, so the driver binds a typed NULL for the
    // parameter.
    return QVariant(QMetaType::fromType<int>());
}

QVariant nullText()
{
    // The same for text columns, used where a string column is left empty.
    return QVariant(QMetaType::fromType<QString>());
}

class OrderViews : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test works on its own copy of the template database inside a temporary program
        // directory.
        ASSERT_TRUE(dir.isValid());
        dir.copyTemplateDatabase();
        // A named connection, so Qt's default connection is left alone; TearDown removes it by
        // this name.
        db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("views"));
        db.setDatabaseName(dir.file(QStringLiteral("Dados/QVRREP_NEW.FDB")));
        db.setUserName(QStringLiteral("SYSDBA"));
        db.setPassword(QStringLiteral("x"));
        db.setConnectOptions(QStringLiteral("ISC_DPB_SQL_DIALECT=3"));
        // The fixture is inserted only once the open has succeeded; otherwise the assert stops
        // SetUp first.
        ASSERT_TRUE(db.open()) << qPrintable(db.lastError().text());
        insertFixture();
    }

    void TearDown() override
    {
        // Close, then drop this handle, then remove the connection. Qt warns, and keeps the
        // connection in use, while a QSqlDatabase object still refers to it.
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("views"));
    }

    QSqlQuery run(const QString &sql, const QVariantList &values = {})
    {
        // EXPECT rather than ASSERT, so the function can still return a query. A failed prepare or
        // execute is reported with the statement and the driver's error, and the caller goes on
        // with an inactive query.
        QSqlQuery query(db);
        EXPECT_TRUE(query.prepare(sql)) << qPrintable(sql) << "\n" << qPrintable(query.lastError().text());
        // Values bind by position, in list order, to the ? markers.
        for (const QVariant &value : values)
            query.addBindValue(value);
        EXPECT_TRUE(query.exec()) << qPrintable(sql) << "\n" << qPrintable(query.lastError().text());
        return query;
    }

    QList<QSqlRecord> rows(const QString &sql, const QVariantList &values = {})
    {
        // Reads every row into a list of records, so the caller can index them after the query is
        // gone.
        QSqlQuery query = run(sql, values);
        QList<QSqlRecord> result;
        while (query.next())
            result << query.record();
        return result;
    }

    // The single row the statement must return (an empty record, and a failure, otherwise).
    QSqlRecord one(const QString &sql, const QVariantList &values = {})
    {
        // Returns the first record even when more than one row came back; in that case the count
        // check has already failed the test.
        const QList<QSqlRecord> result = rows(sql, values);
        EXPECT_EQ(result.size(), 1) << qPrintable(sql);
        return result.isEmpty() ? QSqlRecord() : result.first();
    }

    QSqlRecord order(int pedido)
    {
        // The whole view row for one order; the test fails if the number matches no row.
        return one(QStringLiteral("select * from VWS_PEDIDOS where PEDIDO = ?"), {pedido});
    }

    QString hashOf(int pedido)
    {
        // The view's hash column as text, whether it is computed or stored with the order.
        return order(pedido).value(QStringLiteral("PEDIDO_HASH_CODE")).toString();
    }

    int duplicate(const QVariant &pedido, const QVariant &cnpj)
    {
        // The procedure is executable and returns its result as one row. The first value is the
        // new order number, or 0 when the procedure refuses, as the refusal test expects.
        QSqlQuery query = run(QStringLiteral("execute procedure P_DUPLICAR_PEDIDO(?, ?)"), {pedido, cnpj});
        EXPECT_TRUE(query.next()) << "the procedure returns one row";
        return query.value(0).toInt();
    }

    int generator(const QString &name)
    {
        // gen_id with step 0 reads the current value without advancing it. The name is spliced
        // into the text because a generator name cannot be a bound parameter.
        return one(QStringLiteral("select gen_id(") + name + QStringLiteral(", 0) from RDB$DATABASE")).value(0).toInt();
    }

    int generatorNext(const QString &name)
    {
        // Step 1 advances the generator and returns the new value.
        return one(QStringLiteral("select gen_id(") + name + QStringLiteral(", 1) from RDB$DATABASE")).value(0).toInt();
    }

    void insertItem(int pedido, int sequencia, const QString &produto, double quantidade, double unitario)
    {
        // The insert lists no columns, so the values follow the table's column order. The line
        // total is computed here as quantity times unit price: 5 × 20 = 100 for the shirt of order
        // 1.
        run(QStringLiteral("insert into PEDIDOS_ITENS values (?, ?, ?, ?, ?, ?)"),
            {pedido, sequencia, produto, quantidade, unitario, quantidade * unitario});
    }

    void insertSize(int pedido, int sequencia, const QString &produto, int grade, double quantidade, double acrescimo)
    {
        // One row per size of a line. The sixth value is the per-size amount that the surcharge
        // totals multiply by the size quantity; the price table test reads it back as
        // VALOR_UNITARIO.
        run(QStringLiteral("insert into PEDIDOS_ITENS_GRADE values (?, ?, ?, ?, ?, ?)"),
            {pedido, sequencia, produto, grade, quantidade, acrescimo});
    }

    // Two branches besides the placeholder; customer Alfa with all three
    // phones and addresses, Beta with a mobile and a bare main address; a
    // shirt (sizes P, M, G, a picture and a delivery term), trousers with 16
    // sizes and socks without sizes; price tables 1 and 2 with surcharges.
    // Orders: 1 Alfa pending (200.00 of products, 5.00 of surcharges, 10 %),
    // 2 Beta awaiting approval, 3 Alfa synchronized in production without
    // lines, 4 for an unknown customer with neither status nor mark.
    void insertFixture()
    {
        // The two branches the orders point to: order 1 uses kFilialCentro, and orders 2 and 3 use
        // kFilialNorte.
        run(QStringLiteral("insert into FILIAIS values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {kFilialCentro, 1, QStringLiteral("Loja Centro"), QStringLiteral("Quivero Centro Ltda"),
             QStringLiteral("Rua Direita, 10 - São Paulo/SP"), QStringLiteral("(11) 3000-1000"),
             QStringLiteral("centro@quivero.test"), QStringLiteral("centro.quivero.test"), 1});
        run(QStringLiteral("insert into FILIAIS values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {kFilialNorte, 2, QStringLiteral("Loja Norte"), QStringLiteral("Quivero Norte Ltda"),
             QStringLiteral("Av. Norte, 200 - Manaus/AM"), QStringLiteral("(92) 3000-2000"),
             QStringLiteral("norte@quivero.test"), QStringLiteral("norte.quivero.test"), 1});
        // Lookup rows that the views join to give the payment, charge, price table and delivery
        // descriptions.
        run(QStringLiteral("insert into CONDICOES_PAGAMENTO values (?, ?)"), {30, QStringLiteral("30/60 dias")});
        run(QStringLiteral("insert into TIPO_COBRANCA values (?, ?)"), {QStringLiteral("BOL"), QStringLiteral("Boleto")});
        run(QStringLiteral("insert into TABELAS values (?, ?)"), {1, QStringLiteral("Atacado")});
        run(QStringLiteral("insert into TABELAS values (?, ?)"), {2, QStringLiteral("Varejo")});
        run(QStringLiteral("insert into TIPOS_ENTREGAS values (?, ?)"), {1, QStringLiteral("Transportadora")});
        // Delivery term 10 with five days, read back on the shirt as TEITEM_DESCRICAO and
        // TEITEM_DIAS_ENTREGA.
        run(QStringLiteral("insert into TIPOS_ENTREGAS_ITEM values (?, ?, ?)"), {10, QStringLiteral("Pronta entrega"), 5});
        // The configuration row the view reads the salesperson's name from, checked as
        // NOME_VENDEDOR.
        run(QStringLiteral("insert into CONFIGURACOES (CONFIG, DESCRICAO, TIPO, TEXTOS) values (?, ?, ?, ?)"),
            {7, QStringLiteral("(002) Nome do Vendedor/Representante"), 2, QStringLiteral("Maria Representante")});

        // Alfa fills every column the order view copies; its DATA_UPDATE comes back as
        // EXPORTACAO_CLIENTE.
        run(QStringLiteral("insert into CLIENTES (CLIENTE, PESSOA, FANTASIA, RAZAO_SOCIAL, CNPJ, IE, IM, VENDEDOR,"
                           " CONTATO, EMAIL, HTTP, OBSERVACOES, DATA_UPDATE, QVRADM_CLIENTE, CLIENTE_SITUACAO,"
                           " FACEBOOK, INSTAGRAM, TWITTER) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {1, QStringLiteral("J"), QStringLiteral("Alfa"), QStringLiteral("Confecções Alfa Ltda"), kAlfaCnpj,
             QStringLiteral("110.042.490.114"), QStringLiteral("123456"), 7, QStringLiteral("João"),
             QStringLiteral("compras@alfa.test"), QStringLiteral("alfa.test"), QStringLiteral("Entregar pela manhã"),
             QDateTime(QDate(2024, 3, 1), QTime(9, 30)), 501, 1, QStringLiteral("alfa.fb"), QStringLiteral("@alfa"),
             QStringLiteral("@alfa_tw")});
        // Beta sets no trade name, so the view gives null there and the orders list falls back to
        // the company name.
        run(QStringLiteral("insert into CLIENTES (CLIENTE, PESSOA, RAZAO_SOCIAL, CNPJ, CLIENTE_SITUACAO)"
                           " values (?, ?, ?, ?, ?)"),
            {2, QStringLiteral("J"), QStringLiteral("Beta Modas"), kBetaCnpj, 1});
        // The first value picks the slot (1 TELEFONE, 2 FAX, 3 CELULAR, as the order test reads
        // them), the second the kind of owner, and the third the owner's code. The first three
        // rows are therefore Alfa's, and the fourth is Beta's mobile.
        const QString phone = QStringLiteral("insert into TELEFONES values (?, ?, ?, ?, ?)");
        run(phone, {1, 1, 1, 11, QStringLiteral("3333-4444")});
        run(phone, {2, 1, 1, 11, QStringLiteral("3333-5555")});
        run(phone, {3, 1, 1, 11, QStringLiteral("99999-0000")});
        run(phone, {3, 1, 2, 21, QStringLiteral("98888-7777")});
        // Same code, other kind of owner: never the customer's.
        run(phone, {1, 2, 1, 31, QStringLiteral("4000-0000")});
        // Same layout as the phones. The first value is the kind, read as ENDER_ for 1, ENDER_COB_
        // for 2 and ENDER_ENT_ for 3; then come the kind of owner and the owner's code.
        const QString address = QStringLiteral("insert into ENDERECOS values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        run(address, {1, 1, 1, QStringLiteral("Rua das Flores"), QStringLiteral("100"), QStringLiteral("Sala 2"),
                      QStringLiteral("Centro"), QStringLiteral("São Paulo"), 3550308, QStringLiteral("SP"),
                      QStringLiteral("01000-000")});
        // The billing address has a null complement, which the view must keep as null.
        run(address, {2, 1, 1, QStringLiteral("Av. Paulista"), QStringLiteral("900"), nullText(),
                      QStringLiteral("Bela Vista"), QStringLiteral("São Paulo"), 3550308, QStringLiteral("SP"),
                      QStringLiteral("01310-100")});
        run(address, {3, 1, 1, QStringLiteral("Rua do Porto"), QStringLiteral("5"), QStringLiteral("Galpão 3"),
                      QStringLiteral("Cais"), QStringLiteral("Santos"), 3548500, QStringLiteral("SP"),
                      QStringLiteral("11010-000")});
        // Owner kind 2 with code 1 must not be joined to Alfa; the list test's four rows show it
        // does not repeat order 1.
        run(address, {1, 2, 1, QStringLiteral("Rua de Outro Dono"), QStringLiteral("1"), nullText(), QStringLiteral("X"),
                      QStringLiteral("Y"), 0, QStringLiteral("RJ"), QStringLiteral("20000-000")});
        // Beta's main address has a number made of one blank and no complement, so ENDER_COMPLETO
        // reads only the street.
        run(address, {1, 1, 2, QStringLiteral("Rua B"), QStringLiteral(" "), nullText(), QStringLiteral("Bairro B"),
                      QStringLiteral("Curitiba"), 4106902, QStringLiteral("PR"), QStringLiteral("80000-000")});

        run(QStringLiteral("insert into COLECOES (COLECAO, DESCRICAO) values (?, ?)"), {1, QStringLiteral("Verão")});
        const QString product = QStringLiteral("insert into PRODUTOS (PRODUTO, DESCRICAO, UNIDADE, GRADE, COLECAO,"
                                               " REFERENCIA, ATIVO, TIPO_ENTREGA) values (?, ?, ?, ?, ?, ?, ?, ?)");
        // Only the shirt has a delivery term; the trousers and socks bind a typed null.
        run(product, {QStringLiteral("CAM01"), QStringLiteral("Camiseta básica"), QStringLiteral("PC"),
                      QStringLiteral("N"), 1, QStringLiteral("CAM01"), 1, 10});
        run(product, {QStringLiteral("CAL01"), QStringLiteral("Calça jeans"), QStringLiteral("PC"), QStringLiteral("N"),
                      1, QStringLiteral("CAL01"), 1, nullInt()});
        run(product, {QStringLiteral("MEIA"), QStringLiteral("Meia"), QStringLiteral("PR"), QStringLiteral("S"), 1,
                      QStringLiteral("MEIA"), 1, nullInt()});
        // Size positions per product: the shirt has P, M and G at positions 1 to 3.
        const QString size = QStringLiteral("insert into PRODUTOS_GRADES values (?, ?, ?)");
        run(size, {QStringLiteral("CAM01"), 1, QStringLiteral("P")});
        run(size, {QStringLiteral("CAM01"), 2, QStringLiteral("M")});
        run(size, {QStringLiteral("CAM01"), 3, QStringLiteral("G")});
        // The trousers get sixteen positions named 32 + 2 × position, so position 1 is 34, 15 is
        // 62 and 16 is 64, one more than the fifteen the views carry.
        for (int position = 1; position <= 16; ++position)
            run(size, {QStringLiteral("CAL01"), position, QString::number(32 + 2 * position)});
        run(QStringLiteral("insert into PRODUTO_IMAGENS values (?, ?)"), {QStringLiteral("CAM01"), kFotoCamiseta});

        // Table 2 has no trousers price, which is the case the price table procedure must leave
        // untouched.
        const QString price = QStringLiteral("insert into PRODUTOS_TABELA values (?, ?, ?)");
        run(price, {QStringLiteral("CAM01"), 1, 20.0});
        run(price, {QStringLiteral("CAM01"), 2, 25.0});
        run(price, {QStringLiteral("CAL01"), 1, 50.0});
        run(price, {QStringLiteral("MEIA"), 1, 5.0});
        run(price, {QStringLiteral("MEIA"), 2, 6.0});
        // The values are product, size position, price table and amount. In table 1, the shirt's P
        // and G and the trousers' position 15 carry 1.0; in table 2, only the shirt's G (1.5) and
        // the trousers' position 15 (2.0) carry an amount.
        const QString surcharge = QStringLiteral("insert into PRODUTOS_TABELA_GRADE values (?, ?, ?, ?)");
        run(surcharge, {QStringLiteral("CAM01"), 1, 1, 1.0});
        run(surcharge, {QStringLiteral("CAM01"), 3, 1, 1.0});
        run(surcharge, {QStringLiteral("CAM01"), 3, 2, 1.5});
        run(surcharge, {QStringLiteral("CAL01"), 15, 1, 1.0});
        run(surcharge, {QStringLiteral("CAL01"), 15, 2, 2.0});

        // Order numbers come from the generator, as the order form takes them.
        for (int pedido = 1; pedido <= 4; ++pedido)
            ASSERT_EQ(generatorNext(QStringLiteral("SEQ_PEDIDOS")), pedido);
        // PEDIDO_HASH_CODE is written as null so the view computes the code. The numbers bound
        // below are the ones just taken from SEQ_PEDIDOS, which is left at 4, so the first
        // duplicate gets 5.
        const QString header = QStringLiteral(
            "insert into PEDIDOS (PEDIDO, EMISSAO, ENTREGA, CNPJ_CLIENTE, COND_PGTO, TIPO_COBRANCA, TABELA, VENDEDOR,"
            " PER_DESC, OBSERVACOES, EXPORTACAO, QVRADM_PEDIDO, QVRADM_ORCAMENTO, QVRADM_SINCRONIZADO, CNPJ_FILIAL,"
            " STATUS, TIPO_ENTREGA, PEDIDO_HASH_CODE) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, null)");
        // One save time for every order, read back through the view's EXPORTACAO column.
        const QDateTime saved(QDate(2024, 5, 2), QTime(14, 0));
        // Order 1: Alfa, 10 % off, status 0, not synchronized, branch kFilialCentro, delivery ten
        // days after issue. The duplicate test expects the same ten-day lead time on the copy.
        run(header, {1, QDate(2024, 5, 2), QDate(2024, 5, 12), kAlfaCnpj, 30, QStringLiteral("BOL"), 1, 7, 10.0,
                     QStringLiteral("Urgente"), saved, 0, 0, 0, kFilialCentro, 0, 1});
        // Order 2: Beta at status 99, which the export leaves behind until the status changes.
        run(header, {2, QDate(2024, 5, 3), QDate(2024, 5, 20), kBetaCnpj, 30, QStringLiteral("BOL"), 1, 7, 0.0,
                     nullText(), saved, 0, 0, 0, kFilialNorte, 99, 1});
        // Order 3: synchronized, with both external numbers set, at status 2, and without lines.
        run(header, {3, QDate(2024, 4, 10), QDate(2024, 4, 30), kAlfaCnpj, 30, QStringLiteral("BOL"), 1, 7, 0.0,
                     nullText(), saved, 3001, 2001, 1, kFilialNorte, 2, 1});
        // Order 4: a document that matches no customer, no delivery date, and a null synchronized
        // mark, status and delivery type.
        run(header, {4, QDate(2024, 5, 4), QVariant(QMetaType::fromType<QDate>()), QStringLiteral("00.000.000/0000-00"),
                     30, QStringLiteral("BOL"), 1, 7, 0.0, nullText(), saved, 0, 0, nullInt(), kFilialPadrao, nullInt(),
                     nullInt()});

        // Shirt line: 5 × 20 = 100, spread over sizes as 1, 2 and 2. Its surcharge is 1 × 1.0 + 2
        // × 0.0 + 2 × 1.0 = 3.
        insertItem(1, 1, QStringLiteral("CAM01"), 5, 20.0);
        insertSize(1, 1, QStringLiteral("CAM01"), 1, 1, 1.0);
        insertSize(1, 1, QStringLiteral("CAM01"), 2, 2, 0.0);
        insertSize(1, 1, QStringLiteral("CAM01"), 3, 2, 1.0);
        // Trousers line: 2 × 50 = 100, all at position 15 with 1.0 each, a surcharge of 2. Order 1
        // thus totals 200 of products and 5 of surcharge.
        insertItem(1, 2, QStringLiteral("CAL01"), 2, 50.0);
        insertSize(1, 2, QStringLiteral("CAL01"), 15, 2, 1.0);
        // Order 2: socks at 10 × 4 = 40 with no size rows, and one shirt at 20 in size M without
        // surcharge, 60 in all.
        insertItem(2, 1, QStringLiteral("MEIA"), 10, 4.0);
        insertItem(2, 2, QStringLiteral("CAM01"), 1, 20.0);
        insertSize(2, 2, QStringLiteral("CAM01"), 2, 1, 0.0);
        // A status event for order 3, which a duplicate of that order must not take along.
        run(QStringLiteral("insert into PEDIDOS_EVENTOS values (?, ?, ?, ?)"),
            {3, 2, saved, QStringLiteral("Em produção")});
    }

    TempProgramDir dir;
    QSqlDatabase db;
};

} // namespace

TEST_F(OrderViews, OrderRow_CarriesItsCustomerPhonesAddressesAndBranch)
{
    const QSqlRecord alfa = order(1);
    EXPECT_EQ(alfa.value(QStringLiteral("CODIGO_CLIENTE")).toInt(), 1);
    EXPECT_EQ(alfa.value(QStringLiteral("RAZAO_CLIENTE")).toString(), QStringLiteral("Confecções Alfa Ltda"));
    EXPECT_EQ(alfa.value(QStringLiteral("FANTASIA_CLIENTE")).toString(), QStringLiteral("Alfa"));
    EXPECT_EQ(alfa.value(QStringLiteral("PESSOA_CLIENTE")).toString(), QStringLiteral("J"));
    EXPECT_EQ(alfa.value(QStringLiteral("IE_CLIENTE")).toString(), QStringLiteral("110.042.490.114"));
    EXPECT_EQ(alfa.value(QStringLiteral("IM_CLIENTE")).toString(), QStringLiteral("123456"));
    EXPECT_EQ(alfa.value(QStringLiteral("VENDEDOR_CLIENTE")).toInt(), 7);
    EXPECT_EQ(alfa.value(QStringLiteral("CONTATO_CLIENTE")).toString(), QStringLiteral("João"));
    EXPECT_EQ(alfa.value(QStringLiteral("EMAIL_CLIENTE")).toString(), QStringLiteral("compras@alfa.test"));
    EXPECT_EQ(alfa.value(QStringLiteral("HTTP_CLIENTE")).toString(), QStringLiteral("alfa.test"));
    // OBSERVACOES_CLIENTE comes back as bytes, so it is decoded as UTF-8 before the compare.
    EXPECT_EQ(QString::fromUtf8(alfa.value(QStringLiteral("OBSERVACOES_CLIENTE")).toByteArray()),
              QStringLiteral("Entregar pela manhã"));
    EXPECT_EQ(alfa.value(QStringLiteral("EXPORTACAO_CLIENTE")).toDateTime(), QDateTime(QDate(2024, 3, 1), QTime(9, 30)));
    EXPECT_EQ(alfa.value(QStringLiteral("FACEBOOK")).toString(), QStringLiteral("alfa.fb"));
    EXPECT_EQ(alfa.value(QStringLiteral("INSTAGRAM")).toString(), QStringLiteral("@alfa"));
    EXPECT_EQ(alfa.value(QStringLiteral("TWITTER")).toString(), QStringLiteral("@alfa_tw"));

    // Each phone slot takes the row of its kind: 1 for TELEFONE, 2 for FAX, 3 for CELULAR.
    EXPECT_EQ(alfa.value(QStringLiteral("DDD_FONE")).toInt(), 11);
    EXPECT_EQ(alfa.value(QStringLiteral("TELEFONE")).toString(), QStringLiteral("3333-4444"));
    EXPECT_EQ(alfa.value(QStringLiteral("DDD_FAX")).toInt(), 11);
    EXPECT_EQ(alfa.value(QStringLiteral("FAX")).toString(), QStringLiteral("3333-5555"));
    EXPECT_EQ(alfa.value(QStringLiteral("DDS_CEL")).toInt(), 11);
    EXPECT_EQ(alfa.value(QStringLiteral("CELULAR")).toString(), QStringLiteral("99999-0000"));
    // The combined text writes each number as (area) number, joined by " / " in phone, fax, mobile
    // order.
    EXPECT_EQ(alfa.value(QStringLiteral("TELEFONES_CLIENTES")).toString(),
              QStringLiteral("(11) 3333-4444 / (11) 3333-5555 / (11) 99999-0000"));

    EXPECT_EQ(alfa.value(QStringLiteral("ENDER_LOGRAD")).toString(), QStringLiteral("Rua das Flores"));
    EXPECT_EQ(alfa.value(QStringLiteral("ENDER_BAIRRO")).toString(), QStringLiteral("Centro"));
    EXPECT_EQ(alfa.value(QStringLiteral("ENDER_NOME_CIDADE")).toString(), QStringLiteral("São Paulo"));
    EXPECT_EQ(alfa.value(QStringLiteral("ENDER_CODIGO_CIDADE")).toInt(), 3550308);
    EXPECT_EQ(alfa.value(QStringLiteral("ENDER_UF")).toString(), QStringLiteral("SP"));
    EXPECT_EQ(alfa.value(QStringLiteral("ENDER_CEP")).toString(), QStringLiteral("01000-000"));
    // The full address joins the street, number and complement as "street, number - complement".
    EXPECT_EQ(alfa.value(QStringLiteral("ENDER_COMPLETO")).toString(), QStringLiteral("Rua das Flores, 100 - Sala 2"));
    EXPECT_EQ(alfa.value(QStringLiteral("ENDER_COB_LOGRAD")).toString(), QStringLiteral("Av. Paulista"));
    EXPECT_EQ(alfa.value(QStringLiteral("ENDER_COB_CEP")).toString(), QStringLiteral("01310-100"));
    // A null complement stays null rather than becoming empty text.
    EXPECT_TRUE(alfa.value(QStringLiteral("ENDER_COB_COMPLEM")).isNull());
    EXPECT_EQ(alfa.value(QStringLiteral("ENDER_ENT_LOGRAD")).toString(), QStringLiteral("Rua do Porto"));
    EXPECT_EQ(alfa.value(QStringLiteral("ENDER_ENT_COMPLEM")).toString(), QStringLiteral("Galpão 3"));
    EXPECT_EQ(alfa.value(QStringLiteral("ENDER_ENT_NOME_CIDADE")).toString(), QStringLiteral("Santos"));
    EXPECT_EQ(alfa.value(QStringLiteral("ENDER_ENT_CODIGO_CIDADE")).toInt(), 3548500);

    // The branch columns come from the FILIAIS row whose document the order carries.
    EXPECT_EQ(alfa.value(QStringLiteral("CNPJ_FILIAL")).toString(), kFilialCentro);
    EXPECT_EQ(alfa.value(QStringLiteral("CODIGO_FILIAL")).toInt(), 1);
    EXPECT_EQ(alfa.value(QStringLiteral("FANTASIA_FILIAL")).toString(), QStringLiteral("Loja Centro"));
    EXPECT_EQ(alfa.value(QStringLiteral("RAZAO_FILIAL")).toString(), QStringLiteral("Quivero Centro Ltda"));
    EXPECT_EQ(alfa.value(QStringLiteral("ENDERECO_FILIAL")).toString(), QStringLiteral("Rua Direita, 10 - São Paulo/SP"));
    EXPECT_EQ(alfa.value(QStringLiteral("TELEFONES_FILIAL")).toString(), QStringLiteral("(11) 3000-1000"));
    EXPECT_EQ(alfa.value(QStringLiteral("EMAIL_FILIAL")).toString(), QStringLiteral("centro@quivero.test"));
    EXPECT_EQ(alfa.value(QStringLiteral("HOST_FILIAL")).toString(), QStringLiteral("centro.quivero.test"));

    EXPECT_EQ(alfa.value(QStringLiteral("DESCRICAO_COND_PGTO")).toString(), QStringLiteral("30/60 dias"));
    EXPECT_EQ(alfa.value(QStringLiteral("DESCRICAO_TIPO_COBRANCA")).toString(), QStringLiteral("Boleto"));
    EXPECT_EQ(alfa.value(QStringLiteral("DESCRICAO_TABELA")).toString(), QStringLiteral("Atacado"));
    EXPECT_EQ(alfa.value(QStringLiteral("TIPO_ENTREGA_ID")).toInt(), 1);
    EXPECT_EQ(alfa.value(QStringLiteral("TIPENT_DESCRICAO")).toString(), QStringLiteral("Transportadora"));
    EXPECT_EQ(alfa.value(QStringLiteral("NOME_VENDEDOR")).toString(), QStringLiteral("Maria Representante"));
    EXPECT_EQ(alfa.value(QStringLiteral("EMISSAO")).toDate(), QDate(2024, 5, 2));
    EXPECT_EQ(alfa.value(QStringLiteral("OBSERVACOES")).toString(), QStringLiteral("Urgente"));

    // Beta has only a mobile and a main address without number or complement.
    const QSqlRecord beta = order(2);
    EXPECT_EQ(beta.value(QStringLiteral("CODIGO_CLIENTE")).toInt(), 2);
    // The view leaves a missing trade name null; only the list statement coalesces it.
    EXPECT_TRUE(beta.value(QStringLiteral("FANTASIA_CLIENTE")).isNull());
    EXPECT_TRUE(beta.value(QStringLiteral("TELEFONE")).isNull());
    EXPECT_EQ(beta.value(QStringLiteral("TELEFONES_CLIENTES")).toString(), QStringLiteral("(21) 98888-7777"));
    // A blank number and a null complement leave only the street, with no separators.
    EXPECT_EQ(beta.value(QStringLiteral("ENDER_COMPLETO")).toString(), QStringLiteral("Rua B"));
    EXPECT_TRUE(beta.value(QStringLiteral("ENDER_ENT_LOGRAD")).isNull());
    EXPECT_EQ(beta.value(QStringLiteral("CODIGO_FILIAL")).toInt(), 2);
    EXPECT_EQ(beta.value(QStringLiteral("FANTASIA_FILIAL")).toString(), QStringLiteral("Loja Norte"));

    // An order whose document matches no customer still lists, without customer data.
    const QSqlRecord unknown = order(4);
    // With no matching customer, every customer, phone and address column is null, but the row is
    // still returned.
    EXPECT_TRUE(unknown.value(QStringLiteral("CODIGO_CLIENTE")).isNull());
    EXPECT_TRUE(unknown.value(QStringLiteral("TELEFONES_CLIENTES")).isNull());
    EXPECT_TRUE(unknown.value(QStringLiteral("ENDER_COMPLETO")).isNull());
    EXPECT_EQ(unknown.value(QStringLiteral("FANTASIA_FILIAL")).toString(), QStringLiteral("Filial Padrão"));
}

TEST_F(OrderViews, OrdersList_ReadsEveryOrderOnceWithTheListColumns)
{
    const QList<QSqlRecord> list = rows(ordersListSql());
    ASSERT_EQ(list.size(), 4) << "other owners' phones and addresses must not repeat an order";
    QList<int> numbers;
    for (const QSqlRecord &row : list)
        numbers << row.value(QStringLiteral("PEDIDO")).toInt();
    // Each order comes once, in number order.
    EXPECT_EQ(numbers, QList<int>({1, 2, 3, 4}));
    // Beta has no trade name, so the list's coalesce gives the company name.
    EXPECT_EQ(list.at(1).value(QStringLiteral("FANTASIA_CLIENTE")).toString(), QStringLiteral("Beta Modas"));
    // Order 1: 200 of products plus 5 of surcharge.
    EXPECT_DOUBLE_EQ(list.at(0).value(QStringLiteral("TOTAL_PEDIDO_LIQUIDO")).toDouble(), 205.0);
}

TEST_F(OrderViews, StatusCodeAndName_FollowTheOrderStatus)
{
    struct Case {
        int pedido;
        int code;
        QString name;
    };
    // Order 4 stored no status and reads as status 0.
    const Case cases[] = {
        {1, 0, QStringLiteral("Pendente")},
        {2, 99, QStringLiteral("Aguardando Aprovação")},
        {3, 2, QStringLiteral("Em Producao")},
        {4, 0, QStringLiteral("Pendente")},
    };
    for (const Case &c : cases) {
        const QSqlRecord row = order(c.pedido);
        EXPECT_EQ(row.value(QStringLiteral("CODIGO_STATUS")).toInt(), c.code) << c.pedido;
        EXPECT_EQ(row.value(QStringLiteral("DESCRICAO_STATUS")).toString(), c.name) << c.pedido;
    }
    const QStringList names = {QStringLiteral("Pendente"), QStringLiteral("Pedido"), QStringLiteral("Em Producao"),
                               QStringLiteral("Expedicao"), QStringLiteral("Faturado"), QStringLiteral("Cancelado")};
    // Status codes 0 to 5 map by position to the names in this list, checked by moving order 1
    // through each code.
    for (int status = 0; status < names.size(); ++status) {
        run(QStringLiteral("update PEDIDOS set STATUS = ? where PEDIDO = 1"), {status});
        EXPECT_EQ(order(1).value(QStringLiteral("DESCRICAO_STATUS")).toString(), names.at(status)) << status;
    }
}

TEST_F(OrderViews, Totals_DiscountProductsOnlyAndAddTheSurchargeToTheAmountDue)
{
    const QSqlRecord alfa = order(1);
    // Order 1: products 100 + 100, surcharge 3 + 2, discount 10 % of 200 = 20. The order total is
    // 200 − 20 = 180, with the surcharge kept out of it.
    EXPECT_DOUBLE_EQ(alfa.value(QStringLiteral("TOTAL_PRODUTOS")).toDouble(), 200.0);
    EXPECT_DOUBLE_EQ(alfa.value(QStringLiteral("TOTAL_ACRESCIMO")).toDouble(), 5.0);
    EXPECT_DOUBLE_EQ(alfa.value(QStringLiteral("TOTAL_DESCONTOS")).toDouble(), 20.0);
    EXPECT_DOUBLE_EQ(alfa.value(QStringLiteral("TOTAL_PEDIDO")).toDouble(), 180.0);
    // The quantity total is 5 + 2 = 7, over two lines.
    EXPECT_DOUBLE_EQ(alfa.value(QStringLiteral("QUANTIDADE_TOTAL")).toDouble(), 7.0);
    EXPECT_EQ(alfa.value(QStringLiteral("QUANTIDADE_ITENS")).toInt(), 2);

    // The order form's own figures come from the item view; they must agree.
    const QSqlRecord totais = one(QStringLiteral(
        "select count(PEI.SEQUENCIA), sum(PEI.QUANTIDADE), sum(PEI.VALOR_TOTAL), sum(PEI.TOTAL_ACRESCIMO)"
        " from VWS_PEDIDOS_ITENS PEI where PEI.PEDIDO = ? group by PEI.PEDIDO"), {1});
    // Recomputes the discount the way the order form does: 10 × 200 × 0.01 = 20.
    const double totalItens = totais.value(2).toDouble();
    const double acrescimo = totais.value(3).toDouble();
    const double desconto = alfa.value(QStringLiteral("PER_DESC")).toDouble() * totalItens * 0.01;
    EXPECT_EQ(totais.value(0).toInt(), 2);
    EXPECT_DOUBLE_EQ(totais.value(1).toDouble(), 7.0);
    EXPECT_DOUBLE_EQ(desconto, alfa.value(QStringLiteral("TOTAL_DESCONTOS")).toDouble());
    // The amount due is 200 + 5 − 20 = 185, which the view gives as TOTAL_PEDIDO plus
    // TOTAL_ACRESCIMO.
    EXPECT_DOUBLE_EQ(totalItens + acrescimo - desconto, 185.0);
    EXPECT_DOUBLE_EQ(alfa.value(QStringLiteral("TOTAL_PEDIDO")).toDouble()
                         + alfa.value(QStringLiteral("TOTAL_ACRESCIMO")).toDouble(),
                     185.0);

    // No discount: the order total is the products total.
    const QSqlRecord beta = order(2);
    // Order 2: 40 + 20 of products and no discount, so the order total is also 60.
    EXPECT_DOUBLE_EQ(beta.value(QStringLiteral("TOTAL_PRODUTOS")).toDouble(), 60.0);
    EXPECT_DOUBLE_EQ(beta.value(QStringLiteral("TOTAL_DESCONTOS")).toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(beta.value(QStringLiteral("TOTAL_PEDIDO")).toDouble(), 60.0);

    // An order without lines totals zero rather than nothing.
    const QSqlRecord empty = order(3);
    // Order 3 has no lines; each of its totals must read 0, not null.
    for (const char *column : {"TOTAL_PRODUTOS", "TOTAL_ACRESCIMO", "TOTAL_DESCONTOS", "TOTAL_PEDIDO",
                               "QUANTIDADE_TOTAL", "QUANTIDADE_ITENS"}) {
        EXPECT_FALSE(empty.value(QString::fromLatin1(column)).isNull()) << column;
        EXPECT_DOUBLE_EQ(empty.value(QString::fromLatin1(column)).toDouble(), 0.0) << column;
    }

    const QSqlRecord sums = one(QStringLiteral(
        "select sum(TOTAL_PRODUTOS) as TOTAL_PRODUTOS, sum(TOTAL_DESCONTOS) as TOTAL_DESCONTOS,"
        " sum(TOTAL_PEDIDO) as TOTAL_PEDIDO, sum(QUANTIDADE_TOTAL) as QUANTIDADE_TOTAL,"
        " sum(QUANTIDADE_ITENS) as QUANTIDADE_ITENS from VWS_PEDIDOS where PEDIDO > 0"));
    EXPECT_DOUBLE_EQ(sums.value(QStringLiteral("TOTAL_PRODUTOS")).toDouble(), 260.0);
    EXPECT_DOUBLE_EQ(sums.value(QStringLiteral("TOTAL_PEDIDO")).toDouble(), 240.0);
    EXPECT_DOUBLE_EQ(sums.value(QStringLiteral("QUANTIDADE_TOTAL")).toDouble(), 18.0);
    EXPECT_EQ(sums.value(QStringLiteral("QUANTIDADE_ITENS")).toInt(), 4);
}

TEST_F(OrderViews, Rounding_TheViewsAndTheProgramAgreeToTheCent)
{
    struct Case {
        double value;
        double cents;
    };
    // Each case binds a value and rounds it in SQL through the expression SqlCentavos builds. The
    // result is compared exactly, not approximately, with Centavos in C++, and also with the
    // expected cents.
    const Case cases[] = {
        {890.10 * 5 / 100, 44.51}, // 44.505, a half once the binary noise is off
        {2.675, 2.68},
        {0.125, 0.13},
        {0.1 + 0.2, 0.3},
        {1234567.894999, 1234567.89},
        {6160493771698.8, 6160493771698.8},
        {999998990000.01 * 12.5 / 100, 124999873750.0},
        {1e20, 1e20}, // far beyond what a 64-bit integer carries once scaled
        {0, 0},
    };
    for (const Case &c : cases) {
        // The derived table casts the bound value to double precision, so the SQL expression sees
        // the same binary value the C++ side rounds.
        const double sql = one(QStringLiteral("select ") + TTotaisPedido::SqlCentavos(QStringLiteral("V"))
                                   + QStringLiteral(" from (select cast(? as double precision) as V from RDB$DATABASE)"),
                               {c.value})
                               .value(0)
                               .toDouble();
        EXPECT_EQ(sql, TTotaisPedido::Centavos(c.value)) << c.value;
        EXPECT_DOUBLE_EQ(sql, c.cents) << c.value;
    }
    // The parts of the order form's example, and its total as their sum.
    const TTotaisPedido totais = TTotaisPedido::Calcular(890.10, 5, 5);
    EXPECT_DOUBLE_EQ(totais.Desconto, 44.51);
    EXPECT_DOUBLE_EQ(totais.Liquido, 850.59);
}

TEST_F(OrderViews, Totals_AnyStoredQuantityReadsWithoutOverflowInCents)
{
    // A 12-digit quantity stored before quantities were bounded, 10 % off, with a surcharge;
    // its line total carries the binary noise of the product it was stored as.
    run(QStringLiteral("insert into PEDIDOS (PEDIDO, CNPJ_CLIENTE, PER_DESC, TABELA, CNPJ_FILIAL, STATUS, "
                       "QVRADM_SINCRONIZADO) values (5, ?, 10, 1, ?, 0, 0)"),
        {kAlfaCnpj, kFilialCentro});
    // Line total 123456789012 × 49.9 = 6160493771698.8.
    insertItem(5, 1, QStringLiteral("CAM01"), 123456789012.0, 49.9);
    // The whole quantity in one size at 2.5 gives a surcharge of 123456789012 × 2.5 =
    // 308641972530.
    insertSize(5, 1, QStringLiteral("CAM01"), 1, 123456789012.0, 2.5);

    struct Expected {
        const char *column;
        double value;
    };
    // The discount is 10 % of the products, 616049377169.88, and the order total is
    // 6160493771698.8 − 616049377169.88 = 5544444394528.92.
    const Expected expected[] = {
        {"TOTAL_PRODUTOS", 6160493771698.8},
        {"TOTAL_DESCONTOS", 616049377169.88},
        {"TOTAL_PEDIDO", 5544444394528.92},
        {"TOTAL_ACRESCIMO", 308641972530.0},
        {"QUANTIDADE_TOTAL", 123456789012.0},
    };
    // Both order views must give the same figures.
    for (const char *view : {"VWS_PEDIDOS", "VWS_PEDIDOS_LISTA"}) {
        const QSqlRecord row = one(QStringLiteral("select * from %1 where PEDIDO = 5").arg(QLatin1String(view)));
        for (const Expected &e : expected)
            EXPECT_DOUBLE_EQ(row.value(QLatin1String(e.column)).toDouble(), e.value) << view << " " << e.column;
        // Every other order still reads, with the sums the orders list takes.
        EXPECT_EQ(rows(QStringLiteral("select * from %1").arg(QLatin1String(view))).size(), 5) << view;
        // The amount due over all orders: order 5's total plus its surcharge, order 1's 185 and
        // order 2's 60.
        EXPECT_DOUBLE_EQ(one(QStringLiteral("select sum(TOTAL_PEDIDO + TOTAL_ACRESCIMO) from %1")
                                 .arg(QLatin1String(view)))
                             .value(0)
                             .toDouble(),
                         5544444394528.92 + 308641972530.0 + 185.0 + 60.0)
            << view;
    }
    EXPECT_DOUBLE_EQ(one(QStringLiteral("select TOTAL_ACRESCIMO from VWS_PEDIDOS_ITENS where PEDIDO = 5")).value(0).toDouble(),
                     308641972530.0);
    // Item rows: two for order 1, two for order 2, one for order 5.
    EXPECT_EQ(rows(QStringLiteral("select * from VWS_PEDIDOS_ITENS")).size(), 5);
    // Order 5 is unsynchronized at status 0, so the export now takes orders 1, 4 and 5.
    EXPECT_EQ(rows(exportSql()).size(), 3) << "the pending order with the others";

    // A price table change reprices it, too.
    run(QStringLiteral("update PEDIDOS set TABELA = 2 where PEDIDO = 5"));
    // Table 2 prices the shirt at 25, so the line becomes 123456789012 × 25.
    run(QStringLiteral("execute procedure P_PEDIDO_TABELA(?)"), {5});
    EXPECT_DOUBLE_EQ(one(QStringLiteral("select VALOR_TOTAL from PEDIDOS_ITENS where PEDIDO = 5")).value(0).toDouble(),
                     123456789012.0 * 25);
}

TEST_F(OrderViews, HashCode_IsStablePerOrderAndFollowsItsContents)
{
    // Three groups of ten digits, separated by hyphens.
    const QRegularExpression shape(QStringLiteral("^\\d{10}-\\d{10}-\\d{10}$"));
    QSet<QString> codes;
    for (int pedido = 1; pedido <= 4; ++pedido) {
        const QString code = hashOf(pedido);
        EXPECT_TRUE(shape.match(code).hasMatch()) << qPrintable(code);
        // The first group is the order number padded to ten digits: order 1 starts with
        // 0000000001-.
        EXPECT_TRUE(code.startsWith(QStringLiteral("%1-").arg(pedido, 10, 10, QLatin1Char('0')))) << qPrintable(code);
        EXPECT_EQ(hashOf(pedido), code) << "read twice, same code";
        codes.insert(code);
    }
    // All four orders give different codes.
    EXPECT_EQ(codes.size(), 4);

    // Changing a quantity, moving a size or editing the header gives a new code.
    QString before = hashOf(1);
    // A new line quantity changes the code.
    run(QStringLiteral("update PEDIDOS_ITENS set QUANTIDADE = 6 where PEDIDO = 1 and SEQUENCIA = 1"));
    EXPECT_NE(hashOf(1), before);
    before = hashOf(1);
    // Size quantities move from 1 and 2 to 3 and 1 at positions 1 and 2, and the code changes
    // again.
    run(QStringLiteral("update PEDIDOS_ITENS_GRADE set QUANTIDADE = 3 where PEDIDO = 1 and SEQUENCIA = 1 and GRADE = 1"));
    run(QStringLiteral("update PEDIDOS_ITENS_GRADE set QUANTIDADE = 1 where PEDIDO = 1 and SEQUENCIA = 1 and GRADE = 2"));
    EXPECT_NE(hashOf(1), before);
    before = hashOf(1);
    // Changing a header field, the discount, also changes the code.
    run(QStringLiteral("update PEDIDOS set PER_DESC = 12 where PEDIDO = 1"));
    EXPECT_NE(hashOf(1), before);

    // A code stored with the order wins.
    run(QStringLiteral("update PEDIDOS set PEDIDO_HASH_CODE = ? where PEDIDO = 2"), {QStringLiteral("ABC123")});
    // A stored, non-null code is returned as is, in place of the computed one.
    EXPECT_EQ(hashOf(2), QStringLiteral("ABC123"));
}

TEST_F(OrderViews, Export_TakesPendingUnsentOrdersWithTheirBranchNumber)
{
    const QList<QSqlRecord> pending = rows(exportSql());
    ASSERT_EQ(pending.size(), 2) << "status 99 and synchronized orders stay behind";
    EXPECT_EQ(pending.at(0).value(QStringLiteral("PEDIDO")).toInt(), 1);
    // The branch number is taken from FILIAIS through the join; order 1's branch reads number 1.
    EXPECT_EQ(pending.at(0).value(QStringLiteral("CODIGO_FILIAL")).toInt(), 1);
    EXPECT_DOUBLE_EQ(pending.at(0).value(QStringLiteral("TOTAL_PEDIDO")).toDouble(), 180.0);
    // The upload carries the same hash the order view computes.
    EXPECT_EQ(pending.at(0).value(QStringLiteral("PEDIDO_HASH_CODE")).toString(), hashOf(1));
    EXPECT_EQ(pending.at(1).value(QStringLiteral("PEDIDO")).toInt(), 4) << "no status and no mark is still pending";
    // Order 4's branch is the template's placeholder, which also reads number 1.
    EXPECT_EQ(pending.at(1).value(QStringLiteral("CODIGO_FILIAL")).toInt(), 1);

    // Releasing the approval puts the order in the next upload.
    run(QStringLiteral("update PEDIDOS set STATUS = 0 where PEDIDO = 2"));
    // Order 2 now passes the status filter, making three.
    EXPECT_EQ(rows(exportSql()).size(), 3);
}

TEST_F(OrderViews, ItemRows_SpreadSizesAndQuantitiesOverFifteenPositions)
{
    const QList<QSqlRecord> items = rows(itemsSql(), {1});
    // Order 1 has the shirt and the trousers, in sequence order.
    ASSERT_EQ(items.size(), 2);

    const QSqlRecord &shirt = items.at(0);
    EXPECT_EQ(shirt.value(QStringLiteral("PRODUTO")).toString(), QStringLiteral("CAM01"));
    EXPECT_EQ(shirt.value(QStringLiteral("DESCRICAO")).toString(), QStringLiteral("Camiseta básica"));
    EXPECT_EQ(shirt.value(QStringLiteral("UNIDADE")).toString(), QStringLiteral("PC"));
    EXPECT_DOUBLE_EQ(shirt.value(QStringLiteral("VALOR_TOTAL")).toDouble(), 100.0);
    // TAMANHOS lists the product's size names, joined by ", ".
    EXPECT_EQ(shirt.value(QStringLiteral("TAMANHOS")).toString(), QStringLiteral("P, M, G"));
    const QStringList shirtSizes = {QStringLiteral("P"), QStringLiteral("M"), QStringLiteral("G")};
    const double shirtQuantities[] = {1, 2, 2};
    // Positions past the shirt's three sizes have a null name but a quantity of 0, never null.
    for (int position = 1; position <= 15; ++position) {
        if (position <= 3) {
            EXPECT_EQ(shirt.value(tam(position)).toString(), shirtSizes.at(position - 1));
            EXPECT_DOUBLE_EQ(shirt.value(gd(position)).toDouble(), shirtQuantities[position - 1]);
        } else {
            EXPECT_TRUE(shirt.value(tam(position)).isNull()) << position;
            EXPECT_FALSE(shirt.value(gd(position)).isNull()) << position;
            EXPECT_DOUBLE_EQ(shirt.value(gd(position)).toDouble(), 0.0) << position;
        }
    }
    // 1 × 1.0 + 2 × 0.0 + 2 × 1.0 = 3.
    EXPECT_DOUBLE_EQ(shirt.value(QStringLiteral("TOTAL_ACRESCIMO")).toDouble(), 3.0);
    EXPECT_EQ(shirt.value(QStringLiteral("FOTO_PRODUTO")).toByteArray(), kFotoCamiseta);
    EXPECT_EQ(shirt.value(QStringLiteral("TIPO_ENTREGA_ITEM")).toInt(), 10);
    EXPECT_EQ(shirt.value(QStringLiteral("TEITEM_DESCRICAO")).toString(), QStringLiteral("Pronta entrega"));
    EXPECT_EQ(shirt.value(QStringLiteral("TEITEM_DIAS_ENTREGA")).toInt(), 5);

    // Sixteen sizes: the views stop at the fifteenth.
    const QSqlRecord &trousers = items.at(1);
    EXPECT_EQ(trousers.value(tam(1)).toString(), QStringLiteral("34"));
    // Position 15 is 32 + 2 × 15 = 62; the sixteenth size, 64, has no column.
    EXPECT_EQ(trousers.value(tam(15)).toString(), QStringLiteral("62"));
    EXPECT_DOUBLE_EQ(trousers.value(gd(15)).toDouble(), 2.0);
    EXPECT_DOUBLE_EQ(trousers.value(gd(14)).toDouble(), 0.0);
    // The name list also stops at the fifteenth size.
    EXPECT_TRUE(trousers.value(QStringLiteral("TAMANHOS")).toString().endsWith(QStringLiteral("60, 62")));
    // 2 × 1.0 at position 15.
    EXPECT_DOUBLE_EQ(trousers.value(QStringLiteral("TOTAL_ACRESCIMO")).toDouble(), 2.0);
    EXPECT_TRUE(trousers.value(QStringLiteral("FOTO_PRODUTO")).isNull());
    EXPECT_TRUE(trousers.value(QStringLiteral("TIPO_ENTREGA_ITEM")).isNull());
    // With no delivery term, the statement's coalesce gives 0.
    EXPECT_EQ(trousers.value(QStringLiteral("TEITEM_DIAS_ENTREGA")).toInt(), 0);

    // Socks have no sizes at all.
    const QSqlRecord socks = rows(itemsSql(), {2}).value(0);
    // socks is order 2's first item row. QList::value gives an empty record if no row came back,
    // so the checks fail instead of reading past the list.
    EXPECT_EQ(socks.value(QStringLiteral("PRODUTO")).toString(), QStringLiteral("MEIA"));
    EXPECT_TRUE(socks.value(QStringLiteral("TAMANHOS")).isNull());
    EXPECT_TRUE(socks.value(tam(1)).isNull());
    EXPECT_DOUBLE_EQ(socks.value(gd(1)).toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(socks.value(QStringLiteral("TOTAL_ACRESCIMO")).toDouble(), 0.0);
}

TEST_F(OrderViews, SizeRows_ListEveryPositionOfTheItemsProducts)
{
    const QList<QSqlRecord> sizes = rows(QStringLiteral(
        "select PEDIDO, SEQUENCIA, PRODUTO, GRADE, QUANTIDADE, TAMANHO from VWS_PEDIDOS_ITENS_GRADE"
        " where PEDIDO = ? order by SEQUENCIA, GRADE"), {1});
    // One row per size position the product defines, whether or not the line stored a quantity
    // there: three for the shirt and sixteen for the trousers, including the sixteenth that the
    // item view drops.
    ASSERT_EQ(sizes.size(), 3 + 16);
    EXPECT_EQ(sizes.at(0).value(QStringLiteral("PRODUTO")).toString(), QStringLiteral("CAM01"));
    EXPECT_EQ(sizes.at(0).value(QStringLiteral("TAMANHO")).toString(), QStringLiteral("P"));
    EXPECT_DOUBLE_EQ(sizes.at(0).value(QStringLiteral("QUANTIDADE")).toDouble(), 1.0);
    EXPECT_EQ(sizes.at(2).value(QStringLiteral("TAMANHO")).toString(), QStringLiteral("G"));
    EXPECT_DOUBLE_EQ(sizes.at(2).value(QStringLiteral("QUANTIDADE")).toDouble(), 2.0);
    double trousers = 0;
    // Rows from index 3 on are the trousers, with GRADE 1 to 16. Their quantities sum to the 2
    // stored at position 15, at index 3 + 14.
    for (int i = 3; i < sizes.size(); ++i) {
        EXPECT_EQ(sizes.at(i).value(QStringLiteral("SEQUENCIA")).toInt(), 2);
        EXPECT_EQ(sizes.at(i).value(QStringLiteral("GRADE")).toInt(), i - 2);
        trousers += sizes.at(i).value(QStringLiteral("QUANTIDADE")).toDouble();
    }
    EXPECT_DOUBLE_EQ(trousers, 2.0);
    EXPECT_DOUBLE_EQ(sizes.at(3 + 14).value(QStringLiteral("QUANTIDADE")).toDouble(), 2.0);

    // Socks have no sizes, the shirt of order 2 has its three.
    const QList<QSqlRecord> beta = rows(QStringLiteral(
        "select PRODUTO, GRADE, QUANTIDADE from VWS_PEDIDOS_ITENS_GRADE where PEDIDO = ? order by GRADE"), {2});
    // Order 2: the socks add no rows, and the shirt shows all three positions though only M was
    // stored; M, at index 1, holds the 1.
    ASSERT_EQ(beta.size(), 3);
    EXPECT_EQ(beta.at(0).value(QStringLiteral("PRODUTO")).toString(), QStringLiteral("CAM01"));
    EXPECT_DOUBLE_EQ(beta.at(1).value(QStringLiteral("QUANTIDADE")).toDouble(), 1.0);
}

TEST_F(OrderViews, UnknownOrderNumber_ReadsNoRows)
{
    // Each view returns no row for an order number that does not exist.
    for (const QString &view : {QStringLiteral("VWS_PEDIDOS"), QStringLiteral("VWS_PEDIDOS_ITENS"),
                                QStringLiteral("VWS_PEDIDOS_ITENS_GRADE")})
        EXPECT_TRUE(rows(QStringLiteral("select * from ") + view + QStringLiteral(" where PEDIDO = ?"), {999}).isEmpty())
            << qPrintable(view);
    // Grouped by order, the aggregate gives no row at all rather than a row of nulls.
    EXPECT_TRUE(rows(QStringLiteral("select count(PEI.SEQUENCIA), sum(PEI.VALOR_TOTAL) from VWS_PEDIDOS_ITENS PEI"
                                    " where PEI.PEDIDO = ? group by PEI.PEDIDO"), {999})
                    .isEmpty());
}

TEST_F(OrderViews, PriceTableChange_RepricesItemsAndTheirSurcharges)
{
    run(QStringLiteral("update PEDIDOS set TABELA = 2 where PEDIDO = 1"));
    // The procedure reprices order 1 from the table now set on its header.
    run(QStringLiteral("execute procedure P_PEDIDO_TABELA(?)"), {1});

    const QSqlRecord shirt = one(QStringLiteral("select VALOR_UNITARIO, VALOR_TOTAL, QUANTIDADE from PEDIDOS_ITENS"
                                                " where PEDIDO = 1 and SEQUENCIA = 1"));
    // The shirt takes table 2's price of 25: 5 × 25 = 125, with the quantity unchanged.
    EXPECT_DOUBLE_EQ(shirt.value(0).toDouble(), 25.0);
    EXPECT_DOUBLE_EQ(shirt.value(1).toDouble(), 125.0);
    EXPECT_DOUBLE_EQ(shirt.value(2).toDouble(), 5.0);
    // Table 2 has a surcharge for G only: P loses its surcharge, G gets the new one.
    const QList<QSqlRecord> shirtSizes = rows(QStringLiteral(
        "select GRADE, VALOR_UNITARIO, QUANTIDADE from PEDIDOS_ITENS_GRADE where PEDIDO = 1 and SEQUENCIA = 1"
        " order by GRADE"));
    ASSERT_EQ(shirtSizes.size(), 3);
    EXPECT_DOUBLE_EQ(shirtSizes.at(0).value(1).toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(shirtSizes.at(1).value(1).toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(shirtSizes.at(2).value(1).toDouble(), 1.5);
    EXPECT_DOUBLE_EQ(shirtSizes.at(0).value(2).toDouble(), 1.0) << "quantities are left alone";

    // The trousers have no price in table 2: the line stays as it was.
    const QSqlRecord trousers = one(QStringLiteral("select VALOR_UNITARIO, VALOR_TOTAL from PEDIDOS_ITENS"
                                                   " where PEDIDO = 1 and SEQUENCIA = 2"));
    EXPECT_DOUBLE_EQ(trousers.value(0).toDouble(), 50.0);
    EXPECT_DOUBLE_EQ(trousers.value(1).toDouble(), 100.0);
    // Its size 15 keeps table 1's 1.0 although table 2 has 2.0 for that size, because the line was
    // not repriced.
    EXPECT_DOUBLE_EQ(one(QStringLiteral("select VALOR_UNITARIO from PEDIDOS_ITENS_GRADE"
                                        " where PEDIDO = 1 and SEQUENCIA = 2 and GRADE = 15"))
                         .value(0)
                         .toDouble(),
                     1.0);

    const QSqlRecord alfa = order(1);
    // Products are 125 + 100. The surcharge is 2 × 1.5 for G plus 2 × 1.0 for the trousers, 5 in
    // all.
    EXPECT_DOUBLE_EQ(alfa.value(QStringLiteral("TOTAL_PRODUTOS")).toDouble(), 225.0);
    EXPECT_DOUBLE_EQ(alfa.value(QStringLiteral("TOTAL_ACRESCIMO")).toDouble(), 3.0 + 2.0);
    // The header's table description follows the new table.
    EXPECT_EQ(alfa.value(QStringLiteral("DESCRICAO_TABELA")).toString(), QStringLiteral("Varejo"));

    // Other orders are untouched.
    EXPECT_DOUBLE_EQ(one(QStringLiteral("select VALOR_UNITARIO from PEDIDOS_ITENS where PEDIDO = 2 and SEQUENCIA = 2"))
                         .value(0)
                         .toDouble(),
                     20.0);
}

TEST_F(OrderViews, PriceTableProcedure_LeavesOrdersItCannotPriceAlone)
{
    struct Case {
        const char *scenario;
        int pedido;
        QVariant tabela; // the table written into order 2 first
    };
    const Case cases[] = {
        {"unknown order", 999, 2},
        {"header without a table", 2, nullInt()},
        {"table without prices", 2, 77},
    };
    // Every line with its sizes, in a fixed order, so two snapshots can be compared row by row and
    // column by column.
    const QString snapshot = QStringLiteral(
        "select I.PEDIDO, I.SEQUENCIA, I.VALOR_UNITARIO, I.VALOR_TOTAL, G.GRADE, G.VALOR_UNITARIO"
        " from PEDIDOS_ITENS I left join PEDIDOS_ITENS_GRADE G on (G.PEDIDO = I.PEDIDO and G.SEQUENCIA = I.SEQUENCIA)"
        " order by I.PEDIDO, I.SEQUENCIA, G.GRADE");
    for (const Case &c : cases) {
        // The cases run in turn on the same database, so order 2's table changes from case to
        // case. The first case puts order 2 on table 2 but runs the procedure for order 999.
        run(QStringLiteral("update PEDIDOS set TABELA = ? where PEDIDO = 2"), {c.tabela});
        const QList<QSqlRecord> before = rows(snapshot);
        run(QStringLiteral("execute procedure P_PEDIDO_TABELA(?)"), {c.pedido});
        const QList<QSqlRecord> after = rows(snapshot);
        // The procedure must add or remove no line or size and change no value.
        ASSERT_EQ(after.size(), before.size()) << c.scenario;
        for (int i = 0; i < before.size(); ++i) {
            for (int column = 0; column < before.at(i).count(); ++column)
                EXPECT_EQ(after.at(i).value(column), before.at(i).value(column)) << c.scenario << " row " << i;
        }
    }
}

TEST_F(OrderViews, Duplicate_CopiesOrderLinesAndSizesForTheOtherCustomer)
{
    // Read first, so the copy's number can be checked as the next one.
    const int before = generator(QStringLiteral("SEQ_PEDIDOS"));
    const QString today = QStringLiteral("select current_date from RDB$DATABASE");
    // Today is read before and after the call, so an issue date taken across midnight still falls
    // inside the range.
    const QDate firstDay = one(today).value(0).toDate();
    const int copy = duplicate(1, kBetaCnpj);
    const QDate lastDay = one(today).value(0).toDate();
    EXPECT_EQ(copy, before + 1) << "the number comes from SEQ_PEDIDOS";
    EXPECT_EQ(generator(QStringLiteral("SEQ_PEDIDOS")), copy);

    const QSqlRecord header = one(QStringLiteral("select * from PEDIDOS where PEDIDO = ?"), {copy});
    EXPECT_EQ(header.value(QStringLiteral("CNPJ_CLIENTE")).toString(), kBetaCnpj);
    EXPECT_EQ(header.value(QStringLiteral("STATUS")).toInt(), 0);
    EXPECT_EQ(header.value(QStringLiteral("QVRADM_SINCRONIZADO")).toInt(), 0);
    EXPECT_EQ(header.value(QStringLiteral("QVRADM_PEDIDO")).toInt(), 0);
    EXPECT_EQ(header.value(QStringLiteral("QVRADM_ORCAMENTO")).toInt(), 0);
    // The copy's hash is left null, so the view computes it.
    EXPECT_TRUE(header.value(QStringLiteral("PEDIDO_HASH_CODE")).isNull());
    const QDate issued = header.value(QStringLiteral("EMISSAO")).toDate();
    EXPECT_TRUE(issued >= firstDay && issued <= lastDay) << "issued today";
    // The original's lead time is ten days, and the copy keeps it, counted from its own issue
    // date.
    EXPECT_EQ(issued.daysTo(header.value(QStringLiteral("ENTREGA")).toDate()), 10) << "same lead time as the original";
    // The branch, table, payment, charge, discount, notes and delivery type are copied from order
    // 1.
    EXPECT_EQ(header.value(QStringLiteral("CNPJ_FILIAL")).toString(), kFilialCentro);
    EXPECT_EQ(header.value(QStringLiteral("TABELA")).toInt(), 1);
    EXPECT_EQ(header.value(QStringLiteral("COND_PGTO")).toInt(), 30);
    EXPECT_EQ(header.value(QStringLiteral("TIPO_COBRANCA")).toString(), QStringLiteral("BOL"));
    EXPECT_DOUBLE_EQ(header.value(QStringLiteral("PER_DESC")).toDouble(), 10.0);
    EXPECT_EQ(header.value(QStringLiteral("OBSERVACOES")).toString(), QStringLiteral("Urgente"));
    EXPECT_EQ(header.value(QStringLiteral("TIPO_ENTREGA")).toInt(), 1);

    const QString lines = QStringLiteral("select SEQUENCIA, PRODUTO, QUANTIDADE, VALOR_UNITARIO, VALOR_TOTAL"
                                         " from PEDIDOS_ITENS where PEDIDO = ? order by SEQUENCIA");
    const QString sizes = QStringLiteral("select SEQUENCIA, PRODUTO, GRADE, QUANTIDADE, VALOR_UNITARIO"
                                         " from PEDIDOS_ITENS_GRADE where PEDIDO = ? order by SEQUENCIA, GRADE");
    const QList<QSqlRecord> originalLines = rows(lines, {1});
    const QList<QSqlRecord> copiedLines = rows(lines, {copy});
    ASSERT_EQ(copiedLines.size(), originalLines.size());
    // The lines match on sequence, product, quantity, unit price and total.
    for (int i = 0; i < originalLines.size(); ++i) {
        for (int column = 0; column < 5; ++column)
            EXPECT_EQ(copiedLines.at(i).value(column), originalLines.at(i).value(column)) << i << ":" << column;
    }
    const QList<QSqlRecord> originalSizes = rows(sizes, {1});
    const QList<QSqlRecord> copiedSizes = rows(sizes, {copy});
    // Order 1 stored four size rows: three for the shirt and one for the trousers.
    ASSERT_EQ(originalSizes.size(), 4);
    ASSERT_EQ(copiedSizes.size(), originalSizes.size());
    for (int i = 0; i < originalSizes.size(); ++i) {
        for (int column = 0; column < 5; ++column)
            EXPECT_EQ(copiedSizes.at(i).value(column), originalSizes.at(i).value(column)) << i << ":" << column;
    }

    const QSqlRecord view = order(copy);
    // Through the view, the copy reads Beta's customer code and the same totals as order 1.
    EXPECT_EQ(view.value(QStringLiteral("CODIGO_CLIENTE")).toInt(), 2);
    EXPECT_DOUBLE_EQ(view.value(QStringLiteral("TOTAL_PRODUTOS")).toDouble(), 200.0);
    EXPECT_DOUBLE_EQ(view.value(QStringLiteral("TOTAL_ACRESCIMO")).toDouble(), 5.0);
    // The codes differ, at the least through the order number in the first group.
    EXPECT_NE(view.value(QStringLiteral("PEDIDO_HASH_CODE")).toString(), hashOf(1));
    EXPECT_EQ(order(1).value(QStringLiteral("CODIGO_CLIENTE")).toInt(), 1) << "the original keeps its customer";

    // A synchronized order in production duplicates into a fresh pending one,
    // without the original's status history.
    const int fromSynced = duplicate(3, kBetaCnpj);
    // Numbers keep coming from the same generator.
    EXPECT_EQ(fromSynced, copy + 1);
    const QSqlRecord fresh = order(fromSynced);
    EXPECT_EQ(fresh.value(QStringLiteral("CODIGO_STATUS")).toInt(), 0);
    EXPECT_EQ(fresh.value(QStringLiteral("QVRADM_SINCRONIZADO")).toInt(), 0);
    EXPECT_EQ(fresh.value(QStringLiteral("QVRADM_ORCAMENTO")).toInt(), 0);
    // Order 3's status event is not copied.
    EXPECT_TRUE(rows(QStringLiteral("select * from PEDIDOS_EVENTOS where PEDIDO = ?"), {fromSynced}).isEmpty());
}

TEST_F(OrderViews, Duplicate_RefusesUnknownOrderOrCustomerWithoutWriting)
{
    struct Case {
        const char *scenario;
        int pedido;
        QString cnpj;
    };
    const Case cases[] = {
        {"unknown order", 999, kBetaCnpj},
        {"unknown customer", 1, QStringLiteral("00.000.000/0000-00")},
        {"blank document", 1, QStringLiteral("   ")},
        {"statement text as document", 1, QStringLiteral("x'); delete from PEDIDOS; --")},
    };
    const int orders = one(QStringLiteral("select count(*) from PEDIDOS")).value(0).toInt();
    const int sequence = generator(QStringLiteral("SEQ_PEDIDOS"));
    for (const Case &c : cases) {
        // A refused call writes no order and leaves SEQ_PEDIDOS where it was, so no number is
        // taken. The statement-like document is handled as a value, as the unchanged count shows.
        EXPECT_EQ(duplicate(c.pedido, c.cnpj), 0) << c.scenario;
        EXPECT_EQ(one(QStringLiteral("select count(*) from PEDIDOS")).value(0).toInt(), orders) << c.scenario;
        EXPECT_EQ(generator(QStringLiteral("SEQ_PEDIDOS")), sequence) << c.scenario;
    }
}

TEST_F(OrderViews, RerunningTheScripts_KeepsViewsProceduresAndData)
{
    // The update scripts come from the source tree named by QVR_SOURCE_DIR.
    const QString scripts = qEnvironmentVariable("QVR_SOURCE_DIR") + QStringLiteral("/Update");
    // Reruns the scripts over a database that already holds them and the fixture's data.
    ASSERT_TRUE(TQvrDbaUpdateDatabase(db, scripts).Update(0));

    const QSqlRecord alfa = order(1);
    EXPECT_DOUBLE_EQ(alfa.value(QStringLiteral("TOTAL_PEDIDO")).toDouble(), 180.0);
    EXPECT_EQ(alfa.value(QStringLiteral("TELEFONES_CLIENTES")).toString(),
              QStringLiteral("(11) 3333-4444 / (11) 3333-5555 / (11) 99999-0000"));
    EXPECT_EQ(rows(itemsSql(), {1}).size(), 2);
    EXPECT_EQ(rows(QStringLiteral("select * from VWS_PEDIDOS_ITENS_GRADE where PEDIDO = 1")).size(), 19);
    EXPECT_GT(duplicate(2, kAlfaCnpj), 0);
    run(QStringLiteral("execute procedure P_PEDIDO_TABELA(?)"), {1});
    // Two fixture branches plus the template's one: rerunning the scripts adds and drops no
    // branch.
    EXPECT_EQ(one(QStringLiteral("select count(*) from FILIAIS")).value(0).toInt(), 3);
}
