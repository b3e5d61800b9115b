#pragma once

#include "FrmFormBaseConsultas.h"

#include <memory>

class QLabel;
class QPlainTextEdit;
class QTableView;
class TDataSetModel;
class TDataSetVirtual;
class TDbaClientes;
class TDbaEnderecos;
class TDbaTelefones;
class TObjClientes;

// Customer lookup with phones, addresses, remarks, situation and limits of the
// current customer; the search also finds customers by their addresses.
class TFrmClientesConsulta : public TFrmFormBaseConsultas
{
    Q_OBJECT
public:
    explicit TFrmClientesConsulta(QWidget *parent = nullptr);
    ~TFrmClientesConsulta() override;

    void SetCliente(TObjClientes *Obj) { m_cliente = Obj; }
    void ClearForm() override;
    void Search() override;

    TMemTable *Telefones() const;
    TMemTable *Enderecos() const;
    QString Situacao() const;
    // Text and background colours of a row, by the customer's situation.
    static void SituationColours(int situation, QColor &foreground, QColor &background);

protected:
    bool SelectRecord() override;
    bool OpenRecord() override;

private:
    void showCurrentCustomer();

    std::unique_ptr<TDbaClientes> m_clientes;
    std::unique_ptr<TDbaTelefones> m_telefones;
    std::unique_ptr<TDbaEnderecos> m_enderecos;
    std::unique_ptr<TDbaEnderecos> m_todosEnderecos;
    std::shared_ptr<TDataSetVirtual> m_phonesData;
    std::shared_ptr<TDataSetVirtual> m_addressesData;
    std::shared_ptr<TDataSetVirtual> m_allAddresses;
    TDataSetModel *m_phonesModel;
    TDataSetModel *m_addressesModel;
    QPlainTextEdit *m_observacoes;
    QLabel *m_situacao;
    QLabel *m_limiteTotal;
    QLabel *m_limiteUtilizado;
    QLabel *m_limiteDisponivel;
    TObjClientes *m_cliente = nullptr;
};
