/*
 * Reads the updater's settings from the INI file beside the program, one key per call, opening the
 * file afresh each time so that a missing key yields the default declared with it. The accessors
 * trim and normalise what value returns: the base address gains a trailing slash, a CA path is
 * joined to the program directory, and the timeout is bounded and turned into milliseconds.
 */
#include "UpdateSettings.h"

#include "QVRDir.h"
#include "QvrText.h"

#include <QSettings>

const TUpdateSettings::Setting TUpdateSettings::BaseAddress { "Update/BaseAddress",
    QStringLiteral("https://download.quivero.com.br/download/") };
const TUpdateSettings::Setting TUpdateSettings::CaFile { "Update/CaFile", QString() };
const TUpdateSettings::Setting TUpdateSettings::TimeoutSeconds { "Update/TimeoutSeconds", 30 };
const TUpdateSettings::Setting TUpdateSettings::PublicKey { "Update/PublicKey", QString() };

TUpdateSettings::TUpdateSettings(const QString &ProgramDir)
    : m_file(TQVRDir::Combine(ProgramDir, FileName()))
    , m_programDir(ProgramDir)
{
}

QVariant TUpdateSettings::value(const Setting &setting) const
{
    const QSettings settings(m_file, QSettings::IniFormat);
    return settings.value(QString::fromLatin1(setting.key), setting.defaultValue);
}

QUrl TUpdateSettings::BaseUrl() const
{
    // Without the slash, resolving "pkg.zip" against ".../download" would replace the last segment
    // instead of appending to it.
    QUrl url(TQvrText::Trim(value(BaseAddress).toString()), QUrl::StrictMode);
    if (!url.path().endsWith(QLatin1Char('/')))
        url.setPath(url.path() + QLatin1Char('/'));
    return url;
}

QString TUpdateSettings::CaFilePath() const
{
    const QString path = TQvrText::Trim(value(CaFile).toString());
    // A relative name is taken from the program directory.
    return path.isEmpty() ? path : TQVRDir::Combine(m_programDir, path);
}

int TUpdateSettings::TimeoutMs() const
{
    bool ok = false;
    const int seconds = value(TimeoutSeconds).toInt(&ok);
    // A non-number, zero or a negative count falls back to 30 s; 7200 is capped at 3600, giving
    // 3600000 ms.
    if (!ok || seconds <= 0)
        return TimeoutSeconds.defaultValue.toInt() * 1000;
    return qMin(seconds, 3600) * 1000;
}

QString TUpdateSettings::PublicKeyBase64() const
{
    return TQvrText::Trim(value(PublicKey).toString());
}
