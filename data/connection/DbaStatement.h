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
    // Why a write was not done.
    enum class Failure {
        None,
        Statement, // the engine refused the statement
        Transaction, // it could not be committed: refused commit, no transaction, or an earlier part failed
    };
    // One write as a level of the connection's transaction: its own when none is
    // open, a part of the caller's otherwise (a failed part makes the whole roll
    // back). Failures are rolled back and not raised; AError gets the reason.
    static Failure Write(const TSqlStatement &AStatement, QString *AError = nullptr);
    static bool Execute(const TSqlStatement &AStatement) { return Write(AStatement) == Failure::None; }

    // A text read from the database: text blobs arrive as bytes.
    static QString Text(const QVariant &AValue);
};
