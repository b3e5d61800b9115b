/*
 * Pins down the Brazilian document and text helpers of TQvrLibCmmFuncoes with table-driven cases:
 * CEP, CPF and CNPJ masks and check digits, cheque lines, amounts and dates in words, accent and
 * XML cleanup, e-mail lists, padding, database paths and the daily log. Each row runs one input
 * through a static helper and compares the exact text. The input is streamed into the failure
 * message, so a failing row names itself.
 */
#include "QvrDateTime.h"
#include "QvrLibCmmFuncoes.h"
#include "TempProgramDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <limits>

using F = TQvrLibCmmFuncoes;

namespace {
// Decodes explicitly as UTF-8, so accented cases such as "Ação" reach the helpers exactly as
// written.
QString text(const char *AUtf8)
{
    return QString::fromUtf8(AUtf8);
}

// Holds more digits than any mask: the cases expect ToCep to give zeros, ToCpf and ToCnpj an empty
// string, and ToCpfCnpj the X placeholder.
const QString FortyDigits = QStringLiteral("1234567890123456789012345678901234567890");
// Compared verbatim with ValorExtenso's refusal, including the spacing between the joined pieces.
const QString OutOfRange = text("O valor está fora do intervalo permitido."
                                "O número deve ser maior ou igual a zero e menor que 999.999,99."
                                " Se não for corrigido o número não será escrito por extenso.");
} // namespace

// Masks left-pad the digits with zeros to 11 for CPF or 14 for CNPJ: 87013000 becomes 00087013000,
// so 000.870.130-00. Past eleven digits CPF keeps the first eleven (11222333000181 gives
// 112.223.330-00). ToCpfCnpj uses the CPF mask up to eleven digits, CNPJ for twelve to fourteen,
// and the X placeholder when there are none.
TEST(LibCmmDocuments, Masks_PadAndPlaceTheSeparators)
{
    struct Case { const char *value; const char *cep; const char *cpf; const char *cnpj; const char *cpfCnpj; };
    const Case cases[] = {
        {"87013000", "87.013-000", "000.870.130-00", "00.000.087/0130-00", "000.870.130-00"},
        {"12345678909", "00.000-000", "123.456.789-09", "00.012.345/6789-09", "123.456.789-09"},
        {"11.222.333/0001-81", "00.000-000", "112.223.330-00", "11.222.333/0001-81", "11.222.333/0001-81"},
        {"123456789012", "00.000-000", "123.456.789-01", "00.123.456/7890-12", "00.123.456/7890-12"},
        {"1234", "00.001-234", "000.000.012-34", "00.000.000/0012-34", "000.000.012-34"},
        {"", "00.000-000", "", "", "XX.XXX.XXX/XXXX-XX"},
        {"sem número", "00.000-000", "", "", "XX.XXX.XXX/XXXX-XX"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(F::ToCpf(text(c.value)), text(c.cpf)) << c.value;
        EXPECT_EQ(F::ToCnpj(text(c.value)), text(c.cnpj)) << c.value;
        EXPECT_EQ(F::ToCpfCnpj(text(c.value)), text(c.cpfCnpj)) << c.value;
    }
    // The integer overload keeps the first eight of nine digits (123456789 gives 12.345-678). The
    // string overload reads only the digits and gives zeros when there are too many.
    EXPECT_EQ(F::ToCep(87013000), QStringLiteral("87.013-000"));
    EXPECT_EQ(F::ToCep(1234), QStringLiteral("00.001-234"));
    EXPECT_EQ(F::ToCep(123456789), QStringLiteral("12.345-678"));
    EXPECT_EQ(F::ToCep(QStringLiteral("87013-000")), QStringLiteral("87.013-000"));
    EXPECT_EQ(F::ToCep(QStringLiteral("CEP 1234")), QStringLiteral("00.001-234"));
    EXPECT_EQ(F::ToCep(FortyDigits), QStringLiteral("00.000-000"));
    EXPECT_EQ(F::ToCpf(FortyDigits), QString());
    EXPECT_EQ(F::ToCnpj(FortyDigits), QString());
    EXPECT_EQ(F::ToCpfCnpj(FortyDigits), QStringLiteral("XX.XXX.XXX/XXXX-XX"));
}

// Check digits follow the mod-11 rule. For 123456789 the sum 1x10+2x9+...+9x2 is 210, remainder 1,
// so the first digit is 0. Over 1234567890 with weights 11 to 2 the sum is 255, remainder 2, so
// the second is 11-2 = 9. A single repeated digit is refused even though it fits the rule, and 191
// is not padded here.
TEST(LibCmmDocuments, CpfCheck_NeedsElevenDigitsAndTheirCheckDigits)
{
    struct Case { const char *value; bool valid; };
    const Case cases[] = {
        {"123.456.789-09", true},
        {"12345678909", true},
        {"123.456.789-09 77", true}, // digits after the eleventh are ignored
        {"123.456.789-08", false},
        {"123.456.789-19", false},
        {"123.456.788-09", false},
        {"191", false},
        {"", false},
        {"000.000.000-00", false},
        {"111.111.111-11", false},
        {"555.555.555-55", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(F::IsCpfValid(text(c.value)), c.valid) << c.value;
}

// The same rule with CNPJ weights gives 8, then 1, for 112223330001. Thirteen digits are refused,
// not padded.
TEST(LibCmmDocuments, CnpjCheck_NeedsFourteenDigitsAndTheirCheckDigits)
{
    struct Case { const char *value; bool valid; };
    const Case cases[] = {
        {"11.222.333/0001-81", true},
        {"11222333000181", true},
        {"11.222.333/0001-80", false},
        {"11.222.333/0001-91", false},
        {"1122233300018", false},
        {"", false},
        {"00000000000000", false},
        {"11.111.111/1111-11", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(F::IsCnpjValid(text(c.value)), c.valid) << c.value;
}

// GetPessoaFisJur answers by text length: the 14-character CPF mask gives F and the 18-character
// CNPJ mask gives J. So the placeholder for empty input is J, and fourteen raw digits give F.
// IsCpfCnpjValid pads first, so 191 passes as 000.000.001-91.
TEST(LibCmmDocuments, CpfOrCnpj_ChoosesTheCheckByTheMaskedLength)
{
    struct Case { const char *value; bool valid; const char *person; };
    const Case cases[] = {
        {"12345678909", true, "F"},
        {"11222333000181", true, "J"},
        {"191", true, "F"}, // masked as 000.000.001-91
        {"11222333000180", false, "J"},
        {"", false, "J"}, // the placeholder mask has 18 characters
    };
    for (const Case &c : cases) {
        EXPECT_EQ(F::IsCpfCnpjValid(text(c.value)), c.valid) << c.value;
        EXPECT_EQ(F::GetPessoaFisJur(F::ToCpfCnpj(text(c.value))), text(c.person)) << c.value;
    }
    EXPECT_EQ(F::GetPessoaFisJur(QStringLiteral("11222333000181")), QStringLiteral("F"));
}

// Only digits count, cut in order into 3 bank, 4 agency, 1 DV2, 3 clearing, 6 number, 1 type, 1
// DV1, 10 account and 1 DV3. The sample's thirty digits split as
// 237|1234|5|018|000123|5|7|0000123456|8. A short line fills fields in that order until its digits
// run out.
TEST(LibCmmDocuments, ChequeLine_IsCutByDigitPosition)
{
    const TQvrCMCCheques full = F::GetCMCCheque(QStringLiteral(" <23712345<0180001235>7000012345 68: "));
    EXPECT_EQ(full.Banco, QStringLiteral("237"));
    EXPECT_EQ(full.Agencia, QStringLiteral("1234"));
    EXPECT_EQ(full.CmcDv2, QStringLiteral("5"));
    EXPECT_EQ(full.Compensacao, QStringLiteral("018"));
    EXPECT_EQ(full.NumeroCheque, QStringLiteral("000123"));
    EXPECT_EQ(full.CmcTipo, QStringLiteral("5"));
    EXPECT_EQ(full.CmcDv1, QStringLiteral("7"));
    EXPECT_EQ(full.ContaCorrente, QStringLiteral("0000123456"));
    EXPECT_EQ(full.CmcDv3, QStringLiteral("8"));

    const TQvrCMCCheques shortLine = F::GetCMCCheque(QStringLiteral("2371"));
    EXPECT_EQ(shortLine.Banco, QStringLiteral("237"));
    EXPECT_EQ(shortLine.Agencia, QStringLiteral("1"));
    EXPECT_TRUE(shortLine.CmcDv2.isEmpty() && shortLine.ContaCorrente.isEmpty() && shortLine.CmcDv3.isEmpty());

    // Default empties every field, giving the same record that a line with no digits yields.
    TQvrCMCCheques cleared = full;
    F::Default(cleared);
    const TQvrCMCCheques empty = F::GetCMCCheque(QStringLiteral("sem dígitos"));
    for (const TQvrCMCCheques &record : {cleared, empty}) {
        for (const QString &part : {record.Compensacao, record.Banco, record.Agencia, record.ContaCorrente,
                                    record.NumeroCheque, record.CmcTipo, record.CmcDv1, record.CmcDv2, record.CmcDv3})
            EXPECT_TRUE(part.isEmpty());
    }
}

// Whole amounts come out bare, joined by E, with no currency words. Nonzero cents wrap the text in
// parentheses and append the cents in words: 1234.56 gives UM MIL E DUZENTOS E TRINTA E QUATRO,
// then E CINQUENTA E SEIS. Zero gives an empty string, and so does 0.001, whose cents round to
// zero.
TEST(LibCmmDocuments, ValorExtenso_WritesAmountsInWords)
{
    struct Case { double value; const char *words; };
    const Case cases[] = {
        {0, ""},
        {15, "QUINZE"},
        {100, "CEM"},
        {101, "CENTO E UM"},
        {110, "CENTO E DEZ"},
        {115, "CENTO E QUINZE"},
        {200, "DUZENTOS"},
        {999, "NOVECENTOS E NOVENTA E NOVE"},
        {1000, "UM MIL"},
        {1001, "UM MIL E UM"},
        {1100, "UM MIL E CEM"},
        {100000, "CEM MIL"},
        {1234.56, "(UM MIL E DUZENTOS E TRINTA E QUATRO E CINQUENTA E SEIS)"},
        {0.5, "(CINQUENTA)"},
        {0.01, "(UM)"},
        {2000.5, "(DOIS MIL E CINQUENTA)"},
        {999999.99,
         "(NOVECENTOS E NOVENTA E NOVE MIL E NOVECENTOS E NOVENTA E NOVE E NOVENTA E NOVE)"},
        {0.001, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(F::ValorExtenso(c.value), text(c.words)) << c.value;
    // 999999.991 is refused although its cents round to 99, so the range is checked on the
    // unrounded value.
    for (double outside : {-1.0, -0.01, 999999.991, 1000000.0, std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::infinity()})
        EXPECT_EQ(F::ValorExtenso(outside), OutOfRange) << outside;
}

// Dates are day-count doubles with day 0 at 30 December 1899. The time of day is dropped, and NaN
// gives an empty string.
TEST(LibCmmDocuments, DataExtenso_WritesTheMonthName)
{
    EXPECT_EQ(F::GetDataExtenso(TQvrDateTime::FromQDate(QDate(2023, 3, 5))), text("5 de Março de 2023"));
    EXPECT_EQ(F::GetDataExtenso(TQvrDateTime::FromQDateTime(QDateTime(QDate(2024, 12, 31), QTime(23, 0)))),
              QStringLiteral("31 de Dezembro de 2024"));
    EXPECT_EQ(F::GetDataExtenso(0), QStringLiteral("30 de Dezembro de 1899"));
    EXPECT_EQ(F::GetDataExtenso(std::numeric_limits<double>::quiet_NaN()), QString());
}

// Trims the text and maps the Portuguese accented vowels, Ç and Ü to plain letters, keeping their
// case; Ñ and ÿ pass unchanged.
TEST(LibCmmDocuments, RemoverAcentos_ReplacesTheListedLetters)
{
    EXPECT_EQ(F::RemoverAcentos(text("  Ação Pública à vista, PÃO e LINGÜIÇA  ")),
              QStringLiteral("Acao Publica a vista, PAO e LINGUICA"));
    EXPECT_EQ(F::RemoverAcentos(text("ÁÉÍÓÚ âêîôû ÀÈÌÒÙ õÕ")), QStringLiteral("AEIOU aeiou AEIOU oO"));
    EXPECT_EQ(F::RemoverAcentos(text("Ñandú ÿ")), text("Ñandu ÿ"));
}

// & becomes E and < > vanish. The literal #13#10 becomes two spaces, CR LF becomes one, and a lone
// CR or LF becomes nothing. $ % ! ? º ° : and quotes become spaces, while ´ ` ª Ø ; ^ ~ vanish.
// The result is trimmed.
TEST(LibCmmDocuments, ClearXml_RemovesWhatDoesNotBelongInXmlText)
{
    struct Case { const char *value; const char *expected; };
    const Case cases[] = {
        {"AT&T <b>x</b>", "ATET bx/b"},
        {"linha#13#10outra", "linha  outra"},
        {"um\r\ndois\rtrês\nquatro", "um doistrêsquatro"},
        {"a´b`cªdØe;f^g~h", "abcdefgh"},
        {"R$ 10% off! ok?", "R  10  off  ok"},
        {"nº 5 - 10°C: \"x\" 'y'", "n  5 - 10 C   x   y"},
        {"§£¢¬¨*_#", ""},
        {"  limpo  ", "limpo"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(F::ClearXml(text(c.value)), text(c.expected)) << c.value;
}

TEST(LibCmmDocuments, SetListEmail_SplitsAddressesOnce)
{
    struct Case { const char *value; QStringList expected; };
    const Case cases[] = {
        {"ana@x.com; bia@y.com", {QStringLiteral("ana@x.com"), QStringLiteral("bia@y.com")}},
        {" ana @x.com ", {QStringLiteral("ana@x.com")}},
        {"ana@x.com;ana@x.com;bia@y.com", {QStringLiteral("ana@x.com"), QStringLiteral("bia@y.com")}},
        {"ana@x.com;;bia@y.com;", {QStringLiteral("ana@x.com"), QStringLiteral("bia@y.com")}},
        // one address ending another is still its own address
        {"a@x.com;ba@x.com", {QStringLiteral("a@x.com"), QStringLiteral("ba@x.com")}},
        {"", {QString()}},
    };
    for (const Case &c : cases) {
        QStringList list{QStringLiteral("kept")};
        F::SetListEmail(text(c.value), list);
        EXPECT_EQ(list, QStringList{QStringLiteral("kept")} + c.expected) << c.value;
    }
}

// IsStrValid falls back only for an empty string, so a single space counts as a value. The pad
// helpers never cut a longer text, even with a negative width. Audit kinds map to fixed index
// numbers, and the Str form returns them as decimal text.
TEST(LibCmmDocuments, SmallTextHelpers)
{
    EXPECT_EQ(F::IsStrValid(QString(), QStringLiteral("x")), QStringLiteral("x"));
    EXPECT_EQ(F::IsStrValid(QStringLiteral(" "), QStringLiteral("x")), QStringLiteral(" "));
    EXPECT_EQ(F::LPad(QStringLiteral("7"), 3, QLatin1Char('0')), QStringLiteral("007"));
    EXPECT_EQ(F::RPad(QStringLiteral("ab"), 4, QLatin1Char('*')), QStringLiteral("ab**"));
    EXPECT_EQ(F::LPad(QStringLiteral("1234"), 3, QLatin1Char('0')), QStringLiteral("1234"));
    EXPECT_EQ(F::RPad(QStringLiteral("1234"), -1, QLatin1Char('0')), QStringLiteral("1234"));
    EXPECT_EQ(F::GetIndexTipoAuditoria(TQvrTipoAuditoria::taOutros), 0);
    EXPECT_EQ(F::GetIndexTipoAuditoria(TQvrTipoAuditoria::taEstornoBaixa), 7);
    EXPECT_EQ(F::GetIndexTipoAuditoriaStr(TQvrTipoAuditoria::taEmAndamento), QStringLiteral("13"));
}

TEST(LibCmmDocuments, PathDBFmt_StripsLocalHostPrefixesAndKeepsThePath)
{
    const QString ip = QStringLiteral("192.168.0.5");
    const QString name = QStringLiteral("SERVIDOR");
    struct Case { QString ip, name; const char *path; const char *expected; };
    const Case cases[] = {
        {ip, name, "localhost:/dados/QVRREP.FDB", "/dados/QVRREP.FDB"},
        {ip, name, "LocalHost:/dados/QVRREP.FDB", "/dados/QVRREP.FDB"},
        {ip, name, "127.0.0.1:/Dados/A.FDB", "/Dados/A.FDB"},
        {ip, name, "192.168.0.5:/Dados/A.FDB", "/Dados/A.FDB"},
        {ip, name, "servidor:/Dados/A.FDB", "/Dados/A.FDB"},
        {ip, name, "outro:/Dados/A.FDB", "outro:/Dados/A.FDB"},
        {QString(), QString(), "/Dados/x:y.FDB", "/Dados/x:y.FDB"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(F::GetPathDBFmt(c.ip, c.name, text(c.path)), text(c.expected)) << c.path;
}

// Each kept call appends "dd/MM/yyyy hh:mm:ss: message" to LogQvrAdm_yyyyMMdd.log in the folder,
// after what was already there. writeFile takes a path relative to the temporary folder, hence
// mid(folder.size()).
TEST(LibCmmDocuments, DoSaveLog_AppendsDatedLinesToTheDailyFile)
{
    TempProgramDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    const QDate today = QDate::currentDate();
    // Both days carry an old line, so the check holds even across midnight.
    for (const QDate &day : {today, today.addDays(1)})
        dir.writeFile(F::LogFileName(folder, day).mid(folder.size()), "linha antiga\n");

    // False as the second argument writes nothing, so only two dated lines may appear.
    F::DoSaveLog(QStringLiteral("não gravado"), false, folder);
    F::DoSaveLog(text("falha na sincronização"), true, folder);
    F::DoSaveLog(QStringLiteral("segunda"), true, folder);

    QStringList lines;
    for (const QDate &day : {today, today.addDays(1)}) {
        QFile file(F::LogFileName(folder, day));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        lines += QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines.count(QStringLiteral("linha antiga")), 2);
    const QRegularExpression dated(QStringLiteral("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d: (.*)$"));
    QStringList logged;
    for (const QString &line : lines) {
        const auto match = dated.match(line);
        if (match.hasMatch())
            logged.append(match.captured(1));
    }
    EXPECT_EQ(logged, (QStringList{text("falha na sincronização"), QStringLiteral("segunda")}));
    EXPECT_EQ(F::LogFileName(QStringLiteral("/x/"), QDate(2023, 1, 31)), QStringLiteral("/x/LogQvrAdm_20230131.log"));
}

// No folders are created: logging into a missing path returns normally and leaves nothing behind.
TEST(LibCmmDocuments, DoSaveLog_IntoAMissingFolderIsIgnored)
{
    TempProgramDir dir;
    F::DoSaveLog(QStringLiteral("x"), true, dir.file(QStringLiteral("nao/existe/")));
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("nao"))));
}
