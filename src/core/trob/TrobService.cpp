#include "core/trob/TrobService.h"

#include "core/sync/RecordUploadRequest.h"
#include "core/trob/TrobRepository.h"

namespace tarnwick {

TrobService &TrobService::instance()
{
    static TrobService service;
    return service;
}

QCoro::Task<qint64> TrobService::insert(Trob trob)
{
    QCoro::Task<qint64> inserting = TrobRepository::instance().insert(trob);
    const qint64 id = co_await inserting;
    // A new mark handed in without an id queues no intent: the upload run finds it by its state.
    QCoro::Task<void> finishing = RecordUploadRequest::queueAndPush(QStringLiteral("trob"), trob.trobIndexId);
    co_await finishing;
    co_return id;
}

QCoro::Task<int> TrobService::remove(Trob trob)
{
    QCoro::Task<int> removing = TrobRepository::instance().remove(trob);
    const int changed = co_await removing;
    QCoro::Task<void> finishing = RecordUploadRequest::queueAndPush(QStringLiteral("trob"), trob.trobIndexId);
    co_await finishing;
    co_return changed;
}

} // namespace tarnwick
