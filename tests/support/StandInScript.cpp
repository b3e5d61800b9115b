/*
 * Writes an executable shell script that runs a command into a temporary file and then renames it
 * into place, so readers only ever see a whole record.
 */
#include "StandInScript.h"

#include <QFile>

void WriteStandInScript(const QString &AProgram, const QString &ARecord, const QString &ARecordFile)
{
    const QString script = QStringLiteral("#!/bin/sh\n%1 > '%2.tmp'\nmv '%2.tmp' '%2'\n").arg(ARecord, ARecordFile);
    QFile file(AProgram);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(script.toUtf8());
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}
