/*
 * Stores, reads and removes one secret at a time through asynchronous QtKeychain jobs. Each
 * coroutine gets its job from makeJob, starts it, suspends until finished arrives and only then
 * looks at error(). A refused operation becomes an AppError, which the caller meets at its own
 * co_await.
 */
#include "settings/keychainsecretstore.h"

#include "common/apperror.h"

#include <QCoro/QCoroSignal>
#include <qt6keychain/keychain.h>

#include <memory>

KeychainSecretStore::KeychainSecretStore(QString service) : m_service(std::move(service)) {}

namespace {
template <class Job>
std::unique_ptr<Job, void (*)(Job *)> makeJob(const QString &service)
{
    // The coroutine resumes while the job is still emitting finished, so a plain delete could
    // destroy the sender in mid-signal; deleteLater waits for the event loop.
    auto job = std::unique_ptr<Job, void (*)(Job *)>(new Job(service), [](Job *j) { j->deleteLater(); });
    // By default a QtKeychain job deletes itself after finishing, yet error() and textData() are
    // read later and the unique_ptr deletes it too.
    job->setAutoDelete(false);
    return job;
}
}

QCoro::Task<void> KeychainSecretStore::writeSecret(QString key, QString value)
{
    auto job = makeJob<QKeychain::WritePasswordJob>(m_service);
    job->setKey(key);
    job->setTextData(value);
    job->start();
    co_await qCoro(job.get(), &QKeychain::Job::finished);
    if (job->error() != QKeychain::NoError)
        throw AppError(QStringLiteral("Secure storage refused the write (%1).").arg(job->errorString()));
}

QCoro::Task<std::optional<QString>> KeychainSecretStore::readSecret(QString key)
{
    auto job = makeJob<QKeychain::ReadPasswordJob>(m_service);
    job->setKey(key);
    job->start();
    co_await qCoro(job.get(), &QKeychain::Job::finished);
    // Absence is an ordinary result here, so it is tested before the general error check would
    // turn it into an exception.
    if (job->error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job->error() != QKeychain::NoError)
        throw AppError(QStringLiteral("Secure storage could not be read (%1).").arg(job->errorString()));
    co_return job->textData();
}

QCoro::Task<void> KeychainSecretStore::deleteSecret(QString key)
{
    auto job = makeJob<QKeychain::DeletePasswordJob>(m_service);
    job->setKey(key);
    job->start();
    co_await qCoro(job.get(), &QKeychain::Job::finished);
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        throw AppError(QStringLiteral("Secure storage refused the removal (%1).").arg(job->errorString()));
}
