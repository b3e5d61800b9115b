/*
 * Declares the search-as-you-type base. Subclasses supply SetExecuteSearch and reach the box,
 * grid, Inserir button and timer through accessors. FIsLoadData decides whether each show searches
 * straight away.
 */
#pragma once

#include "FrmFormBase.h"

class QLineEdit;
class QPushButton;
class QTableView;
class QTimer;
class QToolButton;

// Search-as-you-type list: the search runs 400 ms after the last change.
class TFrmFormBaseSearch : public TFrmFormBase
{
    Q_OBJECT
public:
    explicit TFrmFormBaseSearch(QWidget *parent = nullptr);

    bool IsLoadData() const { return FIsLoadData; }
    void SetIsLoadData(bool value) { FIsLoadData = value; }

    // Run by the timer, by Pesquisar and, with FIsLoadData set, by each show.
    virtual void SetExecuteSearch() = 0;

    QLineEdit *EdtSearch() const { return m_edtSearch; }
    QTableView *Grid() const { return m_grid; }
    QPushButton *BtnInsertRegister() const { return m_btnInsert; }
    QTimer *TmrSearch() const { return m_timer; }

protected:
    void showEvent(QShowEvent *event) override;

    bool FIsLoadData = false;

private:
    QToolButton *m_btnClose;
    QLineEdit *m_edtSearch;
    QPushButton *m_btnSearch;
    QPushButton *m_btnInsert;
    QTableView *m_grid;
    QTimer *m_timer;
};
