#include "QvrCredentialStore.h"

#include <QEventLoop>

#include <qt6keychain/keychain.h>

namespace {

const QString kService = QStringLiteral("QuiveroRepresentante");
bool g_unavailable = false;

// Runs a job to completion; remembers an unreachable backend for the rest of the process.
bool runJob(QKeychain::Job &job)
{
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    const QKeychain::Error error = job.error();
    // Without a session bus or secret service the backend answers OtherError
    // ("Could not connect: ..."); a missing entry or a refusal has its own code.
    if (error == QKeychain::NoBackendAvailable || error == QKeychain::NotImplemented || error == QKeychain::OtherError)
        g_unavailable = true;
    return error == QKeychain::NoError;
}

} // namespace

bool TQvrCredentialStore::IsAvailable()
{
    return !g_unavailable;
}

bool TQvrCredentialStore::Write(const QString &key, const QString &secret)
{
    if (g_unavailable)
        return false;
    QKeychain::WritePasswordJob job(kService);
    job.setKey(key);
    job.setTextData(secret);
    return runJob(job);
}

QString TQvrCredentialStore::Read(const QString &key)
{
    if (g_unavailable)
        return {};
    QKeychain::ReadPasswordJob job(kService);
    job.setKey(key);
    if (!runJob(job))
        return {};
    return job.textData();
}

bool TQvrCredentialStore::Remove(const QString &key)
{
    if (g_unavailable)
        return false;
    QKeychain::DeletePasswordJob job(kService);
    job.setKey(key);
    return runJob(job) || job.error() == QKeychain::EntryNotFound;
}
