#pragma once

#include "core/model/Summary.h"

#include <QCoroTask>

#include <optional>

namespace tarnwick {

// Stamps summaries (owner, times, sync state and version) and writes them through SummaryDao.
// Never queues upload intents; the service does.
class SummaryRepository
{
public:
    static SummaryRepository &instance();

    // Stores a new summary: its id (a new one when empty), the creation time when not given, a
    // never-uploaded state and the user of the settings store as owner. The new row id (0 when a
    // summary with the same id is stored already and nothing was written).
    QCoro::Task<qint64> insert(Summary summary);
    // Rewrites the summary stored under its id, over the row as stored when it is written, in one
    // transaction (EditStamp::writeOver): changed since the last upload, one version on.
    QCoro::Task<int> update(Summary summary);
    // Removes the summary stored under its id: the row itself while the server cannot have it,
    // else a tombstone of the stored row that the next upload sends. The rows changed (0 when
    // none is stored).
    QCoro::Task<int> remove(Summary summary);
    // The user's live week summary of the week [start, end] (see SummaryDao::findWeekSummary).
    QCoro::Task<std::optional<Summary>> findByTypeAndDateRange(qint64 start, qint64 end, qint64 userId);

private:
    SummaryRepository() = default;
};

} // namespace tarnwick
