/*
 * Customer table access built on the base persistence class. It selects one customer by code or by
 * document, lists customers with their situation, and stores QVRADM_CLIENTE for a customer. Select
 * and IsClienteCnpjCpf report problems through FMessageError. UpdateClienteQvrAdm throws and
 * leaves that message as it was. Queries are built with Prepare or Statement and run through
 * RunRead.
 */
#include "DbaClientes.h"

#include "DataSetVirtual.h"
#include "DatabaseError.h"
#include "PersistMessages.h"
#include "QvrLibCmmFuncoes.h"

#include <QSqlQuery>

namespace {

// Positions of the code and document fields in the record, read and written through FObject's
// Value and SetValue.
constexpr int kCliente = 0;
constexpr int kCnpj = 4;

} // namespace

TDbaClientes::TDbaClientes()
    : TDbaPersistBase(TObjClientes::Definition(), TListCdsWay::Virtual)
{
}

bool TDbaClientes::Select(bool IsSetObject)
{
    // A record that breaks its constraints stops here, before any query runs, and keeps the
    // record's own message.
    if (!FObject->IsValidConstraint()) {
        FMessageError = FObject->MessageError();
        return false;
    }
    const int cliente = FObject->Value(kCliente).toInt();
    const QString cnpj = FObject->Value(kCnpj).toString();
    const QString notFound = TPersistMessages::Registro() + QLatin1Char(' ') + TPersistMessages::NaoCadastrado();
    // Without a document there is nothing to match: any customer found would be
    // overwritten by the synchronization.
    if (cliente <= 0 && cnpj.isEmpty()) {
        FMessageError = notFound;
        return false;
    }
    // Example: code 0 with a filled document binds the document and skips rows whose code is 0 or
    // less; code 57 binds 57 and ignores the document.
    const QString where
        = cliente <= 0 ? QStringLiteral(" where CLIENTE > 0 and CNPJ = ?") : QStringLiteral(" where CLIENTE = ?");
    QSqlQuery own;
    QSqlQuery &query = Statement(
        QStringLiteral("select ") + ColumnList() + QStringLiteral(" from CLIENTES") + where + KeyOrder(), own);
    query.bindValue(0, cliente <= 0 ? QVariant(cnpj) : QVariant(cliente));
    RunRead(query);
    const bool found = query.next();
    if (found && IsSetObject)
        CopyRow(query, *FObject);
    else if (found)
        FObject->SetValue(kCliente, RecordValue(TColumnKind::Integer, query.value(kCliente)));
    // The result set is released whether or not a row was found, before the message is set.
    query.finish();
    if (!found)
        FMessageError = notFound;
    return found;
}

std::unique_ptr<QSqlQuery> TDbaClientes::List()
{
    auto reader = std::make_unique<QSqlQuery>(Prepare(QStringLiteral("select ") + ColumnList(QStringLiteral("CL."))
        + QStringLiteral(",CS.DESCRICAO as CLIENTE_SITUACAO_DESCRICAO from CLIENTES CL"
                         " left outer join CLIENTES_SITUACAO CS on (CL.CLIENTE_SITUACAO = CS.CLIENTE_SITUACAO)")
        + KeyOrder(QStringLiteral("CL."))));
    RunRead(*reader);
    return reader;
}

std::shared_ptr<TDataSetVirtual> TDbaClientes::ListCds()
{
    std::shared_ptr<TDataSetVirtual> dataSet = TDbaPersistBase::ListCds();
    // The three credit limit fields are shown with digit grouping and two decimals.
    for (const char *limit : { "LIMITE_TOTAL", "LIMITE_UTILIZADO", "LIMITE_DISPONIVEL" })
        dataSet->FieldByName(QLatin1String(limit))->SetDisplayFormat(QStringLiteral("###,###,##0.00"));
    // The dataset is returned on its first record, after the display formats are set.
    dataSet->First();
    return dataSet;
}

void TDbaClientes::UpdateClienteQvrAdm(int Cliente, int QvrAdmCliente)
{
    const QString previous = FMessageError;
    if (!ExecSQL(
            QStringLiteral("update CLIENTES set QVRADM_CLIENTE = ? where CLIENTE = ?"), { QvrAdmCliente, Cliente })) {
        // Not a validation failure: the caller gets the engine's error, the message stays.
        const QString error = FMessageError;
        FMessageError = previous;
        throw TDatabaseError(error);
    }
}

bool TDbaClientes::IsClienteCnpjCpf(int ACliente, const QString &ACnpjCpf)
{
    // Cleared first so that a false result carries no stale message.
    FMessageError.clear();
    // The customer's own code is excluded, so editing a customer never matches itself; first 1
    // with the descending order keeps the highest of the other codes.
    QSqlQuery query
        = Prepare(QStringLiteral("select first 1 skip 0 CL.CLIENTE, CL.FANTASIA, CL.RAZAO_SOCIAL from CLIENTES CL"
                                 " where CL.CNPJ = ? and CL.CLIENTE <> ? order by CL.CLIENTE desc"));
    // Compared exactly as given: an empty document is the empty text, not NULL.
    query.addBindValue(ACnpjCpf.isNull() ? QString(QLatin1String("")) : ACnpjCpf);
    query.addBindValue(ACliente);
    RunRead(query);
    if (!query.next())
        return false;
    // The message lines are separated by carriage returns, with a blank line after the heading.
    FMessageError = QStringLiteral("Cliente já cadastrado com Cpf/Cnpj!\r\rCódigo: ")
        + QString::number(query.value(0).toInt()) + QStringLiteral("\rFantasia: ")
        + RecordValue(TColumnKind::Text, query.value(1)).toString() + QStringLiteral("\rRazão Social: ")
        + RecordValue(TColumnKind::Text, query.value(2)).toString();
    return true;
}

bool TDbaClientes::IsClienteCnpjCpf(const QString &ACliente, const QString &ACnpjCpf)
{
    // The code text goes through ToInteger, and whatever number it yields is the customer excluded
    // from the match.
    return IsClienteCnpjCpf(TQvrLibCmmFuncoes::ToInteger(ACliente), ACnpjCpf);
}
