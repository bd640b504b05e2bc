/*
 * Tries to send a user's pending changes before sign-out, without letting sign-out hang. run
 * queues one push and then waits on a shared SignOutUploadWait, which three callbacks can end: the
 * push, the observer for questions to the user, and the timer. Whichever calls finish first
 * decides the outcome.
 */
#include "core/account/SignOutUpload.h"

#include "core/base/ClockTimer.h"
#include "core/base/LogUtil.h"
#include "core/sync/SyncUploadUi.h"
#include "core/sync/SyncV2All.h"
#include "core/sync/UnsentChanges.h"

#include <QCoro/QCoroSignal>

#include <exception>
#include <memory>

namespace tarnwick {

namespace {
// The end of the wait: the first of the run's end, a question to the user and the time-out.
class SignOutUploadWait : public QObject
{
    Q_OBJECT
public:
    void finish(SignOutUploadOutcome outcome)
    {
        // Later callers are ignored: after a time-out, the end of the run no longer turns timedOut
        // into finished.
        if (m_done) {
            return;
        }
        m_done = true;
        m_outcome = outcome;
        Q_EMIT finished();
    }
    bool isDone() const { return m_done; }
    SignOutUploadOutcome outcome() const { return m_outcome; }

Q_SIGNALS:
    void finished();

private:
    bool m_done = false;
    SignOutUploadOutcome m_outcome = SignOutUploadOutcome::finished;
};
} // namespace

QCoro::Task<bool> SignOutUpload::hasPending(qint64 userId)
{
    try {
        QCoro::Task<bool> check = UnsentChanges::any(userId);
        co_return co_await check;
    } catch (const std::exception &e) {
        LogUtil::e(QStringLiteral("sign-out upload: pending check failed: ") + QString::fromUtf8(e.what()));
    }
    // A failed check makes run yield nothingPending, so a read error does not stop the sign-out.
    co_return false;
}

QCoro::Task<SignOutUploadOutcome> SignOutUpload::run(qint64 userId, qint64 timeoutMs)
{
    QCoro::Task<bool> check = hasPending(userId);
    if (!co_await check) {
        co_return SignOutUploadOutcome::nothingPending;
    }
    // The observer is added only further down, so a question that is already open has to be looked
    // for here.
    if (SyncUploadUi::isWaitingForUser()) {
        co_return SignOutUploadOutcome::waitingForUser;
    }
    // Shared with the callbacks: the run's end may come after this wait has given up.
    auto wait = std::make_shared<SignOutUploadWait>();
    const int observer
        = SyncUploadUi::addWaitObserver([wait] { wait->finish(SignOutUploadOutcome::waitingForUser); });
    ClockTimer timer;
    timer.setSingleShot(true);
    QObject::connect(
        &timer, &ClockTimer::timeout, wait.get(), [wait] { wait->finish(SignOutUploadOutcome::timedOut); });
    timer.start(timeoutMs);
    // Queued last, with the observer and the timer already in place, so that nothing the run does
    // early is missed.
    SyncV2All::queuePushNow([wait] { wait->finish(SignOutUploadOutcome::finished); });
    // If a callback has already fired, the signal is past and awaiting it now would never resume.
    if (!wait->isDone()) {
        co_await qCoro(wait.get(), &SignOutUploadWait::finished);
    }
    timer.stop();
    // The observer's callback holds a share of the wait, so it is taken out again once the outcome
    // is fixed.
    SyncUploadUi::removeWaitObserver(observer);
    LogUtil::d(QStringLiteral("sign-out upload ended: %1").arg(static_cast<int>(wait->outcome())));
    co_return wait->outcome();
}

} // namespace tarnwick

#include "SignOutUpload.moc"
