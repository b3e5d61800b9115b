/*
 * Reads and writes product data on the local connection: the product listing and lookups by code,
 * stock and size-surcharge rows, notices, pictures, delivery terms, and deactivation by
 * collection. Reads go through TDbaStatement::Open or Value. Writes go through Execute, which uses
 * the caller's transaction when one is open and its own otherwise. Text and date parameters pass
 * through TDbaPersistBase::BindValue, so they bind like persisted columns.
 */
#include "DAOProdutos.h"

#include "DbaPersistBase.h"
#include "DbaStatement.h"
#include "QvrDateTime.h"
#include "SqlIntegerList.h"

#include <QByteArray>

namespace {

QVariant text(const QString &value)
{
    return TDbaPersistBase::BindValue(TColumnKind::Text, value);
}

QVariant date(double value)
{
    return TDbaPersistBase::BindValue(TColumnKind::Date, value);
}

const QString &stockHandlingName()
{
    // One case expression, built once and shared by the listing and GerenciaEstoque. It maps
    // stock-handling codes 0, 1 and 2 to display names, and any other code gives null.
    static const QString name = QStringLiteral("(case PR.GESTOR_ESTOQUE    when 0 then 'Pronta Entrega'"
                                               "    when 1 then 'Pedido'    when 2 then 'Indisponível'  end)");
    return name;
}

} // namespace

std::unique_ptr<QSqlQuery> TDAOProdutos::ListaProdutos(bool AInativos, bool AListaVariacoes)
{
    QString sql = QStringLiteral("select  PR.PRODUTO,  PR.DESCRICAO,  PR.UNIDADE,  PR.GRADE,  PR.COLECAO,"
                                 "  PR.REFERENCIA,  PR.CODIGO_VARIACAO,  PR.DESCRICAO_VARIACAO,  PR.REFERENCIA_BASE,"
                                 "  PR.ATIVO,  PR.GESTOR_ESTOQUE,  ")
        + stockHandlingName()
        + QStringLiteral(" as GESTOR_ESTOQUE_DESCR,  (case PR.ATIVO     when 0 then 'Não'    when 1 then 'Sim'   end)"
                         " as ATIVO_DESCRICAO,   TEI.TIPO_ENTREGA_ITEM,   TEI.TEITEM_DESCRICAO,"
                         "   coalesce(TEI.TEITEM_DIAS_ENTREGA,0) as TEITEM_DIAS_ENTREGA"
                         "  from PRODUTOS PR"
                         "  left join TIPOS_ENTREGAS_ITEM TEI on (PR.TIPO_ENTREGA = TEI.TIPO_ENTREGA_ITEM)"
                         "  where PR.PRODUTO is not null ");
    // Both optional filters add an "and" to a where clause that is already present, so they can be
    // combined freely.
    if (!AInativos)
        sql += QStringLiteral(" and PR.ATIVO = 1 ");
    // Without variations, only rows whose PRODUTO equals their REFERENCIA are kept.
    if (!AListaVariacoes)
        sql += QStringLiteral(" and PR.PRODUTO = PR.REFERENCIA ");
    return TDbaStatement::Open({ sql, {} });
}

int TDAOProdutos::GerenciaEstoque(const QString &AProdutoID, QString &AStatus)
{
    AStatus.clear();
    // -1 with an empty status is what a blank code or an unknown product returns. If several rows
    // came back, the loop would keep the last one.
    int gestor = -1;
    if (AProdutoID.trimmed().isEmpty())
        return gestor;
    std::unique_ptr<QSqlQuery> reader
        = TDbaStatement::Open({ QStringLiteral("select   PR.GESTOR_ESTOQUE,   ") + stockHandlingName()
                + QStringLiteral(" as GESTOR_ESTOQUE_DESCR from PRODUTOS PR where PR.PRODUTO = ? order by PR.PRODUTO"),
            { text(AProdutoID) } });
    while (reader->next()) {
        gestor = reader->value(0).toInt();
        AStatus = reader->value(1).toString().trimmed();
    }
    return gestor;
}

QString TDAOProdutos::GetDescricao(const QString &AProdutoID)
{
    QString descricao;
    if (AProdutoID.trimmed().isEmpty())
        return descricao;
    std::unique_ptr<QSqlQuery> reader = TDbaStatement::Open(
        { QStringLiteral("select PR.DESCRICAO  from PRODUTOS PR where PR.PRODUTO = ? order by PR.PRODUTO"),
            { text(AProdutoID) } });
    while (reader->next())
        descricao = reader->value(0).toString().trimmed();
    return descricao;
}

QByteArray TDAOProdutos::GetImagem(const QString &AProdutoID)
{
    if (AProdutoID.trimmed().isEmpty())
        return {};
    // No row gives a null value, which toByteArray makes an empty array.
    return TDbaStatement::Value(
        { QStringLiteral("select PI.IMAGEM48X48 from PRODUTO_IMAGENS PI where PI.PRODUTO = ?"), { text(AProdutoID) } })
        .toByteArray();
}

QString TDAOProdutos::GetEntregas(int APedidoID)
{
    if (APedidoID <= 0)
        return {};
    // Returns one text with a segment for each distinct delivery term of the order's items,
    // "description (N dias): DD/MM/YYYY", where the date is the order's issue date plus the term's
    // days. Segments are separated by ",   ". The inner joins leave out items whose product has no
    // delivery type.
    const QVariant entregas = TDbaStatement::Value(
        { QStringLiteral("select list(distinct trim(TEI.TEITEM_DESCRICAO) || ' (' || TEI.TEITEM_DIAS_ENTREGA"
                         " || ' dias): ' || lpad( extract(day from (PE.EMISSAO + TEI.TEITEM_DIAS_ENTREGA)), 2, '0')"
                         " || '/' || lpad( extract(month from (PE.EMISSAO + TEI.TEITEM_DIAS_ENTREGA)), 2, '0')"
                         " || '/' || lpad( extract(year from (PE.EMISSAO + TEI.TEITEM_DIAS_ENTREGA)), 4, '0')"
                         " ,',   ') as ENTREGAS from PEDIDOS PE"
                         " inner join PEDIDOS_ITENS ITM on (ITM.PEDIDO = PE.PEDIDO)"
                         " inner join PRODUTOS PR on (PR.PRODUTO = ITM.PRODUTO)"
                         " inner join TIPOS_ENTREGAS_ITEM TEI on (TEI.TIPO_ENTREGA_ITEM = PR.TIPO_ENTREGA)"
                         " where PE.PEDIDO = ? group by PE.PEDIDO "),
            { APedidoID } });
    // Text decodes the value when it comes back as bytes. Trimming removes the padding of the last
    // segment.
    return TDbaStatement::Text(entregas).trimmed();
}

bool TDAOProdutos::SalvarEstoque(const QString &AProdutoID, int APosicaoGrade, int AFiliaID, double ASaldoEstoque)
{
    // The insert names no columns, so the four values fill the table's columns in their declared
    // order.
    return TDbaStatement::Execute({ QStringLiteral("insert into PRODUTOS_ESTOQUE values(?,?,?,?)"),
        { text(AProdutoID), APosicaoGrade, AFiliaID, ASaldoEstoque } });
}

bool TDAOProdutos::ExcluirEstoque(const QString &AProdutoID, int AFiliaID)
{
    return TDbaStatement::Execute({ QStringLiteral("delete from PRODUTOS_ESTOQUE where PRODUTO = ? and FILIAL = ?"),
        { text(AProdutoID), AFiliaID } });
}

bool TDAOProdutos::ExcluirEstoqueTotal()
{
    // Removes the stock rows of every product at every branch.
    return TDbaStatement::Execute({ QStringLiteral("delete from PRODUTOS_ESTOQUE"), {} });
}

bool TDAOProdutos::SetAcrescimo(const QString &AProdutoID, int APosicao, int ATabela, double AValor)
{
    // Rejects a blank code, a position or table up to 0, and a surcharge not above 0. The !(AValor
    // > 0) form also rejects NaN.
    if (AProdutoID.trimmed().isEmpty() || APosicao <= 0 || ATabela <= 0 || !(AValor > 0))
        return false;
    return TDbaStatement::Execute({ QStringLiteral("insert into PRODUTOS_TABELA_GRADE values(?,?,?,?)"),
        { text(AProdutoID), APosicao, ATabela, AValor } });
}

bool TDAOProdutos::ExcluirAcrescimo(const QString &AProdutoID)
{
    return TDbaStatement::Execute(
        { QStringLiteral("delete from PRODUTOS_TABELA_GRADE where PRODUTO = ?"), { text(AProdutoID) } });
}

bool TDAOProdutos::InativarProdutos(const QString &AColecoes, QString *AMessage)
{
    if (AColecoes.trimmed().isEmpty())
        return false;
    QString codes;
    // The collection codes are placed into the statement text rather than bound, so they must pass
    // TSqlIntegerList::Read first. On a failed read, the message comes from its ErrorText.
    if (!TSqlIntegerList::Read(AColecoes, codes)) {
        if (AMessage)
            *AMessage = TSqlIntegerList::ErrorText(AColecoes);
        return false;
    }
    // Every product whose collection is not in the list is deactivated. Products in the listed
    // collections are left as they are.
    return TDbaStatement::Execute(
        { QStringLiteral("update PRODUTOS set ATIVO = 0 where COLECAO not in(") + codes + QStringLiteral(")"), {} });
}

// matching(PRODUTO_AVISO) updates the notice with that id or inserts it. Both validity days are
// bound as date columns.
bool TDAOProdutos::Aviso(int AID, const QString &AMovimento, const QString &AProdutoID, double AValidIn,
    double AValidFim, const QString &AOBS, int ABloquear)
{
    // An upsert that runs always touches its one row.
    return TDbaStatement::Execute({ QStringLiteral("update or insert into PRODUTOS_AVISOS values(?, ?, ?, ?, ?, ?, ?) "
                                                   "matching(PRODUTO_AVISO)"),
        { AID, text(AMovimento), text(AProdutoID), date(AValidIn), date(AValidFim), text(AOBS), ABloquear } });
}

// A notice counts while its final validity date is today or later, compared as a bound date.
// Returns true only when a message was built.
bool TDAOProdutos::AvisoProduto(const QString &AProdutoID, QString &AMsg, bool &ABloqueado)
{
    AMsg.clear();
    ABloqueado = false;
    if (AProdutoID.trimmed().isEmpty())
        return false;
    std::unique_ptr<QSqlQuery> reader = TDbaStatement::Open(
        { QStringLiteral("select PA.OBSERVACOES, PA.BLOQUEAR from PRODUTOS_AVISOS PA where PA.PRODUTO = ?"
                         " and VALIDADE_FINAL >= ? order by PA.PRODUTO"),
            { text(AProdutoID), date(TQvrDateTime::Today()) } });
    // The notice text is read whole from its blob. With several notices still
    // valid, the last one read decides.
    while (reader->next()) {
        // Only a BLOQUEAR value of exactly 1 blocks the product.
        ABloqueado = reader->value(1).toInt() == 1;
        AMsg = QStringLiteral("[ Código: ") + AProdutoID + QStringLiteral(" ]") + QLatin1Char('\r')
            + TDbaStatement::Text(reader->value(0)).trimmed();
        if (ABloqueado)
            AMsg += QStringLiteral("\rStatus: BLOQUEADO");
    }
    return !AMsg.isEmpty();
}

bool TDAOProdutos::ImagemProduto(const QString &AProdutoID, const QString &AImagem)
{
    QByteArray encoded = AImagem.trimmed().toLatin1();
    // Converting back and comparing with the trimmed text rejects any character that Latin-1
    // cannot hold, before decoding is attempted.
    if (encoded.isEmpty() || QString::fromLatin1(encoded) != AImagem.trimmed())
        return false;
    // Base64 sent in lines.
    encoded.replace("\r", "").replace("\n", "");
    const QByteArray::FromBase64Result picture
        = QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
    // With AbortOnBase64DecodingErrors, any invalid character fails the whole decode, so a partial
    // picture is never stored.
    if (!picture)
        return false;
    // Upsert keyed on the product, so a new picture replaces the stored one.
    return TDbaStatement::Execute(
        { QStringLiteral("update or insert into PRODUTO_IMAGENS values(?,?) matching(PRODUTO)"),
            { text(AProdutoID.trimmed()), picture.decoded } });
}

bool TDAOProdutos::GetTipoEntregaItem(int ATipoEntrega, QString &ADescricao, int &ADias)
{
    std::unique_ptr<QSqlQuery> term = TDbaStatement::Open(
        { QStringLiteral("select TEITEM_DESCRICAO, TEITEM_DIAS_ENTREGA from TIPOS_ENTREGAS_ITEM"
                         " where TIPO_ENTREGA_ITEM = ?"),
            { ATipoEntrega } });
    // Only the first matching row is read. When there is none, ADescricao and ADias are left
    // untouched.
    if (!term->next())
        return false;
    ADescricao = term->value(0).toString();
    ADias = term->value(1).toInt();
    return true;
}
