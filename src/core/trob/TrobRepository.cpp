#include "core/trob/TrobRepository.h"

#include "core/base/Clock.h"
#include "core/base/SpUtil.h"
#include "core/db/TrobDao.h"
#include "core/sync/EditStamp.h"
#include "core/sync/SyncEntityDesc.h"
#include "core/sync/SyncLocalRemoval.h"
#include "core/toolkit/GenerateUtil.h"

namespace tarnwick {

TrobRepository &TrobRepository::instance()
{
    static TrobRepository repository;
    return repository;
}

QCoro::Task<qint64> TrobRepository::insert(Trob trob)
{
    if (trob.trobIndexId.isEmpty()) {
        trob.trobIndexId = GenerateUtil::generateIndexId();
    }
    trob.userId = SpUtil::getInt(QStringLiteral("userId"), -1);
    QCoro::Task<qint64> readingMax = TrobDao::instance().queryMaxTrend();
    const qint64 maxTrend = co_await readingMax;
    trob.trend = maxTrend + GenerateUtil::generateTrendDelta();
    trob.syncState = 0;
    trob.syncTime = Clock::instance().nowMs();
    trob.uuid = 0;
    trob.version = 0;
    QCoro::Task<qint64> inserting = TrobDao::instance().insert(trob, true);
    co_return co_await inserting;
}

QCoro::Task<int> TrobRepository::remove(Trob trob)
{
    // The stored row is the base of the tombstone: marks handed in from task lists carry neither
    // the sync state nor the period, start, order or server revision, and a mark already
    // uploaded must stay as a tombstone until the server has learnt of its removal.
    static const SyncEntityDesc &marks = *SyncEntityDesc::byType(QStringLiteral("trob"));
    QCoro::Task<SyncLocalRemoval::Removal> removing = SyncLocalRemoval::remove<Trob>(marks, trob.trobIndexId);
    if (co_await removing == SyncLocalRemoval::Removal::Absent) {
        co_return 0;
    }
    TrobDao::instance().refreshStream();
    co_return 1;
}

} // namespace tarnwick
