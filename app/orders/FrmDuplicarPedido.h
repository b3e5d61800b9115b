/*
 * The order duplication dialog keeps the number of the order to copy, which stays 0 until
 * SetCodigoPedido runs. It owns its own data module, whose duplication table lists the chosen
 * customers, and a grid model that shows that table. ShowForm is the usual way in: it sets the
 * number before showing the window modally.
 */
#pragma once

#include "FrmFormBaseExecutar.h"

#include <memory>

class QTableView;
class QToolButton;
class TDataSetModel;
class TDmoPedido;
class TMemTable;

// Copies one order for each customer chosen, through the database's duplication procedure.
class TFrmDuplicarPedido : public TFrmFormBaseExecutar {
    Q_OBJECT
public:
    explicit TFrmDuplicarPedido(QWidget *parent = nullptr);
    ~TFrmDuplicarPedido() override;

    // Shows the window modally for the order.
    static void ShowForm(QWidget *AOwner, int ACodigoPedido);

    void SetCodigoPedido(int ACodigoPedido) { FCodigoPedido = ACodigoPedido; }
    void InitForm() override;
    TMemTable *Clientes() const;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void selecionarCliente();
    void gerar();
    bool podeComprar(const QString &ACnpj, const QString &AFantasia);
    void excluirCliente();

    int FCodigoPedido = 0;
    std::unique_ptr<TDmoPedido> m_dmo;
    TDataSetModel *m_model;
    QTableView *DbgClientes;
    QToolButton *BtnSelecionarCliente;
};
