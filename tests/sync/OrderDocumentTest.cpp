/*
 * Tests the order export and the reading of replies to it. The first test inserts a pending order
 * through the fixture and fetches it with the pending-orders query. It then builds the XML
 * document and compares it whole with the expected text. The second test feeds reply texts to
 * TOrderDocument::ReadReply and checks the values read, or the exception thrown. The fixture
 * helper also records the order's hash code, so a test must call it before it reads hashCode.
 */
#include "SyncFixture.h"

#include "DataSetVirtual.h"
#include "DbaListPedidos.h"
#include "MemField.h"
#include "OrderDocument.h"

namespace {

// Shares its name with the test suite so that TEST_F picks it up, and only adds one helper over
// SyncFixture.
class OrderDocument : public SyncFixture {
protected:
    // The document of the first pending order.
    QString documentOfFirstPending()
    {
        TDbaListPedidos queries;
        // The dataset is positioned on its first record, so the hash code read below and the
        // document built from it belong to the same order.
        std::unique_ptr<TDataSetVirtual> orders = queries.GetExportarPedidoCds();
        // EXPECT rather than ASSERT, so an empty result still reaches Build; the caller then fails
        // on the empty hash code.
        EXPECT_GT(orders->RecordCount(), 0);
        hashCode = orders->FieldByName(QStringLiteral("PEDIDO_HASH_CODE"))->AsString();
        return TOrderDocument::Build(*orders, connection->UserName());
    }

    // Stays empty until documentOfFirstPending runs, which is why the test checks it before
    // building the expected text.
    QString hashCode;
};

QString address(const char *element)
{
    // Both %1 markers take the same tag name, so one call gives a whole element. The expected
    // document repeats this same address under three tags.
    return QStringLiteral("<%1><logradouro>Rua São Paulo</logradouro><numero>3770</numero><complemento>Galpão 1"
                          "</complemento><bairro>São Cristóvão</bairro><codigocidade>5208707</codigocidade>"
                          "<nomecidade>Goiânia</nomecidade><uf>GO</uf><cep>74.099-448</cep></%1>")
        .arg(QLatin1String(element));
}

} // namespace

TEST_F(OrderDocument, OneOrderIsWrittenElementByElement)
{
    // The description holds &, < and >, and the expected text shows them escaped as &amp;, &lt;
    // and &gt;.
    run(QStringLiteral("insert into CONDICOES_PAGAMENTO values (1, ?)"), { QStringLiteral("30 & 60 <dias>") });
    // The items {2.5, 18, 0, 0} reach the document as gd01 2,5 and gd02 18; the zero entries get
    // no element. The quantity is their sum, 20,5, and the total is 20,5 × 60,9 = 1.248,45. The
    // observation is not escaped: the expected text drops < and > and writes & as E.
    const int pedido = insertOrder({ 2.5, 18, 0, 0 }, QStringLiteral("Entregar <urgente> & rápido!"));
    const QString document = documentOfFirstPending();
    ASSERT_FALSE(hashCode.isEmpty());

    const QString expected
        = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><pedidos><pedido>"
                         "<lancamento>%1</lancamento><logusuario>REPRESENTANTE</logusuario>"
                         "<codigoempresa>1</codigoempresa><dataemissao>01-12-2026</dataemissao>"
                         "<dataentrega>20-12-2026</dataentrega><tipoentrega>1</tipoentrega>"
                         "<pedidohashcode>%2</pedidohashcode>"
                         "<condpgto><codigo>1</codigo><descricao>30 &amp; 60 &lt;dias&gt;</descricao></condpgto>"
                         "<tipocobranca>BOL</tipocobranca><tabelapreco>1</tabelapreco>"
                         "<codigovendedor>12</codigovendedor><nomevendedor></nomevendedor>"
                         "<percdesconto>0,00</percdesconto><observacoes>Entregar urgente E rápido</observacoes>"
                         "<cliente><codigo>1</codigo><pessoa>J</pessoa><razaosocial>Carvalho Modas Ltda</razaosocial>"
                         "<fantasia>Carvalho Modas</fantasia><cnpj>49.122.052/0001-20</cnpj><ie></ie><im></im>"
                         "<contato></contato><email></email><http></http><facebook></facebook>"
                         "<instagram></instagram><twitter></twitter><observacoes></observacoes>"
                         "<dddfone></dddfone><telefone></telefone><dddcel></dddcel><celular></celular>"
                         "<dddfax></dddfax><fax></fax>")
              .arg(pedido)
              .arg(hashCode)
        + address("endereco") + address("endercobr") + address("enderentr")
        + QStringLiteral("</cliente><itens><item><sequencia>1</sequencia><codigoproduto>10002</codigoproduto>"
                         "<descricaoproduto>BLUSA LINHO</descricaoproduto><unidadeproduto>PC</unidadeproduto>"
                         "<quantidade>20,5</quantidade><valorunitario>60,9</valorunitario>"
                         "<valortotal>1.248,45</valortotal><codigograde>0</codigograde>"
                         "<gd01>2,5</gd01><gd02>18</gd02></item></itens>"
                         "<totais><totalprodutos>1.248,45</totalprodutos><totaldescontos>0,00</totaldescontos>"
                         "<totalpedido>1.248,45</totalpedido></totais></pedido></pedidos>");
    // A whole-string comparison, so any change in element order, number format or escaping fails
    // the test.
    EXPECT_EQ(document, expected);
}

TEST_F(OrderDocument, RepliesAreRead)
{
    // Each case gives a reply and the Orcamento and Erro it should yield. A missing element gives
    // 0 or empty text, and text is trimmed and entity-decoded. "12abc" gives 0. An orcamento
    // nested under another element is not read, so only direct children of the root count.
    const struct {
        const char *xml;
        qint64 orcamento;
        const char *erro;
    } cases[] = {
        { "<?xml version=\"1.0\" encoding=\"UTF-8\"?><retPedidos><orcamento>1042</orcamento><erro></erro></retPedidos>",
            1042, "" },
        { "<retPedidos><orcamento>0</orcamento><erro> Cliente bloqueado &amp; sem limite </erro></retPedidos>", 0,
            "Cliente bloqueado & sem limite" },
        { "<retPedidos><erro/></retPedidos>", 0, "" },
        { "<retPedidos><orcamento> 77 </orcamento></retPedidos>", 77, "" },
        { "<retPedidos><orcamento>12abc</orcamento></retPedidos>", 0, "" },
        { "<retPedidos><outro><orcamento>5</orcamento></outro></retPedidos>", 0, "" },
    };
    for (const auto &c : cases) {
        const TOrderDocument::TReply reply = TOrderDocument::ReadReply(QString::fromUtf8(c.xml));
        EXPECT_EQ(reply.Orcamento, c.orcamento) << c.xml;
        EXPECT_EQ(reply.Erro, QString::fromUtf8(c.erro)) << c.xml;
    }
    // An unclosed root, mismatched tags, plain text and a DTD that declares an entity must each
    // throw std::runtime_error rather than give a reply.
    for (const char *bad : { "<retPedidos><orcamento>5</orcamento>", "<a></b>", "texto",
             "<!DOCTYPE r [<!ENTITY e \"x\">]><retPedidos><erro>&e;</erro></retPedidos>" })
        EXPECT_THROW(TOrderDocument::ReadReply(QString::fromUtf8(bad)), std::runtime_error) << bad;
}
