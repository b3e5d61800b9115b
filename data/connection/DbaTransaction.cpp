/*
 * Opens one level of the transaction on TDBConnection::Instance() in the constructor and keeps the
 * connection pointer only while that level is open. Commit, Rollback and the destructor each clear
 * the pointer first, so a level ends at most once, and a null pointer marks a level that was never
 * begun or has already ended.
 */
#include "DbaTransaction.h"

#include "DBConnection.h"

#include <utility>

TDbaTransaction::TDbaTransaction()
{
    TDBConnection *connection = TDBConnection::Instance();
    if (!connection)
        m_error = QStringLiteral("Banco de dados não conectado.");
    else if (connection->IsRollbackOnly())
        m_error = QStringLiteral("Gravação não realizada: uma parte anterior da transação falhou.");
    else if (!connection->StartTransaction())
        m_error = connection->TransactionError();
    else
        m_connection = connection;
}

TDbaTransaction::~TDbaTransaction()
{
    Rollback();
}

bool TDbaTransaction::Commit()
{
    TDBConnection *connection = std::exchange(m_connection, nullptr);
    if (!connection)
        return false;
    if (connection->CommitTransaction())
        return true;
    m_error = connection->TransactionError();
    return false;
}

void TDbaTransaction::Rollback()
{
    if (TDBConnection *connection = std::exchange(m_connection, nullptr))
        connection->RollbackTransaction();
}
