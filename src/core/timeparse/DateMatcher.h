#pragma once

#include "core/timeparse/DateMatch.h"
#include "core/timeparse/UsedPositions.h"
#include "core/timeparse/WallClock.h"

#include <QDateTime>
#include <QStringView>

#include <optional>

namespace tarnwick {

// Finds the one date of the compact title: an absolute date, a month and day after a relative
// year or month, a duration ending in "后", a weekday, or a relative year, month or day.
// The dates found are wall-clock readings (WallClock).
class DateMatcher
{
public:
    static std::optional<DateMatch> scan(
        const CompactText &compact, UsedPositions &used, const WallClock &clock);

    // The numeral reader of durations: "三" 3, "十五" 15, "三十" 30, "二十五" 25, leading "零"
    // ignored; nothing above 99 and nothing it cannot read.
    static std::optional<qint64> chineseToNumber(QStringView text);
    static bool isValidDate(int year, int month, int day);
    // The same day `months` later (or earlier), cut to the month's length; time kept.
    static QDateTime addMonthsToDate(const QDateTime &date, int months);

private:
    using Candidate = std::optional<DateMatch>;
    // Each scanner returns its earliest candidate that starts before `before`: the start of the
    // best candidate of the earlier scanners, which wins a tie.
    static Candidate scanCombinedDateTime(
        const CompactText &compact, const UsedPositions &used, const WallClock &clock, qsizetype before);
    static Candidate scanAbsoluteDate(
        const CompactText &compact, const UsedPositions &used, const WallClock &clock, qsizetype before);
    static Candidate scanTimeLater(
        const CompactText &compact, const UsedPositions &used, const WallClock &clock, qsizetype before);
    static Candidate scanNextWeek(
        const CompactText &compact, const UsedPositions &used, const WallClock &clock, qsizetype before);
    static Candidate scanWeekday(
        const CompactText &compact, const UsedPositions &used, const WallClock &clock, qsizetype before);
    static Candidate scanRelativeYear(
        const CompactText &compact, const UsedPositions &used, const WallClock &clock, qsizetype before);
    static Candidate scanRelativeMonth(
        const CompactText &compact, const UsedPositions &used, const WallClock &clock, qsizetype before);
    static Candidate scanRelativeDate(
        const CompactText &compact, const UsedPositions &used, const WallClock &clock, qsizetype before);
    static Candidate parseDayOnly(int day, const QDateTime &now);
};

} // namespace tarnwick
