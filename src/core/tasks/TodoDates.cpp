/*
 * Converts between a task's split year, month and day fields and QDate, with year 0 standing for
 * no date. The period's start and end are read through normalised, which carries overflow, while
 * dateOf leaves the parts to MyTimeUtil and gives none for an invalid moment. The two writers
 * return changed copies.
 */
#include "core/tasks/TodoDates.h"

#include "core/calendar/MyTimeUtil.h"

#include <limits>

namespace tarnwick {

std::optional<QDate> TodoDates::normalised(qint64 year, qint64 month, qint64 day)
{
    // Half the int range keeps the casts below lossless and leaves room for the month - 1.
    constexpr qint64 limit = std::numeric_limits<int>::max() / 2;
    if (year == 0 || qAbs(year) > 1000000 || qAbs(month) > limit || qAbs(day) > limit) {
        return std::nullopt;
    }
    // Months are added before days: 2024, 2, 30 goes to 1 February, then 29 days on to 1 March.
    const QDate date
        = QDate(static_cast<int>(year), 1, 1).addMonths(static_cast<int>(month) - 1).addDays(day - 1);
    if (!date.isValid()) {
        return std::nullopt;
    }
    return date;
}

std::optional<QDate> TodoDates::dateOf(const Todo &todo)
{
    const QDateTime midnight = MyTimeUtil::dateOf(todo.dateYear, todo.dateMonth, todo.dateDay);
    if (!midnight.isValid()) {
        return std::nullopt;
    }
    return midnight.date();
}

std::optional<QDate> TodoDates::startDateNormalised(const Todo &todo)
{
    return normalised(todo.dateYear, todo.dateMonth, todo.dateDay);
}

std::optional<QDate> TodoDates::endDateOf(const Todo &todo)
{
    return normalised(todo.dateYear2, todo.dateMonth2, todo.dateDay2);
}

Todo TodoDates::withDate(const Todo &todo, const QDate &date)
{
    return todo.copyWith({ .dateYear = date.year(), .dateMonth = date.month(), .dateDay = date.day() });
}

Todo TodoDates::withEndDate(const Todo &todo, const std::optional<QDate> &date)
{
    if (!date) {
        return todo.copyWith({ .dateYear2 = 0, .dateMonth2 = 0, .dateDay2 = 0 });
    }
    return todo.copyWith({ .dateYear2 = date->year(), .dateMonth2 = date->month(), .dateDay2 = date->day() });
}

} // namespace tarnwick
