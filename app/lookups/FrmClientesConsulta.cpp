/*
 * Customer lookup form built on the base lookup. The customer list feeds the grid, and its
 * CLIENTE_SITUACAO colours the rows. Phone and address datasets are tied to the list through
 * SetMasterSource on CLIENTE and CODIGO, and each is shown in its own grid. Every scroll of the
 * list calls showCurrentCustomer, which fills the remarks, situation and limit labels from the
 * current row or blanks them. Search widens the base filter with customers whose address matches,
 * using a separate address dataset that has no master link. The destructor detaches the models and
 * the scroll hook.
 */
#include "FrmClientesConsulta.h"

#include "DataSetModel.h"
#include "DataSetVirtual.h"
#include "DbaClientes.h"
#include "DbaEnderecos.h"
#include "DbaTelefones.h"
#include "FrmCadastros.h"
#include "MemField.h"

#include <QFormLayout>
#include <QSet>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A read-only, row-selecting grid that never takes focus, so the keyboard stays on the customer
// list. The layout it is added to gives it a parent.
QTableView *detailGrid(TDataSetModel *model, const char *name)
{
    auto *grid = new QTableView;
    grid->setObjectName(QString::fromLatin1(name));
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setFocusPolicy(Qt::NoFocus);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

// A label coloured like a list row. The background rule is added only for a valid colour; of the
// legends, only the blocked one passes one.
QLabel *legend(const QString &text, const QColor &foreground, const QColor &background = QColor())
{
    auto *label = new QLabel(text);
    label->setStyleSheet(QStringLiteral("color: %1; %2 padding: 2px 6px;")
                             .arg(foreground.name(), background.isValid()
                                                          ? QStringLiteral("background-color: %1;").arg(background.name())
                                                          : QString()));
    return label;
}

} // namespace

TFrmClientesConsulta::TFrmClientesConsulta(QWidget *parent)
    : TFrmFormBaseConsultas(parent)
    , m_clientes(std::make_unique<TDbaClientes>())
    , m_telefones(std::make_unique<TDbaTelefones>())
    , m_enderecos(std::make_unique<TDbaEnderecos>())
    , m_todosEnderecos(std::make_unique<TDbaEnderecos>())
    , m_phonesModel(new TDataSetModel(this))
    , m_addressesModel(new TDataSetModel(this))
    , m_observacoes(new QPlainTextEdit)
    , m_situacao(new QLabel)
    , m_limiteTotal(new QLabel)
    , m_limiteUtilizado(new QLabel)
    , m_limiteDisponivel(new QLabel)
{
    setWindowTitle(QStringLiteral("Clientes"));
    setObjectName(QStringLiteral("FrmClientesConsulta"));
    Model()->SetColumns({
        {QStringLiteral("CLIENTE"), QStringLiteral("Cliente")},
        {QStringLiteral("QVRADM_CLIENTE"), QStringLiteral("Qvr Adm")},
        {QStringLiteral("PESSOA"), QStringLiteral("Pes")},
        {QStringLiteral("FANTASIA"), QStringLiteral("Fantasia")},
        {QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("Razão Social")},
        {QStringLiteral("CNPJ"), QStringLiteral("Cnpj")},
        {QStringLiteral("IE"), QStringLiteral("Insc.Estadual")},
        {QStringLiteral("CONTATO"), QStringLiteral("Contato")},
        {QStringLiteral("EMAIL"), QStringLiteral("e-mail")},
        {QStringLiteral("HTTP"), QStringLiteral("http://")},
        {QStringLiteral("FACEBOOK"), QStringLiteral("Facebook")},
        {QStringLiteral("INSTAGRAM"), QStringLiteral("Instagram")},
        {QStringLiteral("TWITTER"), QStringLiteral("Twitter")},
    });
    // Reads CLIENTE_SITUACAO at the row being drawn. With no list set, the style is left
    // untouched.
    Model()->SetStyleHook([this](int row, int, TCellStyle &style) {
        if (Lista())
            SituationColours(Lista()->ValueAt(row, QStringLiteral("CLIENTE_SITUACAO")).toInt(), style.Foreground,
                             style.Background);
    });
    DbgConsultas()->setStyleSheet(
        QStringLiteral("QTableView { selection-background-color: rgb(255, 128, 64); selection-color: white; }"));

    std::shared_ptr<TDataSetVirtual> customers = m_clientes->ListCds();
    m_phonesData = m_telefones->ListCds();
    m_addressesData = m_enderecos->ListCds();
    // m_allAddresses gets no master link, so Search can filter every address, not just the current
    // customer's.
    m_allAddresses = m_todosEnderecos->ListCds();
    // The phone and address datasets follow the customer list's current record, so their grids
    // need no separate refresh.
    m_phonesData->SetMasterSource(customers.get(), QStringLiteral("CLIENTE"), QStringLiteral("CODIGO"));
    m_addressesData->SetMasterSource(customers.get(), QStringLiteral("CLIENTE"), QStringLiteral("CODIGO"));
    m_phonesModel->SetDataSet(m_phonesData.get());
    m_phonesModel->SetColumns({{QStringLiteral("DDD"), QStringLiteral("DDD")},
                               {QStringLiteral("TELEFONE"), QStringLiteral("Telefones")}});
    m_addressesModel->SetDataSet(m_addressesData.get());
    m_addressesModel->SetColumns({
        {QStringLiteral("ENDER_LOGRAD"), QStringLiteral("Logradouro")},
        {QStringLiteral("ENDER_NUMERO"), QStringLiteral("Número")},
        {QStringLiteral("ENDER_BAIRRO"), QStringLiteral("Bairro")},
        {QStringLiteral("ENDER_NOME_CIDADE"), QStringLiteral("Cidade")},
        {QStringLiteral("ENDER_UF"), QStringLiteral("UF")},
        {QStringLiteral("ENDER_CEP"), QStringLiteral("CEP")},
        {QStringLiteral("ENDER_COMPLEM"), QStringLiteral("Complemento")},
    });

    auto *details = new QTabWidget(PanMaster());
    details->setObjectName(QStringLiteral("PcDetalhes"));
    details->addTab(detailGrid(m_addressesModel, "DbgEnderecos"), QStringLiteral("Endereço(s)"));
    m_observacoes->setObjectName(QStringLiteral("MemObservacoes"));
    m_observacoes->setReadOnly(true);
    details->addTab(m_observacoes, QStringLiteral("Observações"));

    auto *values = new QFormLayout;
    m_situacao->setObjectName(QStringLiteral("LabSituacao"));
    for (QLabel *label : {m_situacao, m_limiteTotal, m_limiteUtilizado, m_limiteDisponivel}) {
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        // Room for a limit in the millions whichever customer comes next: the panel does not
        // grow past the window's edge as the user moves through the list.
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("99.999.999,99")));
    }
    values->addRow(QStringLiteral("Situação"), m_situacao);
    values->addRow(QStringLiteral("Limite Total"), m_limiteTotal);
    values->addRow(QStringLiteral("Limite Utilizado"), m_limiteUtilizado);
    values->addRow(QStringLiteral("Limite Disponível"), m_limiteDisponivel);

    auto *legendRow = new QHBoxLayout;
    legendRow->addWidget(legend(QStringLiteral("Restrição"), Qt::red));
    legendRow->addWidget(legend(QStringLiteral("Inativo"), Qt::darkGreen));
    legendRow->addWidget(legend(QStringLiteral("Sem Atividade"), Qt::blue));
    legendRow->addWidget(legend(QStringLiteral("Bloqueado"), Qt::black, QColor(224, 224, 224)));
    legendRow->addStretch(1);

    // Phones, the tabbed addresses and remarks, and the values sit side by side; only the middle
    // column stretches.
    auto *lower = new QGridLayout;
    lower->addWidget(detailGrid(m_phonesModel, "DbgTelefones"), 0, 0);
    lower->addWidget(details, 0, 1);
    lower->addLayout(values, 0, 2);
    lower->setColumnStretch(1, 1);
    // Values are not drawn against the window's edge.
    lower->setContentsMargins(0, 0, 6, 0);
    MasterLayout()->addLayout(lower);
    MasterLayout()->addLayout(legendRow);

    // Each move of the list refreshes the remarks, situation and limits. The destructor removes
    // this hook, because the lambda captures this.
    customers->SetAfterScroll([this](TMemTable &) { showCurrentCustomer(); });
    SetLista(customers);
    SortBy(QStringLiteral("FANTASIA"));
    // Called once directly, for the row the list starts on, since no scroll has happened yet.
    showCurrentCustomer();
    Initialize();
    AdjustToScreen();
}

TFrmClientesConsulta::~TFrmClientesConsulta()
{
    // The models are detached from the datasets before the members that own those datasets are
    // destroyed.
    m_phonesModel->SetDataSet(nullptr);
    m_addressesModel->SetDataSet(nullptr);
    if (Lista())
        Lista()->SetAfterScroll({});
}

TMemTable *TFrmClientesConsulta::Telefones() const
{
    return m_phonesData.get();
}

TMemTable *TFrmClientesConsulta::Enderecos() const
{
    return m_addressesData.get();
}

QString TFrmClientesConsulta::Situacao() const
{
    return m_situacao->text();
}

// Only codes 2 to 5 change a colour, matching the legend: 2 is inactive (dark green), 3 is
// restriction (red), 4 is no activity (blue) and 5 is blocked (grey background). Any other code
// leaves both colours as the caller set them.
void TFrmClientesConsulta::SituationColours(int situation, QColor &foreground, QColor &background)
{
    switch (situation) {
    case 2:
        foreground = Qt::darkGreen;
        break;
    case 3:
        foreground = Qt::red;
        break;
    case 4:
        foreground = Qt::blue;
        break;
    case 5:
        background = QColor(224, 224, 224);
        break;
    default:
        break;
    }
}

void TFrmClientesConsulta::showCurrentCustomer()
{
    TMemTable *customers = Lista();
    // An empty list, or a position past the last row, blanks every label.
    const bool any = customers && !customers->IsEmpty() && !customers->Eof();
    // Each value shows as its field's FormatValue renders it, so the limits keep the field's own
    // number format.
    auto text = [&](const char *field) {
        return any ? customers->FieldByName(QString::fromLatin1(field))->FormatValue(
                         customers->FieldByName(QString::fromLatin1(field))->Value())
                   : QString();
    };
    m_observacoes->setPlainText(text("OBSERVACOES"));
    m_situacao->setText(text("CLIENTE_SITUACAO_DESCRICAO"));
    m_limiteTotal->setText(text("LIMITE_TOTAL"));
    m_limiteUtilizado->setText(text("LIMITE_UTILIZADO"));
    m_limiteDisponivel->setText(text("LIMITE_DISPONIVEL"));
}

void TFrmClientesConsulta::ClearForm()
{
    TFrmFormBaseConsultas::ClearForm();
    // Clearing empties the observations memo; it shows the current customer's again.
    showCurrentCustomer();
}

void TFrmClientesConsulta::Search()
{
    TMemTable *customers = Lista();
    const QString searchText = EdtBusca()->text();
    if (customers) {
        // The base form's filter for the search text; address owners are then added to it as
        // or-clauses.
        QString filter = GetFilter();
        if (!searchText.isEmpty()) {
            // Customers whose address holds the text are listed too.
            const QString addressFilter = BuildFilter(*m_allAddresses, searchText);
            m_allAddresses->SetFilter(addressFilter);
            m_allAddresses->SetFiltered(!addressFilter.isEmpty());
            QSet<int> owners;
            // The empty-filter guard matters: filtering was just switched off, so without it every
            // address would count as a match.
            for (int row = 0; !addressFilter.isEmpty() && row < m_allAddresses->RecordCount(); ++row)
                owners.insert(m_allAddresses->ValueAt(row, QStringLiteral("CODIGO")).toInt());
            // The address dataset is filtered only long enough to collect owner codes, then
            // unfiltered again.
            m_allAddresses->SetFiltered(false);
            QList<int> sorted(owners.begin(), owners.end());
            // Sorting makes the filter text the same for the same matches. Owners 7 and 3 give "
            // or (CLIENTE = 3) or (CLIENTE = 7)".
            std::sort(sorted.begin(), sorted.end());
            for (int owner : sorted)
                filter += QStringLiteral(" or (CLIENTE = %1)").arg(owner);
        }
        customers->SetFilter(filter);
        // An empty search lists every customer, whatever filter text was set.
        customers->SetFiltered(!searchText.isEmpty());
    }
    EdtBusca()->selectAll();
    EdtBusca()->setFocus();
    showCurrentCustomer();
}

bool TFrmClientesConsulta::SelectRecord()
{
    // Nothing is chosen without a target object or when the list has no rows.
    if (!m_cliente || !Lista() || Lista()->IsEmpty())
        return false;
    // The chosen customer's code is set on the object before m_clientes is given it and Select
    // runs.
    m_cliente->SetCliente(Lista()->FieldByName(QStringLiteral("CLIENTE"))->Value().toInt());
    m_clientes->SetObject(m_cliente);
    m_clientes->Select(true);
    return true;
}

bool TFrmClientesConsulta::OpenRecord()
{
    // Browsing: the customer form opens over the list, which stays open.
    if (AbreCadastro() && Lista() && !Lista()->IsEmpty()) {
        TFrmCadastros::FrmCliente(TTypeFormOpen::foFormNormal,
                                  Lista()->FieldByName(QStringLiteral("CLIENTE"))->Value().toInt());
        // The list takes the keyboard back, also where no window manager hands it over.
        activateWindow();
    }
    // Returns AbreCadastro even when the list was empty and no form opened.
    return AbreCadastro();
}
