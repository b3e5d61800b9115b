#include "ArgumentRecorder.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

void ArgumentRecorder::Install(const QString &AProgram, const QString &ARecordFile)
{
    // NUL-separated so arguments with blanks or line breaks come back intact;
    // written to a side file and renamed so the reader never sees half a record.
    const QString script = QStringLiteral("#!/bin/sh\n"
                                          "{ for a in \"$@\"; do printf '%s\\0' \"$a\"; done; pwd; } > '%1.tmp'\n"
                                          "mv '%1.tmp' '%1'\n")
                               .arg(ARecordFile);
    QFile file(AProgram);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(script.toUtf8());
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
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
    record.workingDirectory = QString::fromUtf8(parts.takeLast()).trimmed();
    for (const QByteArray &part : parts)
        record.arguments.append(QString::fromUtf8(part));
    return record;
}
