#include "ArgumentRecorder.h"

#include "StandInScript.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

void ArgumentRecorder::Install(const QString &AProgram, const QString &ARecordFile)
{
    // NUL-separated so arguments with blanks or line breaks come back intact.
    WriteStandInScript(AProgram,
        QStringLiteral("{ for a in \"$@\"; do printf '%s\\0' \"$a\"; done; pwd; }"), ARecordFile);
}

std::optional<ArgumentRecorder::Record> ArgumentRecorder::Wait(const QString &ARecordFile)
{
    if (!QTest::qWaitFor([&] { return QFileInfo::exists(ARecordFile); }, 60000))
        return std::nullopt;
    QFile file(ARecordFile);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QList<QByteArray> parts = file.readAll().split('\0');
    Record record;
    // The last piece is the pwd output after the final NUL, trimmed of its line break; an empty
    // file gives no arguments and an empty directory.
    record.workingDirectory = QString::fromUtf8(parts.takeLast()).trimmed();
    for (const QByteArray &part : parts)
        record.arguments.append(QString::fromUtf8(part));
    return record;
}
