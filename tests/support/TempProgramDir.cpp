/*
 * Points TQVRDir's application path at a temporary directory for the life of the object and fills
 * that directory from the build's bin folder. The constructor saves the previous path and the
 * destructor restores it, so nested instances have to be destroyed in reverse order of creation to
 * leave the original path in place. Every relative path goes through file().
 */
#include "TempProgramDir.h"

#include "QVRDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

TempProgramDir::TempProgramDir()
    : m_previousPathApp(TQVRDir::PathApp())
{
    TQVRDir::SetPathApp(m_dir.path());
}

TempProgramDir::~TempProgramDir()
{
    TQVRDir::SetPathApp(m_previousPathApp);
}

QString TempProgramDir::file(const QString &relative) const
{
    return TQVRDir::Combine(m_dir.path(), relative);
}

QString TempProgramDir::buildBinDir()
{
    // A non-empty QVR_BIN_DIR wins; otherwise the bin folder next to the test executable's folder
    // is used.
    const QString fromEnv = qEnvironmentVariable("QVR_BIN_DIR");
    if (!fromEnv.isEmpty())
        return fromEnv;
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../bin"));
}

void TempProgramDir::copySchemaScripts() const
{
    const QDir source(buildBinDir() + QStringLiteral("/Update"));
    QDir().mkpath(file(QStringLiteral("Update")));
    const QStringList scripts = source.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    for (const QString &name : scripts)
        QFile::copy(source.absoluteFilePath(name), file(QStringLiteral("Update/") + name));
}

void TempProgramDir::copyTemplateDatabase() const
{
    QDir().mkpath(file(QStringLiteral("Dados")));
    const QString target = file(QStringLiteral("Dados/QVRREP_NEW.FDB"));
    QFile::copy(buildBinDir() + QStringLiteral("/Dados/QVRREP_NEW.FDB"), target);
    // Owner read and write only, so the copy stays writable even when the source file is
    // read-only.
    QFile(target).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void TempProgramDir::writeFile(const QString &relative, const QByteArray &content) const
{
    const QString path = file(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile out(path);
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        out.write(content);
}
