#pragma once

#include "DbaPersistBase.h"

#include <QString>

#include <memory>

class QObject;
class TDataSetVirtual;

// Queries and bulk writes on branches, receivables, order status and quotes,
// and the encoding of the stored e-mail password. Database errors of reads and
// writes alike reach the caller as TDatabaseError (the writes rolled back).
class TDbaCommon : public TDbaPersistBase {
public:
    TDbaCommon();

    // The active branches ordered by number, owned by AOwner (by the caller when
    // AOwner is null). With AAll a first row "ALL" / 0 / "<Selecionar>" stands
    // for every branch.
    TDataSetVirtual *GetFiliais(QObject *AOwner, bool AAll);
    // Moves the orders of the placeholder branch to ACnpjFilial and deletes the
    // placeholder, in two transactions. False, and nothing happens, for a blank CNPJ.
    bool SetPedidosFilial(const QString &ACnpjFilial);
    // The local customer code of a back-office customer code; 0 when none.
    int GetCodigoCliente(int AQvrAdmCliente);
    // The customer's receivables by due date.
    std::unique_ptr<TDataSetVirtual> GetReceberVencidos(int ACliente);
    // "Titulo(s) Vencidos:" and one line per receivable.
    QString GetReceberVencidosMsg(int ACliente);
    // Deletes every receivable.
    void SetDeleteReceber();
    // The order's status history, ordered by status.
    std::unique_ptr<TDataSetVirtual> GetStatusPedido(int APedido);
    // Writes the back-office order number and status into the local order AOrcamento.
    void SetStatusPedido(int AOrcamento, int APedido, int AStatus);
    // The back-office quote numbers of the orders, comma separated; with ATodos
    // false only those of orders still in progress.
    QString GetListaOrcamentos(bool ATodos);
    // The local order of a back-office quote number; -1 when none.
    int GetPedidoRep(int AOrcamento);

    // The key text of the e-mail password, from the settings file.
    static QString GetKeyCfgEmail();
    // Base64 (76-character lines) of Key followed by S.
    static QString Encrypt(const QString &S, const QString &Key);
    // S decoded with every Key removed; empty when S is not Base64 of UTF-8 text.
    static QString Decrypt(const QString &S, const QString &Key);

    // The branch that orders carry until the real branches arrive.
    static QString FilialPadrao() { return QStringLiteral("99.999.999/0001-91"); }

private:
    // One statement in its own transaction; TDatabaseError with the engine's text when it fails.
    void write(const QString &sql, const QVariantList &values = {});
};
