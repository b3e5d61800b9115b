/*
 * Exercises the customer master-data layer against a test database: the customer record and its
 * table adapter, plus the phone, address, situation and receivable adapters. Each fixture test
 * seeds rows through an adapter's Insert or through raw SQL on TDBConnection, then checks the
 * return value, the adapter's MessageError text and what the database holds. An adapter reads and
 * fills the record attached with SetObject, so that call comes before Insert or Select. Several
 * tests preset MessageError to "anterior" to show which failures leave the earlier message
 * untouched.
 */
#include "DBConnection.h"
#include "DatabaseTest.h"
#include "DataSetVirtual.h"
#include "DbaClientes.h"
#include "DbaClientesReceber.h"
#include "DbaClientesSituacao.h"
#include "DbaEnderecos.h"
#include "DbaTelefones.h"
#include "MemField.h"
#include "QVROrmClient.h"
#include "QvrDateTime.h"
#include "TempProgramDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace {

// The database fixture for customer tests; the test body reads its `connection` member to check
// that no transaction is left open.
class MasterDataCustomers : public DatabaseTest
{
protected:

    // A customer that passes every rule.
    static TObjClientes customer(int code, const QString &document)
    {
        // Only the code and the document vary, so a test can build distinct customers or make two
        // of them collide on the document.
        TObjClientes record;
        record.SetCliente(code);
        record.SetPessoa(QStringLiteral("J"));
        record.SetFantasia(QStringLiteral("Loja %1").arg(code));
        record.SetRazaoSocial(QStringLiteral("Comércio %1 Ltda").arg(code));
        record.SetCnpj(document);
        record.SetIe(QStringLiteral("ISENTO"));
        record.SetClienteSituacao(1);
        return record;
    }

    void insertCustomer(const TObjClientes &record)
    {
        // The copy exists because SetObject takes a non-const pointer while the argument is a
        // const reference.
        TObjClientes copy = record;
        TDbaClientes table;
        table.SetObject(&copy);
        // An ASSERT inside a void helper only returns from the helper, so the calling test keeps
        // running after a failed insert.
        ASSERT_TRUE(table.Insert()) << qPrintable(table.MessageError());
    }

};

// Builds the double timestamp that TQvrDateTime uses from calendar fields, with the time
// defaulting to midnight; the date fields and the receivable due date are set with it.
double at(int y, int m, int d, int h = 0, int min = 0, int s = 0)
{
    return TQvrDateTime::FromQDateTime(QDateTime(QDate(y, m, d), QTime(h, min, s)));
}

} // namespace

// Plain TEST with no fixture, because Default and IsValid work on the record alone and need no
// database.
TEST(MasterDataCustomerRules, ClientesDefault_ResetsTheRecordButKeepsSituationLimitsAndSocialNetworks)
{
    TObjClientes record;
    record.SetCliente(5);
    record.SetPessoa(QStringLiteral("F"));
    record.SetFantasia(QStringLiteral("Loja"));
    record.SetRazaoSocial(QStringLiteral("Loja Ltda"));
    record.SetCnpj(QStringLiteral("529.982.247-25"));
    record.SetIe(QStringLiteral("123"));
    record.SetIm(QStringLiteral("456"));
    record.SetVendedor(3);
    record.SetContato(QStringLiteral("Ana"));
    record.SetEmail(QStringLiteral("ana@example.com"));
    record.SetHttp(QStringLiteral("example.com"));
    record.SetObservacoes(QStringLiteral("obs"));
    record.SetDataUpdate(at(2024, 5, 1, 12));
    record.SetQvradmCliente(900);
    record.SetClienteSituacao(3);
    record.SetLimiteTotal(1000);
    record.SetLimiteUtilizado(250);
    record.SetLimiteDisponivel(750);
    record.SetFacebook(QStringLiteral("fb"));
    record.SetInstagram(QStringLiteral("ig"));
    record.SetTwitter(QStringLiteral("tw"));
    // Clearing the person type makes IsValid fail and leave a message on the record, which Default
    // is then expected to clear.
    record.SetPessoa(QString());
    ASSERT_FALSE(record.IsValid());

    record.Default();
    EXPECT_FALSE(record.IsMessage());
    const TObjClientes fresh;
    // Columns 0 to 13 must match a default-constructed record, while the situation, the three
    // limits and the social network fields set above must survive Default.
    for (int i = 0; i <= 13; ++i) // CLIENTE .. QVRADM_CLIENTE
        EXPECT_EQ(record.Value(i), fresh.Value(i)) << qPrintable(record.Table().columns[size_t(i)].name);
    EXPECT_EQ(record.GetClienteSituacao(), 3);
    EXPECT_EQ(record.GetLimiteTotal(), 1000);
    EXPECT_EQ(record.GetLimiteUtilizado(), 250);
    EXPECT_EQ(record.GetLimiteDisponivel(), 750);
    EXPECT_EQ(record.GetFacebook(), QStringLiteral("fb"));
    EXPECT_EQ(record.GetInstagram(), QStringLiteral("ig"));
    EXPECT_EQ(record.GetTwitter(), QStringLiteral("tw"));
}

// Customer 6 reuses the document of customer 5, so Insert fails; the preset message stays as it
// was and CLIENTES keeps one row.
TEST_F(MasterDataCustomers, ClientesDirectStyle_DuplicateDocumentFailsAndKeepsTheMessage)
{
    insertCustomer(customer(5, QStringLiteral("123")));
    TObjClientes other = customer(6, QStringLiteral("123"));
    TDbaClientes table;
    table.SetObject(&other);
    table.SetMessageError(QStringLiteral("anterior"));
    EXPECT_FALSE(table.Insert());
    EXPECT_EQ(table.MessageError(), QStringLiteral("anterior"));
    EXPECT_EQ(TDBConnection::GetCMDInt32(QStringLiteral("select count(*) from CLIENTES")), 1);
}

TEST_F(MasterDataCustomers, ClientesSelect_ByCodeOrByDocument)
{
    insertCustomer(customer(5, QStringLiteral("11.222.333/0001-81")));
    insertCustomer(customer(8, QStringLiteral("529.982.247-25")));
    // Rows the synchronization must never match by document: no document, an empty
    // one, and a document held by a row without a positive code.
    ASSERT_TRUE(TDBConnection::ExecCMDMain(QStringLiteral("insert into CLIENTES (CLIENTE) values (20)")));
    ASSERT_TRUE(TDBConnection::ExecCMDMain(QStringLiteral("insert into CLIENTES (CLIENTE, CNPJ) values (21, '')")));
    ASSERT_TRUE(TDBConnection::ExecCMDMain(QStringLiteral("insert into CLIENTES (CLIENTE, CNPJ) values (-3, 'NEG')")));

    // setObject is passed to Select, found is the expected return, and codeAfter and fantasiaAfter
    // are the record's expected state afterwards.
    struct Case
    {
        const char *scenario;
        int code;
        QString document;
        bool setObject;
        bool found;
        int codeAfter;
        QString fantasiaAfter; // "mine" when the record keeps its own
        QString message;
    };
    const QString notFound = QStringLiteral("Registro não cadastrado(a).");
    // A negative code makes Select search by document: with false it only copies the found code
    // (-1 becomes 8) and keeps Fantasia "mine", with true it copies the whole row ("Loja 8"). A
    // positive code ignores the document, a miss keeps the code as given (-7 stays -7), and code 0
    // fails with its own message.
    const Case cases[] = {
        {"document, existence test", -1, QStringLiteral("529.982.247-25"), false, true, 8, QStringLiteral("mine"), {}},
        {"document, full read", -1, QStringLiteral("529.982.247-25"), true, true, 8, QStringLiteral("Loja 8"), {}},
        {"unknown document", -1, QStringLiteral("000"), false, false, -1, QStringLiteral("mine"), notFound},
        {"empty document", -1, QString(), true, false, -1, QStringLiteral("mine"), notFound},
        {"blank document", -7, QStringLiteral("   "), true, false, -7, QStringLiteral("mine"), notFound},
        {"document of a row without a positive code", -1, QStringLiteral("NEG"), true, false, -1, QStringLiteral("mine"),
         notFound},
        {"code, existence test", 5, QStringLiteral("ignored"), false, true, 5, QStringLiteral("mine"), {}},
        {"code, full read", 5, QStringLiteral("ignored"), true, true, 5, QStringLiteral("Loja 5"), {}},
        {"unknown code", 99, QString(), true, false, 99, QStringLiteral("mine"), notFound},
        {"no code", 0, QStringLiteral("529.982.247-25"), true, false, 0, QStringLiteral("mine"),
         QStringLiteral("Códio do cliente não informado(a).")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.scenario);
        TObjClientes record;
        // Fantasia is set to "mine" so the test can tell whether Select overwrote the record or
        // left it alone.
        record.SetCliente(c.code);
        record.SetCnpj(c.document);
        record.SetFantasia(QStringLiteral("mine"));
        TDbaClientes table;
        table.SetObject(&record);
        // Cleared so that the expected message can only come from this Select.
        table.SetMessageError(QString());
        EXPECT_EQ(table.Select(c.setObject), c.found);
        EXPECT_EQ(record.GetCliente(), c.codeAfter);
        EXPECT_EQ(record.GetFantasia(), c.fantasiaAfter);
        EXPECT_EQ(table.MessageError(), c.message);
    }
}

// IsClienteCnpjCpf returns true when a customer other than the given code holds the document, and
// describes that customer's code, Fantasia and Razão Social in a message built with \r separators.
TEST_F(MasterDataCustomers, IsClienteCnpjCpf_ReportsAnotherCustomerWithTheSameDocument)
{
    TObjClientes known = customer(5, QStringLiteral("11.222.333/0001-81"));
    // The apostrophe checks that a quote inside a stored name reaches the message as it is.
    known.SetFantasia(QStringLiteral("Loja O'Brien"));
    insertCustomer(known);
    // Customer 9 has a document but no names, and customer 12 has no document at all.
    ASSERT_TRUE(TDBConnection::ExecCMDMain(QStringLiteral("insert into CLIENTES (CLIENTE, CNPJ) values (9, '999')")));
    ASSERT_TRUE(TDBConnection::ExecCMDMain(QStringLiteral("insert into CLIENTES (CLIENTE) values (12)")));
    const QString message5 = QStringLiteral(
        "Cliente já cadastrado com Cpf/Cnpj!\r\rCódigo: 5\rFantasia: Loja O'Brien\rRazão Social: Comércio 5 Ltda");

    struct Case
    {
        const char *scenario;
        std::function<bool(TDbaClientes &)> call;
        bool taken;
        QString message;
    };
    // Code 0 finds customer 5, code 5 excludes itself, and the text-code overload behaves the same
    // way. The unformatted document matches nothing because it is compared as stored. Customer 9
    // yields empty name fields in the message, and the quoted text matches no row. An empty
    // document is not reported even though customer 12 lacks one.
    const Case cases[] = {
        {"new customer", [](TDbaClientes &t) { return t.IsClienteCnpjCpf(0, QStringLiteral("11.222.333/0001-81")); }, true,
         message5},
        {"the same customer", [](TDbaClientes &t) { return t.IsClienteCnpjCpf(5, QStringLiteral("11.222.333/0001-81")); },
         false, {}},
        {"code as text", [](TDbaClientes &t) { return t.IsClienteCnpjCpf(QStringLiteral("7"), QStringLiteral("11.222.333/0001-81")); },
         true, message5},
        {"same code as text", [](TDbaClientes &t) { return t.IsClienteCnpjCpf(QStringLiteral("5"), QStringLiteral("11.222.333/0001-81")); },
         false, {}},
        {"compared as stored", [](TDbaClientes &t) { return t.IsClienteCnpjCpf(0, QStringLiteral("11222333000181")); }, false,
         {}},
        {"names missing", [](TDbaClientes &t) { return t.IsClienteCnpjCpf(0, QStringLiteral("999")); }, true,
         QStringLiteral("Cliente já cadastrado com Cpf/Cnpj!\r\rCódigo: 9\rFantasia: \rRazão Social: ")},
        {"quotes in the document", [](TDbaClientes &t) { return t.IsClienteCnpjCpf(0, QStringLiteral("' or 1=1 --")); }, false,
         {}},
        {"empty document, only a customer without one",
         [](TDbaClientes &t) { return t.IsClienteCnpjCpf(0, QString()); }, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.scenario);
        TDbaClientes table;
        // Every expected message replaces "anterior", an empty one included, so this call
        // overwrites MessageError on success and on failure alike.
        table.SetMessageError(QStringLiteral("anterior"));
        EXPECT_EQ(c.call(table), c.taken);
        EXPECT_EQ(table.MessageError(), c.message);
    }
}

// Only customer 6 receives 4321 while customer 5 keeps 0; the preset message is untouched and no
// transaction remains open afterwards.
TEST_F(MasterDataCustomers, UpdateClienteQvrAdm_ChangesOnlyThatCustomersBackOfficeCode)
{
    insertCustomer(customer(5, QStringLiteral("A")));
    insertCustomer(customer(6, QStringLiteral("B")));
    TDbaClientes table;
    table.SetMessageError(QStringLiteral("anterior"));
    table.UpdateClienteQvrAdm(6, 4321);
    EXPECT_EQ(TDBConnection::GetCMDInt32(QStringLiteral("select QVRADM_CLIENTE from CLIENTES where CLIENTE = 6")), 4321);
    EXPECT_EQ(TDBConnection::GetCMDInt32(QStringLiteral("select QVRADM_CLIENTE from CLIENTES where CLIENTE = 5")), 0);
    EXPECT_EQ(table.MessageError(), QStringLiteral("anterior"));
    EXPECT_FALSE(connection.InTransaction());
}

// ListCds adds a 22nd column at index 21 with the situation description and lists rows by code (3,
// 4, 8). The customer without a situation is still listed, with an empty description.
TEST_F(MasterDataCustomers, ClientesListCds_AddsTheSituationDescriptionAndShowsLimitsAsMoney)
{
    TObjClientes blocked = customer(8, QStringLiteral("B"));
    blocked.SetClienteSituacao(5);
    blocked.SetLimiteTotal(1234567.5);
    insertCustomer(blocked);
    insertCustomer(customer(3, QStringLiteral("A")));
    // Raw SQL leaves CLIENTE_SITUACAO empty, which the adapter's Insert would not do through
    // customer().
    ASSERT_TRUE(TDBConnection::ExecCMDMain(QStringLiteral("insert into CLIENTES (CLIENTE) values (4)")));

    TDbaClientes table;
    std::shared_ptr<TDataSetVirtual> list = table.ListCds();
    ASSERT_EQ(list->FieldCount(), 22);
    EXPECT_EQ(list->Field(21)->FieldName(), QStringLiteral("CLIENTE_SITUACAO_DESCRICAO"));
    ASSERT_EQ(list->RecordCount(), 3);
    EXPECT_EQ(list->CurrentRow(), 0);
    const int description = 21;
    EXPECT_EQ(list->ValueAt(0, QStringLiteral("CLIENTE")).toInt(), 3);
    EXPECT_EQ(list->ValueAt(0, description).toString(), QStringLiteral("Ativo"));
    EXPECT_EQ(list->ValueAt(1, QStringLiteral("CLIENTE")).toInt(), 4) << "a customer without situation is listed too";
    EXPECT_TRUE(list->ValueAt(1, description).toString().isEmpty());
    EXPECT_EQ(list->ValueAt(2, description).toString(), QStringLiteral("Bloqueado"));
    for (const char *limit : {"LIMITE_TOTAL", "LIMITE_UTILIZADO", "LIMITE_DISPONIVEL"})
        EXPECT_EQ(list->FieldByName(QLatin1String(limit))->DisplayFormat(), QStringLiteral("###,###,##0.00")) << limit;
    TMemField *total = list->FieldByName(QStringLiteral("LIMITE_TOTAL"));
    // With the "###,###,##0.00" format, 1234567.5 prints with dots between thousands and a comma
    // before two decimals.
    EXPECT_EQ(total->FormatValue(list->ValueAt(2, QStringLiteral("LIMITE_TOTAL"))), QStringLiteral("1.234.567,50"));
    // Each ListCds call on the customer adapter returns a new dataset, unlike the phone adapter
    // below.
    EXPECT_NE(table.ListCds().get(), list.get()) << "each list belongs to its caller";
}

// Phones are keyed by type, origin and code. They are inserted out of order and must list sorted
// on those three columns, and the phone adapter hands back one dataset that each ListCds call
// refills.
TEST_F(MasterDataCustomers, PhonesAndAddresses_ListIntoTheTablesOwnDatasetInKeyOrder)
{
    // Each triple is type, origin, code; (1,1,9) and (1,1,4) differ only in code, so they test the
    // last sort key.
    const int rows[][3] = {{2, 1, 5}, {1, 2, 3}, {1, 1, 9}, {1, 1, 4}};
    for (const auto &key : rows) {
        TObjTelefones phone;
        phone.SetTipo(qint16(key[0]));
        phone.SetOrigem(qint16(key[1]));
        phone.SetCodigo(key[2]);
        phone.SetDdd(11);
        phone.SetTelefone(QStringLiteral("9999-%1").arg(key[2]));
        TDbaTelefones phones;
        phones.SetObject(&phone);
        ASSERT_TRUE(phones.Insert());
    }
    TDbaTelefones phones;
    std::shared_ptr<TDataSetVirtual> list = phones.ListCds();
    ASSERT_EQ(list->RecordCount(), 4);
    const int expected[][3] = {{1, 1, 4}, {1, 1, 9}, {1, 2, 3}, {2, 1, 5}};
    for (int row = 0; row < 4; ++row) {
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(list->ValueAt(row, k).toInt(), expected[row][k]) << row << ',' << k;
    }
    EXPECT_EQ(list->FieldByName(QStringLiteral("CODIGO"))->DisplayLabel(), QStringLiteral("Código origem"));
    EXPECT_EQ(list->FieldByName(QStringLiteral("TELEFONE"))->Size(), 15);

    ASSERT_TRUE(TDBConnection::ExecCMDMain(QStringLiteral("delete from TELEFONES where CODIGO = 9")));
    // The same pointer comes back, and the row deleted behind the adapter's back disappears from
    // the earlier shared list.
    EXPECT_EQ(phones.ListCds().get(), list.get());
    EXPECT_EQ(list->RecordCount(), 3) << "listing again refills the same dataset";

    TObjEnderecos address;
    address.SetTipo(1);
    address.SetOrigem(1);
    address.SetCodigo(5);
    address.SetEnderLograd(QStringLiteral("Rua das Flores"));
    address.SetEnderNumero(QStringLiteral("10"));
    address.SetEnderBairro(QStringLiteral("Centro"));
    address.SetEnderNomeCidade(QStringLiteral("São Paulo"));
    address.SetEnderUf(QStringLiteral("SP"));
    address.SetEnderCep(QStringLiteral("01000-000"));
    TDbaEnderecos addresses;
    addresses.SetObject(&address);
    ASSERT_TRUE(addresses.Insert());
    std::shared_ptr<TDataSetVirtual> addressList = addresses.ListCds();
    ASSERT_EQ(addressList->RecordCount(), 1);
    EXPECT_EQ(addressList->FieldByName(QStringLiteral("ENDER_NOME_CIDADE"))->DisplayLabel(), QStringLiteral("Nome cidade"));
    EXPECT_EQ(addressList->ValueAt(0, QStringLiteral("ENDER_NOME_CIDADE")).toString(), QStringLiteral("São Paulo"));
    // A field never set on the address record reads back as an empty string.
    EXPECT_TRUE(addressList->ValueAt(0, QStringLiteral("ENDER_COMPLEM")).toString().isEmpty());
}

// Select(false) on a situation still fills its description, so for this adapter the flag does not
// limit the read to an existence test.
TEST_F(MasterDataCustomers, SituationsAndReceivables_SelectAlwaysFillsTheRecord)
{
    TObjClientesSituacao situation;
    situation.SetClienteSituacao(3);
    TDbaClientesSituacao situations;
    situations.SetObject(&situation);
    ASSERT_TRUE(situations.Select(false));
    EXPECT_EQ(situation.GetDescricao(), QStringLiteral("Restrição"));
    std::shared_ptr<TDataSetVirtual> seeded = situations.ListCds();
    // Five situations are present although this test inserts none.
    EXPECT_EQ(seeded->RecordCount(), 5);

    TObjClientesReceber bill;
    bill.SetCliente(5);
    bill.SetNumeroDocumento(QStringLiteral("DUP-1/2"));
    bill.SetDataVencimento(at(2024, 3, 10, 8, 15));
    bill.SetValor(199.9);
    bill.SetCodigoPedido(12);
    TDbaClientesReceber bills;
    bills.SetObject(&bill);
    ASSERT_TRUE(bills.Insert());

    // The receivable is found by customer and document number alone; the remaining fields start
    // empty so the read shows what Select filled in.
    TObjClientesReceber read;
    read.SetCliente(5);
    read.SetNumeroDocumento(QStringLiteral("DUP-1/2"));
    bills.SetObject(&read);
    ASSERT_TRUE(bills.Select(false));
    EXPECT_DOUBLE_EQ(read.GetValor(), 199.9);
    // The due date must come back as exactly the same double that was stored.
    EXPECT_DOUBLE_EQ(read.GetDataVencimento(), at(2024, 3, 10, 8, 15));
    EXPECT_EQ(read.GetCodigoPedido(), 12);
    EXPECT_TRUE(read.GetNotaFiscal().isEmpty());
}

TEST_F(MasterDataCustomers, ReceivablesExecSqlStyle_DuplicateKeepsTheEngineText)
{
    TObjClientesReceber bill;
    bill.SetCliente(5);
    bill.SetNumeroDocumento(QStringLiteral("NF-7"));
    TDbaClientesReceber bills;
    bills.SetObject(&bill);
    ASSERT_TRUE(bills.Insert());
    // Inserting the same key twice fails, and MessageError then holds the engine's text, which
    // names the PK_CLIENTES_RECEBER constraint.
    EXPECT_FALSE(bills.Insert());
    EXPECT_TRUE(bills.MessageError().contains(QLatin1String("PK_CLIENTES_RECEBER"))) << qPrintable(bills.MessageError());
    // ConstraintMessage replaces the engine text with the message mapped for that constraint.
    bills.ConstraintMessage(bills.MessageError());
    EXPECT_EQ(bills.MessageError(), QStringLiteral("Documento não informado(a)."));
}
