#pragma once

#include <QString>

// The process-wide cache of the order settings kept in CONFIGURACOES. It is
// loaded once the local database is open and reloaded after a synchronization.
class TDbaListConfiguracoes {
public:
    // Refused: the one instance comes from GetInstance (std::logic_error).
    TDbaListConfiguracoes();
    TDbaListConfiguracoes(const TDbaListConfiguracoes &) = delete;
    TDbaListConfiguracoes &operator=(const TDbaListConfiguracoes &) = delete;

    // The instance, created and loaded on first use. Read errors reach the caller.
    static TDbaListConfiguracoes *GetInstance();
    static void ReleaseInstance();
    static bool Exists();
    // Reads every value again when the instance exists.
    static void Reload();

    int GetCfgPedidoVendedorPadrao() const { return FCfgPedidoVendedorPadrao; }
    QString GetCfgExportacaoEmailPedido() const { return FCfgExportacaoEmailPedido; }
    int GetCfgPedidoCongPgtoPadrao() const { return FCfgPedidoCongPgtoPadrao; }
    QString GetCfgPedidoTipoCobranca() const { return FCfgPedidoTipoCobranca; }
    // At least one day.
    int GetCfgPedidoDiasEntrada() const { return FCfgPedidoDiasEntrada > 0 ? FCfgPedidoDiasEntrada : 1; }
    int GetCfgPedidoTabelaPreco() const { return FCfgPedidoTabelaPreco; }
    bool GetCfgBloqueiarDataEntrega() const { return FCfgBloqueiarDataEntrega; }
    bool GetCfgPedidoAlteraValorUnitario() const { return FCfgPedidoAlteraValorUnitario; }

private:
    struct TCreateKey { };
    explicit TDbaListConfiguracoes(TCreateKey);
    void load();

    int FCfgPedidoVendedorPadrao = -1;
    QString FCfgExportacaoEmailPedido;
    int FCfgPedidoCongPgtoPadrao = -1;
    QString FCfgPedidoTipoCobranca;
    int FCfgPedidoDiasEntrada = -1;
    int FCfgPedidoTabelaPreco = 0;
    bool FCfgBloqueiarDataEntrega = false;
    bool FCfgPedidoAlteraValorUnitario = false;
};
