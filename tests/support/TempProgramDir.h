#pragma once

#include <QString>
#include <QTemporaryDir>

// A throw-away program directory: TQVRDir points at it for the life of the object.
// It can be filled with the schema scripts and the template database of the build.
class TempProgramDir
{
public:
    TempProgramDir();
    ~TempProgramDir();

    QString path() const { return m_dir.path(); }
    QString file(const QString &relative) const;
    bool isValid() const { return m_dir.isValid(); }

    // Copies build/bin/Update/*.sql into <dir>/Update.
    void copySchemaScripts() const;
    // Copies build/bin/Dados/QVRREP_NEW.FDB into <dir>/Dados.
    void copyTemplateDatabase() const;
    // Writes a text file (parent folders created).
    void writeFile(const QString &relative, const QByteArray &content) const;

    static QString buildBinDir();

private:
    QTemporaryDir m_dir;
    QString m_previousPathApp;
};
