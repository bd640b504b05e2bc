/*
 * Awaits the queuing of a record's intent, then starts a push without awaiting it.
 */
#include "core/sync/RecordUploadRequest.h"

#include "core/sync/SyncV2All.h"
#include "core/sync/SyncV2IntentEnqueueService.h"

namespace tarnwick {

QCoro::Task<void> RecordUploadRequest::queueAndPush(QString entityName, QString entityId)
{
    if (!entityId.isEmpty()) {
        QCoro::Task<void> queuing
            = SyncV2IntentEnqueueService::instance().enqueueUpsert(entityId, entityName);
        co_await queuing;
    }
    // Reached with an empty id too, but not when the queuing throws.
    SyncV2All::startPushTask();
}

} // namespace tarnwick
