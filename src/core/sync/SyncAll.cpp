/*
 * Schedules a download, then the upload; the `userAsked` flag picks which of the two push tasks
 * starts.
 */
#include "core/sync/SyncAll.h"

#include "core/sync/SyncV2All.h"

namespace tarnwick {

QCoro::Task<void> SyncAll::doAllWork(bool userAsked)
{
    QCoro::Task<void> pull = SyncV2All::startPullTask();
    co_await pull;
    if (userAsked) {
        SyncV2All::startUserPushTask();
    } else {
        SyncV2All::startPushTask();
    }
}

} // namespace tarnwick
