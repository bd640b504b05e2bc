#include "core/schedule/SummaryService.h"

#include "core/base/SpUtil.h"
#include "core/db/ChangeHub.h"
#include "core/db/SummaryDao.h"
#include "core/schedule/SummaryRepository.h"
#include "core/schedule/WeekSummaryRange.h"
#include "core/sync/RecordUploadRequest.h"
#include "core/toolkit/GenerateUtil.h"

#include <QCoroSignal>

#include <algorithm>

namespace tarnwick {

SummaryService &SummaryService::instance()
{
    static SummaryService service;
    return service;
}

QCoro::Task<Summary> SummaryService::createOrUpdateWeekSummary(QDateTime weekStart, QString content)
{
    const qint64 key = WeekSummaryRange::of(weekStart).start;
    quint64 number = 0;
    {
        WeekSaves &week = m_weeks[key];
        number = ++week.arrived;
        week.latestContent = content;
    }
    while (m_weeks[key].writing || m_weeks[key].removals > 0) {
        co_await qCoro(this, &SummaryService::weekSaveEnded);
    }
    WeekSaves &week = m_weeks[key]; // std::map keeps its elements in place
    if (week.stored >= number) {
        // A copy: the task's promise moves from what co_return hands it, even from a member.
        Summary stored = week.lastStored;
        co_return stored;
    }
    week.writing = true;
    const quint64 covered = week.arrived;
    const QString latest = week.latestContent;
    try {
        QCoro::Task<Summary> writing = writeWeek(weekStart, latest);
        Summary written = co_await writing;
        // A deletion handed in meanwhile has already marked the later saves as done.
        week.stored = std::max(week.stored, covered);
        week.lastStored = written;
        week.writing = false;
        Q_EMIT weekSaveEnded();
        co_return written;
    } catch (...) {
        // The next waiting save tries again with the latest content.
        week.writing = false;
        Q_EMIT weekSaveEnded();
        throw;
    }
}

QCoro::Task<Summary> SummaryService::writeWeek(QDateTime weekStart, QString content)
{
    const WeekSummaryRange range = WeekSummaryRange::of(weekStart);
    QCoro::Task<std::optional<Summary>> finding = findByTypeAndDateRange(range.start, range.end);
    const std::optional<Summary> found = co_await finding;
    if (found) {
        // A summary found under another time of the week's first day keeps its dates: they are
        // what other devices find it by.
        const Summary changed = found->copyWith({ .content = content });
        QCoro::Task<int> updating = update(changed);
        co_await updating;
        QCoro::Task<std::optional<Summary>> reading
            = SummaryDao::instance().getSummaryWithIndexId(changed.summaryIndexId);
        co_return (co_await reading).value_or(changed);
    }
    const Summary fresh { .summaryIndexId = GenerateUtil::generateIndexId(),
        .summaryType = 2,
        .title = QStringLiteral("周总结"),
        .content = content,
        .startDate = range.start,
        .endDate = range.end };
    QCoro::Task<qint64> inserting = insert(fresh);
    co_await inserting;
    QCoro::Task<std::optional<Summary>> reading
        = SummaryDao::instance().getSummaryWithIndexId(fresh.summaryIndexId);
    co_return (co_await reading).value_or(fresh);
}

namespace {

// A summary's change, then its upload queued: the result is the change's.
template <typename T> QCoro::Task<T> changeThenQueueUpload(QCoro::Task<T> change, QString summaryIndexId)
{
    const T result = co_await change;
    QCoro::Task<void> finishing = RecordUploadRequest::queueAndPush(QStringLiteral("summary"), summaryIndexId);
    co_await finishing;
    co_return result;
}

} // namespace

QCoro::Task<qint64> SummaryService::insert(Summary summary)
{
    return changeThenQueueUpload(SummaryRepository::instance().insert(summary), summary.summaryIndexId);
}

QCoro::Task<int> SummaryService::update(Summary summary)
{
    return changeThenQueueUpload(SummaryRepository::instance().update(summary), summary.summaryIndexId);
}

QCoro::Task<int> SummaryService::remove(Summary summary)
{
    return changeThenQueueUpload(SummaryRepository::instance().remove(summary), summary.summaryIndexId);
}

QCoro::Task<int> SummaryService::removeWeekSummary(QDateTime weekStart, Summary summary)
{
    const qint64 key = WeekSummaryRange::of(weekStart).start;
    {
        WeekSaves &week = m_weeks[key];
        ++week.removals;
        // The saves handed in so far and not yet begun are dropped: written after the deletion,
        // they would find no summary and make it again, or turn the tombstone back into a live
        // summary.
        week.stored = week.arrived;
    }
    while (m_weeks[key].writing) {
        co_await qCoro(this, &SummaryService::weekSaveEnded);
    }
    WeekSaves &week = m_weeks[key];
    week.writing = true;
    try {
        QCoro::Task<int> removing = remove(std::move(summary));
        const int changed = co_await removing;
        week.writing = false;
        --week.removals;
        Q_EMIT weekSaveEnded();
        co_return changed;
    } catch (...) {
        week.writing = false;
        --week.removals;
        Q_EMIT weekSaveEnded();
        throw;
    }
}

QCoro::Task<std::optional<Summary>> SummaryService::findByTypeAndDateRange(qint64 start, qint64 end)
{
    return SummaryRepository::instance().findByTypeAndDateRange(
        start, end, SpUtil::getInt(QStringLiteral("userId"), -1));
}

std::unique_ptr<LiveQuery<std::optional<Summary>>> SummaryService::watchSummaryByTypeAndDateRange(
    qint64 start, qint64 end, qint64 userId)
{
    return std::make_unique<LiveQuery<std::optional<Summary>>>(
        QList { ChangeHub::Table::Summary }, [start, end, userId] {
            return SummaryRepository::instance().findByTypeAndDateRange(start, end, userId);
        });
}

} // namespace tarnwick
