#pragma once

#include "ServerMethod.h"

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <QVariant>

#include <memory>

class TDataSetVirtual;

// How each kind of value travels in the JSON of the back-office requests and
// replies. The readers throw TBackOfficeError ("Remote error: invalid reply: ...")
// for a value that is not of the kind the method declares.
class TRemoteValue
{
public:
    // An input of that kind; a DateTime is given as a day count.
    static QJsonValue Encode(TRemoteKind kind, const QVariant &value);

    static QString ToText(const QJsonValue &value);
    static int ToInt32(const QJsonValue &value);
    static qint64 ToInt64(const QJsonValue &value);
    static double ToDouble(const QJsonValue &value);
    static bool ToBoolean(const QJsonValue &value);
    // A JSON array of bytes; null is an empty stream.
    static QByteArray ToStream(const QJsonValue &value);
    // A column-wise table copied into a new read-only dataset on its first record.
    // A table sent without columns has neither fields nor rows.
    static std::unique_ptr<TDataSetVirtual> ToTable(const QJsonValue &value);
    // A table like ToTable, left writable, or nullptr for null.
    static std::unique_ptr<TDataSetVirtual> ToDataSet(const QJsonValue &value);

    // "YYYY-MM-DD hh:nn:ss.zzz" of a day count. Throws std::invalid_argument for a
    // day count that is no date.
    static QString DateTimeText(double dayCount);
    // Reads that form and the shorter ones ("YYYY-MM-DD", "YYYY-MM-DD hh:nn:ss",
    // one to three millisecond digits, "YYYY-MM-DD.0") into a day count.
    static bool ParseDateTime(const QString &text, double &dayCount);
};
