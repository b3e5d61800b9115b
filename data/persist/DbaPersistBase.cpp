/*
 * Maps one table definition to SQL: builds insert, update, delete and select texts from the column
 * list and the key columns, keeping the insert, update and select texts once built, and converts
 * each value between the record's form and a bound parameter. Writes go through
 * TDbaStatement::Write in RunWrite; reads use a prepared query, or the one the connection's open
 * transaction keeps for the same text. Trouble ends up in FMessageError or as a thrown read error.
 * ListCds fills either a new dataset made from the reader or the object's own dataset, whose
 * fields TCDS declares in column order.
 */
#include "DbaPersistBase.h"

#include "CDS.h"
#include "DBConnection.h"
#include "DataSetVirtual.h"
#include "DatabaseError.h"
#include "DbaStatement.h"
#include "PersistMessages.h"
#include "QvrDateTime.h"
#include "QvrText.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlRecord>

#include <cmath>

namespace {

// Any value between -1 and 1 truncates to 0, so 0.5 (noon with no date) also counts as no date.
bool isNullDate(double value)
{
    // Day 0 or a bare time of day (date part 30/12/1899) means "no date".
    return value == 0 || std::trunc(value) == 0;
}

} // namespace

TDbaPersistBase::TDbaPersistBase(const TTableDef &table, TListCdsWay listCdsWay)
    : m_table(table)
    , m_listCdsWay(listCdsWay)
{
}

TDbaPersistBase::~TDbaPersistBase() = default;

TDBConnection *TDbaPersistBase::Connection() const
{
    return TDBConnection::Instance();
}

QSqlDatabase TDbaPersistBase::Database() const
{
    TDBConnection *connection = Connection();
    return connection ? connection->GetDbxQuiveroRepres() : QSqlDatabase();
}

// ---------------------------------------------------------------- literals

QString TDbaPersistBase::SqlInt(qint64 Value)
{
    return QString::number(Value);
}

QString TDbaPersistBase::SqlStr(const QString &Value)
{
    // Blank or whitespace-only text is written as null, not as ''; quotes are doubled, so O'Neil
    // becomes 'O''Neil'.
    if (Value.trimmed().isEmpty())
        return QStringLiteral("null");
    QString quoted = Value;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString TDbaPersistBase::SqlFloat(double Value)
{
    // The text is read with '.' as the grouping mark and ',' as the decimal mark: "1.234,5"
    // becomes "1234.5".
    QString text = TQvrText::GeneralFloat(Value);
    text.remove(QLatin1Char('.'));
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    return text.isEmpty() ? QStringLiteral("0") : text;
}

QString TDbaPersistBase::SqlDate(int Kind, double Value)
{
    if (isNullDate(Value))
        return QStringLiteral("null");
    const QDateTime moment = TQvrDateTime::ToQDateTime(Value);
    if (!moment.isValid())
        return QStringLiteral("null");
    const QString date = moment.date().toString(QStringLiteral("MM/dd/yyyy"));
    // Kind 0 gives date and time, 2 only the time, 3 the start of the day, 4 its last second, any
    // other value the date alone; the date is written month first.
    switch (Kind) {
    case 0:
        return SqlStr(date + QLatin1Char(' ') + moment.time().toString(QStringLiteral("HH:mm:ss")));
    case 2:
        return SqlStr(moment.time().toString(QStringLiteral("HH:mm:ss")));
    case 3:
        return SqlStr(date + QStringLiteral(" 00:00:00"));
    case 4:
        return SqlStr(date + QStringLiteral(" 23:59:59"));
    default:
        return SqlStr(date);
    }
}

QString TDbaPersistBase::SqlCoalesce(const QString &Column, const QString &Default)
{
    // SqlCoalesce("VALOR", " 0 ") gives "coalesce(VALOR, 0) as VALOR", so the result column keeps
    // the column's name.
    return QStringLiteral("coalesce(") + Column + QStringLiteral(", ") + Default.trimmed() + QStringLiteral(") as ")
        + Column;
}

QVariant TDbaPersistBase::BindValue(TColumnKind kind, const QVariant &value)
{
    switch (kind) {
    case TColumnKind::Integer:
    case TColumnKind::SmallInt:
        return value.toInt();
    case TColumnKind::Numeric:
        return value.toDouble();
    case TColumnKind::Text:
    case TColumnKind::LongText: {
        const QString text = value.toString();
        // A typed null, so the parameter still carries a string type.
        return text.trimmed().isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text);
    }
    case TColumnKind::Timestamp: {
        const double day = value.toDouble();
        // No date, or a day number that does not convert, binds a null of the timestamp type.
        const QDateTime moment = isNullDate(day) ? QDateTime() : TQvrDateTime::ToQDateTime(day);
        if (!moment.isValid())
            return QVariant(QMetaType::fromType<QDateTime>());
        // Whole seconds, as the literal would carry them.
        return QDateTime(moment.date(), QTime(moment.time().hour(), moment.time().minute(), moment.time().second()));
    }
    case TColumnKind::Date: {
        const double day = value.toDouble();
        const QDate date = isNullDate(day) ? QDate() : TQvrDateTime::ToQDate(day);
        return date.isValid() ? QVariant(date) : QVariant(QMetaType::fromType<QDate>());
    }
    }
    return {};
}

QVariant TDbaPersistBase::RecordValue(TColumnKind kind, const QVariant &value)
{
    switch (kind) {
    case TColumnKind::Integer:
    case TColumnKind::SmallInt:
        return value.toInt();
    case TColumnKind::Numeric:
        return value.toDouble();
    case TColumnKind::Timestamp:
    case TColumnKind::Date:
        // A null date reads back as day 0, the value isNullDate takes as no date.
        if (value.isNull())
            return 0.0;
        if (value.typeId() == QMetaType::QDate)
            return TQvrDateTime::FromQDate(value.toDate());
        return TQvrDateTime::FromQDateTime(value.toDateTime());
    case TColumnKind::Text:
    case TColumnKind::LongText:
        // Text blobs arrive as bytes.
        if (value.typeId() == QMetaType::QByteArray)
            return QString::fromUtf8(value.toByteArray());
        return value.toString();
    }
    return {};
}

// ---------------------------------------------------------------- statements

QString TDbaPersistBase::ColumnList(const QString &prefix) const
{
    QStringList names;
    for (const TColumnDef &column : m_table.columns)
        names << prefix + column.name;
    return names.join(QLatin1Char(','));
}

QString TDbaPersistBase::KeyWhere() const
{
    QStringList conditions;
    for (int key : m_table.KeyColumns())
        conditions << m_table.columns[size_t(key)].name + QStringLiteral(" = ?");
    // Placeholders follow KeyColumns order, which KeyValues binds in the same order.
    return QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
}

QString TDbaPersistBase::KeyOrder(const QString &prefix) const
{
    QStringList names;
    for (int key : m_table.KeyColumns())
        names << prefix + m_table.columns[size_t(key)].name;
    return QStringLiteral(" order by ") + names.join(QLatin1Char(','));
}

QVariantList TDbaPersistBase::KeyValues() const
{
    QVariantList values;
    for (int key : m_table.KeyColumns())
        values << BindValue(m_table.columns[size_t(key)].kind, FObject->Value(key));
    return values;
}

QSqlQuery TDbaPersistBase::Prepare(const QString &sql) const
{
    QSqlQuery query(Database());
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw TDBConnection::ReadError(query);
    return query;
}

QSqlQuery &TDbaPersistBase::Statement(const QString &sql, QSqlQuery &own) const
{
    TDBConnection *connection = Connection();
    // A statement kept by the connection's transaction is returned in place of `own`, which stays
    // unused.
    if (QSqlQuery *shared = connection ? connection->TransactionStatement(sql) : nullptr)
        return *shared;
    own = Prepare(sql);
    return own;
}

void TDbaPersistBase::RunRead(QSqlQuery &query)
{
    if (!query.exec())
        throw TDBConnection::ReadError(query);
}

bool TDbaPersistBase::RunWrite(const QString &sql, const QVariantList &values)
{
    QString error;
    const TDbaStatement::Failure failure = TDbaStatement::Write({ sql, values }, &error);
    if (failure == TDbaStatement::Failure::None)
        return true;
    // A refused statement keeps the direct style's message; data that was never
    // committed is reported in every style.
    if (m_table.style == TWriteStyle::ExecSQL || failure == TDbaStatement::Failure::Transaction)
        FMessageError = error;
    return false;
}

bool TDbaPersistBase::ExecSQL(const QString &SQL, const QVariantList &values)
{
    QString error;
    if (TDbaStatement::Write({ SQL.trimmed(), values }, &error) == TDbaStatement::Failure::None)
        return true;
    FMessageError = error;
    return false;
}

void TDbaPersistBase::CopyRow(const QSqlQuery &query, TObjBase &record) const
{
    // The query's columns must be in the table's column order, as ColumnList builds them.
    for (int i = 0; i < int(m_table.columns.size()); ++i)
        record.SetValue(i, RecordValue(m_table.columns[size_t(i)].kind, query.value(i)));
}

// ---------------------------------------------------------------- contract

qint64 TDbaPersistBase::Sequence(qint64 Inc)
{
    const QString generator = m_table.Generator();
    // Inc is a number of ours and the generator name comes from the table definition.
    QSqlQuery own;
    // Inc is a number and the generator name comes from the table definition; the generator name
    // itself is still matched through a bound parameter.
    QSqlQuery &query = Statement(QStringLiteral("select gen_id(") + generator + QStringLiteral(", ") + SqlInt(Inc)
            + QStringLiteral(") as ") + generator + QStringLiteral(" from rdb$generators where rdb$generator_name = ?"),
        own);
    query.bindValue(0, generator);
    RunRead(query);
    const bool found = query.next();
    const qint64 value = found ? query.value(0).toLongLong() : 0;
    // Releases the result so a statement shared by the transaction can be run again.
    query.finish();
    if (!found)
        return 0;
    // gen_id with 0 returns the current value without advancing, so Inc 0 with a current value of
    // 41 returns 42, the same number Inc 1 would hand out.
    return Inc == 0 ? value + 1 : value;
}

bool TDbaPersistBase::Insert()
{
    // The record is validated before any statement runs; its message replaces the database's.
    if (!FObject->IsValid()) {
        FMessageError = FObject->MessageError();
        return false;
    }
    // Built on the first insert and reused, since the column list never changes for this object.
    if (m_insertSql.isEmpty()) {
        QStringList marks;
        for (size_t i = 0; i < m_table.columns.size(); ++i)
            marks << QStringLiteral("?");
        m_insertSql = QStringLiteral("insert into ") + m_table.name + QStringLiteral(" (") + ColumnList()
            + QStringLiteral(") values (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    QVariantList values;
    for (int i = 0; i < int(m_table.columns.size()); ++i)
        values << BindValue(m_table.columns[size_t(i)].kind, FObject->Value(i));
    return RunWrite(m_insertSql, values);
}

bool TDbaPersistBase::Update()
{
    if (!FObject->IsValid()) {
        FMessageError = FObject->MessageError();
        return false;
    }
    QStringList assignments;
    QVariantList values;
    // Values go in column order for the non-key columns, followed by the key values that fill the
    // where clause.
    for (int i = 0; i < int(m_table.columns.size()); ++i) {
        const TColumnDef &column = m_table.columns[size_t(i)];
        if (!column.key) {
            assignments << column.name + QStringLiteral(" = ?");
            values << BindValue(column.kind, FObject->Value(i));
        }
    }
    // Only the first call's text is kept; the assignments are rebuilt each time but come out the
    // same.
    if (m_updateSql.isEmpty())
        m_updateSql = QStringLiteral("update ") + m_table.name + QStringLiteral(" set ")
            + assignments.join(QLatin1Char(',')) + KeyWhere();
    return RunWrite(m_updateSql, values + KeyValues());
}

bool TDbaPersistBase::Delete()
{
    TDBConnection *connection = Connection();
    // Without a connection or a master user, no statement is sent.
    if (!connection || !connection->MasterUser()) {
        FMessageError = TPersistMessages::AcessoRestrito();
        return false;
    }
    return RunWrite(QStringLiteral("delete from ") + m_table.name + KeyWhere(), KeyValues());
}

bool TDbaPersistBase::Select(bool IsSetObject)
{
    // Select checks IsValidConstraint, not the IsValid the writes use.
    if (!FObject->IsValidConstraint()) {
        FMessageError = FObject->MessageError();
        return false;
    }
    if (m_selectSql.isEmpty())
        m_selectSql = QStringLiteral("select ") + ColumnList() + QStringLiteral(" from ") + m_table.name + KeyWhere()
            + KeyOrder();
    QSqlQuery own;
    QSqlQuery &query = Statement(m_selectSql, own);
    const QVariantList keys = KeyValues();
    for (int i = 0; i < keys.size(); ++i)
        query.bindValue(i, keys.at(i));
    RunRead(query);
    const bool found = query.next();
    // With IsSetObject false, only the existence of the row is reported and the record stays as it
    // was.
    if (found && IsSetObject)
        CopyRow(query, *FObject);
    query.finish();
    // Only a missing row sets a message here; a failed read throws from RunRead.
    if (!found)
        FMessageError = TPersistMessages::Registro() + QLatin1Char(' ') + TPersistMessages::NaoCadastrado();
    return found;
}

std::unique_ptr<QSqlQuery> TDbaPersistBase::List()
{
    // Prepared anew on every call, not taken from the transaction, so the caller owns a reader no
    // other read shares.
    auto reader = std::make_unique<QSqlQuery>(
        Prepare(QStringLiteral("select ") + ColumnList() + QStringLiteral(" from ") + m_table.name + KeyOrder()));
    RunRead(*reader);
    return reader;
}

std::shared_ptr<TDataSetVirtual> TDbaPersistBase::filledDataSet()
{
    // Created and given its fields once per object; later calls reuse the same dataset.
    if (!FCds) {
        FCds = std::make_shared<TDataSetVirtual>();
        TCDS::DefineFields(*FCds, m_table);
    }
    return FCds;
}

std::shared_ptr<TDataSetVirtual> TDbaPersistBase::ListCds()
{
    std::unique_ptr<QSqlQuery> reader = List();
    // The dataset built from the reader takes over the reader.
    if (m_listCdsWay == TListCdsWay::Virtual) {
        std::shared_ptr<TDataSetVirtual> dataSet(TDataSetVirtual::ToDataSet(nullptr, std::move(reader)));
        dataSet->First();
        return dataSet;
    }
    std::shared_ptr<TDataSetVirtual> dataSet = filledDataSet();
    // Closing and creating the dataset again drops the rows of the previous call; a pointer
    // returned earlier points to the same object and sees the new rows.
    dataSet->Close();
    dataSet->SetReadOnly(false);
    dataSet->CreateDataSet();
    dataSet->BeginBatch();
    const int columns = int(m_table.columns.size());
    while (reader->next()) {
        QVariantList row;
        row.reserve(dataSet->FieldCount());
        for (int i = 0; i < dataSet->FieldCount(); ++i)
            row << (i < columns ? RecordValue(m_table.columns[size_t(i)].kind, reader->value(i)) : reader->value(i));
        dataSet->AppendRecord(row);
    }
    dataSet->EndBatch();
    dataSet->First();
    return dataSet;
}

void TDbaPersistBase::ConstraintMessage(const QString &ErrorText)
{
    FMessageError = ErrorText;
    const QString upper = ErrorText.toUpper();
    // The upper-cased text is matched against each constraint name as stored; when several match,
    // the last one in the list sets the message.
    for (const TConstraintDef &constraint : m_table.constraints) {
        if (!upper.contains(constraint.name))
            continue;
        switch (constraint.kind) {
        case TConstraintKind::Key:
            FMessageError = constraint.caption + QLatin1Char(' ') + TPersistMessages::NaoInformado();
            break;
        case TConstraintKind::Foreign:
            FMessageError = constraint.caption + QLatin1Char(' ') + TPersistMessages::Invalido();
            break;
        case TConstraintKind::ForeignNotRegistered:
            FMessageError = constraint.caption + QLatin1Char(' ') + TPersistMessages::NaoCadastrado();
            break;
        }
    }
}
