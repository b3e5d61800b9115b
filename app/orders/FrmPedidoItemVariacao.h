#pragma once

#include "FrmFormBase.h"

#include <memory>

class QLabel;
class QPushButton;
class QTableView;
class TDataSetModel;
class TDbaPedidosItens;
class TDbaPedidosItensGrade;
class TMemTable;
class TObjPedidosItens;
class TObjPedidosItensGrade;
class TQtdeGridEditor;
class TQvrNumericEdit;

// Every active colour of a base reference with its sizes, so that several colours are
// ordered in one pass. On confirmation each colour with a quantity becomes an order
// line with its sizes, written to the database and to the order form's memory tables.
class TfrmPedidoItemVariacao : public TFrmFormBase {
    Q_OBJECT
public:
    explicit TfrmPedidoItemVariacao(QWidget *parent = nullptr);
    ~TfrmPedidoItemVariacao() override;

    // Shows the dialog modally; true when it wrote at least one colour.
    static bool ShowForm(QWidget *AOwner, int APedidoID, const QString &AItemID, int ATabelaID, int AFilialID);

    int PedidoID() const { return FPedidoID; }
    void SetPedidoID(int Value) { FPedidoID = Value; }
    QString ItemID() const { return FItemID; }
    void SetItemID(const QString &Value);
    int TabelaID() const { return FTabelaID; }
    void SetTabelaID(int Value) { FTabelaID = Value; }
    int FilialID() const { return FFilialID; }
    void SetFilialID(int Value) { FFilialID = Value; }
    int GerenciaEstoque() const { return FGerenciaEstoque; }

    void LoadData();
    void Confirm();
    // ESC, Cancelar and the title bar: asks before dropping typed quantities.
    void reject() override;

    TMemTable *Items() const { return FDMItems; }
    TMemTable *ItemsVar() const { return FDMItemsVar; }
    TMemTable *SomaItems() const { return FDMSomaItems; }
    QTableView *GridItems() const { return DBGridItems; }
    QTableView *GridItemsVar() const { return DBGridItemsVar; }
    TQvrNumericEdit *QtdeEditor() const { return EdtQtde; }

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildControls();
    void followTotals();
    void colourChanged();
    void nextColour();
    void addToSoma(const QString &ATamanho, double AQuantidade);
    double aggregate(const QString &AName) const;
    bool checkNotices();
    bool checkLimits();
    bool checkStock();
    // One colour's line and sizes, in one transaction; false (AError saying why) when nothing was stored.
    bool writeColour(int ARow, int &ASequencia, QString &AError);

    int FPedidoID = 0;
    QString FItemID;
    int FTabelaID = 0;
    int FFilialID = 0;
    int FGerenciaEstoque = 1;
    bool m_loaded = false;
    TMemTable *FDMItems;
    TMemTable *FDMItemsVar;
    TMemTable *FDMSomaItems;
    TDataSetModel *m_itemsModel;
    TDataSetModel *m_itemsVarModel;
    TDataSetModel *m_somaModel;
    QTableView *DBGridItems;
    QTableView *DBGridItemsVar;
    QTableView *DBGSomaGrade;
    TQvrNumericEdit *EdtQtde;
    TQtdeGridEditor *m_editor;
    QLabel *LabReferencia;
    QLabel *LabStatus;
    QLabel *LabValorUnitario;
    QLabel *LabAviso;
    QLabel *ImgFoto;
    QPushButton *BtnConfirm;
    QPushButton *BtnCancel;
    std::unique_ptr<TObjPedidosItens> FPedidoItens;
    std::unique_ptr<TObjPedidosItensGrade> FPedidoItensGrade;
    std::unique_ptr<TDbaPedidosItens> FPersPedidoItens;
    std::unique_ptr<TDbaPedidosItensGrade> FPersPedidoItensGrade;
};
