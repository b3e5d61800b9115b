#pragma once

#include "FrmFormBaseConsultas.h"

#include <memory>

class QCheckBox;
class QLabel;
class TDataSetModel;
class TDataSetVirtual;
class TObjProdutos;
struct TTableDef;

// Product lookup with the prices, sizes, collection and picture of the current product.
class TFrmProdutosConsulta : public TFrmFormBaseConsultas
{
    Q_OBJECT
public:
    explicit TFrmProdutosConsulta(QWidget *parent = nullptr);
    ~TFrmProdutosConsulta() override;

    void SetProduto(TObjProdutos *Obj) { m_produto = Obj; }
    // Reloads the list with the states of "Inativos" and "Listar Variações".
    void LoadProducts();
    void Search() override;

    QCheckBox *CbkInativos() const { return m_inativos; }
    QCheckBox *CbkVariacoes() const { return m_variacoes; }
    TMemTable *Precos() const;
    TMemTable *Tamanhos() const;
    TMemTable *Colecao() const;
    bool HasPicture() const;

protected:
    bool SelectRecord() override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void showCurrentProduct();
    void fitDescriptionColumn();
    // The rows of a detail table whose key column holds the current product's value.
    static void loadDetail(TDataSetVirtual &detail, const TTableDef &table, const QString &column, const QVariant &value,
                           const QString &order);

    std::shared_ptr<TDataSetVirtual> m_pricesData;
    std::shared_ptr<TDataSetVirtual> m_sizesData;
    std::shared_ptr<TDataSetVirtual> m_collectionData;
    TDataSetModel *m_pricesModel;
    TDataSetModel *m_sizesModel;
    TDataSetModel *m_collectionModel;
    QCheckBox *m_inativos;
    QCheckBox *m_variacoes;
    QLabel *m_picture;
    TObjProdutos *m_produto = nullptr;
};
