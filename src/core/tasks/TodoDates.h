#pragma once

#include "core/model/Todo.h"

#include <QDate>

#include <optional>

namespace tarnwick {

// The calendar dates held in a task's split date fields.
class TodoDates
{
public:
    // The date of (year, month, day) with month and day overflow carried as calendar arithmetic
    // carries it (month 13 is January of the next year, day 0 the last day of the month before);
    // none when the year is 0 (no date).
    static std::optional<QDate> normalised(qint64 year, qint64 month, qint64 day);

    // The task's own date (`dateYear`/`dateMonth`/`dateDay`) as the repeat engine reads it:
    // none when the task has no date or the parts name no real day.
    static std::optional<QDate> dateOf(const Todo &todo);
    // The task's own date and the end date of its period (`dateYear2`/`dateMonth2`/`dateDay2`),
    // both normalised; none when the year is 0.
    static std::optional<QDate> startDateNormalised(const Todo &todo);
    static std::optional<QDate> endDateOf(const Todo &todo);

    // The task with its own date set to `date`.
    static Todo withDate(const Todo &todo, const QDate &date);
    // The task with its end date set to `date`, or cleared (0, 0, 0) when none.
    static Todo withEndDate(const Todo &todo, const std::optional<QDate> &date);
};

} // namespace tarnwick
