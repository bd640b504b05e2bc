/*
 * Turns an event or a date into plain values for drawing: tile() reads the event's task together
 * with the view, monthCell() compares a date with the displayed month and today. Neither keeps
 * state, and the day labels and badges come from CalendarCellRule.
 */
#include "core/schedule/ScheduleCellRule.h"

#include <algorithm>

namespace tarnwick {

ScheduleCellRule::Tile ScheduleCellRule::tile(const MyEvent &event, MyCalendarView view, bool large)
{
    const Todo &t = event.todo();
    Tile tile;
    // Clamped before narrowing, so a stored level of 5 becomes 2 and a negative one 0.
    tile.importance = static_cast<int>(std::clamp<qint64>(t.importantLevel, 0, 2));
    tile.opacity = t.complete == 1 || t.deprecated == 1 ? 0.3 : 1.0;
    const bool listLike = view == MyCalendarView::schedule || view == MyCalendarView::listMultiLine
        || view == MyCalendarView::list2Line || view == MyCalendarView::list1Line;
    const bool hasDate = t.dateYear > 0 && t.dateMonth > 0 && t.dateDay > 0;
    // -1 matches no present-day event start, so a repeating task without a date passes the
    // comparison below.
    const LocalMinutes ownMidnight = hasDate ? toLocalMinutes(QDate(static_cast<int>(t.dateYear),
                                         static_cast<int>(t.dateMonth), static_cast<int>(t.dateDay)))
                                             : -1;
    tile.repeatIcon = (large || listLike) && t.repeatMode > 0 && event.startTime != ownMidnight;
    // An hour of -1 means that no time is set; hour 9 and minute 5 become "09:05".
    if (hasDate && t.timeHour != -1 && large && t.isAllDay == 0) {
        tile.timeText = QStringLiteral("%1:%2")
                            .arg(std::clamp<qint64>(t.timeHour, 0, 23), 2, 10, QLatin1Char('0'))
                            .arg(std::clamp<qint64>(t.timeMinute, 0, 59), 2, 10, QLatin1Char('0'));
    }
    tile.elide = large;
    return tile;
}

ScheduleCellRule::MonthCell ScheduleCellRule::monthCell(
    const QDate &date, const QDate &displayDate, const QDate &today, bool showLunar, int restState)
{
    MonthCell cell;
    cell.day = date.day();
    // Year and month both count: March of another year is dimmed too.
    cell.opacity = date.year() == displayDate.year() && date.month() == displayDate.month() ? 1.0 : 0.3;
    cell.today = date == today;
    if (showLunar) {
        cell.label = CalendarCellRule::dayLabel(date);
    }
    cell.badge = CalendarCellRule::badge(restState, true);
    return cell;
}

} // namespace tarnwick
