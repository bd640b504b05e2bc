/*
 * Provides the do-nothing fallback for upload intents and the switch to an installed service.
 */
#include "core/sync/SyncV2IntentEnqueueService.h"

namespace tarnwick {

namespace {
SyncV2IntentEnqueueService *&installed()
{
    static SyncV2IntentEnqueueService *service = nullptr;
    return service;
}
} // namespace

SyncV2IntentEnqueueService::~SyncV2IntentEnqueueService() = default;

SyncV2IntentEnqueueService &SyncV2IntentEnqueueService::instance()
{
    static SyncV2IntentEnqueueService nothing;
    // The pointer is read anew on each call, so an installed service must stay alive until it is
    // replaced or cleared.
    return installed() ? *installed() : nothing;
}

void SyncV2IntentEnqueueService::setInstance(SyncV2IntentEnqueueService *service)
{
    installed() = service;
}

QCoro::Task<void> SyncV2IntentEnqueueService::enqueueUpsert(QString, QString)
{
    co_return;
}

QCoro::Task<void> SyncV2IntentEnqueueService::enqueueUpsertMany(QStringList recordIds, QString entityName)
{
    for (const QString &raw : recordIds) {
        const QString id = raw.trimmed();
        if (id.isEmpty()) {
            continue;
        }
        // A virtual call, so overriding enqueueUpsert alone also serves this bulk path. Duplicates
        // are kept: " a ", "", "a" gives two calls with "a".
        co_await enqueueUpsert(id, entityName);
    }
}

QCoro::Task<void> SyncV2IntentEnqueueService::enqueueDelete(QString)
{
    co_return;
}

} // namespace tarnwick
