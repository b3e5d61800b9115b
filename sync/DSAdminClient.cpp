/*
 * Implements the shared call path of the back-office clients. The constructor takes the server
 * class's method list from the catalog and sizes an equally long vector of empty command slots.
 * Execute matches a method by name, fills its slot on first use and runs it. The shared wrappers
 * are Execute with a fixed method name.
 */
#include "DSAdminClient.h"

#include "ServerMethodCatalog.h"
#include "ServerMethodCommand.h"

#include <stdexcept>

TDSAdminClient::TDSAdminClient(const QString &serverClass, TBackOfficeConnection *ADBXConnection, bool AInstanceOwner)
    : m_serverClass(serverClass)
    , m_connection(ADBXConnection)
    , m_instanceOwner(AInstanceOwner)
    , m_methods(TServerMethodCatalog::OfClass(serverClass))
{
    // Both checks throw before any command exists, so a failed construction leaves nothing behind
    // to free.
    if (!m_connection)
        throw std::invalid_argument("a back-office client needs a connection");
    if (m_methods.empty())
        throw std::invalid_argument("unknown server class " + serverClass.toStdString());
    m_commands.resize(m_methods.size());
}

TDSAdminClient::~TDSAdminClient() = default;

const TServerMethodCommand *TDSAdminClient::CommandOf(QStringView method) const
{
    // Returns nullptr both for a name that is not in the catalog and for one that was never
    // called.
    for (size_t i = 0; i < m_methods.size(); ++i) {
        if (m_methods[i]->Name == method)
            return m_commands[i].get();
    }
    return nullptr;
}

TServerMethodCommand &TDSAdminClient::Execute(QStringView method, const QVariantList &inputs)
{
    for (size_t i = 0; i < m_methods.size(); ++i) {
        if (m_methods[i]->Name != method)
            continue;
        // The command gets the connection, the method and the owner flag once; later calls reuse
        // it with new inputs.
        if (!m_commands[i])
            m_commands[i] = std::make_unique<TServerMethodCommand>(m_connection, *m_methods[i], m_instanceOwner);
        m_commands[i]->ExecuteUpdate(inputs);
        return *m_commands[i];
    }
    // Reached only when no catalog entry matches, so a misspelled name fails at run time, not at
    // compile time.
    throw std::logic_error(m_serverClass.toStdString() + " has no method " + method.toString().toStdString());
}

void TDSAdminClient::AfterConstruction()
{
    Execute(u"AfterConstruction");
}

void TDSAdminClient::Default()
{
    Execute(u"Default");
}

void TDSAdminClient::Close()
{
    Execute(u"Close");
}

void TDSAdminClient::SetWhere(bool Value)
{
    Execute(u"SetWhere", {Value});
}

QString TDSAdminClient::GetMensagem()
{
    return Execute(u"GetMensagem").TextResult();
}

void TDSAdminClient::SetUsuarioLogado(int Value)
{
    Execute(u"SetUsuarioLogado", {Value});
}
