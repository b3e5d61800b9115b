#pragma once

#include <QObject>
#include <QString>

class TMemTable;

// The memory tables of the order being edited: its item lines, their quantities per
// size and the orders made by a duplication. One exists while the order form is open,
// reachable by the item dialogs through Instance().
class TDmoPedido : public QObject
{
    Q_OBJECT
public:
    explicit TDmoPedido(QObject *parent = nullptr);
    ~TDmoPedido() override;

    // The open one; nullptr when no order form is open.
    static TDmoPedido *Instance();

    TMemTable *CdsPedidoItens() const { return m_itens; }
    TMemTable *CdsPedidoItemGrades() const { return m_grades; }
    TMemTable *CdsDuplicarPedido() const { return m_duplicar; }

    // Empties both order tables with their aggregates on, the items newest first and the
    // sizes showing only those of the current item.
    void RecreateItemTables();

    bool IsCdsPedidoItensInsertOrEdit() const;
    double GetCdsPedidoItensSomaTotalProdutos() const;
    double GetCdsPedidoItensSomaQuantidade() const;
    double GetCdsPedidoItensSomaItens() const;
    int GetCdsPedidoItensSomaSequencia() const;
    // The surcharge of the sizes shown (those of the current item); 0 when none.
    double GetCdsPedidoItemGradesTotalAcrescimo() const;
    static QString GetIdxCdsPedidoItemGrades();
    // A line's description with its colour, so lines of one reference are told apart; as it
    // is when there is no colour or the description names it already.
    static QString DescricaoComCor(const QString &ADescricao, const QString &ACor);

    static QString IndexSequenciaDesc() { return QStringLiteral("CdsPedidoItensSEQUENCIADesc"); }

private:
    void defineItens();
    void defineGrades();
    void defineDuplicar();

    TMemTable *m_itens;
    TMemTable *m_grades;
    TMemTable *m_duplicar;
};
