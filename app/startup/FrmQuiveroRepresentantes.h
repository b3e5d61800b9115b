#pragma once

#include <QMainWindow>
#include <memory>

namespace Ui { class TFrmQuiveroRepresentantes; }
class QToolButton;

// The main window: header with the current environment and user, the side
// menu that opens every screen, and the footer.
class TFrmQuiveroRepresentantes : public QMainWindow
{
    Q_OBJECT
public:
    explicit TFrmQuiveroRepresentantes(QWidget *parent = nullptr);
    ~TFrmQuiveroRepresentantes() override;

    // Environment, user, orders still to send and the last synchronization.
    void RefreshHeader();
    // Letter shortcuts: "C" a new customer, "P" a new order. True when the key was used.
    bool FormKeyPress(const QString &text);
    QToolButton *MenuItem(const QString &handlerName) const;

    // Menu actions.
    void SelecionarAmbiente();
    void AtualizarVersao();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenu();
    // "Pedidos a enviar": the orders not sent yet, those awaiting approval left out.
    void showPendingOrders();

    std::unique_ptr<Ui::TFrmQuiveroRepresentantes> ui;
};
