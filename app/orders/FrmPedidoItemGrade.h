#pragma once

#include "FrmFormBase.h"

#include <memory>

class QLabel;
class QPushButton;
class QTableView;
class TDataSetModel;
class TDbaListPedidos;
class TMemTable;
class TQtdeGridEditor;
class TQvrNumericEdit;

// Quantities of one order line per size: the sizes of the product with the branch's
// stock and the table's surcharge. On confirmation the order's memory size table gets
// every size of the line and the order form's quantity field the total; the order
// form stores the line itself.
class TFrmPedidoItemGrade : public TFrmFormBase {
    Q_OBJECT
public:
    explicit TFrmPedidoItemGrade(QWidget *parent = nullptr);
    ~TFrmPedidoItemGrade() override;

    void SetPedido(int Pedido) { FPedido = Pedido; }
    void SetSequencia(int Sequencia) { FSequencia = Sequencia; }
    void SetProduto(const QString &Produto);
    void SetCodigoFilial(int Value) { FCodigoFilial = Value; }
    void SetCodigoTabela(int Value) { FCodigoTabela = Value; }
    void SetUpdate(bool Value) { FIsUpdate = Value; }
    // The order form's quantity field, which receives the total on confirmation.
    void SetEdtQtde(TQvrNumericEdit *AEdit) { FEdtQtde = AEdit; }
    double ValorUnitario() const { return FValorUnitario; }
    void SetValorUnitario(double Value);
    int GerenciaEstoque() const { return FGerenciaEstoque; }

    // QDialog::Accepted after a confirmation, else Rejected.
    int ShowModal();
    // Confirmar, F2 and Enter past the last size.
    void Confirm();
    void Cancel();
    // ESC, Cancelar and the title bar: asks before dropping typed quantities.
    void reject() override;

    TMemTable *Items() const { return FDMItems; }
    QTableView *Grid() const { return m_grid; }
    TQvrNumericEdit *QtdeEditor() const { return EdtQtde; }

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildControls();
    void loadItems();
    void showTotal();
    double aggregate(const QString &AName) const;
    void writeOrderSizes();

    int FPedido = 0;
    int FSequencia = 0;
    QString FProduto;
    bool FIsUpdate = false;
    TQvrNumericEdit *FEdtQtde = nullptr;
    int FCodigoFilial = 0;
    int FCodigoTabela = 0;
    int FGerenciaEstoque = 1;
    double FValorUnitario = 0;
    std::unique_ptr<TDbaListPedidos> FDbaList;
    TMemTable *FDMItems;
    TDataSetModel *m_model;
    QTableView *m_grid;
    TQvrNumericEdit *EdtQtde;
    TQtdeGridEditor *m_editor;
    QLabel *LabelValorUnitario;
    QLabel *LabStatus;
    QLabel *LabQuantidadeTotal;
    QLabel *LabAviso;
    QLabel *ImgFoto;
    QPushButton *BtnConfirm;
    QPushButton *BtnCancel;
};
