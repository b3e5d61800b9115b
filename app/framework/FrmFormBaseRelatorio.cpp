/*
 * Builds a report screen: a toolbar with Fechar and Filtrar, an options group box, two tabs and a
 * totals panel, stacked top to bottom. The first tab holds a read-only entries grid with a button
 * panel below it. The second holds a report picker with Visualizar and Imprimir. Filter,
 * Visualizar and Imprimir are virtual hooks reached from the toolbar, the buttons and F7 to F9,
 * while F5 and F6 switch tabs.
 */
#include "FrmFormBaseRelatorio.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TFrmFormBaseRelatorio::TFrmFormBaseRelatorio(QWidget *parent)
    : TFrmFormBase(parent)
    , m_options(new QGroupBox(QStringLiteral(" Opções "), PanMaster()))
    , m_pages(new QTabWidget(PanMaster()))
    , m_grid(new QTableView)
    , m_entryButtons(new QWidget)
    , m_reports(new QComboBox)
    , m_totals(new QWidget(PanMaster()))
{
    auto *toolbar = new QToolBar(PanMaster());
    toolbar->setObjectName(QStringLiteral("TlbBarraSuperior"));
    toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    QAction *closeAction = toolbar->addAction(style()->standardIcon(QStyle::SP_DialogCloseButton), QStringLiteral("Fechar"));
    QAction *filterAction = toolbar->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QStringLiteral("Filtrar"));
    connect(closeAction, &QAction::triggered, this, &QDialog::close);
    // The lambdas call the virtual hooks, so a subclass's overrides run.
    connect(filterAction, &QAction::triggered, this, [this] { Filter(); });

    m_options->setObjectName(QStringLiteral("GpbOpcoes"));
    m_pages->setObjectName(QStringLiteral("PcPrincipal"));
    m_grid->setObjectName(QStringLiteral("DbgLancamentos"));
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_entryButtons->setObjectName(QStringLiteral("PanOpcoesLancamentos"));
    m_reports->setObjectName(QStringLiteral("CmbRelatorios"));
    m_totals->setObjectName(QStringLiteral("PanTotais"));

    auto *entries = new QWidget;
    auto *entriesLayout = new QVBoxLayout(entries);
    entriesLayout->addWidget(m_grid, 1);
    entriesLayout->addWidget(m_entryButtons);
    // Tab order matters: index 0 is entries and 1 is reports, as F5, F6 and InitForm assume.
    m_pages->addTab(entries, QStringLiteral("<F5> Lançamentos"));

    auto *reportsPage = new QWidget;
    auto *reportsLayout = new QVBoxLayout(reportsPage);
    auto *reportOptions = new QGroupBox(QStringLiteral(" Opções de Relatórios "));
    auto *reportOptionsLayout = new QHBoxLayout(reportOptions);
    reportOptionsLayout->addWidget(m_reports, 1);
    auto *preview = new QPushButton(QStringLiteral("Visualizar"));
    preview->setObjectName(QStringLiteral("BtnVisualiza"));
    auto *print = new QPushButton(QStringLiteral("Imprimir"));
    print->setObjectName(QStringLiteral("BtnImprimir"));
    reportOptionsLayout->addWidget(preview);
    reportOptionsLayout->addWidget(print);
    reportsLayout->addWidget(reportOptions);
    reportsLayout->addStretch(1);
    m_pages->addTab(reportsPage, QStringLiteral("<F6> Relatórios"));
    connect(preview, &QPushButton::clicked, this, [this] { Visualizar(); });
    connect(print, &QPushButton::clicked, this, [this] { Imprimir(); });

    MasterLayout()->addWidget(toolbar);
    MasterLayout()->addWidget(m_options);
    MasterLayout()->addWidget(m_pages, 1);
    MasterLayout()->addWidget(m_totals);
    FixFormSize();
}

void TFrmFormBaseRelatorio::InitForm()
{
    TFrmFormBase::InitForm();
    // Each InitForm reopens the entries tab.
    m_pages->setCurrentIndex(0);
    SetStatusPanel(1, QStringLiteral("Retornar (ESC)"));
    SetStatusPanel(2, QStringLiteral("Fechar (F4)"));
    SetStatusPanel(3, QStringLiteral("Filtrar (F7)"));
    SetStatusPanel(4, QStringLiteral("Visualizar (F8)"));
    SetStatusPanel(5, QStringLiteral("Imprimir (F9)"));
}

void TFrmFormBaseRelatorio::showEvent(QShowEvent *event)
{
    TFrmFormBase::showEvent(event);
    // Only shows made by the program call AdjustToScreen; shows from the window system, such as
    // restoring, skip it.
    if (!event->spontaneous())
        AdjustToScreen();
}

void TFrmFormBaseRelatorio::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        // Escape runs ClearForm instead of closing; F4 is the key that closes.
        ClearForm();
        break;
    case Qt::Key_F4:
        close();
        break;
    case Qt::Key_F5:
        m_pages->setCurrentIndex(0);
        break;
    case Qt::Key_F6:
        m_pages->setCurrentIndex(1);
        break;
    case Qt::Key_F7:
        Filter();
        break;
    case Qt::Key_F8:
        Visualizar();
        break;
    case Qt::Key_F9:
        Imprimir();
        break;
    default:
        TFrmFormBase::keyPressEvent(event);
        return;
    }
    // Handled keys are accepted so they go no further; every other key goes to the base handler.
    event->accept();
}
