/*
 * Derives row counts, titles, heights and week starts from a view, a date and the window size,
 * without keeping any state. getViewLine() is the base: isViewExpanded() compares two of its
 * results, and calculateHeight() turns its rows into a height for the list views. A view without a
 * case of its own ends in the default branch of each switch.
 */
#include "core/schedule/CalendarUtil.h"

#include <cmath>

namespace tarnwick {

bool CalendarUtil::isListView(MyCalendarView view)
{
    return view == MyCalendarView::list1Line || view == MyCalendarView::list2Line
        || view == MyCalendarView::listMultiLine;
}

int CalendarUtil::getViewLine(MyCalendarView view, bool outsideScreen)
{
    switch (view) {
    case MyCalendarView::list1Line:
        return 1;
    case MyCalendarView::list2Line:
        return 2;
    case MyCalendarView::listMultiLine:
        return 6;
    default:
        return outsideScreen ? 2 : 6;
    }
}

bool CalendarUtil::isViewExpanded(MyCalendarView view, MyCalendarView current, bool outsideScreen)
{
    // Equal row counts are not growth. In a small window day has 2 rows and listMultiLine 6, so
    // that change grows; in a large window both have 6 and it does not.
    return getViewLine(view, outsideScreen) > getViewLine(current, outsideScreen);
}

MyCalendarView CalendarUtil::value2MyCalendarView(qint64 value)
{
    // 12 is gridWeek, the highest number. A view added after it needs a higher bound here, or its
    // saved number would come back as month.
    return value >= 0 && value <= 12 ? static_cast<MyCalendarView>(value) : MyCalendarView::month;
}

CalendarView CalendarUtil::toCalendarView(MyCalendarView view)
{
    switch (view) {
    case MyCalendarView::day:
        return CalendarView::day;
    case MyCalendarView::week:
    case MyCalendarView::gridWeek:
        return CalendarView::week;
    case MyCalendarView::workWeek:
        return CalendarView::workWeek;
    case MyCalendarView::timelineDay:
        return CalendarView::timelineDay;
    case MyCalendarView::timelineWeek:
        return CalendarView::timelineWeek;
    case MyCalendarView::timelineWorkWeek:
        return CalendarView::timelineWorkWeek;
    case MyCalendarView::timelineMonth:
        return CalendarView::timelineMonth;
    case MyCalendarView::schedule:
        return CalendarView::schedule;
    // The three list views share the month grid with month itself; their row count comes from
    // getViewLine().
    default:
        return CalendarView::month;
    }
}

QDate CalendarUtil::getWeekStart(const QDate &date, qint64 startFrom)
{
    // Qt counts Monday 1 to Sunday 7. For a Sunday start 7 % 7 is 0, so a Sunday stays put and a
    // Wednesday goes back 3 days; for a Monday start they go back 6 and 2.
    const int weekday = date.dayOfWeek();
    return startFrom == 0 ? date.addDays(-(weekday % 7)) : date.addDays(-(weekday - 1));
}

QString CalendarUtil::getCurrentTitle(
    const QDate &date, MyCalendarView view, qint64 startFrom, const QDate &today, bool small)
{
    const auto prefixOf = [&today](const QDate &d) {
        QString p;
        if (d.year() != today.year()) {
            p += QString::number(d.year()) + QStringLiteral("年");
        }
        return p + QString::number(d.month()) + QStringLiteral("月");
    };
    switch (view) {
    case MyCalendarView::month:
    case MyCalendarView::timelineMonth:
    case MyCalendarView::schedule: {
        QString t = prefixOf(date);
        if (date.year() == today.year() && date.month() == today.month()) {
            t += QStringLiteral("（本月）");
        }
        return t;
    }
    case MyCalendarView::day:
    case MyCalendarView::timelineDay: {
        QString t = prefixOf(date) + QString::number(date.day()) + QStringLiteral("日");
        if (date == today) {
            t += QStringLiteral("（今天）");
        }
        return t;
    }
    case MyCalendarView::week:
    case MyCalendarView::gridWeek:
    case MyCalendarView::timelineWeek: {
        if (small) {
            return prefixOf(date);
        }
        const QDate start = getWeekStart(date, startFrom);
        const QDate end = start.addDays(6);
        // The year is judged by the week's first day: with today in 2026, the Monday week holding
        // 1 January 2026 starts on 29 December 2025, so its title opens with 2025年.
        QString t = prefixOf(start);
        if (start.month() == end.month()) {
            t += QStringLiteral("%1-%2日").arg(start.day()).arg(end.day());
        } else {
            t += QStringLiteral("%1日-%2月%3日").arg(start.day()).arg(end.month()).arg(end.day());
        }
        return t;
    }
    default:
        return prefixOf(date);
    }
}

double CalendarUtil::calculateHeight(double available, MyCalendarView view, bool outsideScreen)
{
    if (isListView(view)) {
        // Gives 80, 136 or 360; the window size has no effect, as the list views' rows are fixed.
        return getViewLine(view, outsideScreen) * 56.0 + 24.0;
    }
    return available;
}

int CalendarUtil::calculateAppointmentDisplayCount(double availableHeight, bool outsideScreen)
{
    const double rows = outsideScreen ? 2.0 : 6.0;
    // A height of 744 in six rows gives 720 / 6 = 120, then 82 / 16 = 5.125, so 5 events. Too
    // little height makes the count negative, which ends as 0.
    const double count = std::floor(((availableHeight - 24.0) / rows - 38.0) / 16.0);
    return count > 0 ? static_cast<int>(count) : 0;
}

QString CalendarUtil::weekdayChar(int dayOfWeek)
{
    static const QString kWeekdayChars = QStringLiteral("一二三四五六日");
    return dayOfWeek >= 1 && dayOfWeek <= 7 ? kWeekdayChars.mid(dayOfWeek - 1, 1) : QString();
}

} // namespace tarnwick
