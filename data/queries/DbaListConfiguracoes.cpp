/*
 * Holds the single settings cache in a file-scope unique_ptr, built through a constructor that
 * takes a private key type so that only members can create it. GetInstance builds and loads a
 * fresh instance before storing it, so a load that throws leaves no half-read instance behind.
 * load reads every CONFIGURACOES row, dispatches on the configuration number in column 0, and
 * keeps either the row's numeric code or the first 120 characters of its text.
 */
#include "DbaListConfiguracoes.h"

#include "DbaConfiguracoes.h"
#include "DbaStatement.h"

#include <memory>
#include <stdexcept>

namespace {

std::unique_ptr<TDbaListConfiguracoes> g_instance;

// Columns of a CONFIGURACOES row as its table class lists them.
constexpr int ColumnConfig = 0;
constexpr int ColumnCodigo = 3;
constexpr int ColumnTextos = 5;
constexpr int TextLength = 120;

} // namespace

TDbaListConfiguracoes::TDbaListConfiguracoes()
{
    // Any outside construction throws; instances come only through the keyed constructor.
    throw std::logic_error(QStringLiteral("Objeto Singleton. Utilize o método \"GetInstance\".").toStdString());
}

TDbaListConfiguracoes::TDbaListConfiguracoes(TCreateKey) { }

TDbaListConfiguracoes *TDbaListConfiguracoes::GetInstance()
{
    if (!g_instance) {
        std::unique_ptr<TDbaListConfiguracoes> instance(new TDbaListConfiguracoes(TCreateKey()));
        // Loaded before being stored, so a read error leaves g_instance empty and the next call
        // tries again.
        instance->load();
        g_instance = std::move(instance);
    }
    return g_instance.get();
}

void TDbaListConfiguracoes::ReleaseInstance()
{
    // Destroys the instance; the next GetInstance creates and loads a new one.
    g_instance.reset();
}

bool TDbaListConfiguracoes::Exists()
{
    return g_instance != nullptr;
}

void TDbaListConfiguracoes::Reload()
{
    if (g_instance)
        g_instance->load();
}

void TDbaListConfiguracoes::load()
{
    // Codes 1 to 5 fall back to "not set" when their row is gone; the others
    // keep what they had.
    FCfgPedidoVendedorPadrao = -1;
    FCfgExportacaoEmailPedido.clear();
    FCfgPedidoCongPgtoPadrao = -1;
    FCfgPedidoTipoCobranca.clear();
    FCfgPedidoDiasEntrada = -1;

    TDbaConfiguracoes table;
    std::unique_ptr<QSqlQuery> reader = table.List();
    // A configuration number found on several rows keeps the value of the last row read.
    while (reader->next()) {
        const int codigo = reader->value(ColumnCodigo).toInt();
        const QString textos = TDbaStatement::Text(reader->value(ColumnTextos)).left(TextLength);
        switch (reader->value(ColumnConfig).toInt()) {
        case 1:
            FCfgPedidoVendedorPadrao = codigo;
            break;
        case 2:
            FCfgExportacaoEmailPedido = textos;
            break;
        case 3:
            FCfgPedidoCongPgtoPadrao = codigo;
            break;
        case 4:
            FCfgPedidoTipoCobranca = textos;
            break;
        case 5:
            FCfgPedidoDiasEntrada = codigo;
            break;
        case 6:
            FCfgPedidoTabelaPreco = codigo;
            break;
        case 9:
            // Only a code of exactly 1 turns the flag on; any other code turns it off.
            FCfgBloqueiarDataEntrega = codigo == 1;
            break;
        case 10:
            FCfgPedidoAlteraValorUnitario = codigo == 1;
            break;
        // Configuration numbers without a case here are ignored.
        default:
            break;
        }
    }
}
