#pragma once

#include <QDateTime>

namespace tarnwick {

// The dates that key a week's summary, and the window its lookup searches.
//
// A week is keyed by the local midnight of its first day (a time of day given with the week
// start is dropped, so every opening of one week finds one summary) and ends six days of
// 86,400,000 ms later, as every client stores it.
//
// The window is that first day: a summary stored at any time of it (keyed by a time of day)
// is the week's. The first day follows the week-start setting, so after it changes the weeks
// begin on the other weekday and the summaries written for the former first days are not found
// (they stay stored, and are found again when the setting comes back).
struct WeekSummaryRange
{
    static constexpr qint64 kSixDaysMs = 6LL * 86'400'000LL;

    qint64 start = 0;
    qint64 end = 0;
    qint64 windowFrom = 0;
    qint64 windowTo = 0; // exclusive

    static WeekSummaryRange of(const QDateTime &weekStart);
    // The range of the week whose first day holds the instant `startMs`.
    static WeekSummaryRange ofStartMs(qint64 startMs);
    // The local midnight that starts the day of `weekStart`.
    static QDateTime normalizedStart(const QDateTime &weekStart);
};

} // namespace tarnwick
