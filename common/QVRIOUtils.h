#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QIODevice;
class QImage;
class TMemField;

// File and process operations shared by the program and the updater (the updater
// uses FileSize and OpenFile). Starting a program never goes through a shell.
class TQVRIOUtils
{
public:
    static QString AppName();
    // The program directory with a trailing "/".
    static QString AppDir();
    static QString AppDirData();
    static QString AppDirData(const QString &FileName);
    static QString PathCombine(const QString &Path1, const QString &Path2);
    // Imagens/Logo<digits of the branch's CNPJ>.jpg under the program directory: where the
    // synchronization puts a branch's logo and the packing list takes it from.
    static QString LogoFilialFileName(const QString &AProgramDir, const QString &ACnpjFilial);
    static bool DirectoryCreate(const QString &Directory);
    static bool FileExists(const QString &Path);
    static qint64 GetFileSize(const QString &FileName);
    // "1,5 KB"
    static QString FileSize(qint64 ASize);
    // Calls Proc once per line of the file, split into fields at Delimiter
    // (double quotes enclose a field; blanks are not separators). False when the
    // file cannot be read.
    static bool FileCSV(const QString &FileName, const std::function<void(const QStringList &)> &Proc,
                        QChar Delimiter);
    // The raw bytes of the file (the names are historical: no Base64 is involved).
    static QByteArray FileToBase64(const QString &FileName);
    static bool Base64ToFile(const QByteArray &Data, const QString &FileName, double FileDate);
    static QByteArray StreamToBase64(QIODevice *Data);
    static std::unique_ptr<QIODevice> Base64ToStream(const QByteArray &Data);

    // Pictures and dataset fields. Defined in the data library (QVRIOUtilsData.cpp) so
    // that the updater, which links only this library and never calls them, needs
    // neither Qt Gui nor the datasets.
    // The picture re-encoded as JPEG; empty for a null picture.
    static QByteArray StreamToBase64(const QImage &Data);
    // Loads Picture from the bytes unless Data is blank. True when a picture was
    // loaded; bytes that are no picture leave Picture as it was.
    static bool Base64ToStream(const QByteArray &Data, QImage &Picture);
    // The same from text taken as Latin-1 (one byte per character, the way the
    // Windows code page carried the bytes).
    static bool Base64ToStream(const QString &Data, QImage &Picture);
    // Puts the bytes into the field of the current record (which must be in edit or
    // insert) unless Data is blank; graphic, blob and plain fields alike.
    static void Base64ToStream(const QByteArray &Data, TMemField *Field);

    // Marks every open descriptor above the standard three close-on-exec: the database
    // engine opens its files without it, and a child would keep the database and its
    // locks after this program ends.
    static void CloseOnExec();
    // Starts Program detached (not awaited) after CloseOnExec.
    static bool StartDetached(const QString &Program, const QStringList &Arguments,
                              const QString &WorkingDirectory = QString());

    // Opens a document or address with the desktop's default handler; an executable
    // file is started with Parameters split into arguments. Not awaited.
    static bool OpenFile(const QString &FileName, const QString &Parameters = QString());
    // Runs a command-line text ("/c program arg ...") as a program and its arguments.
    static bool ExecCmd(const QString &Parameters);

    // Update hand-over
    static QString UpdaterFileName() { return QStringLiteral("QVRPlenixClientUpdate"); }
    static QString UpdaterNewFileName() { return QStringLiteral("QVRPlenixClientUpdate_New"); }
    // Puts a pending QVRPlenixClientUpdate_New in place of the updater.
    static void RenameUpdateNew();
    // The program name passed to the updater: FileName's name without its extension.
    static QString UpdateProgramName(const QString &FileName);
    // The command text of the hand-over:
    // " /c " + AppDir + "QVRPlenixClientUpdate" + " " + program name + " " + Version.
    static QString UpdateParameters(const QString &FileName, const QString &Version);
    // Starts the updater detached with the arguments (program name, Version).
    static bool UpdateApp(const QString &FileName, const QString &Version);
    // The lock file the running program holds in ProgramDir (the updater waits for it
    // to be free before it starts the program again).
    static QString ProgramLockFile(const QString &ProgramDir);
    // Where the updater leaves, for the program's next start, why an update was not
    // done: one line of Portuguese text.
    static QString UpdateFailureFile(const QString &ProgramDir);
};
