#pragma once

#include "FrmFormBaseRelatorio.h"

#include <memory>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;
class TDataSetModel;
class TDataSetVirtual;
class TDmoProdutos;
class TMemTable;
class TObjClientes;
class TQvrDateEdit;

// The orders of the local database by period, branch, customer, status and collection,
// with their totals; opens, splits into deliveries and duplicates the selected order.
class TFrmPedidoRelatorios : public TFrmFormBaseRelatorio {
    Q_OBJECT
public:
    explicit TFrmPedidoRelatorios(QWidget *parent = nullptr);
    ~TFrmPedidoRelatorios() override;

    void InitForm() override;
    void ClearForm() override;
    void Filter() override;

    // The orders listed; nullptr before the first filter.
    TMemTable *Lancamentos() const;
    // The order of the grid's current row; 0 when none.
    int PedidoSelecionado() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // Any option away from the opening's (period of the current month, every branch, collection
    // and status, no customer).
    bool optionsChanged() const;
    void buildOptions();
    void buildEntryButtons();
    void buildTotals();
    void setupGrid();
    void fitColumnTitles();
    void loadBranches();
    void loadCollections();
    void chooseCustomer();
    // Shows "Pedido não selecionado!" when no order is current.
    bool checkSelected();
    void openSelected();
    void gerarEntregas();
    void duplicarPedido();
    void selectPedido(int APedido);

    QComboBox *DblFilial;
    QComboBox *CmbPeriodo;
    TQvrDateEdit *EdtPeriodoInicial;
    TQvrDateEdit *EdtPeriodoFinal;
    QLineEdit *EdtCliente;
    QToolButton *BtnConsultaCliente;
    QComboBox *DBLColecoes;
    QListWidget *CbkStatus;
    QPushButton *BtnDuplicarPedido;
    QPushButton *BtnGerarEntregas;
    QLineEdit *EdtTotalItens;
    QLineEdit *EdtQtdeTotal;
    QLineEdit *EdtTotalProdutos;
    QLineEdit *EdtTotalDescontos;
    QLineEdit *EdtPercentualDescontos;
    QLineEdit *EdtTotalPedidos;

    TDataSetModel *m_model;
    std::unique_ptr<TDataSetVirtual> m_pedidos;
    std::unique_ptr<TObjClientes> FCliente;
    std::unique_ptr<TDmoProdutos> FDmoProdutos;
};
