/*
 * Imports the product catalogue from the back-office server into the local database, in the fixed
 * order of TCatalogueImport::Run. Most steps are described as a TImportStep (fetch, column map,
 * fill, label, per-row hook) and handed to the run's RunImportStep; pictures, stock and notices
 * write through a TRowBatch instead. Collections come first because their codes, gathered row by
 * row, decide at the end which products are made inactive. While products are written, each
 * product's surcharges are replaced, fetched either one by one or ahead of time on a pool of
 * parallel connections whose answers are consumed in the same order the products arrive.
 */
#include "CatalogueImport.h"

#include "BackOfficeConnection.h"
#include "DAOProdutos.h"
#include "DBConnection.h"
#include "DataSetVirtual.h"
#include "DbaColecoes.h"
#include "DbaProdutos.h"
#include "DbaProdutosGrades.h"
#include "DbaProdutosTabela.h"
#include "DbaTabelas.h"
#include "DbaTiposEntregasItem.h"
#include "MemField.h"
#include "ObjColecoes.h"
#include "ObjProdutos.h"
#include "ObjProdutosGrades.h"
#include "ObjProdutosTabela.h"
#include "ObjTabelas.h"
#include "ObjTiposEntregasItem.h"
#include "PxyQuiveroAdministrativo.h"
#include "QvrLibCmmFuncoes.h"
#include "RemoteCallPool.h"
#include "RowBatch.h"
#include "SyncLog.h"
#include "SyncRun.h"
#include "SyncRunReport.h"

#include <QBuffer>
#include <QImageReader>
#include <QThread>

#include <deque>
#include <memory>

namespace {

// Positions of a grade: surcharges above it are dropped, and stock is read from the columns ESGD01
// to ESGD30.
constexpr int kPosicoesGrade = 30;

std::unique_ptr<TDataSetVirtual> owned(TDataSetVirtual *rows)
{
    // Takes ownership of the dataset a client call returns, so it is freed with the owner; a null
    // pointer gives an empty owner.
    return std::unique_ptr<TDataSetVirtual>(rows);
}

QString trimmed(const TMemTable &row, const char *name)
{
    // Reads the field by name and drops surrounding spaces.
    return row.FieldByName(QLatin1String(name))->AsString().trimmed();
}

// The header of a sub-step that is not a plain upsert: to the status box only.
QString header(TSyncRun &run, const QString &text, int count)
{
    const QString line = text.arg(count);
    run.Report().AddStatusLine(line);
    return line;
}

int count(const std::unique_ptr<TDataSetVirtual> &rows)
{
    // A missing dataset counts as zero rows, so callers need no null check before counting.
    return rows ? rows->RecordCount() : 0;
}

// Whether Base64 text holds a picture the program can show; text that is no picture
// would only fail later, on screen.
bool isPicture(const QString &base64)
{
    QByteArray encoded = base64.toLatin1();
    // Line breaks are removed first, since strict decoding would reject them.
    encoded.replace("\r", "").replace("\n", "");
    QByteArray::FromBase64Result decoded
        = QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
    // Text that fails strict Base64 decoding, or decodes to nothing, is no picture.
    if (!decoded || decoded.decoded.isEmpty())
        return false;
    QBuffer buffer(&decoded.decoded);
    buffer.open(QIODevice::ReadOnly);
    // The format is detected from the bytes' content; content of no known format gives an empty
    // name.
    return !QImageReader::imageFormat(&buffer).isEmpty();
}

class TCatalogueImport {
    // Surcharges asked for ahead of their product's row.
    struct TSurcharge {
        QString produto;
        int ticket = 0;
        // Shared by the queue entry and the task on the pool's thread, which fills it; the queue
        // keeps it until the product's turn comes.
        std::shared_ptr<std::unique_ptr<TDataSetVirtual>> rows;
    };

public:
    explicit TCatalogueImport(TSyncRun &run)
        : m_run(run)
    {
    }

    void Run()
    {
        // Collections run first because their AfterRow fills the list that inativar uses at the
        // end.
        colecoes();
        tabelas();
        produtos();
        imagens();
        m_run.Connection().RestartConnDSAdm();
        grades();
        m_run.Connection().RestartConnDSAdm();
        precos();
        m_run.Connection().RestartConnDSAdm();
        estoques();
        inativar();
        avisos();
    }

private:
    TDBConnection &connection() { return m_run.Connection(); }

    void colecoes()
    {
        TObjColecoes colecao;
        TDbaColecoes table;
        TImportStep step;
        step.Fetch = [this] {
            TQvrSrvDbaQvrAdmColecoesClient client(connection().GetDbxQuiveroDSAdm(), false);
            client.SetUsuarioLogado(m_run.CodigoUsuario());
            auto rows = owned(client.GetColecoes());
            client.Close();
            return rows;
        };
        step.Header = QStringLiteral("Importando \"%1\" Coleções...");
        step.Record = &colecao;
        step.Table = &table;
        // Taken by position: the server names these columns differently from ours.
        step.Fill = [](const TMemTable &row, TObjBase &record) {
            // The first four columns are copied by index into the record's first four values.
            for (int column = 0; column < 4; ++column)
                record.SetValue(column, row.Field(column)->Value());
        };
        step.Label = [](const TObjBase &record) -> QString {
            return QStringLiteral("Coleção: %1").arg(static_cast<const TObjColecoes &>(record).GetColecao());
        };
        step.AfterRow = [this](const TObjBase &record, bool) {
            const int code = static_cast<const TObjColecoes &>(record).GetColecao();
            // Codes are joined with commas in arrival order: collections 3 then 7 give "3,7".
            m_colecoes += (m_colecoes.isEmpty() ? QString() : QStringLiteral(",")) + QString::number(code);
        };
        m_run.RunImportStep(step);
    }

    void tabelas()
    {
        TObjTabelas tabela;
        TDbaTabelas table;
        TImportStep step;
        step.Fetch = [this] {
            TQvrSrvDbaQvrAdmTabelasClient client(connection().GetDbxQuiveroDSAdm(), false);
            client.SetUsuarioLogado(m_run.CodigoUsuario());
            // Only the connection's price table is asked for.
            auto rows = owned(client.GetTabelas(connection().PriceTable()));
            client.Close();
            return rows;
        };
        step.Header = QStringLiteral("Importando \"%1\" Tabelas...");
        step.Record = &tabela;
        step.Table = &table;
        step.Columns = { { QStringLiteral("TABELA"), 0 }, { QStringLiteral("DESCRICAO"), 1 } };
        step.Label = [](const TObjBase &record) -> QString {
            return QStringLiteral("Tabela: %1").arg(static_cast<const TObjTabelas &>(record).GetTabela());
        };
        m_run.RunImportStep(step);
    }

    void produtos()
    {
        TObjProdutos produto;
        TDbaProdutos table;
        TImportStep step;
        // The step is captured by reference: the lambda runs inside RunImportStep, while step
        // still lives.
        step.Fetch = [this, &step] {
            TQvrSrvDbaQvrAdmProdutosClient client(connection().GetDbxQuiveroDSAdm(), false);
            client.SetUsuarioLogado(m_run.CodigoUsuario());
            auto rows = owned(client.GetProdutos(m_run.DataUpdate()));
            client.Close();
            // The products whose surcharges will be asked for, in that order: those
            // that reach AfterRow.
            m_surchargeCodes.clear();
            // The list is built once, right after the fetch and before any row is written, so the
            // pool can be asked ahead from the first product on.
            for (int row = 0; row < count(rows); ++row) {
                if (RowCopies(step, *rows, row))
                    m_surchargeCodes << rows->ValueAt(row, QStringLiteral("PRODUTO")).toString().trimmed();
            }
            return rows;
        };
        step.Header = QStringLiteral("Importando \"%1\" Produtos...");
        step.Record = &produto;
        step.Table = &table;
        step.Columns = { { QStringLiteral("DESCRICAO"), 1 }, { QStringLiteral("UNIDADE"), 2 },
            { QStringLiteral("GRADE"), 3 }, { QStringLiteral("COLECAO"), 4 }, { QStringLiteral("REFERENCIA"), 5 },
            { QStringLiteral("CODIGO_COR"), 6 }, { QStringLiteral("DESCRICAO_COR"), 7 },
            { QStringLiteral("GERENCIA_ESTOQUE"), 10 }, { QStringLiteral("TIPO_ENTREGA_ITEM"), 11 } };
        // Set by Fill to the row being imported, so AfterRow can read that row's delivery-item
        // columns.
        const TMemTable *current = nullptr;
        step.Fill = [&current](const TMemTable &row, TObjBase &record) {
            current = &row;
            auto &p = static_cast<TObjProdutos &>(record);
            p.SetProduto(trimmed(row, "PRODUTO"));
            p.SetReferenciaBase(
                TQvrLibCmmFuncoes::ToBoolSToSml(row.FieldByName(QStringLiteral("REFERENCIA_BASE"))->AsString()));
            p.SetAtivo(TQvrLibCmmFuncoes::ToBoolSToSml(row.FieldByName(QStringLiteral("ATIVO"))->AsString()));
        };
        step.Label = [](const TObjBase &record) -> QString {
            return QStringLiteral("Produto: ") + static_cast<const TObjProdutos &>(record).GetProduto();
        };
        step.AfterRow = [this, &current](const TObjBase &record, bool) {
            const auto &p = static_cast<const TObjProdutos &>(record);
            acrescimos(p.GetProduto());
            // The delivery item is upserted only for products whose delivery type is above zero.
            if (current && p.GetTipoEntrega() > 0)
                tipoEntregaItem(*current);
        };
        // With one call at a time there is no pool, and surcharges are fetched one by one on the
        // run's connection.
        if (m_run.ParallelCalls > 1)
            m_pool = std::make_unique<TRemoteCallPool>(*connection().GetDbxQuiveroDSAdm(), m_run.ParallelCalls);
        m_run.RunImportStep(step);
        // Ending the pool joins its threads; the queue and counter are then reset so nothing of
        // this step is left for a later one.
        m_pool.reset();
        m_surcharges.clear();
        m_asked = 0;
    }

    static std::unique_ptr<TDataSetVirtual> fetchAcrescimos(TBackOfficeConnection &connection, const QString &produto)
    {
        // Uses whichever connection it is given, so the same call serves the run's connection and
        // a pool worker's.
        TQvrSrvDbaQvrAdmProdutosGradesClient client(&connection, false);
        return owned(client.GetProdutoGradesAcresc(produto));
    }

    // Asks the pool for the surcharges of the products up to a few rows ahead.
    void askAhead(qsizetype upTo)
    {
        QThread *home = m_pool->Home();
        // Submits products from the next unasked one up to, but not including, index upTo, never
        // past the end of the list.
        while (m_asked < m_surchargeCodes.size() && m_asked < upTo) {
            const QString produto = m_surchargeCodes.at(m_asked++);
            auto rows = std::make_shared<std::unique_ptr<TDataSetVirtual>>();
            // The task runs on a pool thread; the dataset is moved to the importing thread so it
            // can be read and freed there.
            const int ticket = m_pool->Submit([produto, rows, home](TBackOfficeConnection &connection) {
                *rows = fetchAcrescimos(connection, produto);
                if (*rows)
                    (*rows)->moveToThread(home);
            });
            // Queued in submission order, which is the order the products reach AfterRow.
            m_surcharges.push_back({ produto, ticket, rows });
        }
    }

    std::unique_ptr<TDataSetVirtual> surcharges(const QString &produto)
    {
        if (m_pool) {
            // Keeps up to twice the pool's connections asked ahead: with 3 connections, 6 asked
            // and 2 queued, upTo is 6 + 6 − 2 = 10, so 4 more are submitted and 6 wait.
            askAhead(m_asked + 2 * m_pool->Connections() - qsizetype(m_surcharges.size()));
            // Taken from the pool only when the queue's front is this very product; otherwise it
            // is fetched directly on the run's connection.
            if (!m_surcharges.empty() && m_surcharges.front().produto == produto) {
                TSurcharge next = std::move(m_surcharges.front());
                m_surcharges.pop_front();
                // Blocks until the task behind this ticket has filled the slot.
                m_pool->Wait(next.ticket);
                return std::move(*next.rows);
            }
        }
        return fetchAcrescimos(*connection().GetDbxQuiveroDSAdm(), produto);
    }

    // The product's surcharges as the server has them now, none included.
    void acrescimos(const QString &produto)
    {
        std::unique_ptr<TDataSetVirtual> rows = surcharges(produto);
        // Fetched before the old surcharges are deleted; an empty answer leaves the product with
        // none.
        TDAOProdutos::ExcluirAcrescimo(produto);
        if (count(rows) == 0)
            return;
        TMemField *codigo = rows->FieldByName(QStringLiteral("CODIGO_PRODUTO"));
        TMemField *posicao = rows->FieldByName(QStringLiteral("POSICAO_GRADE"));
        TMemField *tabela = rows->FieldByName(QStringLiteral("CODIGO_TABELA"));
        TMemField *valor = rows->FieldByName(QStringLiteral("VALOR_ACRESCIMO"));
        for (rows->First(); !rows->Eof(); rows->Next()) {
            // A grade has 30 positions: anything beyond is no size of it.
            if (posicao->AsInteger() > kPosicoesGrade)
                continue;
            TDAOProdutos::SetAcrescimo(
                codigo->AsString().trimmed(), posicao->AsInteger(), tabela->AsInteger(), valor->AsFloat());
        }
    }

    void tipoEntregaItem(const TMemTable &row)
    {
        TObjTiposEntregasItem item;
        TDbaTiposEntregasItem table;
        table.SetObject(&item);
        item.SetTipoEntregaItem(row.FieldByName(QStringLiteral("TIPO_ENTREGA_ITEM"))->AsInteger());
        // Select looks the item up by its code; its answer chooses between update and insert
        // below.
        const bool found = table.Select(false);
        // Description and days are set after the lookup, so the written row carries the server's
        // values in both cases.
        item.SetTeitemDescricao(row.FieldByName(QStringLiteral("TEITEM_DESCRICAO"))->AsString());
        item.SetTeitemDiasEntrega(row.FieldByName(QStringLiteral("TEITEM_DIAS_ENTREGA"))->AsInteger());
        if (found)
            table.Update();
        else
            table.Insert();
    }

    void imagens()
    {
        std::unique_ptr<TDataSetVirtual> rows;
        m_run.Report().SetStatusText(QStringLiteral("Filtrando Dados do Servidor. Aguarde..."));
        {
            TQvrSrvDbaQvrAdmProdutosClient client(connection().GetDbxQuiveroDSAdm(), false);
            client.SetUsuarioLogado(m_run.CodigoUsuario());
            rows = owned(client.GetProdutosImagens(m_run.DataUpdate()));
            client.Close();
        }
        // The header is shown with the count even when it is zero.
        const int n = count(rows);
        header(m_run, QStringLiteral("Importando \"%1\" Imagems Produtos..."), n);
        if (n > 0) {
            TMemField *produto = rows->FieldByName(QStringLiteral("PRODUTO"));
            TMemField *imagem = rows->FieldByName(QStringLiteral("IMAGEM144X144"));
            TRowBatch batch(connection());
            int i = 0;
            for (rows->First(); !rows->Eof(); rows->Next()) {
                const QString code = produto->AsString().trimmed();
                const QString picture = imagem->AsString().trimmed();
                // Empty text and text that is no picture are skipped, yet the counter still
                // advances for them.
                if (!picture.isEmpty() && isPicture(picture))
                    batch.Row([&] { return TDAOProdutos::ImagemProduto(code, picture); });
                // Progress reads like "Produto: 123  (5/40)".
                m_run.Report().SetStatusText(QStringLiteral("Produto: %1  (%2/%3)").arg(code).arg(++i).arg(n));
            }
            batch.Commit();
        }
        // Counts as one step of progress even when no picture came.
        m_run.Report().StepProgress();
    }

    void grades()
    {
        TObjProdutosGrades grade;
        TDbaProdutosGrades table;
        TImportStep step;
        step.Fetch = [this] {
            TQvrSrvDbaQvrAdmProdutosGradesClient client(connection().GetDbxQuiveroDSAdm(), false);
            client.SetUsuarioLogado(m_run.CodigoUsuario());
            auto rows = owned(client.GetProdutoGrades(m_run.DataUpdate()));
            client.Close();
            return rows;
        };
        step.Header = QStringLiteral("Importando \"%1\" Grades/Tamanhos Produtos...");
        step.Record = &grade;
        step.Table = &table;
        step.Columns
            = { { QStringLiteral("PRODUTO"), 0 }, { QStringLiteral("GRADE"), 1 }, { QStringLiteral("TAMANHO"), 2 } };
        step.Label = [](const TObjBase &record) -> QString {
            const auto &g = static_cast<const TObjProdutosGrades &>(record);
            return QStringLiteral("Grade/Tamanho Produto: ") + g.GetProduto() + QLatin1Char('/') + g.GetTamanho();
        };
        m_run.RunImportStep(step);
    }

    void precos()
    {
        TObjProdutosTabela preco;
        TDbaProdutosTabela table;
        TImportStep step;
        step.Fetch = [this] {
            TQvrSrvDbaQvrAdmProdutosTabelasClient client(connection().GetDbxQuiveroDSAdm(), false);
            client.SetUsuarioLogado(m_run.CodigoUsuario());
            // Limited to the connection's price table and to changes since the run's update date.
            auto rows = owned(client.GetProdutosTabelas(connection().PriceTable(), m_run.DataUpdate()));
            client.Close();
            return rows;
        };
        step.Header = QStringLiteral("Importando \"%1\" Tabela de Preços Produtos...");
        step.Record = &preco;
        step.Table = &table;
        step.Columns
            = { { QStringLiteral("PRODUTO"), 0 }, { QStringLiteral("TABELA"), 1 }, { QStringLiteral("VALOR"), 2 } };
        step.Label = [](const TObjBase &record) -> QString {
            const auto &p = static_cast<const TObjProdutosTabela &>(record);
            return QStringLiteral("Tabela de Preço Produto: %1/%2").arg(p.GetProduto()).arg(p.GetTabela());
        };
        m_run.RunImportStep(step);
    }

    void estoques()
    {
        m_run.Report().SetStatusText(QStringLiteral("Filtrando Dados do Servidor. Aguarde..."));
        std::unique_ptr<TDataSetVirtual> rows;
        {
            TQvrSrvDbaQvrAdmProdutosEstoquesClient client(connection().GetDbxQuiveroDSAdm(), false);
            client.SetUsuarioLogado(m_run.CodigoUsuario());
            rows = owned(client.GetProdutoEstoques(m_run.DataUpdate()));
        }
        const int n = count(rows);
        header(m_run, QStringLiteral("Importando \"%1\" Estoque dos Produtos..."), n);
        TRowBatch batch(connection());
        // On a full update all stock is deleted first, as the batch's first row.
        if (m_run.Options.AtualizaTodos)
            batch.Row([] { return TDAOProdutos::ExcluirEstoqueTotal(); });
        if (n > 0) {
            TMemField *produto = rows->FieldByName(QStringLiteral("CODIGO_PRODUTO"));
            TMemField *filial = rows->FieldByName(QStringLiteral("CODIGO_FILIAL"));
            TMemField *saldo = rows->FieldByName(QStringLiteral("SALDO_ESTOQUE"));
            std::vector<TMemField *> posicoes;
            for (int posicao = 1; posicao <= kPosicoesGrade; ++posicao)
                posicoes.push_back(rows->FieldByName(QStringLiteral("ESGD%1").arg(posicao, 2, 10, QLatin1Char('0'))));
            for (rows->First(); !rows->Eof(); rows->Next()) {
                const QString code = produto->AsString().trimmed();
                const int branch = filial->AsInteger();
                // One product and branch is replaced whole or not at all.
                batch.Row([&] {
                    // Delete, total and positions are chained: the first failure skips the rest
                    // and the row reports failure.
                    bool done = TDAOProdutos::ExcluirEstoque(code, branch);
                    const double total = saldo->AsFloat();
                    // The total goes to position 0, and a negative total is stored as zero.
                    done = done && TDAOProdutos::SalvarEstoque(code, 0, branch, total > 0 ? total : 0);
                    for (int posicao = 1; done && posicao <= kPosicoesGrade; ++posicao) {
                        const double value = posicoes.at(size_t(posicao - 1))->AsFloat();
                        // Only positive quantities are written; a position at zero or below gets
                        // no row.
                        if (value > 0)
                            done = TDAOProdutos::SalvarEstoque(code, posicao, branch, value);
                    }
                    return done;
                });
                m_run.Report().SetStatusText(QStringLiteral("Estoque do Produto: ") + code);
            }
        }
        batch.Commit();
    }

    void inativar()
    {
        const QString text = QStringLiteral("Atualizando Coleções Inativas");
        m_run.Report().SetStatusText(text);
        m_run.Log().Add(text);
        // No collection received says nothing about which are over.
        if (!m_colecoes.isEmpty())
            TDAOProdutos::InativarProdutos(m_colecoes);
    }

    void avisos()
    {
        std::unique_ptr<TDataSetVirtual> rows;
        {
            TQvrSrvDbaQvrAdmProdutosClient client(connection().GetDbxQuiveroDSAdm(), false);
            client.SetUsuarioLogado(m_run.CodigoUsuario());
            rows = owned(client.GetAvisos());
            client.Close();
        }
        // No notices: nothing is written and no batch is opened.
        if (count(rows) == 0)
            return;
        TRowBatch batch(connection());
        for (rows->First(); !rows->Eof(); rows->Next()) {
            const TMemTable &row = *rows;
            batch.Row([&] {
                // Columns are taken by position, 0 to 6, not by name.
                return TDAOProdutos::Aviso(row.Field(0)->AsInteger(), row.Field(1)->AsString(),
                    row.Field(2)->AsString(), row.Field(3)->AsDateTime(), row.Field(4)->AsDateTime(),
                    row.Field(5)->AsString().trimmed(), row.Field(6)->AsInteger());
            });
        }
        batch.Commit();
    }

    TSyncRun &m_run;
    // Comma-separated codes of the collections received in this run.
    QString m_colecoes;
    // Product codes whose surcharges will be consumed, in consumption order.
    QStringList m_surchargeCodes;
    // Index in m_surchargeCodes of the next product to submit to the pool.
    qsizetype m_asked = 0;
    // Surcharges submitted and not yet consumed, oldest first.
    std::deque<TSurcharge> m_surcharges;
    // Declared after what its calls fill: it ends (its threads joined) first.
    std::unique_ptr<TRemoteCallPool> m_pool; // none: surcharges asked for on the run's connection
};

} // namespace

void ImportProdutos(TSyncRun &run)
{
    // A fresh importer per call, so no collection list or queue is carried from one run to
    // another.
    TCatalogueImport(run).Run();
}
