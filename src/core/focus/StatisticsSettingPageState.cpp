/*
 * Holds the statistics page's selected periods as plain year, month and day numbers, moves them,
 * and turns them into query fields and labels. A fetch is numbered first, its query is built from
 * the current fields, and its reply comes back through acceptReply with that number. Accepting a
 * reply stores it and recomputes the chart maxima together, so the axes match the data shown. The
 * label functions take today as an argument, so they depend on no clock.
 */
#include "core/focus/StatisticsSettingPageState.h"

#include <algorithm>
#include <stdexcept>

namespace tarnwick {

namespace {

constexpr qint64 kStatisticsWeekSeconds = 604800;
constexpr qint64 kMonthChartStep = 21600;
constexpr qint64 kMonthChartCeiling = 86400;
constexpr qint64 kYearChartStep = 86400;
constexpr qint64 kYearChartCeiling = 2678400;

// The smallest multiple of `step` at or above the largest value, within step..ceiling.
qint64 roundedMaximum(const QList<qint64> &values, qint64 step, qint64 ceiling)
{
    // Starting at 0 gives an empty list, or one of zeros, a largest value of 0, which the clamp
    // below lifts to one step.
    qint64 largest = 0;
    for (qint64 v : values) {
        largest = std::max(largest, v);
    }
    // Integer division rounds up: with a step of 21600, 21601 gives 43200 / 21600 = 2 steps, so
    // 43200, while exactly 21600 stays 21600.
    const qint64 rounded = (largest + step - 1) / step * step;
    // Values past the ceiling are cut to it: a month value of 90000 rounds to 108000 and ends as
    // 86400. std::clamp needs step <= ceiling, which both pairs of constants keep.
    return std::clamp(rounded, step, ceiling);
}

} // namespace

StatisticsSettingPageState StatisticsSettingPageState::initial(const QDateTime &now, int colorStart)
{
    StatisticsSettingPageState s;
    const QDate today = now.date();
    s.setDay(today);
    // The subtraction is in elapsed seconds and the date is taken afterwards, so the time of day
    // in `now` takes part in the result.
    s.setRange(now.addSecs(-kStatisticsWeekSeconds).date(), today);
    s.setMonth(today.year(), today.month());
    s.yearTimeDistributeYear = today.year();
    s.colorStart = colorStart;
    return s;
}

QDate StatisticsSettingPageState::day() const
{
    // In a default-constructed state the fields are 0, which makes this an invalid QDate;
    // initial() or setDay() has to come first.
    return QDate(int(focusAndThingsYear), int(focusAndThingsMonth), int(focusAndThingsDay));
}

QDate StatisticsSettingPageState::rangeFrom() const
{
    return QDate(int(timeLengthDistributeFromYear), int(timeLengthDistributeFromMonth),
        int(timeLengthDistributeFromDay));
}

QDate StatisticsSettingPageState::rangeTo() const
{
    return QDate(
        int(timeLengthDistributeToYear), int(timeLengthDistributeToMonth), int(timeLengthDistributeToDay));
}

void StatisticsSettingPageState::setDay(const QDate &day)
{
    focusAndThingsYear = day.year();
    focusAndThingsMonth = day.month();
    focusAndThingsDay = day.day();
}

void StatisticsSettingPageState::setRange(const QDate &from, const QDate &to)
{
    timeLengthDistributeFromYear = from.year();
    timeLengthDistributeFromMonth = from.month();
    timeLengthDistributeFromDay = from.day();
    timeLengthDistributeToYear = to.year();
    timeLengthDistributeToMonth = to.month();
    timeLengthDistributeToDay = to.day();
}

void StatisticsSettingPageState::setMonth(qint64 year, qint64 month)
{
    monthTimeDistributeYear = year;
    monthTimeDistributeMonth = month;
}

void StatisticsSettingPageState::moveFocusTime(int step)
{
    // Calendar days, not 24-hour spans: a day of a clock change is still one step.
    setDay(day().addDays(step));
}

void StatisticsSettingPageState::moveMonthFocusTime(int step)
{
    if (step != 1 && step != -1) {
        throw std::invalid_argument("只能1或-1");
    }
    // The wrap below corrects by a single year, which suffices because the step is one month:
    // December 2025 plus 1 gives month 13, then January 2026.
    qint64 month = monthTimeDistributeMonth + step;
    qint64 year = monthTimeDistributeYear;
    if (month > 12) {
        month = 1;
        ++year;
    } else if (month < 1) {
        month = 12;
        --year;
    }
    setMonth(year, month);
}

void StatisticsSettingPageState::moveYearFocusTime(int step)
{
    yearTimeDistributeYear += step;
}

QJsonObject StatisticsSettingPageState::queryParams() const
{
    return QJsonObject {
        { QStringLiteral("focusAndThingsYear"), focusAndThingsYear },
        { QStringLiteral("focusAndThingsMonth"), focusAndThingsMonth },
        { QStringLiteral("focusAndThingsDay"), focusAndThingsDay },
        { QStringLiteral("timeLengthDistributeFromYear"), timeLengthDistributeFromYear },
        { QStringLiteral("timeLengthDistributeFromMonth"), timeLengthDistributeFromMonth },
        { QStringLiteral("timeLengthDistributeFromDay"), timeLengthDistributeFromDay },
        { QStringLiteral("timeLengthDistributeToYear"), timeLengthDistributeToYear },
        { QStringLiteral("timeLengthDistributeToMonth"), timeLengthDistributeToMonth },
        { QStringLiteral("timeLengthDistributeToDay"), timeLengthDistributeToDay },
        { QStringLiteral("monthTimeDistributeYear"), monthTimeDistributeYear },
        { QStringLiteral("monthTimeDistributeMonth"), monthTimeDistributeMonth },
        { QStringLiteral("yearTimeDistributeYear"), yearTimeDistributeYear },
        { QStringLiteral("timeLengthDistributeType"), timeLengthDistributeType },
    };
}

bool StatisticsSettingPageState::acceptReply(quint64 request, const StatisticsDataEntity &reply)
{
    // Checked before any field is written, so a late reply leaves the data and the maxima of the
    // current one untouched.
    if (!isLatest(request)) {
        return false;
    }
    statisticsData = reply;
    // This maximum is a fixed hour, not worked out from the reply as the other two are.
    hourMaxY = 3600;
    monthMaxY = monthMaxYOf(reply.monthLengthList);
    yearMaxY = yearMaxYOf(reply.yearLengthList);
    return true;
}

qint64 StatisticsSettingPageState::monthMaxYOf(const QList<qint64> &monthLengthList)
{
    return roundedMaximum(monthLengthList, kMonthChartStep, kMonthChartCeiling);
}

qint64 StatisticsSettingPageState::yearMaxYOf(const QList<qint64> &yearLengthList)
{
    return roundedMaximum(yearLengthList, kYearChartStep, kYearChartCeiling);
}

QString StatisticsSettingPageState::getDayFocusName(const QDate &day, const QDate &today)
{
    if (day == today) {
        return QStringLiteral("今天");
    }
    return day.toString(day.year() == today.year() ? QStringLiteral("MM-dd") : QStringLiteral("yyyy-MM-dd"));
}

QString StatisticsSettingPageState::getTypeLengthName(const QDate &from, const QDate &to, const QDate &today)
{
    const QString first = getDayFocusName(from, today);
    if (from == to) {
        return first;
    }
    // Each end is shortened on its own: with today 2026-01-03, a range from 2025-12-27 to today
    // reads "2025-12-27 ~ 今天".
    return first + QStringLiteral(" ~ ") + getDayFocusName(to, today);
}

QString StatisticsSettingPageState::getMonthFocusName(qint64 year, qint64 month, const QDate &today)
{
    // The month is compared only within the current year, so the same month of another year gets
    // its full year and month.
    if (year == today.year()) {
        return month == today.month() ? QStringLiteral("本月") : QStringLiteral("%1月").arg(month);
    }
    return QStringLiteral("%1年%2月").arg(year).arg(month);
}

QString StatisticsSettingPageState::getYearFocusName(qint64 year, const QDate &today)
{
    return year == today.year() ? QStringLiteral("今年") : QStringLiteral("%1年").arg(year);
}

} // namespace tarnwick
