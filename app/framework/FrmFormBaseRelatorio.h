/*
 * Declares the report screen base. Its Filter, Visualizar and Imprimir hooks do nothing until a
 * subclass overrides them. Accessors let subclasses fill the options box, entries grid, entry
 * buttons, report picker and totals panel.
 */
#pragma once

#include "FrmFormBase.h"

class QComboBox;
class QGroupBox;
class QPushButton;
class QTabWidget;
class QTableView;
class QToolButton;

// A filtered list ("report") with its options, entries page and report page.
class TFrmFormBaseRelatorio : public TFrmFormBase
{
    Q_OBJECT
public:
    explicit TFrmFormBaseRelatorio(QWidget *parent = nullptr);

    void InitForm() override;
    // Empty by default, so F7 and the Filtrar action do nothing unless overridden.
    virtual void Filter() {}
    virtual void Visualizar() {}
    virtual void Imprimir() {}

    QGroupBox *GpbOpcoes() const { return m_options; }
    QTabWidget *PcPrincipal() const { return m_pages; }
    QTableView *DbgLancamentos() const { return m_grid; }
    QWidget *PanOpcoesLancamentos() const { return m_entryButtons; }
    QComboBox *CmbRelatorios() const { return m_reports; }
    QWidget *PanTotais() const { return m_totals; }

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QGroupBox *m_options;
    QTabWidget *m_pages;
    QTableView *m_grid;
    QWidget *m_entryButtons;
    QComboBox *m_reports;
    QWidget *m_totals;
};
