#pragma once

#include "FormTypes.h"

#include <QDate>
#include <QDialog>
#include <QList>

class QLabel;
class QStatusBar;
class QVBoxLayout;
class TDBConnection;

// Root of every window: status bar, centred status panel, key navigation,
// the record state and the life cycle the other bases fill in.
class TFrmFormBase : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmFormBase(QWidget *parent = nullptr);

    TStatePersistent State() const { return FState; }
    QString MessageError() const { return FMessageError; }

    virtual void SetState(TStatePersistent AState);
    virtual void SetupControls();
    virtual void ClearForm();
    virtual void InitForm();

    void ShowStatus(const QString &AText);
    QString StatusText() const;
    // Sizes a large window for the desktop (the real one when none is given).
    void AdjustToScreen(QSize desktop = QSize());
    static QSize AdjustedSize(QSize desktop, QSize current);
    void FixFormSize();
    void ClearConstraints();
    void SetFormModalResult(int AValue) { FFormModalResult = AValue; }
    int FormModalResult() const { return FFormModalResult; }

    static int ToIntDef(const QString &AText);
    static QDate FirstDayOfMonth(const QDate &ADate);
    static QDate LastDayOfMonth(const QDate &ADate);
    static QString PessoaCode(int AIndex);
    static TDBConnection *GetConnection();

    // Status bar panels, 1-based as shown; widths follow the text (6 pixels a character).
    void SetStatusPanel(int index, const QString &text, bool sized = true);
    QString StatusPanel(int index) const;

    QWidget *PanMaster() const { return m_panMaster; }
    QVBoxLayout *MasterLayout() const { return m_masterLayout; }

protected:
    // The most derived screen calls this at the end of its constructor, so
    // that InitForm runs with every override in place.
    void Initialize();
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Enter/Down/Up move the focus, except in grids, tabs and rich edits.
    bool NavigateKey(QWidget *focus, int key);

    TStatePersistent FState = TStatePersistent::stEmpty;
    QString FMessageError;
    int FFormOriginalWidth = 0;
    int FFormModalResult = QDialog::Rejected;

private:
    void centreStatus();

    QWidget *m_panMaster;
    QVBoxLayout *m_masterLayout;
    QStatusBar *m_statusBar;
    QList<QLabel *> m_panels;
    QLabel *m_panStatus;
};
