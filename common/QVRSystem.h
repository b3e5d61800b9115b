#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class QObject;
class TDataSetModel;

// A list of dates (day counts).
using TDynArrDate = QList<double>;

// Document, number, date and machine utilities shared by the program and the
// updater. Texts in UTF-8 are QByteArray; the UTF-8 forms apply the same rule as
// the QString forms. "Trim" here removes leading and trailing codes up to 32.
// The updater links the same class; it only calls the operations its edition
// carries (all but the ones marked "program only").
class TQVRSystem
{
public:
    // Text and numbers
    static QString ToStr(const QByteArray &S);
    static QByteArray ToStr(const QString &S);
    static QByteArray ToStr(int I);
    static QByteArray ToStr(const char *S) = delete; // say which text form is meant
    static qint64 ToInt64(const QString &S);     // program only
    static qint64 ToInt64(const QByteArray &S);  // program only
    static QString ToOnlyNumberStr(const QString &Value);
    static QByteArray ToOnlyNumberStr(const QByteArray &Value);
    static QByteArray ToOnlyNumberUTF8(const QString &Value);
    static int ToOnlyNumber(const QString &Value);
    static qint64 ToOnlyNumberInt64(const QString &Value);
    static qint64 ToOnlyNumberInt64(const QByteArray &Value);
    static bool IsEmpty(const QByteArray &S);
    static QByteArray RemoveZerosRight(const QByteArray &Value);  // program only
    static qint64 RemoveZerosRightInt64(const QByteArray &Value); // program only
    static QString UpperFirstChar(const QString &S);              // program only
    static QByteArray UpperFirstChar(const QByteArray &S);        // program only

    // Documents
    static bool ValidCPF(const QByteArray &Value);
    static bool ValidCNPJ(const QByteArray &Value);
    static QByteArray FormatCPF(const QByteArray &Value);
    static QByteArray FormatCNPJ(const QByteArray &Value);
    static QString ToZipCode(int Value);
    static QByteArray ToZipCodeUTF8(int Value); // program only

    // Dates (day counts)
    static QString FormatDate(double Value); // program only
    // The same, relative to the given day instead of today.
    static QString FormatDate(double Value, const QDate &AToday); // program only
    static double StartOfDay(double Value);                       // program only
    static TDynArrDate MonthsBetween(double ABegin, double AEnd); // program only

    // Account codes (1.02.003)
    static QByteArray AccoCodeMaskNivel(const QByteArray &ACode, int ANivel); // program only
    static QString AccoCodeDescriptionFormat(const QString &ACode, const QString &ADescription,
                                             const QString &AAuxiliary); // program only
    static QString AccoCodeDescriptionFormat(const QByteArray &ACode, const QByteArray &ADescription,
                                             const QByteArray &AAuxiliary); // program only

    // Lists of "name=value" items and of identifiers
    static int GetIndex(const QStringList &AItems, int AValue);
    static qint64 GetIndexByID(const QList<qint64> &AList, qint64 AID);
    static qint64 GetValueID(const QStringList &AItems, int AIndex);
    static bool CheckValueDynArray(qint64 AValue, const QList<qint64> &AArray); // program only

    // Names for objects created at run time
    static QString RandomComponentName();
    static QString RandomComponentName(const QString &AName);
    static QString RandomMenuItem(qint64 AMenuID, qint64 ATransID);
    // A new grid data source owned by AOwner and named RandomComponentName("Ds").
    // Program only: defined in the data library (QVRIOUtilsData.cpp) so that the
    // updater, which links only this library, does not need the datasets.
    static TDataSetModel *RandomDataSource(QObject *AOwner);

    // Machine and operating system
    static void Init();
    static void Release();
    // The identifier cached by Init (empty before Init and after Release).
    static QString DeviceCPUID();
    static QString GetDeviceCPUID();
    static QString GetVersionApp();
    static QString HostName();
    // Throws std::system_error when the user database cannot be read.
    static QString UserNameSO();
    static bool RemoteSessionSO();
    static QString PlatformsSO();
};
