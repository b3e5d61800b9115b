/*
 * Keeps a run's log as an in-memory list of timestamped lines and writes it to a new text file on
 * Save. Entries are stamped when added, not when saved.
 */
#include "SyncLog.h"

#include "DisplayFormat.h"
#include "QvrDateTime.h"

#include <QDir>
#include <QSaveFile>

#include <stdexcept>

void TSyncLog::Add(const QString &text)
{
    Insert(Count(), text);
}

void TSyncLog::Insert(int position, const QString &text)
{
    // No timestamp, so a blank separator line stays blank in the file.
    if (text.isEmpty()) {
        m_entries.insert(position, QString());
        return;
    }
    m_entries.insert(position, QLatin1Char('[')
            + TDisplayFormat::FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), TQvrDateTime::Now())
            + QStringLiteral("] ") + text);
}

QString TSyncLog::FileName(double moment)
{
    return QStringLiteral("Log-Sinc-") + TDisplayFormat::FormatDateTime(QStringLiteral("yyyy-mm-dd-hhnnss"), moment)
        + QStringLiteral(".txt");
}

// Each entry ends with CRLF, the last included. QSaveFile writes a temporary file and only the
// commit puts it in place, so a failed save leaves no partial log. A save in the same second as an
// earlier one replaces that file.
QString TSyncLog::Save(const QString &folder) const
{
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(FileName(TQvrDateTime::Now()));
    QSaveFile file(path);
    QByteArray text;
    for (const QString &entry : m_entries)
        text += entry.toUtf8() + "\r\n";
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        throw std::runtime_error(QStringLiteral("Não foi possível gravar o log da sincronização %1: %2")
                                     .arg(QDir::toNativeSeparators(path), file.errorString())
                                     .toStdString());
    return path;
}
