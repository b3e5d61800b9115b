#pragma once

#include "QvrCmmTypes.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>

#include <memory>

class QIODevice;
class QObject;

// The nine parts of the CMC-7 line of a Brazilian cheque.
struct TQvrCMCCheques
{
    QString Compensacao;
    QString Banco;
    QString Agencia;
    QString ContaCorrente;
    QString NumeroCheque;
    QString CmcTipo;
    QString CmcDv1;
    QString CmcDv2;
    QString CmcDv3;
};

// Audit-event kinds; the ordinal is what gets stored.
enum class TQvrTipoAuditoria {
    taOutros,
    taIncluir,
    taAlterar,
    taExcluir,
    taConsultar,
    taCancelar,
    taBaixar,
    taEstornoBaixa,
    taEstornoCancelar,
    taConclusao,
    taEstornoConclusao,
    taLogin,
    taLogoff,
    taEmAndamento,
};

// General conversions, SQL literals, Brazilian documents, wording and text cleaning.
// Numbers and dates are read and written in pt_BR whatever the machine's locale:
// decimal comma, thousands dot, dd/MM/yyyy, hh:mm:ss. Dates are day counts
// (see TQvrDateTime). Nothing here throws on bad input: a text that cannot be
// read gives 0, an empty text or false.
class TQvrLibCmmFuncoes
{
public:
    // Reading text
    static int ToInteger(const QString &S);
    static qint64 ToInt64(const QString &S);
    static qint16 ToSmallInt(const QString &S);
    static qint16 ToSmallInt(bool B);
    static double ToDouble(const QString &S);
    static double ToExtended(const QString &S);
    // V written with the number mask and read back: "0.00" rounds to two decimals.
    static double ToDouble(double V, const QString &Mask);
    static double ToDate(const QString &S);
    static double ToTime(const QString &S);
    static double ToDateTime(const QString &S);
    static double ToDateXml(const QString &Value);
    // Packed 32-bit file date-time; 0 for years outside 1980..2107.
    static qint32 ToDate(double D);
    static bool ToBoolean(const QString &S);
    static bool ToBoolean(qint16 I);
    static bool ToBooleanS(const QString &S);
    static qint16 ToBoolSToSml(const QString &S);
    static QString ToOnlyNumber(const QString &Value);
    static int ToOnlyNumberInt(const QString &Value);
    static qint64 ToOnlyNumberInt64(const QString &Value);
    // 8-bit short strings: trimmed, at most 255 bytes.
    static QByteArray ToShortString(const QByteArray &S);
    // The first 255 characters.
    static QString ToShortString(const QString &S);

    // Writing display text
    static QString ToBooleanStr(bool B);
    static QString ToDateStr(double D);
    static QString ToDateTimeStr(double D);
    static QString ToTimeStr(double T);

    // SQL literals
    static QString ToSql(qint16 Value);
    static QString ToSql(int Value);
    static QString ToSql(qint64 Value);
    static QString ToSql(double Value);
    static QString ToSql(const QTime &Value);
    static QString ToSql(const QDate &Value);
    static QString ToSql(const QDateTime &Value);
    static QString ToSql(const QString &Value);
    static QString ToSql(bool Value);
    static QString ToSql(const char *Value) = delete; // would silently become a bool
    static QString ToSqlDateTime(double AValue, TTypeDate AType);

    // Streams: the caller owns what is returned.
    static std::unique_ptr<QIODevice> ToStream(const QString &S);
    static QString ToStreamString(QIODevice *S);
    static QString ComponentToString(const QObject *Component);
    static QObject *StringToComponent(const QString &Value);

    // Filter expressions
    static QString GetWhereValue(const QString &Value, TQvrFieldType ValueType);
    static QString GetWhere(TQvrSqlWhere Where, const QString &FieldName, const QString &Value,
                            TQvrFieldType ValueType);

    // Documents
    static QString ToCep(int Value);
    static QString ToCep(const QString &Value);
    static QString ToCpf(const QString &Value);
    static QString ToCnpj(const QString &Value);
    static QString ToCpfCnpj(const QString &Value);
    static bool IsCpfValid(const QString &Value);
    static bool IsCnpjValid(const QString &Value);
    static bool IsCpfCnpjValid(const QString &Value);
    static QString GetPessoaFisJur(const QString &Value);
    static TQvrCMCCheques GetCMCCheque(const QString &Value);
    static void Default(TQvrCMCCheques &Value);

    // Words and text
    static QString ValorExtenso(double valor);
    static QString GetDataExtenso(double AData);
    static QString RemoverAcentos(const QString &S);
    static QString ClearXml(const QString &Value);
    static void SetListEmail(const QString &AEmail, QStringList &AList);
    static QString IsStrValid(const QString &Value, const QString &AReturn);
    static QString LPad(const QString &S, int ALength, QChar AStr);
    static QString RPad(const QString &S, int ALength, QChar AStr);
    static int GetIndexTipoAuditoria(TQvrTipoAuditoria TipoAuditoria);
    static QString GetIndexTipoAuditoriaStr(TQvrTipoAuditoria TipoAuditoria);
    static QString GetPathDBFmt(const QString &IpLocal, const QString &LocalName, const QString &Path);
    // Appends a line to APath + "LogQvrAdm_yyyyMMdd.log"; APath ends with "/".
    static void DoSaveLog(const QString &ALog, bool ASaveLog, const QString &APath);
    static QString LogFileName(const QString &APath, const QDate &ADay);

    // System services (failures are ignored). Programs start with an argument
    // list, never through a shell.
    static void OpenLink(const QString &Value);
    static void OpenFacebook(const QString &Value);
    static void OpenInstagram(const QString &Value);
    static void OpenTwitter(const QString &Value);
    // The address the social-network operations open for a profile name.
    static QString ProfileUrl(const QString &ABaseUrl, const QString &Value);
    static QString FacebookUrl() { return QStringLiteral("https://www.facebook.com/"); }
    static QString InstagramUrl() { return QStringLiteral("https://www.instagram.com/"); }
    static QString TwitterUrl() { return QStringLiteral("https://twitter.com/"); }
    static void WinExecAdmin(const QString &App, const QString &Param);
    static bool IsUserAdmin();
    static QString GetNomeComputador();
    static QString GetWindowsDir();
    static void TrimAppMemorySize();
};
