#include "core/sync/SyncEpoch.h"

namespace tarnwick {

namespace {
qint64 g_syncEpoch = 0;
} // namespace

qint64 SyncEpoch::syncEpoch()
{
    return g_syncEpoch;
}

qint64 SyncEpoch::raise()
{
    return ++g_syncEpoch;
}

} // namespace tarnwick
