/*
 * Runs one QtKeychain job for each operation and turns its result into the backend's answers. The
 * public methods create the job and set its key, and `run` starts it, waits with a time limit and
 * hands back a copied result. The job deletes itself, so it must not be touched after `run`
 * returns.
 */
#include "core/net/KeychainSecretBackend.h"

#include "core/base/LogUtil.h"

#include <QCoro/QCoroSignal>
#include <qt6keychain/keychain.h>

#include <chrono>

namespace tarnwick {

namespace {
// The defaults are the answer for a job that did not report in time.
struct Outcome
{
    QKeychain::Error error = QKeychain::OtherError;
    QString errorString = QStringLiteral("no answer from the secret service");
    QString text;
};

// A service that is registered but hangs must not hold the start-up: after this long the job is
// left to finish (and delete itself) on its own and counts as failed.
constexpr std::chrono::seconds kJobTimeout { 5 };

QCoro::Task<Outcome> run(QKeychain::Job *job)
{
    // Never the library's plain-text fallback: without a service the job fails.
    job->setInsecureFallback(false);
    job->setAutoDelete(true);
    // Shared with the handler, because a job that outlives the time limit still writes its result
    // after this coroutine has ended.
    auto outcome = std::make_shared<std::optional<Outcome>>();
    // Connected before the wait below, so the result is copied before the coroutine resumes.
    QObject::connect(job, &QKeychain::Job::finished, job, [outcome](QKeychain::Job *finished) {
        Outcome o;
        o.error = finished->error();
        o.errorString = finished->errorString();
        if (auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(finished)) {
            o.text = read->textData();
        }
        *outcome = o;
    });
    job->start();
    // A job that already finished inside start() will not emit the signal again, so waiting for it
    // would only use up the time limit.
    if (!*outcome) {
        co_await qCoro(job, &QKeychain::Job::finished, kJobTimeout);
    }
    co_return outcome->value_or(Outcome {});
}
} // namespace

KeychainSecretBackend::KeychainSecretBackend(QString service)
    : m_service(std::move(service))
{
}

QCoro::Task<std::optional<QString>> KeychainSecretBackend::read(QString key)
{
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    const Outcome outcome = co_await run(job);
    if (outcome.error == QKeychain::NoError) {
        co_return outcome.text;
    }
    // A service that answers but has no such entry gives the empty text, which keeps it apart from
    // a service that could not be read.
    if (outcome.error == QKeychain::EntryNotFound) {
        co_return QString();
    }
    LogUtil::i(QStringLiteral("secret service not available: ") + outcome.errorString);
    co_return std::nullopt;
}

QCoro::Task<bool> KeychainSecretBackend::write(QString key, QString value)
{
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setTextData(value);
    const Outcome outcome = co_await run(job);
    if (outcome.error != QKeychain::NoError) {
        LogUtil::w(QStringLiteral("secret service write failed: ") + outcome.errorString);
        co_return false;
    }
    co_return true;
}

QCoro::Task<bool> KeychainSecretBackend::remove(QString key)
{
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    const Outcome outcome = co_await run(job);
    // Removing an entry that does not exist counts as success, since the wanted state is already
    // reached.
    co_return outcome.error == QKeychain::NoError || outcome.error == QKeychain::EntryNotFound;
}

} // namespace tarnwick
