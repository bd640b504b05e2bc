#pragma once

#include "core/calendar/CalendarCellRule.h"
#include "core/schedule/CalendarState.h"
#include "core/schedule/MyEvent.h"

namespace tarnwick {

// What the schedule's day cells and event tiles show, decided without any widget.
class ScheduleCellRule
{
public:
    // An event tile.
    struct Tile
    {
        int importance = 0; // 0..2
        double opacity = 1.0; // 0.3 for a done or abandoned task
        bool repeatIcon = false;
        QString timeText; // "HH:mm" or empty
        bool elide = true;
    };
    // `large` is the large width class; the list views and the agenda always show repeat icons.
    static Tile tile(const MyEvent &event, MyCalendarView view, bool large);

    // A day of the month grid.
    struct MonthCell
    {
        int day = 0;
        double opacity = 1.0; // 0.3 for days of the neighbouring months
        bool today = false;
        CalendarCellRule::DayLabel label; // none while the lunar line is off
        CalendarCellRule::Badge badge = CalendarCellRule::Badge::none;
    };
    static MonthCell monthCell(
        const QDate &date, const QDate &displayDate, const QDate &today, bool showLunar, int restState);
};

} // namespace tarnwick
