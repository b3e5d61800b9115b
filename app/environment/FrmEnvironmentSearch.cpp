/*
 * Lists the environments in an in-memory table with three columns (ID, description, server), shown
 * through a model in the base form's grid. SetExecuteSearch refills the table from the store.
 * OpenEditor opens TFrmEnvironment and then searches again, so edits appear. The insert button
 * opens an empty editor; a double click or Enter on a row opens that row.
 */
#include "FrmEnvironmentSearch.h"

#include "DataSetModel.h"
#include "FrmEnvironment.h"
#include "MemField.h"
#include "MemTable.h"
#include "QVROrmClient.h"

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

TFrmEnvironmentSearch::TFrmEnvironmentSearch(QWidget *parent)
    : TFrmFormBaseSearch(parent)
    , m_dataSet(std::make_unique<TMemTable>())
    , m_model(new TDataSetModel(this))
{
    setObjectName(QStringLiteral("FrmEnvironmentSearch"));
    setWindowTitle(QStringLiteral("Consultar Ambiente de Trabalho"));
    m_dataSet->AddField(QStringLiteral("ID"), TFieldType::LargeInt)->SetDisplayLabel(QStringLiteral("ID"));
    m_dataSet->AddField(QStringLiteral("DisplayName"), TFieldType::String, 120)->SetDisplayLabel(QStringLiteral("Descrição"));
    m_dataSet->AddField(QStringLiteral("HttpServer"), TFieldType::String, 120)
        ->SetDisplayLabel(QStringLiteral("Servidor (Url)"));
    m_dataSet->CreateDataSet();
    m_model->SetDataSet(m_dataSet.get());
    Grid()->setModel(m_model);
    Grid()->setColumnWidth(0, 50);
    Grid()->setColumnWidth(1, 360);
    Grid()->setColumnWidth(2, 300);
    // Rows are chosen whole: Tab leaves the grid instead of walking its cells.
    Grid()->setTabKeyNavigation(false);
    resize(760, 460);

    connect(BtnInsertRegister(), &QPushButton::clicked, this, [this] { OpenEditor(-1); });
    connect(Grid(), &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        // Column 0 holds the ID of the clicked cell's row.
        OpenEditor(m_dataSet->ValueAt(index.row(), 0).toInt());
    });

    // ESC and F4 close the list; Enter on a row opens it as a double click does.
    auto *close = new QAction(this);
    close->setObjectName(QStringLiteral("ActFechar"));
    close->setShortcuts({QKeySequence(Qt::Key_Escape), QKeySequence(Qt::Key_F4)});
    addAction(close);
    connect(close, &QAction::triggered, this, &QDialog::close);
    auto *open = new QAction(this);
    open->setObjectName(QStringLiteral("ActAbrir"));
    open->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    // WidgetShortcut makes Enter act only while the grid has focus; elsewhere Enter keeps its
    // usual role.
    open->setShortcutContext(Qt::WidgetShortcut);
    Grid()->addAction(open);
    connect(open, &QAction::triggered, this, [this] {
        const QModelIndex current = Grid()->currentIndex();
        if (current.isValid())
            OpenEditor(m_dataSet->ValueAt(current.row(), 0).toInt());
    });
    Initialize();
}

TFrmEnvironmentSearch::~TFrmEnvironmentSearch()
{
    // The table member is destroyed before the model, which as a child of this is deleted later,
    // so detaching first keeps the model from reaching a deleted table.
    m_model->SetDataSet(nullptr);
}

void TFrmEnvironmentSearch::ShowForm(QWidget *AOwner, bool AIsLoadData)
{
    TFrmEnvironmentSearch form(AOwner);
    form.SetIsLoadData(AIsLoadData);
    form.exec();
}

void TFrmEnvironmentSearch::SetExecuteSearch()
{
    const QString text = EdtSearch()->text().trimmed();
    QList<TSQLSSysEnvironment> rows;
    if (TQVROrmClient *store = TQVROrmClient::Client())
        rows = store->RetrieveList(text.isEmpty() ? QString() : QLatin1Char('%') + text.toUpper() + QLatin1Char('%'));
    m_dataSet->BeginBatch();
    m_dataSet->EmptyDataSet();
    for (const TSQLSSysEnvironment &row : rows)
        m_dataSet->AppendRecord({row.ID, row.DisplayName, row.HttpServer});
    m_dataSet->EndBatch();
    m_dataSet->First();
}

void TFrmEnvironmentSearch::OpenEditor(int id)
{
    // ID -1 opens an empty editor, since ShowForm loads only IDs above 0.
    TFrmEnvironment::ShowForm(this, TTypeFormOpen::foFormNormal, id, true);
    SetExecuteSearch();
}
