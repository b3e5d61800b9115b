#pragma once

#include "FrmFormBase.h"

#include <QColor>

#include <memory>

class QAbstractProxyModel;
class QComboBox;
class QLineEdit;
class QTableView;
class QToolButton;
class TDataSetModel;
class TMemTable;

// Lookup list with a search box, column sort and choosing a row.
class TFrmFormBaseConsultas : public TFrmFormBase
{
    Q_OBJECT
public:
    explicit TFrmFormBaseConsultas(QWidget *parent = nullptr);
    ~TFrmFormBaseConsultas() override;

    void ClearForm() override;
    void InitForm() override;

    bool AbreCadastro() const { return FAbreCadastro; }
    void SetAbreCadastro(bool value) { FAbreCadastro = value; }
    // Text typed before the lookup opened: it opens with the list already searched for it.
    void SetBuscaInicial(const QString &ATexto) { m_buscaInicial = ATexto; }

    virtual void SetLista(std::shared_ptr<TMemTable> ADataSet);
    TMemTable *Lista() const { return FLista.get(); }
    // The search condition for FLista from the search text.
    virtual QString GetFilter();
    // The same rule for any dataset of the screen.
    static QString BuildFilter(const TMemTable &dataSet, const QString &searchText);
    virtual void SortBy(const QString &AFieldName);
    int IndexColumn() const { return FIndexColumn; }

    // Enter in the search box: filters the list (whole list when the text is empty); once the
    // list shows that text, Enter there chooses the highlighted row as Enter in the grid does.
    virtual void Search();
    // Enter in the grid: the current row is chosen (when there is a caller) and the window closes.
    void ChooseCurrent();
    // Double-click: opens the row's maintenance form, or chooses it.
    void OpenCurrent();

    QTableView *DbgConsultas() const { return m_grid; }
    QLineEdit *EdtBusca() const { return m_edtBusca; }
    QComboBox *CmbOrdem() const { return m_cmbOrdem; }
    TDataSetModel *Model() const { return m_model; }
    // The sorted column's title colour, as the grid shows it.
    QColor TitleColour(int column) const;

protected:
    virtual bool SelectRecord() { return true; }
    virtual bool OpenRecord() { return false; }
    // Refills the sort box with the grid's column titles.
    void FillSortBox();
    // Filters FLista by the search text (the whole list when it is empty).
    void ApplySearchText();
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

    std::shared_ptr<TMemTable> FLista;
    int FIndexColumn = -1;
    bool FAbreCadastro = false;

private:
    // Search, remembering the text the list now shows.
    void searchTyped();
    void paintSortedTitle();
    void sortColumn(int column);
    void selectRow(int row);

    QToolButton *m_btnFechar;
    QToolButton *m_btnFilter;
    QToolButton *m_btnRefresh;
    QLineEdit *m_edtBusca;
    QComboBox *m_cmbOrdem;
    QTableView *m_grid;
    TDataSetModel *m_model;
    QAbstractProxyModel *m_titles;
    QString m_searched;
    QString m_buscaInicial;
};
