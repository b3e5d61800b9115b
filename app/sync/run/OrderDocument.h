#pragma once

#include <QString>

class TMemTable;

// The upload document of one order and the server's answer to it.
class TOrderDocument {
public:
    // The document of the order on the current row of Order (a row of the pending
    // orders query), with its items and sizes read from the database. Written by an
    // XML writer, so no stored text can break it.
    static QString Build(const TMemTable &Order, const QString &UserName);

    struct TReply {
        qint64 Orcamento = 0; // 0 when absent or not a number
        QString Erro; // trimmed; empty when absent
    };
    // Reads retPedidos/orcamento and retPedidos/erro. Throws std::runtime_error for a
    // reply that is not well-formed XML or declares a DTD (no entity is ever expanded).
    static TReply ReadReply(const QString &Xml);
};
