#pragma once

#include "core/schedule/CalendarState.h"
#include "core/schedule/MyEvent.h"

#include <QHash>
#include <QPointF>
#include <QRectF>

#include <optional>

namespace tarnwick {

// Where events go in the calendar's views, decided without any widget: the dates a view shows,
// its steps, the lanes of a week row of the month grid with its overflow, the columns of
// overlapping events in a day's time slots, and which date or time a point hits.
class CalendarLayout
{
public:
    // The dates a view shows around `display`: the month grid from the week of the 1st (six
    // rows) or from the week of `display` (fewer rows), a day, a week, the work days of a week,
    // the days of a month.
    static QList<QDate> visibleDates(
        CalendarView view, const QDate &display, bool mondayFirst, int weeksInView);
    // The date shown after one step forward or back.
    static QDate step(CalendarView view, const QDate &display, int weeksInView, bool forward);

    // Event indices by every date they cover, built once per event list.
    using DateIndex = QHash<QDate, QList<int>>;
    static DateIndex indexByDate(const MyEventList &events);

    // One event's piece within a week row: columns `firstColumn`..`lastColumn` (0–6) in `lane`.
    struct Segment
    {
        int event = 0;
        int firstColumn = 0;
        int lastColumn = 0;
        int lane = 0;
        bool continuesBefore = false;
        bool continuesAfter = false;
        bool operator==(const Segment &) const = default;
    };
    // A day whose events do not all fit: the event whose tile takes the day's last lane and how
    // many more are hidden (the "+n" badge; the tile shown is not counted).
    struct Overflow
    {
        int column = 0;
        int event = 0;
        int hidden = 0;
        int total = 0;
        bool operator==(const Overflow &) const = default;
    };
    struct WeekRow
    {
        QList<Segment> segments;
        QList<Overflow> overflows;
        // Events per column (0–6), drawn or not.
        QList<int> counts;
    };
    // Lays the events of seven consecutive days out in `lanes` lanes: longer and earlier events
    // take the upper lanes; a day with more events than lanes shows lanes − 1 of them and its
    // overflow in the last lane. With no lanes nothing is drawn and every day only counts.
    static WeekRow layoutWeekRow(
        const MyEventList &events, const DateIndex &index, const QDate &firstDay, int lanes);

    // One timed event in a day's time slots: from `top` to `bottom` minutes of the day (at least
    // `minLength` long), in column `column` of `columns` side by side.
    struct SlotItem
    {
        int event = 0;
        int top = 0;
        int bottom = 0;
        int column = 0;
        int columns = 1;
        bool operator==(const SlotItem &) const = default;
    };
    // The timed events of a day (all-day events and events spanning whole days are left to the
    // all-day band); overlapping events share the width in columns.
    static QList<SlotItem> layoutDaySlots(
        const MyEventList &events, const QList<int> &eventsOfDay, const QDate &day, int minLength = 30);
    // Whether an event belongs to the all-day band rather than the time slots.
    static bool isAllDayBand(const MyEvent &event);

    // One event on the horizontal timeline: from `from` to `to` minutes after the start of the
    // first shown day (cut to the shown days), in `lane` (0 at the top).
    struct TimelineItem
    {
        int event = 0;
        int from = 0;
        int to = 0;
        int lane = 0;
        bool continuesBefore = false;
        bool continuesAfter = false;
        bool operator==(const TimelineItem &) const = default;
    };
    // The events of the consecutive `days` on one time axis: overlapping events take separate
    // lanes, earlier and then longer ones above. By minutes, a timed event is at least
    // `minLength` long, also where an end of the days cuts it (it is then drawn earlier, or
    // later, so that it lies inside them), and an all-day event fills its days; with `wholeDays`
    // (the month timeline) every event fills the days it covers.
    static QList<TimelineItem> layoutTimeline(const MyEventList &events, const DateIndex &index,
        const QList<QDate> &days, bool wholeDays, int minLength = 30);
    // The moment a point `x` pixels after the first day's start hits on a timeline of `dayCount`
    // days at `pixelsPerMinute`, snapped down to whole `snapMinutes`; none outside the days.
    static std::optional<LocalMinutes> timelineTimeAt(
        const QDate &firstDay, int dayCount, double pixelsPerMinute, double x, int snapMinutes);

    // The cell of the month grid (`rows` × 7 over `grid`) that holds the point, as its index in
    // the visible dates; -1 outside.
    static int monthCellAt(const QRectF &grid, int rows, const QPointF &point);
    // The day column (0..days−1) and the hour a point of the time-slot area hits: `area` is the
    // whole day area scrolled by `scrollY`, `hourHeight` pixels per hour; nothing outside.
    struct SlotHit
    {
        int column = -1;
        int hour = 0;
    };
    static SlotHit slotAt(
        const QRectF &area, int days, double hourHeight, double scrollY, const QPointF &point);
};

} // namespace tarnwick
