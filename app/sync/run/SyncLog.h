#pragma once

#include <QString>
#include <QStringList>

// The log of one run, kept in memory and written to one file when the run is saved.
class TSyncLog {
public:
    // "[" + date and time + "] " + text; an empty text stays an empty line.
    void Add(const QString &text);
    // The same, at a position among the entries: what a row learns late goes where
    // the row's other entries are.
    void Insert(int position, const QString &text);
    int Count() const { return int(m_entries.size()); }
    QStringList Entries() const { return m_entries; }

    // Writes the entries to <folder>/Log-Sinc-<yyyy-mm-dd-hhmmss of now>.txt and returns
    // the file's path. Throws std::runtime_error when the file cannot be written.
    QString Save(const QString &folder) const;
    // The file name for a saving moment (day count).
    static QString FileName(double moment);

private:
    QStringList m_entries;
};
