#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

// Small "please wait" window over the calling window during a long operation.
class TFrmAguarde : public QWidget
{
    Q_OBJECT
public:
    explicit TFrmAguarde(QWidget *owner);

    void SetText(const QString &text);
    QLabel *PanPrincipal() const { return m_panel; }
    // Shows "Cancelar" (ESC does the same); the operation behind the window decides when it ends.
    void SetCancelar(std::function<void()> cancelar);

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void cancelar();

    QLabel *m_panel;
    QPushButton *m_cancelar = nullptr;
    std::function<void()> m_onCancelar;
};
