#pragma once

#include "DbaIntervDatas.h"

#include <QString>

// Which date of an order a period applies to.
enum class TDbaTipoPeriodo { tpEmissao, tpEntrega };

// What the orders list, its totals and the packing list select. Every criterion
// left at its empty value (0, empty text) selects everything.
class TDbaFilterPedido {
public:
    TDbaTipoPeriodo TipoPeriodo() const { return FTipoPeriodo; }
    void SetTipoPeriodo(TDbaTipoPeriodo value) { FTipoPeriodo = value; }
    // Used only when both of its ends are set.
    TDbaIntervDatas &Periodo() { return FPeriodo; }
    const TDbaIntervDatas &Periodo() const { return FPeriodo; }
    // Part of the customer's company name, trade name or CPF/CNPJ.
    QString Cliente() const { return FCliente; }
    void SetCliente(const QString &value) { FCliente = value; }
    int CodigoPedido() const { return FCodigoPedido; }
    void SetCodigoPedido(int value) { FCodigoPedido = value; }
    int CodigoCliente() const { return FCodigoCliente; }
    void SetCodigoCliente(int value) { FCodigoCliente = value; }
    // One branch CNPJ; "ALL" stands for every branch.
    QString CnpjFilial() const { return FCnpjFilial; }
    void SetCnpjFilial(const QString &value) { FCnpjFilial = value; }
    // Status codes separated by commas, such as "0,1".
    QString ListaStatus() const { return FListaStatus; }
    void SetListaStatus(const QString &value) { FListaStatus = value; }
    // Orders with at least one product of this collection.
    int Colecao() const { return FColecao; }
    void SetColecao(int value) { FColecao = value; }

private:
    TDbaTipoPeriodo FTipoPeriodo = TDbaTipoPeriodo::tpEmissao;
    TDbaIntervDatas FPeriodo;
    QString FCliente;
    int FCodigoPedido = 0;
    int FCodigoCliente = 0;
    QString FCnpjFilial;
    QString FListaStatus;
    int FColecao = 0;
};
