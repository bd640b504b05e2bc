#pragma once

#include "core/db/LiveQuery.h"
#include "core/model/Summary.h"

#include <QDateTime>
#include <QObject>

#include <map>
#include <memory>
#include <optional>

namespace tarnwick {

// The rules of week summaries and their upload hooks: every write is followed by an upload
// intent for the summary's id and an upload request.
//
// Saves of one week run one at a time: a save that arrives while another of its week is
// writing waits, and only the latest content of the waiting ones is written (the page saves on
// every keystroke). So the first saves of a week cannot both find no summary and both insert.
// A deletion of the week's summary takes its turn in the same line and wins over the saves
// handed in before it: none of them may bring the summary back.
class SummaryService : public QObject
{
    Q_OBJECT
public:
    static SummaryService &instance();

    // Writes `content` as the summary of the week starting on the day of `weekStart`: a new
    // summary when the week has none, else the found one with the new content and its dates
    // unchanged. The summary as stored after the write that carried this content (or a later
    // one of the same week).
    QCoro::Task<Summary> createOrUpdateWeekSummary(QDateTime weekStart, QString content);

    QCoro::Task<qint64> insert(Summary summary);
    QCoro::Task<int> update(Summary summary);
    QCoro::Task<int> remove(Summary summary);
    // Deletes `summary`, the summary of the week starting on the day of `weekStart`, once the
    // save of that week being written has ended; the saves still waiting are dropped. Saves
    // handed in later wait for the deletion and then make a new summary.
    QCoro::Task<int> removeWeekSummary(QDateTime weekStart, Summary summary);

    // The week's summary for the user of the settings store.
    QCoro::Task<std::optional<Summary>> findByTypeAndDateRange(qint64 start, qint64 end);
    std::unique_ptr<LiveQuery<std::optional<Summary>>> watchSummaryByTypeAndDateRange(
        qint64 start, qint64 end, qint64 userId);

Q_SIGNALS:
    // A save of some week ended (written or failed); waiting saves look again.
    void weekSaveEnded();

private:
    SummaryService() = default;
    QCoro::Task<Summary> writeWeek(QDateTime weekStart, QString content);

    struct WeekSaves
    {
        bool writing = false;
        // Deletions handed in and not yet written: saves wait for them.
        int removals = 0;
        // Saves numbered in arrival order: the last one handed in, and the last one whose
        // content (or a later one) is stored.
        quint64 arrived = 0;
        quint64 stored = 0;
        QString latestContent;
        Summary lastStored;
    };
    std::map<qint64, WeekSaves> m_weeks;
};

} // namespace tarnwick
