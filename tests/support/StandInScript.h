#pragma once

#include <QString>

// Writes an executable shell script at AProgram that runs ARecord (shell text whose
// output is the record) into ARecordFile. The record goes to a side file renamed
// into place, so a reader never sees half of it.
void WriteStandInScript(const QString &AProgram, const QString &ARecord, const QString &ARecordFile);
