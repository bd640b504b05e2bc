#pragma once

#include <QCoro/QCoroTask>

namespace tarnwick {

// How sign-out's one upload of the unsent changes ended.
enum class SignOutUploadOutcome {
    // Nothing was waiting to be sent; no upload ran.
    nothingPending,
    // The upload run ended (whatever it could send is sent).
    finished,
    // The run was still going when the time was up; it goes on in the background.
    timedOut,
    // The run waits for the user (a question or the conflict dialog): sign-out does not wait
    // behind it.
    waitingForUser,
};

// Before the sign-out confirmation counts what would be lost, one upload of the signed-in
// user's pending changes is tried, so that only what could not be sent is lost. The wait is
// bounded: it ends when the run ends, when the run starts waiting for the user, or after
// `timeoutMs` on the injectable clock, whichever comes first.
class SignOutUpload
{
public:
    static constexpr qint64 kTimeoutMs = 10000;

    static QCoro::Task<SignOutUploadOutcome> run(qint64 userId, qint64 timeoutMs = kTimeoutMs);
    // Whether the user has changes waiting to be sent or in flight (false when that cannot be read).
    static QCoro::Task<bool> hasPending(qint64 userId);
};

} // namespace tarnwick
