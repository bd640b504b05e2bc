/*
 * Two atomics, a run number and a count of open sign-outs, together decide whether a run may still
 * write.
 */
#include "core/sync/SyncEpoch.h"

#include <atomic>

namespace tarnwick {

namespace {
std::atomic<qint64> g_syncEpoch { 0 };
std::atomic<int> g_signOuts { 0 };
} // namespace

qint64 SyncEpoch::syncEpoch()
{
    return g_syncEpoch.load();
}

qint64 SyncEpoch::raise()
{
    return ++g_syncEpoch;
}

void SyncEpoch::beginSignOut()
{
    // Counted before the raise, so a run that takes the new epoch already finds the sign-out under
    // way.
    ++g_signOuts;
    raise();
}

void SyncEpoch::endSignOut()
{
    // An unmatched end is ignored: from -1 the next begin would reach only 0, and signingOut()
    // would answer false.
    if (g_signOuts.load() > 0) {
        --g_signOuts;
    }
}

bool SyncEpoch::signingOut()
{
    return g_signOuts.load() > 0;
}

bool SyncEpoch::isCurrent(qint64 epoch)
{
    return !signingOut() && syncEpoch() == epoch;
}

void SyncEpoch::requireCurrent(qint64 epoch)
{
    if (!isCurrent(epoch)) {
        throw SyncSessionEnded();
    }
}

} // namespace tarnwick
