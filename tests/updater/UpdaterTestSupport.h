#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <initializer_list>
#include <ostream>

// Readable values in GoogleTest's failure messages.
inline void PrintTo(const QString &Value, std::ostream *Out)
{
    *Out << '"' << Value.toStdString() << '"';
}
inline void PrintTo(const QByteArray &Value, std::ostream *Out)
{
    *Out << '"' << Value.left(200).toStdString() << (Value.size() > 200 ? "...\"" : "\"");
}

class HttpTestServer;
class SigningKey;

namespace UpdaterTest {

// Serves Body at PackagePath and its signature by Key at PackagePath + ".sig".
void serveSigned(HttpTestServer &Server, const QByteArray &PackagePath, const QByteArray &Body, const SigningKey &Key);

// Writes values into the program's settings file in Dir (INI format, as the program
// writes it).
void writeSettings(const QString &Dir, std::initializer_list<QPair<QString, QVariant>> Values);

QByteArray readFile(const QString &Path);
void writeFile(const QString &Path, const QByteArray &Content, bool Executable = false);

// Every file and link under Dir (relative path -> content, with "+x" appended for
// executables and "-> target" for links); the folders named in Skip are left out.
QMap<QString, QString> snapshot(const QString &Dir, const QStringList &Skip = { QStringLiteral("update") });

// The source tree (scripts/, packaging/), also when a test runs outside CTest.
QString sourceDir();

// Processes running the program file Path (started by an updater, not by the test).
QList<qint64> processesOf(const QString &Path);

// A stand-in for the program: a script that writes Marker into the file "restarted"
// beside itself when it is started.
QByteArray standIn(const QByteArray &Marker);

} // namespace UpdaterTest
