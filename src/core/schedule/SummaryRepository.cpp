/*
 * Writes summaries with the stamps that syncing relies on, and finds the summary of a week. Insert
 * sets the stamps itself and goes straight to the DAO; update and remove go through the sync
 * helpers and refresh the DAO's stream afterwards.
 */
#include "core/schedule/SummaryRepository.h"

#include "core/base/Clock.h"
#include "core/base/SpUtil.h"
#include "core/db/SummaryDao.h"
#include "core/schedule/WeekSummaryRange.h"
#include "core/sync/EditStamp.h"
#include "core/sync/SyncEntityDesc.h"
#include "core/sync/SyncLocalRemoval.h"
#include "core/toolkit/GenerateUtil.h"

namespace tarnwick {

SummaryRepository &SummaryRepository::instance()
{
    static SummaryRepository repository;
    return repository;
}

QCoro::Task<qint64> SummaryRepository::insert(Summary summary)
{
    const qint64 now = Clock::instance().nowMs();
    // A given id is kept, so a caller that made one can read the row back by it.
    if (summary.summaryIndexId.isEmpty()) {
        summary.summaryIndexId = GenerateUtil::generateIndexId();
    }
    if (summary.generateTime == 0) {
        summary.generateTime = now;
    }
    // These are set whatever the caller passed in; the owner is -1 when the settings hold no user.
    summary.syncState = 0;
    summary.syncTime = now;
    summary.userId = SpUtil::getInt(QStringLiteral("userId"), -1);
    QCoro::Task<qint64> inserting = SummaryDao::instance().insert(summary, true);
    co_return co_await inserting;
}

QCoro::Task<int> SummaryRepository::update(Summary summary)
{
    static const SyncEntityDesc &summaries = *SyncEntityDesc::byType(QStringLiteral("summary"));
    // The id is copied first because the summary is moved in the same call, and the order in which
    // arguments are evaluated is not fixed.
    const QString id = summary.summaryIndexId;
    QCoro::Task<std::optional<Summary>> writing
        = EditStamp::writeOver(summaries, id, std::move(summary), Clock::instance().nowMs());
    const bool written = (co_await writing).has_value();
    SummaryDao::instance().refreshStream();
    co_return written ? 1 : 0;
}

QCoro::Task<int> SummaryRepository::remove(Summary summary)
{
    // The stored row is the tombstone's base: the page's copy may predate a download, and an
    // uploaded summary stays as a tombstone until the server has learnt of its removal.
    static const SyncEntityDesc &summaries = *SyncEntityDesc::byType(QStringLiteral("summary"));
    QCoro::Task<SyncLocalRemoval::Removal> removing
        = SyncLocalRemoval::remove<Summary>(summaries, summary.summaryIndexId);
    // Nothing was stored, so there is no change to announce and the stream is not refreshed.
    if (co_await removing == SyncLocalRemoval::Removal::Absent) {
        co_return 0;
    }
    SummaryDao::instance().refreshStream();
    co_return 1;
}

QCoro::Task<std::optional<Summary>> SummaryRepository::findByTypeAndDateRange(
    qint64 start, qint64 end, qint64 userId)
{
    // The search window is derived from the start alone; the end is passed on as given.
    const WeekSummaryRange range = WeekSummaryRange::ofStartMs(start);
    return SummaryDao::instance().findWeekSummary(start, end, range.windowFrom, range.windowTo, userId);
}

} // namespace tarnwick
