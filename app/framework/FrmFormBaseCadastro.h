#pragma once

#include "FrmFormBase.h"

#include <QStyle>

#include <functional>

class QAction;
class QLabel;
class QLineEdit;
class QToolBar;
class QToolButton;

// Maintenance of one record by its key: load or new, save, delete, return.
class TFrmFormBaseCadastro : public TFrmFormBase
{
    Q_OBJECT
public:
    explicit TFrmFormBaseCadastro(QWidget *parent = nullptr);

    void SetPrimaryKey(const QString &Value) { FPrimaryKey = Value.trimmed(); }
    void SetPrimaryKey(qint64 Value) { FPrimaryKey = QString::number(Value); }
    void SetCloseForm(bool Value) { FCloseForm = Value; }
    bool RegistroSalvo() const { return FRegistroSalvo; }

    void ClearForm() override;
    void InitForm() override;

    // What the toolbar's actions run; each action carries its key (F2, F3, ESC).
    void Salvar();
    void Excluir();
    void Retornar();
    // Loads the record of the key field, or starts a new one when it is empty.
    void LoadOrNew(bool AShowError, bool ANewIfMissing);

    QLineEdit *EdtPrimaryKey() const { return m_edtPrimaryKey; }
    // The caption shown before the key field.
    void SetPrimaryKeyCaption(const QString &caption);
    QToolButton *Button(const QString &name) const;
    // ActFechar (F4), ActSalvar (F2), ActExcluir (F3), ActRetornar (ESC), ActConsultar (F1).
    QAction *Action(const QString &name) const;

protected:
    // Runs before each save; false stops it (the screen has said why).
    virtual bool BeforeSave() { return true; }
    virtual bool SaveRecord();
    virtual bool DeleteRecord();
    // "Consultar" (F1 or its button, only while enabled): screens open their lookup here.
    virtual void Consult() {}
    virtual bool LoadRecord() { return false; }
    virtual void ShowRecord() {}
    virtual void NewRecord() {}
    void SetButtons(TStatePersistent AState);
    // A change to the record shown; an empty form has nothing to lose.
    void MarkUnsaved()
    {
        if (FState != TStatePersistent::stEmpty)
            FRegistroSalvo = false;
    }

    // After a save the form is cleared; AKey is the key the record was saved under.
    virtual void RecordSaved(const QString &) {}
    // True when nothing is unsaved, or the user agrees to lose it.
    bool ConfirmDiscard();

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    bool FRegistroSalvo = true;
    QString FPrimaryKey;
    bool FCloseForm = false;

private:
    void createAction(const char *name, QStyle::StandardPixmap icon, Qt::Key key, const std::function<void()> &slot);
    void startNew();

    QToolBar *m_toolbar;
    QLineEdit *m_edtPrimaryKey;
    QLabel *m_labPrimaryKey;
};
