#include "core/sync/SyncV2All.h"

namespace tarnwick {

QCoro::Task<void> SyncV2All::push()
{
    co_return;
}

} // namespace tarnwick
