#pragma once

#include <QWidget>

class QLabel;

// Small "please wait" window over the calling window during a long operation.
class TFrmAguarde : public QWidget
{
    Q_OBJECT
public:
    explicit TFrmAguarde(QWidget *owner);

    void SetText(const QString &text);
    QLabel *PanPrincipal() const { return m_panel; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLabel *m_panel;
};
