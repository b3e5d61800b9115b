/*
 * Runs the fixed queries for branches, receivables, order status and quotes through the base
 * class's Prepare and RunRead. Reads that return rows to browse copy the reader into a
 * TDataSetVirtual while a TDbaReadScope is held; the scalar reads walk their reader to the last
 * row and keep its value. Every write goes through write, which wraps ExecSQL and turns a failure
 * into TDatabaseError carrying FMessageError. The e-mail password helpers are static and use no
 * database: Encrypt puts the key in front of the text and Base64-encodes it, and Decrypt reverses
 * that, returning empty for any text that does not decode.
 */
#include "DbaCommon.h"

#include "DataSetVirtual.h"
#include "DatabaseError.h"
#include "DbaReadScope.h"
#include "DbaStatement.h"
#include "QvrDateTime.h"
#include "QvrSettings.h"

#include <QByteArray>
#include <QStringDecoder>

namespace {

// One empty table definition shared by every instance, because these statements belong to no
// single table; the function-local static is built on the first call and lives until the program
// ends.
const TTableDef &noTable()
{
    static const TTableDef table;
    return table;
}

} // namespace

TDbaCommon::TDbaCommon()
    : TDbaPersistBase(noTable(), TListCdsWay::Virtual)
{
}

TDataSetVirtual *TDbaCommon::GetFiliais(QObject *AOwner, bool AAll)
{
    // Held while the statement runs and its rows are copied into the data set, as in every
    // data-set read in this class.
    TDbaReadScope read;
    QSqlQuery reader
        = Prepare(QStringLiteral("select\r\n   CNPJ_FILIAL\r\n  ,FILIAL\r\n  ,FANTASIA\r\n  ,RAZAO_SOCIAL\r\n"
                                 "  ,ENDERECO\r\n  ,TELEFONES\r\n  ,EMAIL\r\n  ,HOST\r\n  ,ATIVO\r\n"
                                 "from FILIAIS\r\nwhere FILIAL > 0\r\nand ATIVO = 1\r\norder by FILIAL"));
    RunRead(reader);
    TDataSetVirtual *filiais = TDataSetVirtual::ToDataSet(AOwner, reader);
    // The data set is made writable only long enough to append the one extra row, then set back to
    // read-only.
    if (AAll) {
        filiais->SetReadOnly(false);
        filiais->Append();
        filiais->FieldByName(QStringLiteral("CNPJ_FILIAL"))->SetValue(QStringLiteral("ALL"));
        filiais->FieldByName(QStringLiteral("FILIAL"))->SetValue(0);
        filiais->FieldByName(QStringLiteral("FANTASIA"))->SetValue(QStringLiteral("<Selecionar>"));
        filiais->Post();
        filiais->SetReadOnly(true);
    }
    // Branch numbers start at 1, so the "ALL" row comes first.
    filiais->SetIndexFieldNames(QStringLiteral("FILIAL"));
    // Leaves the cursor on the lowest branch number, which is the "ALL" row when it was added.
    filiais->First();
    return filiais;
}

bool TDbaCommon::SetPedidosFilial(const QString &ACnpjFilial)
{
    // A blank CNPJ would leave the orders without a branch.
    if (ACnpjFilial.trimmed().isEmpty())
        return false;
    // The orders are moved before the placeholder branch is deleted; if the update throws, the
    // delete never runs and the placeholder keeps its orders.
    write(QStringLiteral("update PEDIDOS set CNPJ_FILIAL = ? where CNPJ_FILIAL = ?"), { ACnpjFilial, FilialPadrao() });
    write(QStringLiteral("delete from FILIAIS where CNPJ_FILIAL = ?"), { FilialPadrao() });
    return true;
}

int TDbaCommon::GetCodigoCliente(int AQvrAdmCliente)
{
    QSqlQuery reader = Prepare(QStringLiteral("select CL.CLIENTE from CLIENTES CL where CL.QVRADM_CLIENTE = ?"));
    reader.addBindValue(AQvrAdmCliente);
    RunRead(reader);
    // When several customers share the back-office code, the last row read wins; with no row the
    // result stays 0.
    int cliente = 0;
    while (reader.next())
        cliente = reader.value(0).toInt();
    return cliente;
}

std::unique_ptr<TDataSetVirtual> TDbaCommon::GetReceberVencidos(int ACliente)
{
    TDbaReadScope read;
    QSqlQuery reader = Prepare(QStringLiteral("select\r\n   CR.CLIENTE\r\n  ,CR.NUMERO_DOCUMENTO\r\n"
                                              "  ,CR.DATA_VENCIMENTO\r\n  ,CR.VALOR\r\n  ,CR.CODIGO_PEDIDO\r\n"
                                              "  ,CR.NOTA_FISCAL\r\nfrom CLIENTES_RECEBER CR\r\n"
                                              "where CR.CLIENTE = ?\r\norder by CR.DATA_VENCIMENTO"));
    reader.addBindValue(ACliente);
    RunRead(reader);
    std::unique_ptr<TDataSetVirtual> receber(TDataSetVirtual::ToDataSet(nullptr, reader));
    // DisplayText of VALOR in GetReceberVencidosMsg uses this format.
    receber->FieldByName(QStringLiteral("VALOR"))->SetDisplayFormat(QStringLiteral("###,###,##0.00"));
    receber->First();
    return receber;
}

QString TDbaCommon::GetReceberVencidosMsg(int ACliente)
{
    QString message = QStringLiteral("Titulo(s) Vencidos:");
    std::unique_ptr<TDataSetVirtual> receber = GetReceberVencidos(ACliente);
    TMemField *documento = receber->FieldByName(QStringLiteral("NUMERO_DOCUMENTO"));
    TMemField *vencimento = receber->FieldByName(QStringLiteral("DATA_VENCIMENTO"));
    TMemField *valor = receber->FieldByName(QStringLiteral("VALOR"));
    for (receber->First(); !receber->Eof(); receber->Next()) {
        QString due;
        // A null due date leaves the middle part empty, giving "document -  - value".
        if (!vencimento->IsNull()) {
            const QDateTime moment = TQvrDateTime::ToQDateTime(vencimento->AsDateTime());
            due = moment.date().toString(QStringLiteral("dd/MM/yyyy"));
            // A due moment at midnight shows the date alone; one at 14:30 shows the date followed
            // by " 14:30:00".
            if (moment.time() != QTime(0, 0))
                due += moment.time().toString(QStringLiteral(" hh:mm:ss"));
        }
        // Each receivable starts with a bare carriage return, with no line feed, so the heading
        // and every line are joined by "\r".
        message += QLatin1Char('\r') + documento->AsString().trimmed() + QStringLiteral(" - ") + due
            + QStringLiteral(" - ") + valor->DisplayText();
    }
    return message;
}

void TDbaCommon::SetDeleteReceber()
{
    // No where clause: the receivables of every customer are removed.
    write(QStringLiteral("delete from CLIENTES_RECEBER"));
}

std::unique_ptr<TDataSetVirtual> TDbaCommon::GetStatusPedido(int APedido)
{
    TDbaReadScope read;
    // Status codes 0 to 5 get a name; any other code gives a null DESCRICAO_STATUS.
    QSqlQuery reader = Prepare(QStringLiteral("select\r\n  PE.PEDIDO\r\n ,PE.STATUS\r\n ,PE.DATA\r\n ,PE.OBSERVACAO\r\n"
                                              " ,case PE.STATUS\r\n    when 0 then 'Pendente'\r\n"
                                              "    when 1 then 'Pedido'\r\n    when 2 then 'Em Producao'\r\n"
                                              "    when 3 then 'Expedicao'\r\n    when 4 then 'Faturado'\r\n"
                                              "    when 5 then 'Cancelado'\r\n  end as DESCRICAO_STATUS\r\n"
                                              "from PEDIDOS_EVENTOS PE\r\nwhere PE.PEDIDO = ?\r\norder by PE.STATUS"));
    reader.addBindValue(APedido);
    RunRead(reader);
    return std::unique_ptr<TDataSetVirtual>(TDataSetVirtual::ToDataSet(nullptr, reader));
}

void TDbaCommon::SetStatusPedido(int AOrcamento, int APedido, int AStatus)
{
    // The local order is matched by AOrcamento, while APedido is stored as its back-office number.
    write(QStringLiteral("update PEDIDOS set   QVRADM_PEDIDO = ? ,STATUS = ? where PEDIDO = ?"),
        { APedido, AStatus, AOrcamento });
}

QString TDbaCommon::GetListaOrcamentos(bool ATodos)
{
    // list(distinct ...) joins the quote numbers into one comma-separated value, and as an
    // aggregate it yields a single row.
    QString sql = QStringLiteral("select list(distinct P.QVRADM_ORCAMENTO, ',') from PEDIDOS P ");
    if (!ATodos)
        sql += QStringLiteral("where (P.STATUS in(0,1,2,3) or P.STATUS is null)");
    QSqlQuery reader = Prepare(sql);
    RunRead(reader);
    return reader.next() ? TDbaStatement::Text(reader.value(0)).trimmed() : QString();
}

int TDbaCommon::GetPedidoRep(int AOrcamento)
{
    QSqlQuery reader = Prepare(QStringLiteral("select P.PEDIDO from PEDIDOS P where QVRADM_ORCAMENTO = ?"));
    reader.addBindValue(AOrcamento);
    RunRead(reader);
    int pedido = -1;
    // When several orders carry the quote number, the last row read wins; with none the result
    // stays -1.
    while (reader.next())
        pedido = reader.value(0).toInt();
    return pedido;
}

void TDbaCommon::write(const QString &sql, const QVariantList &values)
{
    if (!ExecSQL(sql, values))
        throw TDatabaseError(FMessageError);
}

QString TDbaCommon::GetKeyCfgEmail()
{
    return TQvrSettings::Text(TQvrSettings::EmailCipherKey);
}

QString TDbaCommon::Encrypt(const QString &S, const QString &Key)
{
    // The key is prepended before UTF-8 encoding, and Decrypt removes it after decoding.
    const QByteArray encoded = (Key + S).toUtf8().toBase64();
    QByteArray lines;
    // Lines of 76 characters joined by CRLF: 100 encoded characters become a line of 76 and a line
    // of 24.
    for (qsizetype at = 0; at < encoded.size(); at += 76) {
        if (at > 0)
            lines += "\r\n";
        lines += encoded.mid(at, 76);
    }
    return QString::fromLatin1(lines);
}

QString TDbaCommon::Decrypt(const QString &S, const QString &Key)
{
    QByteArray encoded = S.toLatin1();
    // A character outside Latin-1 cannot be part of Base64 text, so the round trip failing returns
    // empty at once.
    if (QString::fromLatin1(encoded) != S)
        return {};
    // Strips the CRLF breaks Encrypt inserted before decoding.
    encoded.replace("\r", "").replace("\n", "");
    const QByteArray::FromBase64Result decoded
        = QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return {};
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString plain = utf8.decode(decoded.decoded);
    // Bytes that are not valid UTF-8 return empty rather than a text with replacement characters.
    if (utf8.hasError())
        return {};
    // Every occurrence is removed, not only the prefix: with Key "ab", a decoded "abxaby" gives
    // "xy". An empty key leaves the text whole.
    if (!Key.isEmpty())
        plain.remove(Key);
    return plain;
}
