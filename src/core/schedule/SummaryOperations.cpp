/*
 * Passes the pages' calls on to the summary service, which puts the writes and deletions of one
 * week in order.
 */
#include "core/schedule/SummaryOperations.h"

namespace tarnwick {

QCoro::Task<Summary> SummaryOperations::createOrUpdateWeekSummary(QDateTime weekStart, QString content)
{
    QCoro::Task<Summary> saving
        = m_service.createOrUpdateWeekSummary(std::move(weekStart), std::move(content));
    co_return co_await saving;
}

QCoro::Task<void> SummaryOperations::remove(QDateTime weekStart, Summary summary)
{
    QCoro::Task<int> removing = m_service.removeWeekSummary(std::move(weekStart), std::move(summary));
    // The number of changed rows is dropped; an exception still reaches the caller.
    co_await removing;
}

} // namespace tarnwick
