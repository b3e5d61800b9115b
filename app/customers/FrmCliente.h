#pragma once

#include "FrmFormBaseCadastro.h"

#include <QUrl>

#include <memory>

namespace Ui {
class TFrmCliente;
}
class QLabel;
class QLineEdit;
class TDataSetModel;
class TDataSetVirtual;
class TDbaClientes;
class TDbaCommon;
class TDbaEnderecos;
class TDbaTelefones;
class TObjClientes;
class TObjEnderecos;
class TObjTelefones;

// Customer maintenance: documents, names, contact, three phones, three addresses,
// what the back office knows of the customer and its overdue receivables.
class TFrmCliente : public TFrmFormBaseCadastro {
    Q_OBJECT
public:
    explicit TFrmCliente(QWidget *parent = nullptr);
    ~TFrmCliente() override;

    void ClearForm() override;
    bool SaveRecord() override;
    bool DeleteRecord() override;
    bool LoadRecord() override;
    void ShowRecord() override;
    void NewRecord() override;

    // Every required field, in screen order; each failure is shown and focused.
    bool ValidateRequiredFields();
    // The check digits of the CPF or CNPJ, by person type.
    bool ValidateDocument();
    void LoadPhone(int ATipo);
    void LoadAddress(int ATipo);
    void LoadOverdueReceivables();

    // The code of the customer saved last by this window (0 while none was saved).
    qint64 CodigoSalvo() const { return FCodigoSalvo; }
    // What a social button opens for the typed text: a profile name on the network's
    // address, or a typed http/https address; empty (refused) for anything else.
    static QUrl SocialAddress(const QString &ABaseUrl, const QString &ATyped);

    Ui::TFrmCliente *Controls() const { return ui.get(); }

protected:
    void Consult() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The controls of one address page.
    struct TAddressControls {
        int Tipo;
        QLineEdit *Cep, *Lograd, *Numero, *Complem, *Bairro, *Cidade, *UF;
        QLabel *LabLograd, *LabNumero, *LabBairro, *LabCidade, *LabUF;
    };

    void applyDocumentMask();
    // Leaving the document field: a document of another customer or wrong check digits keep the focus there.
    bool checkDocumentOnLeave();
    bool isDocumentOfAnotherCustomer();
    // An error about a field: its page comes to the front, then the message, then the field gets the focus.
    void failField(QWidget *field, const QString &message);
    // CEP, then street to state of an address page; first failure only.
    bool validateAddress(const TAddressControls &address);
    bool writePhone(int ATipo, int ACodigo, QLineEdit *ddd, QLineEdit *numero);
    bool writeAddress(const TAddressControls &address, int ACodigo, bool AInsert);
    bool deleteOwned(int ACodigo);
    void focusMainCep();
    void openSocial(const QString &ABaseUrl, QLineEdit *edit, const QLabel *label);
    const TAddressControls &address(int ATipo) const;

    std::unique_ptr<Ui::TFrmCliente> ui;
    std::unique_ptr<TDbaCommon> m_common;
    std::unique_ptr<TDbaClientes> m_clientes;
    std::unique_ptr<TDbaTelefones> m_telefones;
    std::unique_ptr<TDbaEnderecos> m_enderecos;
    std::unique_ptr<TObjClientes> FCliente;
    std::unique_ptr<TObjTelefones> FTelefone;
    std::unique_ptr<TObjEnderecos> FEndereco;
    std::unique_ptr<TDataSetVirtual> m_receberVencidos;
    TDataSetModel *m_receberModel;
    QList<TAddressControls> m_addresses;
    qint64 FCodigoSalvo = 0;
};
