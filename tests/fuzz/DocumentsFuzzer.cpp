// Document readers and text cleaners: masks keep their shape, the two editions
// of the check-digit rules agree, cleaned text holds none of what was removed.
#include "QvrCmmFuncoes.h"
#include "QvrLibCmmFuncoes.h"
#include "QvrText.h"
#include "QVRSystem.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdlib>

using F = TQvrLibCmmFuncoes;

namespace {
// Aborting marks the current input as a failing case for the fuzzing engine.
void check(bool ACondition)
{
    if (!ACondition)
        std::abort();
}

void fuzzDocuments(const QByteArray &ABytes)
{
    const QString text = QString::fromUtf8(ABytes);
    // The digit-only text decides below whether the two validator editions are compared.
    const QString digits = TQvrText::Digits(text);

    const QString cpf = F::ToCpf(text);
    const QString cnpj = F::ToCnpj(text);
    // A masked document is either empty or has its full masked length: 14 characters for CPF and
    // 18 for CNPJ.
    check(cpf.isEmpty() || cpf.size() == 14);
    check(cnpj.isEmpty() || cnpj.size() == 18);
    // The byte-array editions must yield the very bytes of the text editions, including an empty
    // result.
    check(TQVRSystem::FormatCPF(ABytes) == cpf.toUtf8());
    check(TQVRSystem::FormatCNPJ(ABytes) == cnpj.toUtf8());
    const QString either = F::ToCpfCnpj(text);
    // Unlike the single masks, the combined mask is never empty. It always takes one of the two
    // lengths, so the person type is always F or J.
    check(either.size() == 14 || either.size() == 18);
    check(F::GetPessoaFisJur(either) == (either.size() == 18 ? QLatin1String("J") : QLatin1String("F")));
    // The postal-code mask is at least 10 characters long, even for empty input.
    check(F::ToCep(text).size() >= 10);

    // Exactly the document's length of digits: both editions of the rule agree.
    const bool cpfValid = F::IsCpfValid(text);
    // The two editions are compared only when exactly 11 digits are present, because other lengths
    // are not required to agree.
    if (digits.size() == 11)
        check(TQVRSystem::ValidCPF(ABytes) == cpfValid);
    const bool cnpjValid = F::IsCnpjValid(text);
    if (digits.size() == 14)
        check(TQVRSystem::ValidCNPJ(ABytes) == cnpjValid);
    // The third validator is stricter. Whatever it accepts, the main one must accept too, with
    // exactly 14 digits.
    if (TQvrCmmFuncoes::IsValidCnpj(text))
        check(cnpjValid && digits.size() == 14);
    F::IsCpfCnpjValid(text);

    const TQvrCMCCheques cheque = F::GetCMCCheque(text);
    // Cheque fields are capped at 3, 4 and 10 characters, whatever the text.
    check(cheque.Banco.size() <= 3 && cheque.Agencia.size() <= 4 && cheque.ContaCorrente.size() <= 10);

    const QString clean = F::ClearXml(text);
    // The cleaned text must contain none of the markup, quote, line-break or accent characters
    // listed.
    for (const QChar c : QStringView(u"<>&;\"'\r\n`^~"))
        check(!clean.contains(c));
    // There is no space or control character, meaning code 32 or below, at either end.
    check(clean.isEmpty() || (clean.front().unicode() > 32 && clean.back().unicode() > 32));

    const QString plain = F::RemoverAcentos(text);
    for (const QChar c : QStringView(u"áéíóúÁÉÍÓÚâêîôûÂÊÎÔÛãõÃÕçÇüÜàèìòùÀÈÌÒÙ"))
        check(!plain.contains(c));

    QStringList emails;
    F::SetListEmail(text, emails);
    // Entries are required to be non-empty, free of ';' and unique only when the text contains a
    // ';'. Spaces are checked for every input.
    if (text.contains(QLatin1Char(';'))) {
        for (const QString &email : emails)
            check(!email.isEmpty() && !email.contains(QLatin1Char(';')) && emails.count(email) == 1);
    }
    for (const QString &email : emails)
        check(!email.contains(QLatin1Char(' ')));

    TQVRSystem::UpperFirstChar(text);
    TQVRSystem::UpperFirstChar(ABytes);
    TQVRSystem::RemoveZerosRightInt64(ABytes);
    // The mask level comes from the first byte modulo 8, and empty input uses level 0.
    TQVRSystem::AccoCodeMaskNivel(ABytes, ABytes.isEmpty() ? 0 : ABytes.at(0) % 8);
    TQVRSystem::AccoCodeDescriptionFormat(ABytes, ABytes, ABytes);
    const QStringList items = text.split(QLatin1Char('\n'));
    // The index is taken from the digits in the text, so large or zero indexes reach GetIndex.
    TQVRSystem::GetIndex(items, F::ToOnlyNumberInt(text));
    TQVRSystem::GetValueID(items, ABytes.size() % 4);
    // The first eight characters and the next eight act as path pieces, and the whole text is
    // passed as the third argument.
    F::GetPathDBFmt(text.left(8), text.mid(8, 8), text);
    // No '/' may appear at or after the base URL's length, so the text cannot add further path
    // segments to the profile URL.
    check(F::ProfileUrl(F::FacebookUrl(), text).indexOf(QLatin1Char('/'), F::FacebookUrl().size()) < 0);
    TQvrCmmFuncoes::GetNumberOnly(text, QStringLiteral("0"));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzDocuments(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    return 0;
}
