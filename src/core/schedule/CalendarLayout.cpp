/*
 * Turns a list of events and a displayed date into positions for the calendar views, and pointer
 * positions back into cells, hours and times. visibleDates gives the days of a view, step the date
 * to move to, and indexByDate groups the events by day. layoutWeekRow, layoutDaySlots and
 * layoutTimeline work from such groups and name an event by its position in the list, so the list
 * must stay unchanged between indexing, layout and use of the result. Times are local minutes,
 * with 1440 to a day.
 */
#include "core/schedule/CalendarLayout.h"

#include "core/schedule/CalendarUtil.h"

#include <QSet>

#include <algorithm>

namespace tarnwick {

namespace {

// Longer spans than a year are indexed on their first year only: nothing shows more at once.
constexpr qint64 kMaxIndexedSpanDays = 366;

// The first lane (or column) free at `from`, taken up to `to`; a new one when all are busy.
int takeFreeLane(QList<int> &laneEnds, int from, int to)
{
    int lane = 0;
    // Ends are exclusive: with lanes ending at 60 and 90, an item from 60 gets lane 0. Just the
    // latest end of each lane is kept, so callers must pass items in ascending order of start.
    while (lane < laneEnds.size() && laneEnds[lane] > from) {
        ++lane;
    }
    if (lane == laneEnds.size()) {
        laneEnds.append(to);
    } else {
        laneEnds[lane] = to;
    }
    return lane;
}

} // namespace

QList<QDate> CalendarLayout::visibleDates(
    CalendarView view, const QDate &display, bool mondayFirst, int weeksInView)
{
    const qint64 startFrom = mondayFirst ? 1 : 0;
    QList<QDate> dates;
    const auto run = [&dates](const QDate &from, int count) {
        dates.reserve(count);
        for (int i = 0; i < count; ++i) {
            dates.append(from.addDays(i));
        }
    };
    switch (view) {
    case CalendarView::month: {
        const int rows = std::clamp(weeksInView, 1, 6);
        // Six rows show a whole month, so they start at the week of its 1st whatever day is
        // displayed. Fewer rows start at the week of the displayed day itself.
        const QDate from = rows >= 6
            ? CalendarUtil::getWeekStart(QDate(display.year(), display.month(), 1), startFrom)
            : CalendarUtil::getWeekStart(display, startFrom);
        run(from, rows * 7);
        break;
    }
    case CalendarView::day:
    case CalendarView::timelineDay:
        run(display, 1);
        break;
    case CalendarView::week:
    case CalendarView::timelineWeek:
        run(CalendarUtil::getWeekStart(display, startFrom), 7);
        break;
    case CalendarView::workWeek:
    case CalendarView::timelineWorkWeek: {
        // Monday to Friday of the week that holds the date, as the week-start setting counts it:
        // on a Sunday of a week starting on Sunday, the days ahead, not the week gone.
        const QDate weekStart = CalendarUtil::getWeekStart(display, startFrom);
        run(weekStart.dayOfWeek() == Qt::Sunday ? weekStart.addDays(1) : weekStart, 5);
        break;
    }
    case CalendarView::timelineMonth:
    case CalendarView::schedule:
        run(QDate(display.year(), display.month(), 1), display.daysInMonth());
        break;
    }
    return dates;
}

// Moves by the period that visibleDates shows, so a month view of three weeks moves 21 days. A
// weeksInView below 1 counts as one week, as it does there.
QDate CalendarLayout::step(CalendarView view, const QDate &display, int weeksInView, bool forward)
{
    const int sign = forward ? 1 : -1;
    switch (view) {
    case CalendarView::month:
        if (weeksInView < 6) {
            return display.addDays(sign * 7 * std::max(1, weeksInView));
        }
        // Going through the 1st keeps the day from being cut to a shorter month: forward from 31
        // January gives 1 February.
        return QDate(display.year(), display.month(), 1).addMonths(sign);
    case CalendarView::day:
    case CalendarView::timelineDay:
        return display.addDays(sign);
    case CalendarView::week:
    case CalendarView::workWeek:
    case CalendarView::timelineWeek:
    case CalendarView::timelineWorkWeek:
        return display.addDays(sign * 7);
    case CalendarView::timelineMonth:
    case CalendarView::schedule:
        return QDate(display.year(), display.month(), 1).addMonths(sign);
    }
    return display;
}

// Files each event's list position under the dates it touches, both ends included: an event from
// the 1st to the 3rd has a distance of 2 and gets three entries. An event whose end date lies
// before its start date gets none. Positions within a day ascend, as the list is walked in order.
CalendarLayout::DateIndex CalendarLayout::indexByDate(const MyEventList &events)
{
    DateIndex index;
    index.reserve(events.size());
    for (int i = 0; i < events.size(); ++i) {
        const QDate first = events[i].startDate();
        const qint64 days = std::min(first.daysTo(events[i].endDate()), kMaxIndexedSpanDays);
        for (qint64 d = 0; d <= days; ++d) {
            index[first.addDays(d)].append(i);
        }
    }
    return index;
}

// Lays out seven days in steps: cut each event to the week, sort the pieces, give each the first
// free lane, then decide which lanes can be drawn and sum up the rest per day.
CalendarLayout::WeekRow CalendarLayout::layoutWeekRow(
    const MyEventList &events, const DateIndex &index, const QDate &firstDay, int lanes)
{
    WeekRow row;
    row.counts = QList<int>(7, 0);
    struct Piece
    {
        int event;
        int first;
        int last;
        int lane = -1;
    };
    QList<Piece> pieces;
    QList<int> seen;
    for (int col = 0; col < 7; ++col) {
        const auto it = index.constFind(firstDay.addDays(col));
        if (it == index.constEnd()) {
            continue;
        }
        row.counts[col] = static_cast<int>(it->size());
        for (int e : *it) {
            // An event of several days is found again under each of them, but must become one
            // piece.
            if (seen.contains(e)) {
                continue;
            }
            seen.append(e);
            // Columns are cut to the week: an event from two days before firstDay to nine days
            // after it gets columns 0 to 6.
            const int first = static_cast<int>(std::max<qint64>(0, firstDay.daysTo(events[e].startDate())));
            const int last = static_cast<int>(std::min<qint64>(6, firstDay.daysTo(events[e].endDate())));
            pieces.append(Piece { e, first, last });
        }
    }
    // Earlier first; longer spans above shorter ones; then all-day, then by time, then list order.
    std::stable_sort(pieces.begin(), pieces.end(), [&events](const Piece &a, const Piece &b) {
        if (a.first != b.first) {
            return a.first < b.first;
        }
        if (a.last - a.first != b.last - b.first) {
            return a.last - a.first > b.last - b.first;
        }
        const MyEvent &ea = events[a.event];
        const MyEvent &eb = events[b.event];
        if (ea.isAllDay != eb.isAllDay) {
            return ea.isAllDay;
        }
        if (ea.startTime != eb.startTime) {
            return ea.startTime < eb.startTime;
        }
        return a.event < b.event;
    });
    QList<int> laneEnd;
    for (Piece &p : pieces) {
        int lane = 0;
        // Lane ends here are the last occupied column, inclusive, hence >= where takeFreeLane has
        // >. A piece ending in column 2 blocks its lane for a start in column 2 but not in column
        // 3.
        while (lane < laneEnd.size() && laneEnd[lane] >= p.first) {
            ++lane;
        }
        if (lane == laneEnd.size()) {
            laneEnd.append(p.last);
        } else {
            laneEnd[lane] = p.last;
        }
        p.lane = lane;
    }
    // Without lanes nothing can be drawn, and the row carries just the counts per day.
    if (lanes <= 0) {
        return row;
    }
    // Events per day in the last lane or below it: the last lane holds an event only where it is
    // the day's one event there; otherwise the day's overflow takes the lane.
    QList<int> high(7, 0);
    for (const Piece &p : pieces) {
        if (p.lane >= lanes - 1) {
            for (int c = p.first; c <= p.last; ++c) {
                ++high[c];
            }
        }
    }
    QList<QList<int>> undrawn(7);
    // With three lanes, lanes 0 and 1 are drawn outright. A piece in lane 2 is drawn if it is
    // alone from there down on each of its days; one crowded day hides it for its whole length, so
    // it joins the overflow of its quiet days too. A drawn piece and an overflow therefore never
    // meet in the last lane.
    for (const Piece &p : pieces) {
        bool drawn = p.lane < lanes - 1;
        if (p.lane == lanes - 1) {
            drawn = true;
            for (int c = p.first; c <= p.last; ++c) {
                drawn = drawn && high[c] == 1;
            }
        }
        if (drawn) {
            const MyEvent &e = events[p.event];
            row.segments.append(Segment { p.event, p.first, p.last, p.lane, e.startDate() < firstDay,
                e.endDate() > firstDay.addDays(6) });
        } else {
            for (int c = p.first; c <= p.last; ++c) {
                undrawn[c].append(p.event);
            }
        }
    }
    for (int c = 0; c < 7; ++c) {
        if (!undrawn[c].isEmpty()) {
            // Carries the first hidden event in sort order and how many more are hidden behind it:
            // three hidden below two drawn give 2 more and a count of 5. A lone hidden event gives
            // 0 more.
            row.overflows.append(
                Overflow { c, undrawn[c].first(), static_cast<int>(undrawn[c].size()) - 1, row.counts[c] });
        }
    }
    return row;
}

// Length decides as well as the flag: 10:00 to 10:00 the next day is 1440 minutes and belongs to
// the band, while 22:00 to 02:00 does not.
bool CalendarLayout::isAllDayBand(const MyEvent &event)
{
    return event.isAllDay || event.endTime - event.startTime >= 24 * 60;
}

// Places the day's timed events in minutes from midnight and splits overlapping ones into
// side-by-side columns. Band events are left out.
QList<CalendarLayout::SlotItem> CalendarLayout::layoutDaySlots(
    const MyEventList &events, const QList<int> &eventsOfDay, const QDate &day, int minLength)
{
    const LocalMinutes dayStart = toLocalMinutes(day);
    QList<SlotItem> items;
    for (int e : eventsOfDay) {
        const MyEvent &ev = events[e];
        if (isAllDayBand(ev)) {
            continue;
        }
        const LocalMinutes end = std::max(ev.startTime, ev.endTime);
        // Cuts the event to this day: 22:00 to 02:00 gives 1320 to 1440 on its first day and 0 to
        // 120 on the next.
        int top = static_cast<int>(std::clamp<LocalMinutes>(ev.startTime - dayStart, 0, 1440));
        int bottom = static_cast<int>(std::clamp<LocalMinutes>(end - dayStart, 0, 1440));
        if (bottom - top < minLength) {
            // Near midnight the item grows upwards instead: 23:50 to 23:55 with a minLength of 30
            // becomes 1410 to 1440.
            bottom = std::min(1440, top + minLength);
            top = std::min(top, bottom - minLength);
        }
        items.append(SlotItem { e, top, bottom });
    }
    // Both the cluster check and takeFreeLane rely on ascending tops. At equal tops the longer
    // item comes first and so gets the earlier column.
    std::stable_sort(items.begin(), items.end(), [](const SlotItem &a, const SlotItem &b) {
        return a.top != b.top ? a.top < b.top : a.bottom - a.top > b.bottom - b.top;
    });
    QList<int> columnEnd;
    qsizetype clusterStart = 0;
    int clusterBottom = -1;
    // A cluster is a chain of overlapping items that share one column count. 9:00-10:00,
    // 9:30-11:00 and 10:30-11:30 take columns 0, 1 and 0, and each gets 2 columns, though the
    // first and third never meet. The count is known when the chain ends, so it is filled in
    // afterwards.
    const auto closeCluster = [&](qsizetype until) {
        for (qsizetype i = clusterStart; i < until; ++i) {
            items[i].columns = static_cast<int>(columnEnd.size());
        }
        columnEnd.clear();
        clusterStart = until;
    };
    for (qsizetype i = 0; i < items.size(); ++i) {
        SlotItem &item = items[i];
        // An item starting exactly at the cluster's bottom opens a new one. The index test keeps
        // an empty cluster from being closed.
        if (item.top >= clusterBottom && i > clusterStart) {
            closeCluster(i);
        }
        item.column = takeFreeLane(columnEnd, item.top, item.bottom);
        clusterBottom = std::max(i == clusterStart ? item.bottom : clusterBottom, item.bottom);
    }
    // No later item closes the last cluster, so it is closed here.
    closeCluster(items.size());
    return items;
}

// Places each event once on a continuous axis of minutes from the first day's midnight. The days
// must be consecutive and ascending, since the limit is computed from their number.
QList<CalendarLayout::TimelineItem> CalendarLayout::layoutTimeline(const MyEventList &events,
    const DateIndex &index, const QList<QDate> &days, bool wholeDays, int minLength)
{
    QList<TimelineItem> items;
    if (days.isEmpty()) {
        return items;
    }
    const LocalMinutes origin = toLocalMinutes(days.first());
    const LocalMinutes limit = origin + days.size() * 1440;
    QSet<int> seen;
    for (const QDate &day : days) {
        for (int e : index.value(day)) {
            if (seen.contains(e)) {
                continue;
            }
            seen.insert(e);
            const MyEvent &ev = events[e];
            LocalMinutes from = ev.startTime;
            LocalMinutes to = std::max(ev.startTime, ev.endTime);
            if (wholeDays || ev.isAllDay) {
                // Whole days run to the midnight after the last one, so 14:00 on the 5th to any
                // time on the 6th takes 2880 minutes.
                from = toLocalMinutes(ev.startDate());
                to = toLocalMinutes(ev.endDate().addDays(1));
            } else if (to - from < minLength) {
                to = from + minLength;
            }
            if (to <= origin || from >= limit) {
                continue;
            }
            LocalMinutes shownFrom = std::max(from, origin);
            LocalMinutes shownTo = std::min(to, limit);
            if (!wholeDays && !ev.isAllDay && shownTo - shownFrom < minLength) {
                // Cut by an end of the period (an event late on its last day, or one that began
                // before its first): drawn at its shortest length inside the period, so that it
                // can be seen and read without scrolling past the period's edge.
                shownTo = std::min(limit, shownFrom + minLength);
                // For a one-day period and a minLength of 60, 23:40 to 00:30 is first cut to
                // 1420-1440, then its start moves back to give 1380-1440.
                shownFrom = std::max(origin, shownTo - minLength);
            }
            items.append(TimelineItem { e, static_cast<int>(shownFrom - origin), static_cast<int>(shownTo - origin), 0,
                from < origin, to > limit });
        }
    }
    // Sorting comes after the cutting, which can move starts; takeFreeLane needs the final ones in
    // ascending order.
    std::stable_sort(items.begin(), items.end(), [](const TimelineItem &a, const TimelineItem &b) {
        if (a.from != b.from) {
            return a.from < b.from;
        }
        return a.to - a.from > b.to - b.from;
    });
    QList<int> laneEnd;
    for (TimelineItem &item : items) {
        item.lane = takeFreeLane(laneEnd, item.from, item.to);
    }
    return items;
}

// Inverse of the timeline's axis: yields nothing left of the first day or from the end of the
// last. Snapping rounds down: at 2 pixels per minute, x 275 is minute 137, which a snap of 15
// turns into 135, or 02:15. A snap below 1 counts as 1.
std::optional<LocalMinutes> CalendarLayout::timelineTimeAt(
    const QDate &firstDay, int dayCount, double pixelsPerMinute, double x, int snapMinutes)
{
    if (dayCount <= 0 || pixelsPerMinute <= 0 || x < 0) {
        return std::nullopt;
    }
    const auto minute = static_cast<qint64>(x / pixelsPerMinute);
    if (minute >= qint64(dayCount) * 1440) {
        return std::nullopt;
    }
    const qint64 snap = std::max(1, snapMinutes);
    return toLocalMinutes(firstDay) + minute / snap * snap;
}

int CalendarLayout::monthCellAt(const QRectF &grid, int rows, const QPointF &point)
{
    if (rows <= 0 || !grid.contains(point) || grid.width() <= 0 || grid.height() <= 0) {
        return -1;
    }
    // QRectF::contains accepts the right and bottom edges, where the division gives 7 or rows, so
    // both are clamped. In a 700 by 600 grid of six rows, the point (350, 250) is column 3, row 2,
    // cell 17, which is also its position in the month's visibleDates.
    const int col = std::clamp(static_cast<int>((point.x() - grid.left()) * 7 / grid.width()), 0, 6);
    const int row
        = std::clamp(static_cast<int>((point.y() - grid.top()) * rows / grid.height()), 0, rows - 1);
    return row * 7 + col;
}

// A point outside the area, or an area without width, gives a default SlotHit; contains is false
// for both, which also keeps the division by the width from meeting zero.
CalendarLayout::SlotHit CalendarLayout::slotAt(
    const QRectF &area, int days, double hourHeight, double scrollY, const QPointF &point)
{
    if (days <= 0 || hourHeight <= 0 || !area.contains(point)) {
        return {};
    }
    const int column
        = std::clamp(static_cast<int>((point.x() - area.left()) * days / area.width()), 0, days - 1);
    // The scroll offset turns the visible height into one from midnight: 60 below the top,
    // scrolled by 480 at 60 per hour, is hour 9. Space below the last hour counts as 23.
    const int hour = std::clamp(static_cast<int>((point.y() - area.top() + scrollY) / hourHeight), 0, 23);
    return { column, hour };
}

} // namespace tarnwick
