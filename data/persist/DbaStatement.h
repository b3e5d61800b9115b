#pragma once

#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <memory>

// A statement text with the values of its "?" marks, in order.
struct TSqlStatement {
    QString SQL;
    QVariantList Values;
};

// Runs statements with bound values on the local connection, for the classes
// that use the connection directly. Each call prepares its own query, so no
// query outlives the transaction it was prepared in.
class TDbaStatement {
public:
    // A forward-only reader over the rows; TDatabaseError when the read fails.
    static std::unique_ptr<QSqlQuery> Open(const TSqlStatement &AStatement);
    // First column of the first row; null when there is no row. Errors rise.
    static QVariant Value(const TSqlStatement &AStatement);
    // One write in its own transaction (or inside the caller's); false after a
    // failure, which is rolled back and not raised.
    static bool Execute(const TSqlStatement &AStatement);

    // A text read from the database: text blobs arrive as bytes.
    static QString Text(const QVariant &AValue);
};
