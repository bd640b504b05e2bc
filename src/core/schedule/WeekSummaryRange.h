#pragma once

#include <QDateTime>

namespace tarnwick {

// The dates that key a week's summary, and the window its lookup searches.
//
// A week is keyed by the local midnight of its first day (a time of day given with the week
// start is dropped, so every opening of one week finds one summary) and ends six days of
// 86,400,000 ms later, as every client stores it.
//
// The window holds the first days of summaries that count as this week's: those whose middle
// day falls in the week, i.e. first days from three days before the week's to three days
// after. Each day belongs to exactly one window of a run of consecutive weeks, so a summary
// written while weeks began on another weekday (or keyed by a time of day) is found in the
// week it shares most days with, and in no other.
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
