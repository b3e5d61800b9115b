#pragma once

#include "ObjBase.h"
#include "TableDef.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <memory>

class TDBConnection;
class TDataSetVirtual;

// How ListCds builds its dataset.
enum class TListCdsWay {
    Filled, // the table object's own dataset, with the declared fields
    Virtual, // a new dataset copied from the reader, owned by the caller
};

// Reads and writes the records of one table. Values always travel as bound
// parameters; the statement texts are built once per object.
class TDbaPersistBase {
public:
    TDbaPersistBase(const TTableDef &table, TListCdsWay listCdsWay);
    virtual ~TDbaPersistBase();
    TDbaPersistBase(const TDbaPersistBase &) = delete;
    TDbaPersistBase &operator=(const TDbaPersistBase &) = delete;

    void SetObject(TObjBase *Obj) { FObject = Obj; }
    TObjBase *Object() const { return FObject; }

    QString MessageError() const { return FMessageError; }
    void SetMessageError(const QString &text) { FMessageError = text; }

    // Inc 0: the number an increment would hand out, without using it; otherwise the
    // generator advanced by Inc. 0 when the generator does not exist.
    qint64 Sequence(qint64 Inc);
    QString SequenceStr(qint64 Inc) { return QString::number(Sequence(Inc)); }

    virtual bool Insert();
    virtual bool Update();
    virtual bool Delete();
    // Reads the row with the record's key; with IsSetObject false it only tells whether it exists.
    virtual bool Select(bool IsSetObject = true);
    // All rows in key order, on a forward-only reader the caller owns.
    virtual std::unique_ptr<QSqlQuery> List();
    virtual std::shared_ptr<TDataSetVirtual> ListCds();
    // Turns a database error text into the message of the field it concerns.
    void ConstraintMessage(const QString &ErrorText);

    const TTableDef &Table() const { return m_table; }

    // Literals exactly as they would be written into a statement (logs, dataset filters).
    static QString SqlInt(qint64 Value);
    static QString SqlStr(const QString &Value);
    static QString SqlFloat(double Value);
    static QString SqlDate(int Kind, double Value);
    static QString SqlMemo(const QString &Value) { return SqlStr(Value); }
    static QString SqlCoalesce(const QString &Column, const QString &Default);

    // The bound value that behaves like the literal of the column's kind.
    static QVariant BindValue(TColumnKind kind, const QVariant &value);
    // A value read from the database as the record holds it.
    static QVariant RecordValue(TColumnKind kind, const QVariant &value);

protected:
    TDBConnection *Connection() const;
    QSqlDatabase Database() const;
    // Runs a write in its own transaction (or as a part of the caller's); the write
    // style decides whether MessageError gets the engine's text for a refused
    // statement; a write that was not committed always puts the reason there.
    bool RunWrite(const QString &sql, const QVariantList &values);
    // One statement without result rows; the database's error text in MessageError on failure.
    bool ExecSQL(const QString &SQL, const QVariantList &values = {});
    // Runs a read; errors reach the caller as TDatabaseError.
    static void RunRead(QSqlQuery &query);
    // A forward-only query prepared with `sql`; TDatabaseError when it cannot be prepared.
    QSqlQuery Prepare(const QString &sql) const;
    // The read `sql`: inside a transaction the one prepared for it there, so that a read
    // repeated row after row is prepared once; otherwise `own`, prepared here.
    QSqlQuery &Statement(const QString &sql, QSqlQuery &own) const;

    QString ColumnList(const QString &prefix = QString()) const;
    QString KeyWhere() const;
    QString KeyOrder(const QString &prefix = QString()) const;
    QVariantList KeyValues() const;
    // Copies a row of a query with the table's columns into the record.
    void CopyRow(const QSqlQuery &query, TObjBase &record) const;

    const TTableDef &m_table;
    TObjBase *FObject = nullptr;
    QString FMessageError;

private:
    std::shared_ptr<TDataSetVirtual> filledDataSet();

    TListCdsWay m_listCdsWay;
    std::shared_ptr<TDataSetVirtual> FCds;
    QString m_insertSql;
    QString m_updateSql;
    QString m_selectSql;
};
