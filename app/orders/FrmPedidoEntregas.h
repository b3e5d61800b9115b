#pragma once

#include "FrmFormBase.h"

#include <QDate>
#include <QList>

class QLabel;
class QPushButton;
class QTableView;
class TDataSetModel;
class TMemTable;
class TQvrDateEdit;
class TQvrNumericEdit;

// Splits one order into dated deliveries: delivery 1 stays in the order, each further
// one becomes a new order with its lines, linked to the origin.
class TFrmPedidoEntregas : public TFrmFormBase {
    Q_OBJECT
public:
    explicit TFrmPedidoEntregas(QWidget *parent = nullptr);
    ~TFrmPedidoEntregas() override;

    // Shows the window modally for the order.
    static void ShowForm(QWidget *AOwner, int APedidoID);

    // Deliveries are dated periods of one order: more than this is a typing slip.
    static constexpr int MaxEntregas = 99;

    // Rounds to cents, an exact half going to the even cent.
    static double Round2(double AValue);
    // The delivery (1 to ANumEntregas) of each line value, in order, for deliveries of about
    // ATotal / ANumEntregas each; the last delivery takes whatever is left.
    static QList<int> Distribuir(const QList<double> &AValores, int ANumEntregas, double ATotal);

    void SetPedidoID(int APedidoID) { FPedidoID = APedidoID; }
    TMemTable *Itens() const { return FDMemItems; }
    TMemTable *Entregas() const { return FDMemEntregas; }

    // Moves a line to another delivery, as typing in its "Nº Entrega" does; false, with
    // the error shown, for a number beyond the deliveries.
    bool MoverItem(int ARow, const QString &ANumEntrega);

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildScreen();
    void RecuperarPedido();
    void CalcularEntregas();
    void DistribuirEntregas(bool ATotaisSomente);
    void ConfirmarEntregas();
    bool validar();
    void placeDateEditor();
    void moveDateEditor(int AStep);
    QDate dataEntrega(int ARow) const;

    int FPedidoID = 0;
    QDate FDateEntregaPedido;
    double FValorTotalPedido = 0;

    TMemTable *FDMemItems;
    TMemTable *FDMemEntregas;
    TDataSetModel *m_itensModel;
    TDataSetModel *m_entregasModel;

    TQvrNumericEdit *EdtNumEntregas;
    QPushButton *BtnCalcularEntregas;
    QLabel *LabMediaEntrega;
    QTableView *GridItems;
    QTableView *GridEntregas;
    TQvrDateEdit *EdtDataEntrega;
    QLabel *LabCodigoPedido;
    QLabel *LabNumItems;
    QLabel *LanQuantidade;
    QLabel *LabValorTotal;
    QPushButton *BtnConfirmarEntregas;
    QPushButton *BtnCancelar;
};
