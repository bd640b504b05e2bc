#pragma once

#include "core/base/ProviderContainer.h"
#include "core/schedule/SummaryService.h"

#include <QCoroTask>

namespace tarnwick {

// What pages call to write and delete week summaries.
class SummaryOperations
{
public:
    explicit SummaryOperations(SummaryService &service)
        : m_service(service)
    {
    }

    // Saves `content` (Delta JSON) as the summary of the week starting on the day of
    // `weekStart`; the summary as stored.
    QCoro::Task<Summary> createOrUpdateWeekSummary(QDateTime weekStart, QString content);
    // Deletes the summary stored under the id of `summary`, the summary of the week starting on
    // the day of `weekStart`; saves of that week handed in before it are not written after it.
    QCoro::Task<void> remove(QDateTime weekStart, Summary summary);

private:
    SummaryService &m_service;
};

inline const Provider<SummaryOperations> summaryOperationsProvider { [](ProviderContainer &) {
    return std::make_unique<SummaryOperations>(SummaryService::instance());
} };

} // namespace tarnwick
