#include "core/trob/TrobService.h"

#include "core/sync/SyncV2All.h"
#include "core/sync/SyncV2IntentEnqueueService.h"
#include "core/trob/TrobRepository.h"

namespace tarnwick {

namespace {

// Every change ends with an intent for the mark that names its id (a new mark has none yet: the
// upload run finds it by its sync state; for a removed row the queue finds nothing to send) and
// an upload request.
QCoro::Task<void> queueAndPush(QString trobIndexId)
{
    if (!trobIndexId.isEmpty()) {
        QCoro::Task<void> queuing
            = SyncV2IntentEnqueueService::instance().enqueueUpsert(trobIndexId, QStringLiteral("trob"));
        co_await queuing;
    }
    SyncV2All::startPushTask();
}

} // namespace

TrobService &TrobService::instance()
{
    static TrobService service;
    return service;
}

QCoro::Task<qint64> TrobService::insert(Trob trob)
{
    QCoro::Task<qint64> inserting = TrobRepository::instance().insert(trob);
    const qint64 id = co_await inserting;
    QCoro::Task<void> finishing = queueAndPush(trob.trobIndexId);
    co_await finishing;
    co_return id;
}

QCoro::Task<int> TrobService::remove(Trob trob)
{
    QCoro::Task<int> removing = TrobRepository::instance().remove(trob);
    const int changed = co_await removing;
    QCoro::Task<void> finishing = queueAndPush(trob.trobIndexId);
    co_await finishing;
    co_return changed;
}

} // namespace tarnwick
