#pragma once

#include "DbaPersistBase.h"
#include "ObjClientes.h"

class TDbaClientes : public TDbaPersistBase
{
public:
    TDbaClientes();

    // By code, or by document when the code is negative (how the synchronization
    // matches a customer received from the server). Finding a row always puts its
    // code into the record, also when IsSetObject is false.
    bool Select(bool IsSetObject = true) override;
    // The customers with the description of their situation (CLIENTE_SITUACAO_DESCRICAO).
    std::unique_ptr<QSqlQuery> List() override;
    std::shared_ptr<TDataSetVirtual> ListCds() override;

    void UpdateClienteQvrAdm(int Cliente, int QvrAdmCliente);
    // Whether another customer already has this document; the message names the one
    // with the highest code.
    bool IsClienteCnpjCpf(int ACliente, const QString &ACnpjCpf);
    bool IsClienteCnpjCpf(const QString &ACliente, const QString &ACnpjCpf);
};
