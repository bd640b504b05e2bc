#include "core/schedule/CalendarLayout.h"

#include <gtest/gtest.h>

namespace tarnwick::test {
namespace {

MyEvent scheduleEvent(
    const QDate &start, int startMinute, const QDate &end, int endMinute, bool allDay = false)
{
    static const auto row = std::make_shared<const TodoWithCategory>();
    return MyEvent { toLocalMinutes(start, startMinute), toLocalMinutes(end, endMinute), allDay, QColor(),
        false, row };
}

MyEvent dayEvent(const QDate &day)
{
    return scheduleEvent(day, 0, day, 0, true);
}

// The dates of each view around a display date, by week start.
TEST(CalendarLayoutTest, VisibleDatesPerView)
{
    const QDate wed(2026, 4, 15);
    struct Row
    {
        const char *name;
        CalendarView view;
        bool mondayFirst;
        int weeks;
        QDate first;
        qsizetype count;
    };
    const Row rows[] = {
        { "month Sunday", CalendarView::month, false, 6, QDate(2026, 3, 29), 42 },
        { "month Monday", CalendarView::month, true, 6, QDate(2026, 3, 30), 42 },
        { "two rows", CalendarView::month, true, 2, QDate(2026, 4, 13), 14 },
        { "one row", CalendarView::month, false, 1, QDate(2026, 4, 12), 7 },
        { "day", CalendarView::day, true, 6, wed, 1 },
        { "week Sunday", CalendarView::week, false, 6, QDate(2026, 4, 12), 7 },
        { "week Monday", CalendarView::week, true, 6, QDate(2026, 4, 13), 7 },
        { "work week", CalendarView::workWeek, false, 6, QDate(2026, 4, 13), 5 },
        { "timeline month", CalendarView::timelineMonth, true, 6, QDate(2026, 4, 1), 30 },
    };
    for (const Row &r : rows) {
        const QList<QDate> dates = CalendarLayout::visibleDates(r.view, wed, r.mondayFirst, r.weeks);
        ASSERT_EQ(dates.size(), r.count) << r.name;
        EXPECT_EQ(dates.first(), r.first) << r.name;
        EXPECT_EQ(dates.last(), r.first.addDays(r.count - 1)) << r.name;
    }
    // On a Sunday the work week follows the week start: the coming days when weeks start on
    // Sunday, the days gone when they start on Monday.
    const QDate sunday(2026, 4, 12);
    EXPECT_EQ(
        CalendarLayout::visibleDates(CalendarView::workWeek, sunday, false, 6).first(), QDate(2026, 4, 13));
    EXPECT_EQ(
        CalendarLayout::visibleDates(CalendarView::workWeek, sunday, true, 6).first(), QDate(2026, 4, 6));
    // The middle of a six-row month grid always lies in the month shown.
    for (int m = 1; m <= 12; ++m) {
        const QList<QDate> d = CalendarLayout::visibleDates(CalendarView::month, QDate(2026, m, 1), false, 6);
        EXPECT_EQ(d.at(d.size() / 2).month(), m);
    }
}

// One step moves by the view's period; the month grid by a month from its first day.
TEST(CalendarLayoutTest, Steps)
{
    const QDate jan31(2026, 1, 31);
    EXPECT_EQ(CalendarLayout::step(CalendarView::month, jan31, 6, true), QDate(2026, 2, 1));
    EXPECT_EQ(CalendarLayout::step(CalendarView::month, jan31, 6, false), QDate(2025, 12, 1));
    EXPECT_EQ(CalendarLayout::step(CalendarView::month, jan31, 2, true), QDate(2026, 2, 14));
    EXPECT_EQ(CalendarLayout::step(CalendarView::day, jan31, 6, true), QDate(2026, 2, 1));
    EXPECT_EQ(CalendarLayout::step(CalendarView::week, jan31, 6, false), QDate(2026, 1, 24));
    EXPECT_EQ(CalendarLayout::step(CalendarView::timelineMonth, jan31, 6, true), QDate(2026, 2, 1));
}

// A multi-day event takes one lane across its days, clipped to the week, and later events pack
// under it; a day with more events than lanes shows its overflow in the last lane, counting only
// the events not shown.
TEST(CalendarLayoutTest, WeekRowLanesAndOverflow)
{
    const QDate sunday(2026, 4, 12);
    MyEventList events;
    events << scheduleEvent(sunday.addDays(-2), 600, sunday.addDays(2), 600); // Fri before → Tue
    for (int i = 0; i < 5; ++i) {
        events << scheduleEvent(
            sunday.addDays(4), 480 + i * 60, sunday.addDays(4), 510 + i * 60); // five on Thursday
    }
    events << dayEvent(sunday.addDays(1));
    const auto index = CalendarLayout::indexByDate(events);
    const CalendarLayout::WeekRow row = CalendarLayout::layoutWeekRow(events, index, sunday, 3);
    EXPECT_EQ(row.counts, (QList<int> { 1, 2, 1, 0, 5, 0, 0 }));
    ASSERT_FALSE(row.segments.isEmpty());
    EXPECT_EQ(row.segments.first(), (CalendarLayout::Segment { 0, 0, 2, 0, true, false }));
    // Thursday: two tiles in the first two lanes, then the third event's tile with "+2".
    int thursdayTiles = 0;
    for (const auto &s : row.segments) {
        thursdayTiles += s.firstColumn == 4 ? 1 : 0;
        EXPECT_LT(s.lane, 3);
    }
    EXPECT_EQ(thursdayTiles, 2);
    ASSERT_EQ(row.overflows.size(), 1);
    EXPECT_EQ(row.overflows.first(), (CalendarLayout::Overflow { 4, 3, 2, 5 }));
    // Exactly as many events as lanes: all shown, no overflow.
    const auto full = CalendarLayout::layoutWeekRow(events, index, sunday, 5);
    EXPECT_TRUE(full.overflows.isEmpty());
    // No lanes: nothing drawn, only counts.
    const auto none = CalendarLayout::layoutWeekRow(events, index, sunday, 0);
    EXPECT_TRUE(none.segments.isEmpty());
    EXPECT_EQ(none.counts[4], 5);
}

// Overlapping timed events share the day's width in columns; separate clusters each take the
// full width; short events are drawn at least half an hour long; all-day ones are left out.
TEST(CalendarLayoutTest, DaySlotColumns)
{
    const QDate day(2026, 4, 15);
    MyEventList events;
    events << scheduleEvent(day, 9 * 60, day, 11 * 60) // 0: 9–11
           << scheduleEvent(day, 10 * 60, day, 10 * 60 + 10) // 1: 10:00–10:10, drawn to 10:30
           << scheduleEvent(day, 10 * 60 + 30, day, 12 * 60) // 2: 10:30–12
           << scheduleEvent(day, 14 * 60, day, 15 * 60) // 3: alone
           << dayEvent(day) // 4: all-day
           << scheduleEvent(day.addDays(-1), 22 * 60, day, 60); // 5: from the evening before
    const auto index = CalendarLayout::indexByDate(events);
    const auto items = CalendarLayout::layoutDaySlots(events, index.value(day), day);
    ASSERT_EQ(items.size(), 5);
    const auto find = [&items](int e) {
        for (const auto &i : items) {
            if (i.event == e) {
                return i;
            }
        }
        return CalendarLayout::SlotItem { -1 };
    };
    EXPECT_EQ(find(5), (CalendarLayout::SlotItem { 5, 0, 60, 0, 1 }));
    EXPECT_EQ(find(0), (CalendarLayout::SlotItem { 0, 540, 660, 0, 2 }));
    EXPECT_EQ(find(1), (CalendarLayout::SlotItem { 1, 600, 630, 1, 2 }));
    EXPECT_EQ(find(2), (CalendarLayout::SlotItem { 2, 630, 720, 1, 2 }));
    EXPECT_EQ(find(3), (CalendarLayout::SlotItem { 3, 840, 900, 0, 1 }));
}

// On the timeline overlapping events take separate lanes (a freed lane is reused), short events
// are drawn half an hour long, all-day events fill their days, pieces outside the shown days are
// cut with their continuation marked, and the month timeline widens every event to whole days.
TEST(CalendarLayoutTest, TimelineLanes)
{
    const QDate mon(2026, 4, 13);
    MyEventList events;
    events << scheduleEvent(mon, 9 * 60, mon, 11 * 60) // 0: 9–11
           << scheduleEvent(mon, 10 * 60, mon, 10 * 60 + 5) // 1: 10:00–10:05, drawn to 10:30
           << scheduleEvent(mon, 11 * 60, mon, 12 * 60) // 2: after 0 ends: lane 0 again
           << dayEvent(mon.addDays(1)) // 3: Tuesday all day
           << scheduleEvent(mon.addDays(-1), 22 * 60, mon, 60) // 4: from Sunday evening
           << scheduleEvent(mon.addDays(2), 23 * 60, mon.addDays(3), 60); // 5: past the last day
    const auto index = CalendarLayout::indexByDate(events);
    const QList<QDate> days { mon, mon.addDays(1), mon.addDays(2) };
    const auto items = CalendarLayout::layoutTimeline(events, index, days, false);
    const auto find = [&items](int e) {
        for (const auto &i : items) {
            if (i.event == e) {
                return i;
            }
        }
        return CalendarLayout::TimelineItem { -1 };
    };
    ASSERT_EQ(items.size(), 6);
    EXPECT_EQ(find(4), (CalendarLayout::TimelineItem { 4, 0, 60, 0, true, false }));
    EXPECT_EQ(find(0), (CalendarLayout::TimelineItem { 0, 540, 660, 0 }));
    EXPECT_EQ(find(1), (CalendarLayout::TimelineItem { 1, 600, 630, 1 }));
    EXPECT_EQ(find(2), (CalendarLayout::TimelineItem { 2, 660, 720, 0 }));
    EXPECT_EQ(find(3), (CalendarLayout::TimelineItem { 3, 1440, 2880, 0 }));
    EXPECT_EQ(find(5), (CalendarLayout::TimelineItem { 5, 2 * 1440 + 1380, 3 * 1440, 0, false, true }));

    const auto month = CalendarLayout::layoutTimeline(events, index, days, true);
    ASSERT_EQ(month.size(), 6);
    // Whole days: Monday's three events and Sunday's evening share Monday in four lanes.
    int mondayLanes = 0;
    for (const auto &i : month) {
        if (i.from == 0) {
            EXPECT_EQ(i.to, 1440);
            ++mondayLanes;
        }
    }
    EXPECT_EQ(mondayLanes, 4);
    EXPECT_TRUE(CalendarLayout::layoutTimeline(events, index, {}, false).isEmpty());

    // Where the days' ends cut an event shorter than the shortest drawn length, it is drawn at
    // that length inside the days: the last day's late event ends at the last day's end, the one
    // that began before the first day starts at its start.
    const auto longer = CalendarLayout::layoutTimeline(events, index, days, false, 120);
    for (const auto &i : longer) {
        EXPECT_GE(i.to - i.from, 120) << i.event;
        EXPECT_GE(i.from, 0) << i.event;
        EXPECT_LE(i.to, 3 * 1440) << i.event;
    }
    const auto item = [&longer](int e) {
        return *std::find_if(longer.cbegin(), longer.cend(), [e](const auto &i) { return i.event == e; });
    };
    EXPECT_EQ(item(5).from, 3 * 1440 - 120);
    EXPECT_TRUE(item(5).continuesAfter);
    EXPECT_EQ(item(4).to, 120);
    EXPECT_TRUE(item(4).continuesBefore);
}

// A point on the timeline maps to its moment snapped down to the hour (or the day); nothing
// before the first day or after the last.
TEST(CalendarLayoutTest, TimelineHitTesting)
{
    const QDate day(2026, 4, 13);
    struct Row
    {
        double x;
        int snap;
        std::optional<LocalMinutes> expected;
    };
    const double perMinute = 1.0; // 1440 pixels a day
    const Row rows[] = {
        { 0, 60, toLocalMinutes(day) },
        { 10 * 60 + 59, 60, toLocalMinutes(day, 600) },
        { 1440 + 30, 60, toLocalMinutes(day.addDays(1)) },
        { 1440 + 700, 1440, toLocalMinutes(day.addDays(1)) },
        { 2 * 1440, 60, std::nullopt },
        { -1, 60, std::nullopt },
    };
    for (const Row &r : rows) {
        EXPECT_EQ(CalendarLayout::timelineTimeAt(day, 2, perMinute, r.x, r.snap), r.expected) << r.x;
    }
}

// Points map to month cells and to day columns and hours; outside gives nothing.
TEST(CalendarLayoutTest, HitTesting)
{
    const QRectF grid(0, 100, 700, 600);
    EXPECT_EQ(CalendarLayout::monthCellAt(grid, 6, QPointF(5, 105)), 0);
    EXPECT_EQ(CalendarLayout::monthCellAt(grid, 6, QPointF(695, 695)), 41);
    EXPECT_EQ(CalendarLayout::monthCellAt(grid, 6, QPointF(150, 250)), 8);
    EXPECT_EQ(CalendarLayout::monthCellAt(grid, 6, QPointF(150, 50)), -1);
    const QRectF area(50, 0, 700, 500);
    const auto hit = CalendarLayout::slotAt(area, 7, 60, 600, QPointF(160, 250));
    EXPECT_EQ(hit.column, 1);
    EXPECT_EQ(hit.hour, 14);
    EXPECT_EQ(CalendarLayout::slotAt(area, 7, 60, 0, QPointF(10, 10)).column, -1);
    EXPECT_EQ(CalendarLayout::slotAt(area, 7, 60, 2000, QPointF(60, 499)).hour, 23);
}

} // namespace
} // namespace tarnwick::test
