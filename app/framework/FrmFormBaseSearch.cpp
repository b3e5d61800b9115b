/*
 * Builds a search list: a close button, search box, Pesquisar and Inserir above a read-only grid.
 * A single-shot 400 ms timer restarts on each edit of non-blank text, so SetExecuteSearch runs
 * once typing pauses, and Pesquisar runs it at once. Each non-spontaneous show clears the box and
 * searches straight away when FIsLoadData is set.
 */
#include "FrmFormBaseSearch.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

TFrmFormBaseSearch::TFrmFormBaseSearch(QWidget *parent)
    : TFrmFormBase(parent)
    , m_btnClose(new QToolButton(PanMaster()))
    , m_edtSearch(new QLineEdit(PanMaster()))
    , m_btnSearch(new QPushButton(QStringLiteral("Pesquisar"), PanMaster()))
    , m_btnInsert(new QPushButton(QStringLiteral("Inserir"), PanMaster()))
    , m_grid(new QTableView(PanMaster()))
    , m_timer(new QTimer(this))
{
    m_btnClose->setObjectName(QStringLiteral("BtnClose"));
    m_btnClose->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    m_edtSearch->setObjectName(QStringLiteral("EdtSearch"));
    m_btnSearch->setObjectName(QStringLiteral("BtnSearch"));
    // Not auto-default, so Enter in the search box does not press these buttons.
    m_btnSearch->setAutoDefault(false);
    m_btnInsert->setObjectName(QStringLiteral("BtnInsertRegister"));
    m_btnInsert->setAutoDefault(false);
    m_grid->setObjectName(QStringLiteral("JvDBGrid1"));
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_timer->setObjectName(QStringLiteral("TmrSearch"));
    m_timer->setInterval(400);
    m_timer->setSingleShot(true);

    auto *bar = new QHBoxLayout;
    bar->addWidget(m_btnClose);
    bar->addWidget(m_edtSearch, 1);
    bar->addWidget(m_btnSearch);
    bar->addWidget(m_btnInsert);
    MasterLayout()->addLayout(bar);
    MasterLayout()->addWidget(m_grid, 1);

    connect(m_btnClose, &QToolButton::clicked, this, &QDialog::close);
    connect(m_btnSearch, &QPushButton::clicked, this, [this] { SetExecuteSearch(); });
    connect(m_timer, &QTimer::timeout, this, [this] { SetExecuteSearch(); });
    connect(m_edtSearch, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_timer->stop();
        // Blank or whitespace-only text cancels any pending search instead of starting one.
        if (!text.trimmed().isEmpty())
            m_timer->start();
    });
}

void TFrmFormBaseSearch::showEvent(QShowEvent *event)
{
    TFrmFormBase::showEvent(event);
    if (event->spontaneous())
        return;
    m_timer->stop();
    {
        // Signals are blocked while clearing so the empty text does not reach the timer handler;
        // the timer was already stopped just above.
        const QSignalBlocker blocker(m_edtSearch);
        m_edtSearch->clear();
    }
    if (FIsLoadData)
        SetExecuteSearch();
    m_edtSearch->setFocus();
}
