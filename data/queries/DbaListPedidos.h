#pragma once

#include "DbaFilterPedido.h"
#include "DbaPersistBase.h"
#include "VwsPedidosTotais.h"

#include <QSqlQuery>
#include <QStringList>

#include <memory>

class TDataSetVirtual;
class TMemTable;

// The orders list: what it shows of each filtered order, and their totals.
struct TPedidosLista {
    std::unique_ptr<TDataSetVirtual> Pedidos;
    TVwsPedidosTotais Totais;
};

// Orders, their items and size grades as the lists, totals, item grids and the
// order export read them from the order views. Readers returned to the caller
// are best read inside a TDbaReadScope.
class TDbaListPedidos : public TDbaPersistBase {
public:
    TDbaListPedidos();

    // Adds the filter's conditions to the statement being built. A status list
    // that is not made of whole numbers is refused (TDatabaseError).
    void SetFilterPedido(const TDbaFilterPedido &FilterPedido);

    std::unique_ptr<QSqlQuery> GetPedidos(const TDbaFilterPedido &FilterPedido);
    std::unique_ptr<TDataSetVirtual> GetPedidosCds(const TDbaFilterPedido &FilterPedido);
    TVwsPedidosTotais GetPedidosTotais(const TDbaFilterPedido &FilterPedido);
    // The orders list's columns of GetPedidosCds (the hash code only when stored)
    // and the totals of GetPedidosTotais, read in one pass over a lighter view.
    TPedidosLista GetPedidosLista(const TDbaFilterPedido &FilterPedido);

    std::unique_ptr<QSqlQuery> GetPedidosItens(int Pedido);
    std::unique_ptr<TDataSetVirtual> GetPedidosItensCds(int Pedido);
    std::unique_ptr<QSqlQuery> GetPedidosItensGrades(int Pedido);
    // Every grade position of the product with the item's quantity there (0 when
    // none), the branch's stock, the table's surcharge and the picture.
    std::unique_ptr<QSqlQuery> GetPedidosItensGrades(
        int Pedido, int Sequencia, const QString &Produto, int AFilialID, int ATabelaID);
    // Fills DataSet (PEDIDO, SEQUENCIA, PRODUTO, GRADE, QUANTIDADE, TAMANHO, then
    // ESTOQUE, VALOR_ACRESCIMO and FOTO) with that grid.
    void SetPedidosItensGrades(
        int Pedido, int Sequencia, const QString &Produto, int AFilialID, int ATabelaID, TMemTable &DataSet);
    // Declares on DataSet the fields SetPedidosItensGrades fills.
    static void DefineItensGradesFields(TMemTable &DataSet);

    // Orders still to send: not synchronized and not awaiting approval.
    std::unique_ptr<QSqlQuery> GetExportarPedido();
    std::unique_ptr<TDataSetVirtual> GetExportarPedidoCds();
    // How many orders GetExportarPedido would send; 0 when it cannot be read.
    static int GetExportarPedidoCount();
    // The order's items, one line per product and unit price.
    // Inside a transaction these two readers share their statement with the next call
    // of the same method (prepared once for the export): read one before asking again.
    std::unique_ptr<QSqlQuery> GetExportarPedidoItens(int Pedido);
    // The product's quantities per grade position ("gd01" ...) in the order.
    std::unique_ptr<QSqlQuery> GetExportarPedidoItensGrade(int Pedido, const QString &Produto);

    // The statement last built, for logs.
    QString SQL() const { return FSQL.join(QStringLiteral("\r\n")); }

private:
    void newStatement();
    void add(const QString &line);
    void add(const QString &line, const QVariant &value);
    std::unique_ptr<QSqlQuery> open();
    std::unique_ptr<QSqlQuery> openShared();

    QStringList FSQL;
    QVariantList m_values;
};
