/*
 * Turns a repeat rule into short display texts without changing it. `text` picks the wording by
 * mode, passing weekday and month-day lists through `sortedDays` and the yearly date through
 * `chosenYearlyDate`. `yearlyDate` uses that same helper, but the two differ when no date is
 * chosen: it shows a placeholder, while `text` leaves the date out.
 */
#include "core/entry/RepeatSummary.h"

#include "core/calendar/LunarUtil.h"

#include <algorithm>
#include <optional>

namespace tarnwick {

namespace {
// The values of a day list within [1, last], ascending, each once.
QList<qint64> sortedDays(QList<qint64> days, qint64 last)
{
    // Out-of-range values go first, because the weekday wording uses the rest as list positions.
    // The list is a copy, so the rule keeps its order: {7,1,1,9} against 7 becomes {1,7}.
    days.removeIf([last](qint64 d) { return d < 1 || d > last; });
    // `std::unique` drops only neighbouring duplicates, so the sort has to come before it.
    std::sort(days.begin(), days.end());
    days.erase(std::unique(days.begin(), days.end()), days.end());
    return days;
}

// The yearly date in use, when one is chosen.
std::optional<QString> chosenYearlyDate(const TodoRepeatDto &rule)
{
    if (rule.lunarMode == 1) {
        const QString month = LunarUtil::numToChineseMonth(static_cast<int>(rule.selectedYearsMonthLunar), 0);
        const QString day = LunarUtil::lunarDayName(static_cast<int>(rule.selectedYearsDayLunar));
        // If either name comes back empty the whole date counts as not chosen, so half a date is
        // never shown.
        return month.isEmpty() || day.isEmpty() ? std::nullopt : std::optional(month + day);
    }
    // An unset month or day is 0 and fails these ranges, which gives nullopt.
    if (rule.selectedYearsMonth < 1 || rule.selectedYearsMonth > 12 || rule.selectedYearsDay < 1
        || rule.selectedYearsDay > 31) {
        return std::nullopt;
    }
    return QStringLiteral("%1月%2日").arg(rule.selectedYearsMonth).arg(rule.selectedYearsDay);
}
} // namespace

QString RepeatSummary::periodUnit(qint64 repeatMode)
{
    switch (repeatMode) {
    case 1:
        return QStringLiteral("天");
    case 2:
        return QStringLiteral("周");
    case 3:
        return QStringLiteral("月");
    case 4:
        return QStringLiteral("年");
    // Modes such as 0 and 5 have no unit, and callers get an empty string to append.
    default:
        return {};
    }
}

QString RepeatSummary::yearlyDate(const TodoRepeatDto &rule)
{
    return chosenYearlyDate(rule).value_or(QStringLiteral("未选择"));
}

QString RepeatSummary::endDate(const TodoRepeatDto &rule)
{
    // The year alone decides whether an end date is set; the month and day are not looked at.
    if (rule.endDateYear == 0) {
        return QStringLiteral("未选择");
    }
    return QStringLiteral("%1年%2月%3日").arg(rule.endDateYear).arg(rule.endDateMonth).arg(rule.endDateDay);
}

QString RepeatSummary::text(const TodoRepeatDto &rule)
{
    // The next-date engine counts a period below 1 as 1, and so does the wording.
    const QString every = rule.repeatPeriod > 1 ? QStringLiteral("每%1").arg(rule.repeatPeriod) : QStringLiteral("每");
    switch (rule.repeatMode) {
    case 1:
        return every + QStringLiteral("天");
    case 2: {
        static const QStringList names { QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"),
            QStringLiteral("四"), QStringLiteral("五"), QStringLiteral("六"), QStringLiteral("日") };
        QStringList days;
        for (qint64 d : sortedDays(rule.selectedWeeks, 7)) {
            // `sortedDays` leaves only 1 to 7, so the index stays within 0 to 6. With a period of
            // 2, the weekdays {7,3,1} read 每2周（一、三、日）.
            days.append(names.at(static_cast<int>(d - 1)));
        }
        return every + QStringLiteral("周（") + days.join(QStringLiteral("、")) + QStringLiteral("）");
    }
    case 3: {
        QStringList days;
        for (qint64 d : sortedDays(rule.selectedMonths, 32)) {
            // As the largest value allowed, 32 sorts last, so the last-day mark closes the list:
            // {32,15} reads 15、末.
            days.append(d == 32 ? QStringLiteral("末") : QString::number(d));
        }
        return every + QStringLiteral("月（") + days.join(QStringLiteral("、")) + QStringLiteral("）");
    }
    case 4:
        return every + QStringLiteral("年") + chosenYearlyDate(rule).value_or(QString());
    // This wording ignores `every`, so a stored period doesn't show in mode 5.
    case 5:
        return QStringLiteral("艾宾浩斯记忆法");
    default:
        return QStringLiteral("不重复");
    }
}

} // namespace tarnwick
