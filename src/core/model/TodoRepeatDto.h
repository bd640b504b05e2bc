#pragma once

#include "core/model/Record.h"

namespace tarnwick {

struct Todo;

// The repeat settings of one task as the time editor hands them to the repeat editor and takes
// them back. The fields are the task's repeat fields under the same names, except that the two
// day lists are integer lists here rather than JSON texts. Never stored.
//
// Fields in declaration order: kind, name, default (the task's defaults).
#define TARNWICK_TODO_REPEAT_DTO_FIELDS(F)          \
    F(qint64,        repeatMode,              0)    \
    F(qint64,        lunarMode,               0)    \
    F(qint64,        endMode,                 0)    \
    F(qint64,        endCount,                2)    \
    F(qint64,        number,                  1)    \
    F(qint64,        endDateYear,             0)    \
    F(qint64,        endDateMonth,            0)    \
    F(qint64,        endDateDay,              0)    \
    F(qint64,        festivalMode,            0)    \
    F(qint64,        workMode,                0)    \
    F(QList<qint64>, selectedWeeks,           {})   \
    F(QList<qint64>, selectedMonths,          {})   \
    F(qint64,        selectedYearsMonth,      0)    \
    F(qint64,        selectedYearsDay,        0)    \
    F(qint64,        selectedYearsMonthLunar, 0)    \
    F(qint64,        selectedYearsDayLunar,   0)    \
    F(qint64,        repeatPeriod,            1)    \
    F(qint64,        isJumpWeekends,          0)

struct TodoRepeatDto
{
    TARNWICK_TODO_REPEAT_DTO_FIELDS(TARNWICK_RECORD_MEMBER)
    TARNWICK_RECORD(TodoRepeatDto, TARNWICK_TODO_REPEAT_DTO_FIELDS)
    TARNWICK_RECORD_COPY(TodoRepeatDto, TARNWICK_TODO_REPEAT_DTO_FIELDS)

    // The task's repeat settings; the JSON texts `selectedWeeks` and `selectedMonths` decoded into
    // lists (a text that is not a JSON array of numbers gives an empty list; non-numbers in an array
    // are left out, numbers truncated toward zero).
    static TodoRepeatDto fromTodo(const Todo &todo);
    // `todo` with these repeat settings, the lists written as JSON arrays without spaces ("[1,3,5]",
    // "[]" when empty); every other field of the task is kept.
    Todo applyTo(const Todo &todo) const;
};

} // namespace tarnwick
