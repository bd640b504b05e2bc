#pragma once

#include "core/db/LiveQuery.h"
#include "core/model/Summary.h"

#include <QCoroTask>

#include <memory>
#include <optional>

namespace tarnwick {

// The data-access object of table Summary.
class SummaryDao
{
public:
    static SummaryDao &instance();

    QCoro::Task<qint64> insert(Summary summary, bool notify);
    QCoro::Task<int> update(Summary summary, bool notify);
    QCoro::Task<int> deleteWithIndexId(QString summaryIndexId);
    QCoro::Task<std::optional<Summary>> getSummaryWithIndexId(QString summaryIndexId);
    QCoro::Task<int> deleteAll();
    QCoro::Task<int> updateUserId(qint64 userId);
    void refreshStream();

    // The account's live week summary with exactly these dates, the latest changed first.
    QCoro::Task<std::optional<Summary>> findByTypeAndDateRange(
        qint64 startDate, qint64 endDate, qint64 userId);
    std::unique_ptr<LiveQuery<std::optional<Summary>>> watchSummaryByTypeAndDateRange(
        qint64 startDate, qint64 endDate, qint64 userId);
    // The account's live week summary of the week whose first instant is `startDate`: the
    // summary with exactly these dates, else one starting in [windowFrom, windowTo) (the week's
    // first day: a summary keyed by a time of day), the latest changed first. Finds them without
    // rewriting them.
    QCoro::Task<std::optional<Summary>> findWeekSummary(
        qint64 startDate, qint64 endDate, qint64 windowFrom, qint64 windowTo, qint64 userId);
    // The account's summaries waiting for upload (sync state 0, 1 or -1). Only that account's:
    // another account's or a guest's rows must never reach the signed-in user's server data.
    QCoro::Task<QList<Summary>> findNeedSync(qint64 userId);
    QCoro::Task<int> remove(Summary summary, bool notify = true);

private:
    SummaryDao() = default;
};

} // namespace tarnwick
