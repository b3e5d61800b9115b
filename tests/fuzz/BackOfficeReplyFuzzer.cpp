// Back-office replies: any body must decode to outputs and values of the declared
// kinds or to a TBackOfficeError, never crash; dates that read must write back
// to the same day count.
#include "BackOfficeConnection.h"
#include "DataSetVirtual.h"
#include "RemoteValue.h"

#include <QJsonArray>
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <functional>

namespace {

// Aborting makes the fuzzing engine record the current input as a failing case.
void check(bool ACondition)
{
    if (!ACondition)
        std::abort();
}

// Only TBackOfficeError counts as an expected refusal. Any other exception escapes and is reported
// as a crash.
void tolerate(const std::function<void()> &AAction)
{
    try {
        AAction();
    } catch (const TBackOfficeError &) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *AData, size_t ASize)
{
    const QByteArray body(reinterpret_cast<const char *>(AData), static_cast<qsizetype>(ASize));

    QJsonArray outputs;
    // The same body is decoded twice, once as a success reply and once as a server error. Only the
    // success reply's outputs are kept for the value conversions below.
    tolerate([&] { outputs = TBackOfficeConnection::DecodeReply(200, body); });
    tolerate([&] { TBackOfficeConnection::DecodeReply(500, body); });
    // Only the first output is converted. An empty array or a refused body skips every conversion.
    if (!outputs.isEmpty()) {
        const QJsonValue result = outputs.at(0);
        tolerate([&] {
            const std::unique_ptr<TDataSetVirtual> table = TRemoteValue::ToTable(result);
            // A table built from a remote value must be read-only unless it has no fields at all.
            check(table->ReadOnly() || table->FieldCount() == 0);
            if (table->Active()) {
                // Every cell is read, but only when the table is active.
                for (int row = 0; row < table->RecordCount(); ++row) {
                    for (int field = 0; field < table->FieldCount(); ++field)
                        table->ValueAt(row, field);
                }
            }
        });
        tolerate([&] { TRemoteValue::ToDataSet(result); });
        tolerate([&] { TRemoteValue::ToText(result); });
        tolerate([&] { TRemoteValue::ToInt32(result); });
        tolerate([&] { TRemoteValue::ToInt64(result); });
        tolerate([&] { TRemoteValue::ToDouble(result); });
        tolerate([&] { TRemoteValue::ToBoolean(result); });
        tolerate([&] { TRemoteValue::ToStream(result); });
    }

    double dayCount = 0;
    // Any text that parses as a date must write back and parse to exactly the same day count. The
    // comparison uses ==, so no rounding tolerance is allowed.
    if (TRemoteValue::ParseDateTime(QString::fromUtf8(body), dayCount)) {
        double again = 0;
        check(TRemoteValue::ParseDateTime(TRemoteValue::DateTimeText(dayCount), again));
        check(again == dayCount);
    }
    // Called only so that malformed bodies are exercised. The result is ignored.
    TBackOfficeConnection::SessionIdOf(body);
    return 0;
}
