#pragma once

#include "core/schedule/CalendarState.h"

#include <QString>

namespace tarnwick {

// The calendar page's view numbers, week starts, titles and cell counts.
class CalendarUtil
{
public:
    static bool isListView(MyCalendarView view);
    // The month grid's week rows: 1, 2 or 6 for the list views; 2 below 500 × 500, else 6.
    static int getViewLine(MyCalendarView view, bool outsideScreen);
    static bool isViewExpanded(MyCalendarView view, MyCalendarView current, bool outsideScreen);
    // The view of a stored number; `month` for any other number.
    static MyCalendarView value2MyCalendarView(qint64 value);
    static CalendarView toCalendarView(MyCalendarView view);
    static CalendarView value2CalendarView(qint64 value)
    {
        return toCalendarView(value2MyCalendarView(value));
    }
    // The first day of the week holding `date`: Sunday when the setting is 0, else Monday.
    static QDate getWeekStart(const QDate &date, qint64 startFrom);
    // The page title of a date in a view ("3月（本月）", "3月14日", "3月9-15日",
    // "2025年12月29日-1月4日"); `small` is the small width class.
    static QString getCurrentTitle(
        const QDate &date, MyCalendarView view, qint64 startFrom, const QDate &today, bool small = false);
    // The calendar area's height: rows × 56 + 24 for the list views, else all of `available`.
    static double calculateHeight(double available, MyCalendarView view, bool outsideScreen);
    // Event rows that fit in a month cell, whole rows only: a row that would be cut is not drawn,
    // its events go to the cell's overflow.
    static int calculateAppointmentDisplayCount(double availableHeight, bool outsideScreen);
    // The weekday's character, Monday 1 … Sunday 7: "一" … "日".
    static QString weekdayChar(int dayOfWeek);
};

} // namespace tarnwick
