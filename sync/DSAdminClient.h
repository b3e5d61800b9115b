#pragma once

#include "ServerMethod.h"

#include <QString>
#include <QStringView>
#include <QVariantList>

#include <memory>
#include <vector>

class TBackOfficeConnection;
class TServerMethodCommand;

// Base of the back-office client classes, one per server class. Every method goes
// through one generic path: its command is made on its first call, kept, and
// reused by the later ones; freeing the client frees its commands and the results
// they still own.
class TDSAdminClient
{
public:
    virtual ~TDSAdminClient();
    TDSAdminClient(const TDSAdminClient &) = delete;
    TDSAdminClient &operator=(const TDSAdminClient &) = delete;

    TBackOfficeConnection *DBXConnection() const { return m_connection; }
    bool InstanceOwner() const { return m_instanceOwner; }
    QString ServerClass() const { return m_serverClass; }
    // The command of a method; nullptr until its first call.
    const TServerMethodCommand *CommandOf(QStringView method) const;

protected:
    TDSAdminClient(const QString &serverClass, TBackOfficeConnection *ADBXConnection, bool AInstanceOwner);

    // Calls the method with its inputs in declaration order; the result is read
    // from the returned command.
    TServerMethodCommand &Execute(QStringView method, const QVariantList &inputs = {});

    // Methods that many server classes share; each client publishes those its
    // server class has.
    void AfterConstruction();
    void Default();
    void Close();
    void SetWhere(bool Value);
    QString GetMensagem();
    void SetUsuarioLogado(int Value);

private:
    QString m_serverClass;
    TBackOfficeConnection *m_connection;
    bool m_instanceOwner;
    std::vector<const TServerMethod *> m_methods;
    std::vector<std::unique_ptr<TServerMethodCommand>> m_commands; // parallel to m_methods
};
