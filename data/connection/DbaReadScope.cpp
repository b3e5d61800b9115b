/*
 * Begins a transaction only when the connection is open and none is running, and commits it at
 * scope end only if it began one.
 */
#include "DbaReadScope.h"

#include "DBConnection.h"

TDbaReadScope::TDbaReadScope()
{
    TDBConnection *connection = TDBConnection::Instance();
    if (connection && connection->IsOpen() && !connection->InTransaction())
        m_own = connection->StartTransaction();
}

TDbaReadScope::~TDbaReadScope()
{
    if (!m_own)
        return;
    if (TDBConnection *connection = TDBConnection::Instance())
        connection->CommitTransaction();
}
