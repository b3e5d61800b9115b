#pragma once

#include "FrmFormBaseCadastro.h"
#include "QvrDialogs.h"

#include <functional>
#include <memory>

namespace Ui { class TFrmPedido; }

class QAction;
class QLabel;
class QMenu;
class QTableView;
class TDataSetModel;
class TDataSetVirtual;
class TDbaClientes;
class TDbaCommon;
class TDbaCondicoesPagamento;
class TDbaPedidos;
class TDbaPedidosItens;
class TDbaPedidosItensGrade;
class TDbaProdutos;
class TDbaProdutosTabela;
class TDbaTabelas;
class TDbaTipoCobranca;
class TDmoPedido;
class TLookupFieldTyping;
class TObjClientes;
class TObjCondicoesPagamento;
class TObjPedidos;
class TObjPedidosItens;
class TObjPedidosItensGrade;
class TObjProdutos;
class TObjProdutosTabela;
class TObjTabelas;
class TObjTipoCobranca;

// Takes, changes and deletes one order. Lines are written the moment they are
// confirmed (a new order's header first), so a confirmed line is never lost.
class TFrmPedido : public TFrmFormBaseCadastro
{
    Q_OBJECT
public:
    explicit TFrmPedido(QWidget *parent = nullptr);
    ~TFrmPedido() override;

    Ui::TFrmPedido *Controls() const { return ui.get(); }
    TDmoPedido *Dmo() const { return m_dmo; }
    bool IsPedidoSincronizado() const { return FIsPedidoSincronizado; }

    void ClearForm() override;
    bool BeforeSave() override;
    bool SaveRecord() override;
    bool DeleteRecord() override;
    bool LoadRecord() override;
    void ShowRecord() override;
    void NewRecord() override;

    bool CheckClienteSituacao();
    bool ValidateHeader(bool ACheckItems);
    void SetReadOnlyMode(bool AReadOnly);
    void ClearItemEntry();
    void EnterProduct(int ASequencia);
    void ConfirmItem(int ASequencia);
    bool SaveItem(int ASequencia);
    void UpdateTotals(bool ACheckCredit);
    void LoadItems();
    void LoadStatusEvents();
    int GetFilialCode() const;
    QString GetStatusText() const;
    void AdjustGridColumns();

    // The order number of the key field; 0 when none.
    int PedidoNumber() const;

    // Saves pending changes, makes the order's packing list and opens it, or hands it
    // to the confirmation e-mail when ASendEmail.
    void PrintPackingList(bool ASendEmail);
    // The confirmation e-mail with the packing list attached; nothing unless ASend.
    void SendConfirmationEmail(int APedido, const QString &AAttachment, bool ASend);
    // Shows a finished packing list; tests put their own here so no viewer starts.
    static std::function<void(const QString &)> PackingListOpener;
    static QString StatusText(int AStatus);

protected:
    void Consult() override;
    void RecordSaved(const QString &AKey) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The header's first fault, the dialog kind it is told in and the field that fixes it.
    struct THeaderProblem
    {
        QString Text;
        TQvrDialogs::Kind Kind = TQvrDialogs::Kind::Error;
        QWidget *Field = nullptr;
    };
    // In the order ValidateHeader checks, after the customer when ACheckCliente; no text when none.
    THeaderProblem headerProblem(bool ACheckItems, bool ACheckCliente) const;
    // The header's fault in red in the status bar; an empty text takes it away.
    void showHeaderProblem(const QString &AText);
    void setupGrids();
    void setupHeaderBoxes();
    void setupTabOrder();
    void connectControls();
    void headerFocusChanged(QWidget *old, QWidget *now);
    void abortProductEntry(const QString &AMessage);
    void showPrice(double AValue);
    void deleteCurrentItem();
    void changeCurrentItem();
    void selectFilial(const QString &ACnpjFilial);
    QString currentFilialCnpj() const;
    void selectTipoEntrega(int ATipoEntrega);
    void openProductLookup();
    // ABusca: what was typed in the field, searched as the lookup opens.
    void openCustomerLookup(const QString &ABusca);
    void openCustomerForm();
    void openCondicaoLookup(const QString &ABusca);
    void openTipoCobrancaLookup(const QString &ABusca);
    void openTabelaLookup(const QString &ABusca);
    // The typing of the header's lookup field that has the focus; nullptr when none has it.
    TLookupFieldTyping *focusedLookupTyping() const;
    void showTabela();
    void followCurrentItem(QTableView *grid, TDataSetModel *model);
    void enablePackingList(bool AEnabled);
    // The template filled with the stored order and what the form shows; false with AErro.
    bool confirmationBody(int APedido, const QString &AAssinatura, QString &ACorpo, QString &AErro) const;

    std::unique_ptr<Ui::TFrmPedido> ui;
    TDmoPedido *m_dmo;
    TDataSetModel *m_itensModel;
    TDataSetModel *m_gradesModel;
    TDataSetModel *m_eventosModel;
    QMenu *PmnItens;
    // F8 and "(F8) Romaneio".
    QAction *ActRomaneio;
    QLabel *LabStatus;
    QLabel *LabSincronizado;
    // Typing in the customer, condition, billing type and price table fields searches their lookups.
    QList<TLookupFieldTyping *> m_lookupTyping;

    std::unique_ptr<TObjClientes> FCliente;
    std::unique_ptr<TObjTipoCobranca> FTipoCobranca;
    std::unique_ptr<TObjCondicoesPagamento> FCondicoesPagamento;
    std::unique_ptr<TObjTabelas> FTabela;
    std::unique_ptr<TObjProdutos> FProduto;
    std::unique_ptr<TObjProdutosTabela> FProdutoTabela;
    std::unique_ptr<TObjPedidos> FPedido;
    std::unique_ptr<TObjPedidosItens> FPedidoItens;
    std::unique_ptr<TObjPedidosItensGrade> FPedidoItensGrade;
    std::unique_ptr<TDbaPedidos> FPersPedido;
    std::unique_ptr<TDbaPedidosItens> FPersPedidoItens;
    std::unique_ptr<TDbaPedidosItensGrade> FPersPedidoItensGrade;
    std::unique_ptr<TDbaTipoCobranca> FPersTipoCobranca;
    std::unique_ptr<TDbaCondicoesPagamento> FPersCondicoesPagamento;
    std::unique_ptr<TDbaClientes> FPersCliente;
    std::unique_ptr<TDbaProdutos> FPersProduto;
    std::unique_ptr<TDbaProdutosTabela> FPersProdutoTabela;
    std::unique_ptr<TDbaTabelas> FPersTabela;
    std::unique_ptr<TDbaCommon> FDbaComm;
    TDataSetVirtual *FCdsFiliais = nullptr;
    std::unique_ptr<TDataSetVirtual> FCdsEventos;

    bool FIsPedidoSincronizado = false;
    // Sent once but not yet confirmed: shown read-only like a synchronized order.
    bool m_envioPendente = false;
    // Whether the order's row exists: a failed first insert leaves the number taken
    // but nothing stored, and the next save inserts again.
    bool m_pedidoGravado = false;
    int FStatusPedido = 0;
    bool FValidItemsEmpty = true;
    double FValorPrecoOrigem = 0;
    int FDbgProdutosWidth = 0;
    // The line the entry strip writes (the code field's tag): -1 for none yet.
    int m_itemTag = -1;
    // The code the entry strip last entered, so leaving it unchanged does not enter it again.
    QString m_enteredCode;
    bool m_enteringProduct = false;
    // The status bar tells a fault of the header found on leaving it.
    bool m_headerProblemShown = false;
};
