/*
 * Forwards questions and the conflict step from upload coroutines to functions installed at run
 * time; with none installed, the coroutine ends at once. While either is awaited, a scope object
 * raises a shared count, which isWaitingForUser reads, and notifies the observers.
 */
#include "core/sync/SyncUploadUi.h"

#include <map>

namespace tarnwick {

namespace {
SyncUploadUi::Asker &installedAsker()
{
    static SyncUploadUi::Asker asker;
    return asker;
}

std::function<bool()> &installedCanAsk()
{
    static std::function<bool()> canAsk;
    return canAsk;
}

SyncConflictStep::Step &installedConflictStep()
{
    static SyncConflictStep::Step step;
    return step;
}

struct SyncUserWaitState
{
    int open = 0;
    int nextId = 1;
    std::map<int, std::function<void()>> observers;
};

SyncUserWaitState &syncUserWait()
{
    static SyncUserWaitState state;
    return state;
}

// Counts one open wait for the user for as long as it lives.
class SyncUserWaitScope
{
public:
    SyncUserWaitScope()
    {
        ++syncUserWait().open;
        // A copy: an observer may remove itself.
        const auto observers = syncUserWait().observers;
        // The count is already raised here, so an observer calling isWaitingForUser gets true.
        // Overlapping waits notify again, for example when open goes from 1 to 2.
        for (const auto &[id, observer] : observers) {
            observer();
        }
    }
    ~SyncUserWaitScope() { --syncUserWait().open; }
    SyncUserWaitScope(const SyncUserWaitScope &) = delete;
    SyncUserWaitScope &operator=(const SyncUserWaitScope &) = delete;
};
} // namespace

bool SyncUploadUi::isWaitingForUser()
{
    return syncUserWait().open > 0;
}

int SyncUploadUi::addWaitObserver(std::function<void()> observer)
{
    // Ids count up from 1 and are not reused after removal, so a stale id erases nothing.
    const int id = syncUserWait().nextId++;
    syncUserWait().observers.emplace(id, std::move(observer));
    return id;
}

void SyncUploadUi::removeWaitObserver(int id)
{
    syncUserWait().observers.erase(id);
}

QCoro::Task<std::optional<SyncDialogAnswer>> SyncUploadUi::ask(SyncDialogRequest request)
{
    if (!installedAsker()) {
        co_return std::nullopt;
    }
    // A copy: the installed function may be replaced while the dialog is open.
    Asker asker = installedAsker();
    // Built after the asker check, so a run with nobody to ask neither counts as waiting nor
    // notifies observers.
    SyncUserWaitScope waiting;
    co_return co_await asker(std::move(request));
}

void SyncUploadUi::setAsker(Asker asker, std::function<bool()> canAsk)
{
    installedAsker() = std::move(asker);
    installedCanAsk() = std::move(canAsk);
}

bool SyncUploadUi::isUserAway()
{
    // Calling an empty std::function throws, hence the check before the call; without canAsk the
    // user counts as present.
    return installedAsker() && installedCanAsk() && !installedCanAsk()();
}

QCoro::Task<void> SyncConflictStep::run(qint64 userId)
{
    if (!installedConflictStep()) {
        co_return;
    }
    // The copy keeps the callable and its captures alive while its coroutine is suspended, even if
    // install replaces it.
    Step step = installedConflictStep();
    SyncUserWaitScope waiting;
    co_await step(userId);
}

void SyncConflictStep::install(Step step)
{
    installedConflictStep() = std::move(step);
}

} // namespace tarnwick
