#pragma once

#include "core/timeparse/DateMatch.h"
#include "core/timeparse/UsedPositions.h"

#include <QDateTime>
#include <QStringView>

#include <optional>

namespace tarnwick {

// Finds the one date of the compact title: an absolute date, a month and day after a relative
// year or month, a duration ending in "后", a weekday, or a relative year, month or day.
class DateMatcher
{
public:
    static std::optional<DateMatch> scan(QStringView text, UsedPositions &used, const QDateTime &now);

    // The numeral reader of durations: "三" 3, "十五" 15, "三十" 30, "二十五" 25, leading "零"
    // ignored; nothing above 99 and nothing it cannot read.
    static std::optional<qint64> chineseToNumber(QStringView text);
    static bool isValidDate(int year, int month, int day);
    // The same day `months` later (or earlier), cut to the month's length; time kept.
    static QDateTime addMonthsToDate(const QDateTime &date, int months);

private:
    using Candidate = std::optional<DateMatch>;
    static Candidate scanCombinedDateTime(QStringView text, const UsedPositions &used, const QDateTime &now);
    static Candidate scanAbsoluteDate(QStringView text, const UsedPositions &used, const QDateTime &now);
    static Candidate scanTimeLater(QStringView text, const UsedPositions &used, const QDateTime &now);
    static Candidate scanNextWeek(QStringView text, const UsedPositions &used, const QDateTime &now);
    static Candidate scanWeekday(QStringView text, const UsedPositions &used, const QDateTime &now);
    static Candidate scanRelativeYear(QStringView text, const UsedPositions &used, const QDateTime &now);
    static Candidate scanRelativeMonth(QStringView text, const UsedPositions &used, const QDateTime &now);
    static Candidate scanRelativeDate(QStringView text, const UsedPositions &used, const QDateTime &now);
    static Candidate parseDayOnly(int day, const QDateTime &now);
};

} // namespace tarnwick
