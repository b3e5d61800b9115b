#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QDialog;
class QHBoxLayout;
class QKeyEvent;
class QLabel;
class QPushButton;
class QTableView;
class QWidget;
class TDataSetModel;
class TQvrNumericEdit;

// The one quantity editor of the item dialogs, laid over the selected cell of a grid's
// quantity column: what is typed goes at once into the current row, so the totals
// follow every key, and Enter/Down/Up walk the rows as in a spreadsheet.
class TQtdeGridEditor : public QObject {
    Q_OBJECT
public:
    // The editor becomes a child of the grid's viewport; AHint tells why a key was refused.
    TQtdeGridEditor(
        QTableView *AGrid, TDataSetModel *AModel, const QString &AField, TQvrNumericEdit *AEdit, QLabel *AHint);

    // Enter or Down on the last row.
    void SetOnPastLast(std::function<void()> AHandler) { m_onPastLast = std::move(AHandler); }
    // Enter, Down and Up typed in the editor; true when taken.
    bool HandleKey(int AKey);
    // The keys of an item dialog: F2 confirms, ESC leaves without storing (the dialog's
    // reject), Enter, Down and Up in the editor walk the rows; true when the key was taken.
    bool HandleDialogKey(const QKeyEvent *AEvent, QDialog *ADialog, const std::function<void()> &AConfirm);
    // Selects the quantity cell of the current row and gives the editor the focus.
    void FocusQuantity();
    TQvrNumericEdit *Edit() const { return m_edit; }
    // True when nothing was typed, or the user agrees to lose what was.
    bool ConfirmDiscard(QWidget *ADialog) const;

    // The red, wrapped warning label of an item dialog (notices, refused keys).
    static QLabel *NewWarningLabel(QWidget *ADialog);
    // The Confirmar/Cancelar row at the foot of an item dialog.
    static QHBoxLayout *NewConfirmRow(QWidget *ADialog, QPushButton *&AConfirm, QPushButton *&ACancel);
    // Every column as wide as its title (60 pixels at least); AStretch takes the grid's free width, so
    // the grid needs no horizontal scroll bar.
    static void FitColumns(QTableView *AGrid, int AStretch);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();
    void takeFocus();
    void write(const QString &AText);
    int quantityColumn() const;

    QTableView *m_grid;
    TDataSetModel *m_model;
    QString m_field;
    TQvrNumericEdit *m_edit;
    QLabel *m_hint;
    std::function<void()> m_onPastLast;
    // A quantity was changed by typing.
    bool m_typed = false;
};
