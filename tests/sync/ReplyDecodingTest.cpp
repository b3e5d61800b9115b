#include "BackOfficeConnection.h"
#include "DBConnection.h"
#include "DataSetVirtual.h"
#include "QvrDateTime.h"
#include "RemoteValue.h"
#include "ServerMethodCatalog.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <cmath>
#include <ctime>
#include <limits>
#include <optional>

namespace {

// Gives the TBackOfficeError message, or an empty string when the action returns normally, so an
// empty result means success. Other exception types are not caught and reach gtest.
QString errorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const TBackOfficeError &error) {
        return error.Message();
    }
    return QString();
}

// When the text is not valid JSON the document is null, its array is empty, and at(0) yields an
// undefined value rather than crashing.
QJsonValue jsonValue(const char *json)
{
    // Wrapped so that scalars parse too.
    return QJsonDocument::fromJson(QByteArray("[") + json + "]").array().at(0);
}

// Returns an empty array when the file cannot be opened, so callers assert non-empty to tell a
// missing sample apart from a decoding failure.
QByteArray sample(const char *name)
{
    QFile file(QDir(QStringLiteral(QVR_SYNC_SAMPLES)).filePath(QString::fromLatin1(name)));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// Runs the process under other time zones and restores its own at the end.
class TimeZoneGuard
{
public:
    // Records whether TZ was set at all, not only its value, so the destructor can tell an unset
    // variable from an empty one.
    TimeZoneGuard()
        : m_had(qEnvironmentVariableIsSet("TZ"))
        , m_zone(qgetenv("TZ"))
    {
    }
    ~TimeZoneGuard()
    {
        if (m_had)
            qputenv("TZ", m_zone);
        else
            qunsetenv("TZ");
        // tzset makes the C library re-read TZ; without it, local-time conversions would keep the
        // zone of the last case.
        tzset();
    }
    // A copy would restore the zone twice, and a later restore could undo an earlier one.
    TimeZoneGuard(const TimeZoneGuard &) = delete;
    TimeZoneGuard &operator=(const TimeZoneGuard &) = delete;

    // const because it changes only the environment, which lets a const guard switch zones case by
    // case.
    void Use(const char *zone) const
    {
        qputenv("TZ", zone);
        tzset();
    }

private:
    bool m_had;
    QByteArray m_zone;
};

} // namespace

// A 200 reply with a "result" array gives that array as the outputs. A string "error" or
// "SessionExpired" member becomes "Remote error: " plus its text, whatever the status. Other
// bodies are reported as an invalid reply. Unparsable bodies give the JSON parser's text, and a
// non-200 status without a string error gives "HTTP <status>", even when a result is present.
TEST(ReplyEnvelope, EachStatusAndBody_GivesTheOutputsOrTheProtocolsErrorText)
{
    struct Case
    {
        int status;
        const char *body;
        const char *outputs; // compact JSON of the outputs, or null for an error
        const char *error;   // the error text, or its start when it ends in "..."
    };
    const Case cases[] = {
        {200, R"({"result":["Quivero"]})", R"(["Quivero"])", nullptr},
        {200, R"({"result":[]})", "[]", nullptr},
        {200, R"({"result":[null,1]})", "[null,1]", nullptr},
        {500, R"({"error":"Método \"X.Y\" não encontrado."})", nullptr, "Remote error: Método \"X.Y\" não encontrado."},
        {401, R"({"error":"Autenticação recusada."})", nullptr, "Remote error: Autenticação recusada."},
        {403, R"({"SessionExpired":"Sessão 7 expirada."})", nullptr, "Remote error: Sessão 7 expirada."},
        {200, "<html><body>proxy</body></html>", nullptr, "Remote error: invalid reply: JSON inválido..."},
        {200, R"({"result":[{"table":[["A",6)", nullptr, "Remote error: invalid reply: JSON inválido..."},
        {200, "", nullptr, "Remote error: invalid reply: JSON inválido..."},
        {200, R"(["result"])", nullptr, "Remote error: invalid reply: a resposta não é um objeto JSON."},
        {200, R"({"result":"x"})", nullptr, "Remote error: invalid reply: resposta sem resultado."},
        {200, R"({"outro":[]})", nullptr, "Remote error: invalid reply: resposta sem resultado."},
        {200, R"({"error":"falhou"})", nullptr, "Remote error: falhou"},
        {502, "<html>Bad Gateway</html>", nullptr, "Remote error: invalid reply: HTTP 502."},
        {500, R"({"error":42})", nullptr, "Remote error: invalid reply: HTTP 500."},
        {404, R"({"result":[1]})", nullptr, "Remote error: invalid reply: HTTP 404."},
    };
    for (const Case &c : cases) {
        // Names the body in any failure message of this iteration.
        SCOPED_TRACE(c.body);
        QJsonArray outputs;
        const QString error = errorOf([&] { outputs = TBackOfficeConnection::DecodeReply(c.status, QByteArray(c.body)); });
        if (c.outputs) {
            EXPECT_TRUE(error.isEmpty()) << qPrintable(error);
            // Compared as compact JSON text, so [null,1] checks both order and the null entry.
            EXPECT_EQ(QJsonDocument(outputs).toJson(QJsonDocument::Compact), QByteArray(c.outputs));
            continue;
        }
        const QString expected = QString::fromUtf8(c.error);
        // The parser's own message follows the fixed prefix, so only the part before "..." is
        // compared.
        if (expected.endsWith(QLatin1String("...")))
            EXPECT_TRUE(error.startsWith(expected.chopped(3))) << qPrintable(error);
        else
            EXPECT_EQ(error, expected);
    }
}

// The dssession entry is found whichever position it has among the comma-separated entries. Its
// value must be non-empty and, in the accepted cases, is made only of letters, digits, dots,
// underscores and hyphens. A space, a semicolon or a non-ASCII byte gives an empty id rather than
// a truncated one.
TEST(ReplyEnvelope, PragmaHeader_GivesOnlyAWellFormedSessionId)
{
    const struct
    {
        const char *pragma;
        const char *id;
    } cases[] = {
        {"dssession=7.1702.33,dssessionexpires=1200000", "7.1702.33"},
        {"dssessionexpires=1200000, dssession=12.5.9", "12.5.9"},
        {"dssession=abc_DEF-1", "abc_DEF-1"},
        {"", ""},
        {"no-cache", ""},
        {"dssession=", ""},
        {"dssession=1 2", ""},
        {"dssession=1;x=2", ""},
        {"dssession=a\xc3\xa9", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TBackOfficeConnection::SessionIdOf(QByteArray(c.pragma)), QString::fromLatin1(c.id)) << c.pragma;
}

TEST(ReplyEnvelope, Sha256Hex_IsUpperCaseHexOfTheUtf8Bytes)
{
    // The result is 64 upper-case hex digits, compared as exact text.
    EXPECT_EQ(TBackOfficeConnection::Sha256Hex(QString()),
              QStringLiteral("E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855"));
    // The digests the back office derives from the default constant.
    const QString user =
        TBackOfficeConnection::Sha256Hex(QStringLiteral("5A17C3E90B4D28F61E7A93C05D8B2F46A1C9E3570B8D24F69E1A7C35B0D84F2E"));
    EXPECT_EQ(user, QStringLiteral("5F97C3EEA6B5730B34978FECB21924608029B8E75D024D8258A82A9E49518593"));
    // The second digest is taken over the first digest's upper-case hex text, so the chain depends
    // on the case of the hex digits.
    EXPECT_EQ(TBackOfficeConnection::Sha256Hex(user),
              QStringLiteral("CE16EC020F7F3B00DEDF09D6BE3D3BC47C8EAD9A025E0DF771CE92FB24EA37DB"));
    // Accented text is hashed as UTF-8, not Latin-1.
    EXPECT_EQ(TBackOfficeConnection::Sha256Hex(QStringLiteral("ç")),
              QStringLiteral("8BFA829B8119A6F39B91FD8DECEC63830B556E4D88A9DA29334D7B0558829F2D"));
}

// Surrounding whitespace is trimmed and every "Remote error: " becomes "Erro: ". Any text holding
// "Socket Error # " becomes the server-not-found message. Both matches are case-sensitive, so the
// lower-case cases pass through unchanged, as do other texts and the empty string.
TEST(ErrorMapping, BackOfficeTexts_BecomeTheUsersText)
{
    const struct
    {
        const char *message;
        const char *shown;
    } cases[] = {
        {"  Remote error: Falha simulada  \r\n", "Erro: Falha simulada"},
        {"Remote error: a; Remote error: b", "Erro: a; Erro: b"},
        {"Socket Error # 1\nConnection refused", "Erro: Servidor não encontrado."},
        {"Remote error: Socket Error # 10061", "Erro: Servidor não encontrado."},
        {"remote error: x", "remote error: x"},
        {"socket error # 1", "socket error # 1"},
        {"Porta inválida: \"abc\".", "Porta inválida: \"abc\"."},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TDBConnection::DSAdmErrorText(QString::fromUtf8(c.message)), QString::fromUtf8(c.shown)) << c.message;
}

// A day count is days since 1899-12-30, and its fraction is the time of day. For example, 46082 is
// 2026-03-01, and 0.33648747685 × 86 400 000 ≈ 29 072 518 ms, which is 08:04:32.518. For -1.25 the
// whole part counts back one day and the fraction counts forward: 1899-12-29 06:00.
TEST(Dates, DayCounts_TravelAsTextWithThreeMillisecondDigits)
{
    const struct
    {
        double dayCount;
        const char *text;
    } cases[] = {
        {0, "1899-12-30 00:00:00.000"},
        {46082.33648747685, "2026-03-01 08:04:32.518"},
        {46082.0, "2026-03-01 00:00:00.000"},
        {-1.25, "1899-12-29 06:00:00.000"},
        {-693593.0, "0001-01-01 00:00:00.000"},
        {2958465.9999999884, "9999-12-31 23:59:59.999"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(TRemoteValue::DateTimeText(c.dayCount), QString::fromLatin1(c.text));
        double back = std::nan("");
        ASSERT_TRUE(TRemoteValue::ParseDateTime(QString::fromLatin1(c.text), back)) << c.text;
        // Read back with a tolerance of a few ULPs, since the text keeps only whole milliseconds.
        EXPECT_DOUBLE_EQ(back, c.dayCount) << c.text;
    }
    // Values outside 0001-01-01 to 9999-12-31 23:59:59.999, NaN and infinity throw instead of
    // producing text.
    for (const double outside : {std::nan(""), 1e9, -1e9, std::numeric_limits<double>::infinity()})
        EXPECT_THROW(TRemoteValue::DateTimeText(outside), std::invalid_argument) << outside;
}

TEST(Dates, WallTimesInADaylightSavingGap_TravelUnchanged)
{
    // The text is the day count's own date and time: no time zone takes part, so
    // a wall time the local clock skips is sent as it is and not moved or refused.
    const struct
    {
        const char *zone;
        QDate date;
        QTime time;
        const char *text;
    } cases[] = {
        {"America/Sao_Paulo", QDate(2018, 11, 4), QTime(0, 30), "2018-11-04 00:30:00.000"},
        {"America/Sao_Paulo", QDate(2018, 11, 4), QTime(0, 0), "2018-11-04 00:00:00.000"},
        {"America/Sao_Paulo", QDate(2018, 11, 4), QTime(1, 0), "2018-11-04 01:00:00.000"},
        {"America/Sao_Paulo", QDate(2018, 2, 17), QTime(23, 30, 15, 250), "2018-02-17 23:30:15.250"},
        {"America/Sao_Paulo", QDate(2026, 3, 1), QTime(8, 4, 32, 518), "2026-03-01 08:04:32.518"},
        {"America/Sao_Paulo", QDate(1899, 12, 30), QTime(0, 0), "1899-12-30 00:00:00.000"},
        {"America/New_York", QDate(2021, 3, 14), QTime(2, 30), "2021-03-14 02:30:00.000"},
        {"America/New_York", QDate(2021, 3, 14), QTime(2, 59, 59, 999), "2021-03-14 02:59:59.999"},
        {"America/New_York", QDate(2021, 11, 7), QTime(1, 30), "2021-11-07 01:30:00.000"},
        {"America/New_York", QDate(1899, 12, 30), QTime(0, 0), "1899-12-30 00:00:00.000"},
    };
    // Created before the loop, so its destructor restores TZ even when an ASSERT leaves the test
    // early.
    const TimeZoneGuard zoneGuard;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        zoneGuard.Use(c.zone);
        // Every zone gives the same day count for the same date and time, which is what the text
        // and round-trip checks below rely on.
        const double dayCount = TQvrDateTime::FromParts(c.date, c.time);
        const QString text = QString::fromLatin1(c.text);
        QString sent;
        ASSERT_NO_THROW(sent = TRemoteValue::DateTimeText(dayCount)) << c.zone;
        EXPECT_EQ(sent, text) << c.zone;
        // Encoding a DateTime input yields exactly this text as a JSON string.
        EXPECT_EQ(TRemoteValue::Encode(TRemoteKind::DateTime, dayCount), QJsonValue(text)) << c.zone;
        double back = std::nan("");
        ASSERT_TRUE(TRemoteValue::ParseDateTime(text, back));
        EXPECT_DOUBLE_EQ(back, dayCount) << c.zone;
    }
}

// Besides the full form, a bare date, a date with ".0", time to the second, and one to three
// fraction digits are read. Refused texts include an impossible date, an unpadded month, other
// separators, the T separator, hour 24, missing seconds, four fraction digits, a fraction on a
// bare date, any surrounding whitespace, and the empty string.
TEST(Dates, ShorterForms_AreReadAndMalformedOnesRefused)
{
    const struct
    {
        const char *text;
        std::optional<double> dayCount;
    } cases[] = {
        {"2026-03-01", 46082.0},
        {"2026-03-01.0", 46082.0},
        {"2026-03-01 08:04:32", 46082.0 + 29072000.0 / 86400000},
        {"2026-03-01 08:04:32.5", 46082.33648153935},
        {"2026-03-01 08:04:32.50", 46082.0 + 29072050.0 / 86400000},
        {"1899-12-30", 0.0},
        {"2026-02-30", std::nullopt},
        {"2026-1-01", std::nullopt},
        {"01/03/2026", std::nullopt},
        {"2026-03-01T08:04:32", std::nullopt},
        {"2026-03-01 24:00:00", std::nullopt},
        {"2026-03-01 08:04", std::nullopt},
        {"2026-03-01 08:04:32.5187", std::nullopt},
        {"2026-03-01.5", std::nullopt},
        {"2026-03-01\n", std::nullopt},
        {" 2026-03-01", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &c : cases) {
        double dayCount = -7;
        const bool read = TRemoteValue::ParseDateTime(QString::fromLatin1(c.text), dayCount);
        EXPECT_EQ(read, c.dayCount.has_value()) << c.text;
        // On refusal the output value is not checked; only a successful read is compared.
        if (read && c.dayCount) {
            EXPECT_DOUBLE_EQ(dayCount, *c.dayCount) << c.text;
        }
    }
    // Digits of other scripts are no date digits.
    double dayCount = 0;
    EXPECT_FALSE(TRemoteValue::ParseDateTime(QString::fromUtf8("\xd9\xa2\xd9\xa0\xd9\xa2\xd9\xa6-03-01"), dayCount));
}

TEST(Values, Inputs_AreEncodedAsTheirDeclaredKinds)
{
    const struct
    {
        TRemoteKind kind;
        QVariant value;
        const char *json;
    } cases[] = {
        {TRemoteKind::Text, QStringLiteral("JOÃO \"A\""), R"(["JOÃO \"A\""])"},
        {TRemoteKind::Text, QVariant(), R"([""])"},
        {TRemoteKind::Int32, -12, "[-12]"},
        {TRemoteKind::Int64, Q_INT64_C(9223372036854775807), "[9223372036854775807]"},
        {TRemoteKind::Double, 10.5, "[10.5]"},
        {TRemoteKind::Double, 0.1, "[0.1]"},
        {TRemoteKind::Boolean, true, "[true]"},
        {TRemoteKind::DateTime, 46082.33648747685, R"(["2026-03-01 08:04:32.518"])"},
        {TRemoteKind::DateTime, 0.0, R"(["1899-12-30 00:00:00.000"])"},
    };
    for (const auto &c : cases) {
        // Wrapped in an array because a JSON document holds only arrays or objects; this lets a
        // single value be compared as compact text.
        const QJsonArray array{TRemoteValue::Encode(c.kind, c.value)};
        EXPECT_EQ(QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact)), QString::fromUtf8(c.json));
    }
    EXPECT_THROW(TRemoteValue::Encode(TRemoteKind::Table, QVariant()), std::invalid_argument);
}

// Each reader accepts only its own JSON type. Null text gives a null QString, and 1e2 is read as
// the int32 100 because it is integral. The int64 extremes come back exact. A stream is an array
// of byte values, and null or [] gives no bytes.
TEST(Values, ScalarResults_AreReadOnlyFromTheirOwnKind)
{
    EXPECT_EQ(TRemoteValue::ToText(jsonValue(R"("Ação")")), QStringLiteral("Ação"));
    EXPECT_EQ(TRemoteValue::ToText(jsonValue(R"("\ud83d\ude00")")), QString::fromUtf8("\xf0\x9f\x98\x80"));
    EXPECT_EQ(TRemoteValue::ToText(jsonValue("null")), QString());
    EXPECT_EQ(TRemoteValue::ToInt32(jsonValue("-2147483648")), std::numeric_limits<int>::min());
    EXPECT_EQ(TRemoteValue::ToInt32(jsonValue("1e2")), 100);
    EXPECT_EQ(TRemoteValue::ToInt64(jsonValue("9223372036854775807")), std::numeric_limits<qint64>::max());
    EXPECT_EQ(TRemoteValue::ToInt64(jsonValue("-9223372036854775808")), std::numeric_limits<qint64>::min());
    EXPECT_DOUBLE_EQ(TRemoteValue::ToDouble(jsonValue("5.5")), 5.5);
    EXPECT_DOUBLE_EQ(TRemoteValue::ToDouble(jsonValue("1E-3")), 0.001);
    EXPECT_TRUE(TRemoteValue::ToBoolean(jsonValue("true")));
    EXPECT_EQ(TRemoteValue::ToStream(jsonValue("[0,255,16]")), QByteArray("\x00\xff\x10", 3));
    EXPECT_TRUE(TRemoteValue::ToStream(jsonValue("null")).isEmpty());
    EXPECT_TRUE(TRemoteValue::ToStream(jsonValue("[]")).isEmpty());

    const struct
    {
        const char *what;
        std::function<void()> read;
    } refused[] = {
        {"text from a number", [] { TRemoteValue::ToText(jsonValue("5")); }},
        {"int32 beyond its range", [] { TRemoteValue::ToInt32(jsonValue("2147483648")); }},
        {"int32 with a fraction", [] { TRemoteValue::ToInt32(jsonValue("1.5")); }},
        {"int32 from text", [] { TRemoteValue::ToInt32(jsonValue(R"("1")")); }},
        {"int32 from null", [] { TRemoteValue::ToInt32(jsonValue("null")); }},
        {"int64 beyond its range", [] { TRemoteValue::ToInt64(jsonValue("1e19")); }},
        {"double from text", [] { TRemoteValue::ToDouble(jsonValue(R"("5,5")")); }},
        {"boolean from text", [] { TRemoteValue::ToBoolean(jsonValue(R"("true")")); }},
        {"boolean from a number", [] { TRemoteValue::ToBoolean(jsonValue("1")); }},
        {"stream byte above 255", [] { TRemoteValue::ToStream(jsonValue("[256]")); }},
        {"stream byte below 0", [] { TRemoteValue::ToStream(jsonValue("[-1]")); }},
        {"stream byte with a fraction", [] { TRemoteValue::ToStream(jsonValue("[1.5]")); }},
        {"stream from text", [] { TRemoteValue::ToStream(jsonValue(R"("/9j/")")); }},
        {"table from null", [] { TRemoteValue::ToTable(jsonValue("null")); }},
    };
    // Every refusal carries the invalid-reply prefix, whichever reader failed.
    for (const auto &c : refused)
        EXPECT_TRUE(errorOf(c.read).startsWith(QLatin1String("Remote error: invalid reply: "))) << c.what;
}

// For each saved reply, the test checks the row count, the field count, chosen field types and
// chosen cells. Text keeps trailing spaces, memo and blob columns hold bytes, and date columns
// hold day counts.
TEST(Tables, SavedReplies_AreCopiedWithTheirKindsNullsAndValues)
{
    struct Cell
    {
        int row;
        const char *column;
        // An invalid QVariant here means the cell must read as null.
        QVariant value; // invalid = null
    };
    struct Case
    {
        const char *file;
        int rows;
        int fields;
        std::vector<std::pair<const char *, TFieldType>> types;
        std::vector<Cell> cells;
    };
    const Case cases[] = {
        {"GetClientes.json",
         5,
         26,
         {{"CLIENTE", TFieldType::Integer},
          {"PESSOA", TFieldType::String},
          {"OBSERVACOES", TFieldType::Blob},
          {"DATA_UPDATE", TFieldType::DateTime},
          {"LIMITE_TOTAL", TFieldType::BCD},
          {"TIPO", TFieldType::Smallint}},
         {{0, "CLIENTE", 501},
          {4, "CLIENTE", 506},
          {0, "CONTATO", QStringLiteral("Sabrina Müller")},
          {0, "OBSERVACOES", QByteArray("Cliente desde 2015.\r\nConferir mercadoria na entrega.")},
          {1, "OBSERVACOES", QVariant()},
          {2, "OBSERVACOES", QStringLiteral("Preferência de entrega pela manhã.").toUtf8()},
          {0, "DATA_UPDATE", 46082.33648747685},
          {1, "LIMITE_UTILIZADO", 1993.85},
          {1, "IM", QVariant()},
          {1, "ENDER_COMPLEM", QVariant()},
          {0, "ENDER_BAIRRO", QStringLiteral("São Cristóvão")},
          {0, "ENDER_CODIGO_CIDADE", 5208707},
          {0, "TIPO", 1}}},
        {"GetAvisos.json",
         3,
         7,
         {{"VALIDADE_INICIAL", TFieldType::Date}, {"BLOQUEAR", TFieldType::Integer}},
         {{0, "VALIDADE_INICIAL", 46178.0},
          {0, "PRODUTO", QStringLiteral("10007")},
          {0, "OBSERVACOES", QStringLiteral("Produto bloqueado para venda: aguardando reposição de matéria-prima.  ").toUtf8()}}},
        {"GetLogosFiliais.json",
         3,
         2,
         {{"QVRREP_LOGO_ROMANEIO", TFieldType::Blob}},
         {{2, "QVRREP_LOGO_ROMANEIO", QVariant()}, {0, "CNPJ_FILIAL", QStringLiteral("55.834.947/0001-90  ")}}},
        {"GetReceberVencidos.json",
         3,
         6,
         {{"DATA_VENCIMENTO", TFieldType::Date}, {"VALOR_RECEBER", TFieldType::BCD}},
         {{0, "DATA_VENCIMENTO", 46070.0}, {2, "VALOR_RECEBER", 2543.02}, {1, "NUMERO_DOCUMENTO", QStringLiteral("001000/2")}}},
        {"GetTamanhosAll.json",
         16,
         3,
         {{"POSICAO", TFieldType::Smallint}},
         {{3, "TAMANHO", QStringLiteral("GG")}, {15, "TAMANHO", QStringLiteral("12")}, {15, "GRADE", 3}}},
        {"GetProdutosTabelas.json",
         24,
         3,
         {{"TABELA", TFieldType::Integer}, {"VALOR", TFieldType::BCD}},
         {{0, "PRODUTO", QStringLiteral("10002")}, {1, "VALOR", 51.77}, {23, "TABELA", 2}}},
        {"GetCategoriasTemp.json", 0, 3, {{"CATEGORIA", TFieldType::Integer}}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const QByteArray body = sample(c.file);
        ASSERT_FALSE(body.isEmpty());
        // The table is the first output of the decoded reply.
        const std::unique_ptr<TDataSetVirtual> table = TRemoteValue::ToTable(TBackOfficeConnection::DecodeReply(200, body).at(0));
        ASSERT_TRUE(table->Active());
        EXPECT_TRUE(table->ReadOnly());
        EXPECT_EQ(table->RecordCount(), c.rows);
        EXPECT_EQ(table->FieldCount(), c.fields);
        // A filled table starts on its first record; an empty one reports -1.
        EXPECT_EQ(table->CurrentRow(), c.rows > 0 ? 0 : -1) << "on the first record";
        for (const auto &[name, type] : c.types)
            EXPECT_EQ(table->FieldByName(QString::fromLatin1(name))->DataType(), type) << name;
        for (const Cell &cell : c.cells) {
            const QVariant value = table->ValueAt(cell.row, QString::fromLatin1(cell.column));
            // Doubles are compared with a tolerance; every other kind must match exactly,
            // including byte arrays.
            if (!cell.value.isValid())
                EXPECT_TRUE(value.isNull()) << cell.column << " row " << cell.row;
            else if (cell.value.typeId() == QMetaType::Double)
                EXPECT_DOUBLE_EQ(value.toDouble(), cell.value.toDouble()) << cell.column;
            else
                EXPECT_EQ(value, cell.value) << cell.column << " row " << cell.row;
        }
    }

    const std::unique_ptr<TDataSetVirtual> logos =
        TRemoteValue::ToTable(TBackOfficeConnection::DecodeReply(200, sample("GetLogosFiliais.json")).at(0));
    const QByteArray logo = logos->ValueAt(0, QStringLiteral("QVRREP_LOGO_ROMANEIO")).toByteArray();
    // The whole picture, 1506 bytes, must survive; the check on its first bytes shows no text
    // conversion touched it.
    EXPECT_EQ(logo.size(), 1506);
    EXPECT_TRUE(logo.startsWith("\xff\xd8\xff")) << "a JPEG picture, byte for byte";
}

TEST(Tables, BlobColumnsOfBothCodes_KeepTheirBytesAndGiveTextOnlyWhenReadAsText)
{
    // A JPEG start and bytes that are no UTF-8 (a lone continuation byte, a cut
    // sequence, 0xFF), then a memo text with accents.
    const QByteArray picture("\xff\xd8\xff\xe0\x00\x10JFIF\x00\x80\xc3\x28\xfe\xff\xd9", 17);
    const QByteArray memo = QStringLiteral("Observação: entregar às 8h").toUtf8();
    // Casting through unsigned char makes bytes above 127 come out as 128 to 255, not as negative
    // numbers.
    const auto bytesJson = [](const QByteArray &bytes) {
        QJsonArray array;
        for (const char byte : bytes)
            array.append(int(static_cast<unsigned char>(byte)));
        return array;
    };
    // Type codes 3 and 33 both give a Blob field with the same behaviour.
    for (const int dbxType : {3, 33}) {
        SCOPED_TRACE(dbxType);
        const QJsonObject reply{{QStringLiteral("table"), QJsonArray{QJsonArray{QStringLiteral("B"), dbxType}}},
                                {QStringLiteral("B"), QJsonArray{bytesJson(picture), bytesJson(memo), QJsonValue()}}};
        const std::unique_ptr<TDataSetVirtual> table = TRemoteValue::ToTable(reply);
        ASSERT_EQ(table->RecordCount(), 3);
        TMemField *const field = table->FieldByName(QStringLiteral("B"));
        EXPECT_EQ(field->DataType(), TFieldType::Blob);

        // MoveTo selects the record that the field accessors then read.
        ASSERT_TRUE(table->MoveTo(0));
        EXPECT_EQ(field->AsBytes(), picture) << "byte for byte";
        EXPECT_EQ(table->ValueAt(0, QStringLiteral("B")), QVariant(picture));
        ASSERT_TRUE(table->MoveTo(1));
        EXPECT_EQ(field->AsBytes(), memo);
        // The bytes are decoded as UTF-8 only when read as a string; the picture's bytes, which
        // are not UTF-8, are never turned into text.
        EXPECT_EQ(field->AsString(), QStringLiteral("Observação: entregar às 8h"));
        ASSERT_TRUE(table->MoveTo(2));
        EXPECT_TRUE(field->IsNull());
    }
}

TEST(Tables, OtherColumnKinds_AreReadAsTheirFieldTypes)
{
    // Type code 4 gives Boolean, 18 LargeInt, 7 Float, 1 String and 11 DateTime; null cells read
    // as null. 9007199254740993 is 2^53 + 1, which a double cannot hold, so the check on row 0
    // shows the value arrives exact.
    const std::unique_ptr<TDataSetVirtual> table = TRemoteValue::ToTable(jsonValue(R"({
        "table":[["B",4],["L",18],["F",7],["S",1],["T",11]],
        "B":[true,false,null], "L":[9007199254740993,-1,null], "F":[1.25,-2e3,null],
        "S":["a","",null], "T":["2026-03-01 08:04:32.518","1899-12-30 00:00:00.000",null]})"));
    ASSERT_EQ(table->RecordCount(), 3);
    const struct
    {
        const char *name;
        TFieldType type;
        QVariant first;
        QVariant second;
    } columns[] = {
        {"B", TFieldType::Boolean, true, false},
        {"L", TFieldType::LargeInt, Q_INT64_C(9007199254740993), Q_INT64_C(-1)},
        {"F", TFieldType::Float, 1.25, -2000.0},
        {"S", TFieldType::String, QStringLiteral("a"), QString()},
        {"T", TFieldType::DateTime, 46082.33648747685, 0.0},
    };
    for (const auto &column : columns) {
        const QString name = QString::fromLatin1(column.name);
        EXPECT_EQ(table->FieldByName(name)->DataType(), column.type) << column.name;
        EXPECT_EQ(table->ValueAt(0, name), column.first) << column.name;
        // The second row is compared as text so that -2e3 against -2000.0 and an empty string
        // against a null QString compare as equal values.
        EXPECT_EQ(table->ValueAt(1, name).toString(), column.second.toString()) << column.name;
        EXPECT_TRUE(table->ValueAt(2, name).isNull()) << column.name;
    }
}

TEST(Tables, EmptyAndNullForms_GiveEmptyDataSetsOrNone)
{
    // Described columns with no values give an active dataset that has fields, no rows, and is at
    // its end.
    const std::unique_ptr<TDataSetVirtual> withColumns =
        TRemoteValue::ToTable(jsonValue(R"({"table":[["A",6],["B",26]],"A":[],"B":[]})"));
    EXPECT_TRUE(withColumns->Active());
    EXPECT_EQ(withColumns->FieldCount(), 2);
    EXPECT_EQ(withColumns->RecordCount(), 0);
    EXPECT_TRUE(withColumns->Eof());

    const std::unique_ptr<TDataSetVirtual> bare = TRemoteValue::ToTable(jsonValue(R"({"table":[]})"));
    EXPECT_EQ(bare->FieldCount(), 0);
    EXPECT_EQ(bare->RecordCount(), 0);
    EXPECT_TRUE(bare->IsEmpty());

    // ToDataSet gives nullptr for JSON null, both inline and from a saved reply.
    EXPECT_EQ(TRemoteValue::ToDataSet(jsonValue("null")), nullptr);
    const QJsonArray outputs = TBackOfficeConnection::DecodeReply(200, sample("GetProdutosTabelasCds-null.json"));
    EXPECT_EQ(TRemoteValue::ToDataSet(outputs.at(0)), nullptr);

    const std::unique_ptr<TDataSetVirtual> dataSet = TRemoteValue::ToDataSet(jsonValue(R"({"table":[["A",6]],"A":[7]})"));
    ASSERT_NE(dataSet, nullptr);
    EXPECT_EQ(dataSet->RecordCount(), 1);
    // Unlike the read-only datasets from ToTable, one from ToDataSet is editable.
    EXPECT_FALSE(dataSet->ReadOnly()) << "a dataset result can be edited like any client dataset";
}

// Each message is the invalid-reply text around a detail, compared whole. The column list must be
// an array of [non-empty name, integer code] pairs with known codes and no repeats, and every
// column needs a value array of the same length. Columns and rows are counted from 1. Cells must
// fit their code: code 5 refuses 40000, code 6 refuses 2147483648, and code 33 refuses the byte
// 300.
TEST(Tables, MalformedTables_AreRefusedWithWhatIsWrong)
{
    const struct
    {
        const char *json;
        const char *detail;
    } cases[] = {
        {R"([1,2])", "esperada uma tabela."},
        {R"({"A":[1]})", "tabela sem a lista de colunas."},
        {R"({"table":{"A":6}})", "tabela sem a lista de colunas."},
        {R"({"table":[["A"]],"A":[1]})", "coluna 1 mal descrita."},
        {R"({"table":[["A",6],[6,"B"]],"A":[1]})", "coluna 2 mal descrita."},
        {R"({"table":[["",6]],"":[1]})", "coluna 1 mal descrita."},
        {R"({"table":[["A",6.5]],"A":[1]})", "coluna 1 mal descrita."},
        {R"({"table":["A"],"A":[1]})", "coluna 1 mal descrita."},
        {R"({"table":[["A",99]],"A":[1]})", "coluna \"A\" de tipo desconhecido (99)."},
        {R"({"table":[["A",6],["A",6]],"A":[1]})", "coluna \"A\" repetida."},
        {R"({"table":[["A",6],["B",6]],"A":[1]})", "coluna \"B\" sem valores."},
        {R"({"table":[["A",6]],"A":"1"})", "coluna \"A\" sem valores."},
        {R"({"table":[["A",6],["B",26]],"A":[1,2],"B":["x"]})", "as colunas \"A\" e \"B\" têm números de linhas diferentes."},
        {R"({"table":[["A",6],["B",26]],"A":[1],"B":["x","y"]})", "as colunas \"A\" e \"B\" têm números de linhas diferentes."},
        {R"({"table":[["A",6]],"A":[1,"2"]})", "valor de tipo inesperado na coluna \"A\", linha 2."},
        {R"({"table":[["A",5]],"A":[40000]})", "valor de tipo inesperado na coluna \"A\", linha 1."},
        {R"({"table":[["A",6]],"A":[2147483648]})", "valor de tipo inesperado na coluna \"A\", linha 1."},
        {R"({"table":[["A",26]],"A":[5]})", "valor de tipo inesperado na coluna \"A\", linha 1."},
        {R"({"table":[["A",24]],"A":["2026-02-30 00:00:00.000"]})", "valor de tipo inesperado na coluna \"A\", linha 1."},
        {R"({"table":[["A",2]],"A":[46082]})", "valor de tipo inesperado na coluna \"A\", linha 1."},
        {R"({"table":[["A",3]],"A":["texto"]})", "valor de tipo inesperado na coluna \"A\", linha 1."},
        {R"({"table":[["A",33]],"A":[[1,300]]})", "valor de tipo inesperado na coluna \"A\", linha 1."},
        {R"({"table":[["A",4]],"A":[0]})", "valor de tipo inesperado na coluna \"A\", linha 1."},
        {R"({"table":[["A",7]],"A":[{}]})", "valor de tipo inesperado na coluna \"A\", linha 1."},
    };
    for (const auto &c : cases) {
        const QString error = errorOf([&] { TRemoteValue::ToTable(jsonValue(c.json)); });
        EXPECT_EQ(error, TBackOfficeConnection::InvalidReplyText(QString::fromUtf8(c.detail))) << c.json;
    }
}

// For each server class, the test checks its method count, that no name repeats, and that no input
// is None or Table.
TEST(Catalogue, EachServerClass_HasEveryMethodOnceWithItsKinds)
{
    const struct
    {
        const char *serverClass;
        int methods;
    } classes[] = {
        {"TQvrSrvDbaLoginUsuario", 16},
        {"TQvrSrvDbaQvrAdmClientes", 9},
        {"TQvrSrvDbaQvrAdmColecoes", 7},
        {"TQvrSrvDbaQvrAdmProdutos", 18},
        {"TQvrSrvDbaQvrAdmProdutosGrades", 7},
        {"TQvrSrvDbaQvrAdmProdutosTabelas", 9},
        {"TQvrSrvDbaQvrAdmTabelas", 6},
        {"TQvrSrvDbaQvrAdmTelefones", 5},
        {"TQvrSrvXmlOrcamentos", 2},
        {"TQvrSrvDbaQvrAdmPedidos", 18},
        {"TQvrSrvDbaQvrAdmProdutosEstoques", 11},
        {"TQvrSrvDbaQvrAdmUsuariosFiliais", 8},
        {"TQvrSrvDbaQvrAdmUsuariosCondPgto", 7},
        {"TQvrSrvDbaQvrAdmUsuariosTiposCobranca", 7},
        {"TQvrSrvDbaQvrAdmReceberPendentes", 10},
        {"TQvrLibCmmQvrAdmConfig", 17},
    };
    size_t total = 0;
    for (const auto &c : classes) {
        const QString serverClass = QString::fromLatin1(c.serverClass);
        const std::vector<const TServerMethod *> methods = TServerMethodCatalog::OfClass(serverClass);
        EXPECT_EQ(int(methods.size()), c.methods) << c.serverClass;
        QSet<QString> names;
        for (const TServerMethod *method : methods) {
            EXPECT_FALSE(names.contains(method->Name)) << qPrintable(method->Text());
            names.insert(method->Name);
            for (const TRemoteKind input : method->Inputs) {
                EXPECT_NE(input, TRemoteKind::None) << qPrintable(method->Text());
                EXPECT_NE(input, TRemoteKind::Table) << qPrintable(method->Text());
            }
        }
        total += methods.size();
    }
    // The per-class counts must add up to the whole catalogue, so any method of a class missing
    // from this list makes the total differ.
    EXPECT_EQ(total, TServerMethodCatalog::All().size()) << "no method of another class";
}
