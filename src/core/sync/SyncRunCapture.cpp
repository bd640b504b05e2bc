/*
 * Ties a sync run to the epoch and user it began with, so later checks can compare the present
 * state with that start and stop it.
 */
#include "core/sync/SyncRunCapture.h"

#include "core/base/SpUtil.h"
#include "core/db/DBHelper.h"
#include "core/net/LoginCheckUtil.h"
#include "core/sync/SyncEpoch.h"

namespace tarnwick {

SyncRunCapture SyncRunCapture::capture()
{
    return { SyncEpoch::syncEpoch(), SpUtil::getInt(QStringLiteral("userId"), -1) };
}

bool SyncRunCapture::shouldAbort() const
{
    return !SyncEpoch::isCurrent(epoch) || !LoginCheckUtil::isLogin()
        || SpUtil::getInt(QStringLiteral("userId"), -1) != userId || DBHelper::damage().has_value();
}

} // namespace tarnwick
