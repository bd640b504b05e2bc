#include "core/sync/SyncProvider.h"

#include "core/base/Clock.h"
#include "core/base/LogUtil.h"
#include "core/sync/SyncState.h"

namespace tarnwick {

void SyncProvider::startSyncState()
{
    auto &count = globalProviderContainer().read(syncProvider);
    count.set(count.value() + 1);
    LogUtil::d(QStringLiteral("current sync count ") + QString::number(count.value()));
}

void SyncProvider::endSyncState()
{
    auto &count = globalProviderContainer().read(syncProvider);
    auto &userSync = globalProviderContainer().read(userSyncProvider);
    // Both live in one container: the timer dies with the count, and so with the flag.
    Clock::instance().schedule(kEndDelayMs, &count, [&count, &userSync] {
        count.set(count.value() - 1);
        if (count.value() < 1) {
            userSync.set(false);
        }
        LogUtil::d(QStringLiteral("current sync count ") + QString::number(count.value()));
    });
}

} // namespace tarnwick
