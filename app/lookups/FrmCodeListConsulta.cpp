/*
 * One lookup form serves several small code/description tables. The constructor takes the caption,
 * the table accessor and the grid columns, then lists the table sorted by DESCRICAO. SelectRecord
 * copies the current row's code and description into the record given by SetRecord. The three
 * subclasses only choose the table, the caption and the column headers.
 */
#include "FrmCodeListConsulta.h"

#include "DataSetVirtual.h"
#include "DbaCondicoesPagamento.h"
#include "DbaTabelas.h"
#include "DbaTipoCobranca.h"
#include "MemField.h"

#include <QTableView>

TFrmCodeListConsulta::TFrmCodeListConsulta(const QString &caption, std::unique_ptr<TDbaPersistBase> table,
                                           const QList<TDataSetColumn> &columns, QWidget *parent)
    : TFrmFormBaseConsultas(parent)
    , m_table(std::move(table))
{
    setWindowTitle(caption);
    Model()->SetColumns(columns);
    SetLista(m_table->ListCds());
    SortBy(QStringLiteral("DESCRICAO"));
    // Column 1 is the description in each column list the subclasses pass, so it gets the wide
    // column.
    DbgConsultas()->setColumnWidth(1, 420);
    Initialize();
    FixFormSize();
}

TFrmCodeListConsulta::~TFrmCodeListConsulta() = default;

bool TFrmCodeListConsulta::SelectRecord()
{
    // With no record to fill or no rows, nothing is chosen and false is returned.
    if (!m_record || !Lista() || Lista()->IsEmpty())
        return false;
    // Code and description are the first two columns of these tables.
    m_record->SetValue(0, Lista()->Field(0)->Value());
    // The description is read by name but the code by position, because the code column's name
    // differs per table: COND_PGTO, TIPO_COBRANCA, TABELA.
    m_record->SetValue(1, Lista()->FieldByName(QStringLiteral("DESCRICAO"))->Value());
    return true;
}

TFrmCondicaoPagamentoConsulta::TFrmCondicaoPagamentoConsulta(QWidget *parent)
    : TFrmCodeListConsulta(QStringLiteral("Condições de Pagamento"), std::make_unique<TDbaCondicoesPagamento>(),
                           {{QStringLiteral("COND_PGTO"), QStringLiteral("Código")},
                            {QStringLiteral("DESCRICAO"), QStringLiteral("Condição de Pagamento")}},
                           parent)
{
}

TFrmTiposCobrancaConsulta::TFrmTiposCobrancaConsulta(QWidget *parent)
    : TFrmCodeListConsulta(QStringLiteral("Tipos de Cobrança"), std::make_unique<TDbaTipoCobranca>(),
                           {{QStringLiteral("TIPO_COBRANCA"), QStringLiteral("Código")},
                            {QStringLiteral("DESCRICAO"), QStringLiteral("Descrição")}},
                           parent)
{
}

TFrmTabelasConsulta::TFrmTabelasConsulta(QWidget *parent)
    : TFrmCodeListConsulta(QStringLiteral("Tabelas de Preços"), std::make_unique<TDbaTabelas>(),
                           {{QStringLiteral("TABELA"), QStringLiteral("Código")},
                            {QStringLiteral("DESCRICAO"), QStringLiteral("Descrição")}},
                           parent)
{
}
