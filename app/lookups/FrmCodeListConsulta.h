#pragma once

#include "DataSetModel.h"
#include "FrmFormBaseConsultas.h"

#include <memory>

class TDbaPersistBase;
class TObjBase;

// A lookup of a small code/description table (payment conditions, billing
// types, price tables): it hands the chosen code and description back.
class TFrmCodeListConsulta : public TFrmFormBaseConsultas
{
    Q_OBJECT
public:
    TFrmCodeListConsulta(const QString &caption, std::unique_ptr<TDbaPersistBase> table,
                         const QList<TDataSetColumn> &columns, QWidget *parent = nullptr);
    ~TFrmCodeListConsulta() override;

    // The record that receives the choice (none: browse only).
    void SetRecord(TObjBase *record) { m_record = record; }

protected:
    bool SelectRecord() override;

private:
    std::unique_ptr<TDbaPersistBase> m_table;
    TObjBase *m_record = nullptr;
};

class TFrmCondicaoPagamentoConsulta : public TFrmCodeListConsulta
{
    Q_OBJECT
public:
    explicit TFrmCondicaoPagamentoConsulta(QWidget *parent = nullptr);
    void SetCondPgto(TObjBase *Obj) { SetRecord(Obj); }
};

class TFrmTiposCobrancaConsulta : public TFrmCodeListConsulta
{
    Q_OBJECT
public:
    explicit TFrmTiposCobrancaConsulta(QWidget *parent = nullptr);
    void SetTipoCobranca(TObjBase *Obj) { SetRecord(Obj); }
};

class TFrmTabelasConsulta : public TFrmCodeListConsulta
{
    Q_OBJECT
public:
    explicit TFrmTabelasConsulta(QWidget *parent = nullptr);
    void SetTabela(TObjBase *Obj) { SetRecord(Obj); }
};
