/*
 * Lays a numeric edit over the grid's current quantity cell and keeps it there as the selection,
 * the scroll bars, the column widths and the viewport size change. Each edit is parsed and posted
 * at once into the current record of the model's table. Signal connections keep the grid's current
 * row and the table's cursor in step in both directions. Enter/Down and Up move the table cursor
 * and give the quantity cell the focus again, and Enter/Down on the last row go to an optional
 * handler. Static helpers build the warning label, the confirm row and the column widths of the
 * item dialogs.
 */
#include "QtdeGridEditor.h"

#include "DataSetModel.h"
#include "MemField.h"
#include "MemTable.h"
#include "QvrDialogs.h"
#include "QvrNumericEdit.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>

TQtdeGridEditor::TQtdeGridEditor(
    QTableView *AGrid, TDataSetModel *AModel, const QString &AField, TQvrNumericEdit *AEdit, QLabel *AHint)
    : QObject(AGrid)
    , m_grid(AGrid)
    , m_model(AModel)
    , m_field(AField)
    , m_edit(AEdit)
    , m_hint(AHint)
{
    // The geometry comes from visualRect, which is in viewport coordinates, so the edit must live
    // in the viewport to line up with the cell.
    m_edit->setParent(m_grid->viewport());
    m_edit->SetDecimals(3);
    m_edit->setFrame(false);
    m_edit->hide();
    // The grid's own editors are turned off, so this overlay is the only way to change a quantity.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Focus reaching the grid is passed on to the overlay, and viewport resizes move it.
    m_grid->installEventFilter(this);
    m_grid->viewport()->installEventFilter(this);

    // The grid's current row and the table's current record move together.
    connect(
        m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &current) {
            TMemTable *table = m_model->DataSet();
            // The row check stops this connection and the next one from echoing each other's moves
            // back and forth.
            if (table && current.isValid() && current.row() != table->CurrentRow())
                table->MoveTo(current.row());
        });
    connect(m_model, &TDataSetModel::currentRowChanged, this, [this](int row) {
        if (row < 0 || row >= m_model->rowCount())
            return;
        // The current column is kept, so a cursor move from the quantity cell lands on the
        // quantity cell of the new row; qMax turns the -1 column of an invalid index into 0.
        const int column = qMax(0, m_grid->currentIndex().column());
        m_grid->selectionModel()->setCurrentIndex(
            m_model->index(row, column), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    });
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        place();
        // Focus is taken only when the grid already has it, so a selection change started
        // elsewhere does not pull focus away from another widget.
        if (m_grid->hasFocus())
            takeFocus();
    });
    connect(m_grid->verticalScrollBar(), &QScrollBar::valueChanged, this, &TQtdeGridEditor::place);
    connect(m_grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, &TQtdeGridEditor::place);
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionResized, this, &TQtdeGridEditor::place);
    connect(m_edit, &QLineEdit::textEdited, this, &TQtdeGridEditor::write);
    // The edit's validator drops signs, letters, a second comma and digits past its limits.
    connect(m_edit, &QLineEdit::inputRejected, this, [this] {
        if (m_hint)
            m_hint->setText(QStringLiteral("Quantidade inválida: digite só números positivos, até 12 dígitos "
                                           "e 3 decimais."));
    });
}

int TQtdeGridEditor::quantityColumn() const
{
    return m_model->ColumnOfField(m_field);
}

void TQtdeGridEditor::place()
{
    const QModelIndex current = m_grid->currentIndex();
    // The edit is hidden outside the quantity column, and also for a row at or past rowCount, for
    // instance after rows were removed.
    if (!current.isValid() || current.column() != quantityColumn() || current.row() >= m_model->rowCount()) {
        m_edit->hide();
        return;
    }
    const QRect cell = m_grid->visualRect(current);
    // An empty cell rectangle hides the edit rather than showing it with no size.
    if (cell.isEmpty()) {
        m_edit->hide();
        return;
    }
    m_edit->setGeometry(cell);
    m_edit->show();
}

void TQtdeGridEditor::takeFocus()
{
    // The edit is shown only by place(), so this does nothing unless the current cell is the
    // quantity cell.
    if (m_edit->isHidden())
        return;
    TMemTable *table = m_model->DataSet();
    if (m_hint)
        m_hint->clear();
    // The stored value is reloaded each time, so the edit shows the current record's quantity and
    // not text typed on another row.
    m_edit->SetValue(table->FieldByName(m_field)->AsFloat());
    m_edit->setFocus();
    // With everything selected, the first key replaces the old quantity.
    m_edit->selectAll();
}

void TQtdeGridEditor::FocusQuantity()
{
    TMemTable *table = m_model->DataSet();
    if (!table || table->CurrentRow() < 0)
        return;
    m_grid->setFocus();
    // setCurrentIndex fires currentChanged, which places the edit and takes the focus because the
    // grid has it; the explicit calls below cover the case where the index did not change and no
    // signal fires.
    m_grid->setCurrentIndex(m_model->index(table->CurrentRow(), quantityColumn()));
    place();
    takeFocus();
}

void TQtdeGridEditor::write(const QString &AText)
{
    TMemTable *table = m_model->DataSet();
    if (!table || table->CurrentRow() < 0)
        return;
    double value = 0;
    // Text that does not parse, such as an empty field while the user clears it, leaves the record
    // unchanged.
    if (!TQvrNumericEdit::ParseValue(AText, value))
        return;
    // The flag is set only for a real change, so typing the stored figure again does not make
    // ConfirmDiscard ask.
    if (table->FieldByName(m_field)->AsFloat() != value)
        m_typed = true;
    // Posted at once: the totals and colours follow every key.
    table->Edit();
    table->FieldByName(m_field)->SetAsFloat(value);
    table->Post();
}

bool TQtdeGridEditor::HandleKey(int AKey)
{
    TMemTable *table = m_model->DataSet();
    if (!table || table->CurrentRow() < 0)
        return false;
    if (AKey == Qt::Key_Return || AKey == Qt::Key_Enter || AKey == Qt::Key_Down) {
        // The record is put back in browse mode before its position is read and the cursor moves.
        table->CheckBrowseMode();
        // Example: with 5 records, row 4 is the last, so the past-last handler runs (if one is
        // set) and the key still counts as taken; on row 3 the cursor goes to row 4.
        if (table->CurrentRow() >= table->RecordCount() - 1) {
            if (m_onPastLast)
                m_onPastLast();
            return true;
        }
        table->Next();
        FocusQuantity();
        return true;
    }
    if (AKey == Qt::Key_Up) {
        // Up on the first row is swallowed, so it does not reach the grid or the dialog.
        if (table->CurrentRow() > 0) {
            table->Prior();
            FocusQuantity();
        }
        return true;
    }
    return false;
}

bool TQtdeGridEditor::eventFilter(QObject *watched, QEvent *event)
{
    // A click or Tab into the grid hands the focus to the overlay when the quantity cell is
    // current.
    if (watched == m_grid && event->type() == QEvent::FocusIn)
        takeFocus();
    else if (watched == m_grid->viewport() && event->type() == QEvent::Resize)
        place();
    // The filter only watches; it never consumes an event.
    return QObject::eventFilter(watched, event);
}

bool TQtdeGridEditor::HandleDialogKey(const QKeyEvent *AEvent, QDialog *ADialog, const std::function<void()> &AConfirm)
{
    switch (AEvent->key()) {
    case Qt::Key_F2:
        AConfirm();
        return true;
    case Qt::Key_Escape:
        ADialog->reject();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Down:
    case Qt::Key_Up:
        // Row keys are taken only while the quantity edit has the focus; elsewhere, or when
        // HandleKey finds no current record, they go on to the dialog.
        return QApplication::focusWidget() == m_edit && HandleKey(AEvent->key());
    default:
        return false;
    }
}

bool TQtdeGridEditor::ConfirmDiscard(QWidget *ADialog) const
{
    // Without a typed change the dialog closes without asking.
    return !m_typed
           || TQvrDialogs::Confirm(
               ADialog, QStringLiteral("As quantidades informadas não foram confirmadas. Deseja Finalizar ?"));
}

QLabel *TQtdeGridEditor::NewWarningLabel(QWidget *ADialog)
{
    auto *label = new QLabel(ADialog);
    label->setObjectName(QStringLiteral("LabAviso"));
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: red;"));
    return label;
}

QHBoxLayout *TQtdeGridEditor::NewConfirmRow(QWidget *ADialog, QPushButton *&AConfirm, QPushButton *&ACancel)
{
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    AConfirm = new QPushButton(QStringLiteral("Confirmar"), ADialog);
    AConfirm->setObjectName(QStringLiteral("BtnConfirm"));
    ACancel = new QPushButton(QStringLiteral("Cancelar"), ADialog);
    ACancel->setObjectName(QStringLiteral("BtnCancel"));
    buttons->addWidget(AConfirm);
    buttons->addWidget(ACancel);
    return buttons;
}

void TQtdeGridEditor::FitColumns(QTableView *AGrid, int AStretch)
{
    QHeaderView *header = AGrid->horizontalHeader();
    for (int column = 0; column < header->count(); ++column)
        AGrid->setColumnWidth(column, qMax(60, header->sectionSizeHint(column)));
    // The stretch mode makes the AStretch column fill whatever width the others leave.
    header->setSectionResizeMode(AStretch, QHeaderView::Stretch);
}
