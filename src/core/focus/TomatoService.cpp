/*
 * Fills the gaps of a focus record, inserts it, queues its upload and starts a push. insert reads
 * the user, device and time once at the top, and awaits first the insert and then the queue entry,
 * so the push is asked for only after the entry has been queued.
 */
#include "core/focus/TomatoService.h"

#include "core/base/Clock.h"
#include "core/base/SpUtil.h"
#include "core/db/TomatoDao.h"
#include "core/sync/SyncV2All.h"
#include "core/sync/SyncV2IntentEnqueueService.h"
#include "core/toolkit/GenerateUtil.h"

namespace tarnwick {

TomatoService &TomatoService::instance()
{
    static TomatoService service;
    return service;
}

QCoro::Task<qint64> TomatoService::insert(Tomato tomato)
{
    // With no user stored this is -1, and a record without an owner is then inserted with -1.
    const qint64 userId = SpUtil::getInt(QStringLiteral("userId"), -1);
    const QString deviceId = SpUtil::getString(QStringLiteral("device_id"), QString());
    const qint64 now = Clock::instance().nowMs();

    // A given id is kept: the timer asks again under the same id after a crash, and the table
    // keeps the first record of an id.
    if (tomato.tomatoIndexId.isEmpty()) {
        tomato.tomatoIndexId = GenerateUtil::generateIndexId();
    }
    tomato.todoIndexId = tomato.todoIndexId.trimmed();
    if (tomato.userId <= 0) {
        tomato.userId = userId;
    }
    if (tomato.lastModifiedBy <= 0) {
        tomato.lastModifiedBy = userId;
    }
    if (tomato.syncTime <= 0) {
        tomato.syncTime = now;
    }
    if (tomato.version < 1) {
        tomato.version = 1;
    }
    if (tomato.lastModifiedDeviceId.isEmpty()) {
        tomato.lastModifiedDeviceId = deviceId;
    }

    QCoro::Task<qint64> inserting = TomatoDao::instance().insertTomato(tomato);
    const qint64 rowId = co_await inserting;
    // Runs also when rowId is 0, so a record asked for again after a crash between insert and
    // queuing still gets its upload entry.
    if (!tomato.tomatoIndexId.isEmpty()) {
        QCoro::Task<void> queuing = SyncV2IntentEnqueueService::instance().enqueueUpsert(
            tomato.tomatoIndexId, QStringLiteral("tomato"));
        co_await queuing;
    }
    SyncV2All::startPushTask();
    co_return rowId;
}

} // namespace tarnwick
