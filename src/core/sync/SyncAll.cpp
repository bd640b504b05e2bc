#include "core/sync/SyncAll.h"

#include "core/sync/SyncV2All.h"

namespace tarnwick {

QCoro::Task<void> SyncAll::doAllWork()
{
    QCoro::Task<void> pull = SyncV2All::startPullTask();
    co_await pull;
    SyncV2All::startPushTask();
}

} // namespace tarnwick
