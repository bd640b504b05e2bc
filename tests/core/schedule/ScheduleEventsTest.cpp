#include "core/schedule/ScheduleEvents.h"
#include "core/base/ProviderContainer.h"
#include "core/base/SpUtil.h"
#include "core/schedule/CalendarLayout.h"
#include "core/schedule/CalendarUtil.h"
#include "core/schedule/ScheduleCellRule.h"
#include "core/schedule/ScheduleEntryPreset.h"
#include "core/schedule/ScheduleEventSortUtil.h"
#include "core/schedule/ScheduleSetting.h"

#include <QCoroTask>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tarnwick::test {
namespace {

class ScheduleEventsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        SpUtil::resetForTests();
        ASSERT_NE(QCoro::waitFor(SpUtil::initAt(m_dir.filePath(QStringLiteral("settings.json")))), nullptr);
        m_container = std::make_unique<ScopedProviderContainer>();
    }
    void TearDown() override
    {
        m_container.reset();
        SpUtil::flush();
        SpUtil::resetForTests();
    }

    static Todo dated(int y, int m, int d, int hour = -1, int minute = 0)
    {
        Todo t;
        t.todoIndexId = QStringLiteral("t_%1_%2_%3_%4").arg(y).arg(m).arg(d).arg(hour);
        t.title = QStringLiteral("任务");
        t.dateYear = y;
        t.dateMonth = m;
        t.dateDay = d;
        t.timeHour = hour;
        t.timeMinute = hour == -1 ? -1 : minute;
        return t;
    }
    static MyEventList expand(const Todo &todo, ScheduleEvents::Options options = {})
    {
        return ScheduleEvents::getTempAppointment(
            options, std::make_shared<const TodoWithCategory>(TodoWithCategory { todo }));
    }
    static LocalMinutes at(int y, int m, int d, int hour = 0, int minute = 0)
    {
        return toLocalMinutes(QDate(y, m, d), hour * 60 + minute);
    }

    QTemporaryDir m_dir;
    std::unique_ptr<ScopedProviderContainer> m_container;
};

// Start, end and all-day flag follow the task's date, time and period fields; an all-day period
// without an end date covers its day instead of ending half an hour after midnight.
TEST_F(ScheduleEventsTest, DateTimesOfEachKindOfTask)
{
    struct Row
    {
        const char *name;
        int isPeriod, isAllDay, hour, endYear, endHour;
        DateTimeRange expected;
    };
    const Row rows[] = {
        { "all-day", 0, 1, 9, 0, -1, { at(2026, 5, 4), at(2026, 5, 4), true } },
        { "untimed", 0, 0, -1, 0, -1, { at(2026, 5, 4), at(2026, 5, 4), true } },
        { "timed", 0, 0, 9, 0, -1, { at(2026, 5, 4, 9), at(2026, 5, 4, 9, 30), false } },
        { "period untimed no end", 1, 0, -1, 0, -1, { at(2026, 5, 4), at(2026, 5, 4), true } },
        { "period untimed end date", 1, 0, -1, 2026, -1, { at(2026, 5, 4), at(2026, 5, 6), true } },
        { "period timed nothing", 1, 0, 9, 0, -1, { at(2026, 5, 4, 9), at(2026, 5, 4, 9, 30), false } },
        { "period timed end time", 1, 0, 9, 0, 11, { at(2026, 5, 4, 9), at(2026, 5, 4, 11), false } },
        { "period timed end date", 1, 0, 9, 2026, -1, { at(2026, 5, 4, 9), at(2026, 5, 6, 23, 59), false } },
        { "period timed both", 1, 0, 9, 2026, 11, { at(2026, 5, 4, 9), at(2026, 5, 6, 11), false } },
    };
    for (const Row &r : rows) {
        Todo t = dated(2026, 5, 4, r.hour);
        t.isPeriod = r.isPeriod;
        t.isAllDay = r.isAllDay;
        if (r.endYear) {
            t.dateYear2 = r.endYear;
            t.dateMonth2 = 5;
            t.dateDay2 = 6;
        }
        t.timeHour2 = r.endHour;
        t.timeMinute2 = r.endHour == -1 ? -1 : 0;
        EXPECT_EQ(ScheduleEvents::getDateTimes(t), r.expected) << r.name;
    }
}

// A repeating task shows up to its rule's cap of occurrences; only the first is not a copy.
TEST_F(ScheduleEventsTest, RepeatCapsPerRule)
{
    struct Row
    {
        const char *name;
        int repeatMode;
        const char *weeks;
        const char *months;
        qsizetype expected;
    };
    const Row rows[] = {
        { "not repeating", 0, "[]", "[]", 1 },
        { "daily", 1, "[]", "[]", 366 },
        { "weekly Mon Thu", 2, "[1,4]", "[]", 104 },
        { "monthly one day", 3, "[]", "[15]", 12 },
        { "yearly", 4, "[]", "[]", 15 },
        // A rule without chosen days still shows the task on its own date.
        { "weekly no days", 2, "[]", "[]", 1 },
        { "monthly no days", 3, "[]", "[]", 1 },
    };
    for (const Row &r : rows) {
        Todo t = dated(2026, 1, 15, 9);
        t.repeatMode = r.repeatMode;
        t.repeatPeriod = 1;
        t.selectedWeeks = QString::fromLatin1(r.weeks);
        t.selectedMonths = QString::fromLatin1(r.months);
        t.selectedYearsMonth = 1;
        t.selectedYearsDay = 15;
        const MyEventList events = expand(t);
        ASSERT_EQ(events.size(), r.expected) << r.name;
        EXPECT_FALSE(events.first().isRepeatCopy) << r.name;
        EXPECT_EQ(events.first().startTime, at(2026, 1, 15, 9)) << r.name;
        for (qsizetype i = 1; i < events.size(); ++i) {
            ASSERT_TRUE(events[i].isRepeatCopy) << r.name;
            ASSERT_LT(events[i - 1].startTime, events[i].startTime) << r.name;
        }
    }
    Todo daily = dated(2026, 1, 15);
    daily.repeatMode = 1;
    EXPECT_EQ(expand(daily, { true, false }).size(), 1);
}

// The series stops at its end count, counted from the first occurrence's number.
TEST_F(ScheduleEventsTest, EndCountStopsTheSeries)
{
    Todo t = dated(2026, 3, 1);
    t.repeatMode = 1;
    t.endMode = 1;
    t.endCount = 5;
    t.number = 1;
    EXPECT_EQ(expand(t).size(), 5);
    t.number = 3; // the stored task is already the third of five
    EXPECT_EQ(expand(t).size(), 3);
}

// Every occurrence lasts as long as the first: a 26-hour period, an overnight period without an
// end date and a timed period without any end all keep their length on later days.
TEST_F(ScheduleEventsTest, OccurrencesKeepTheFirstLength)
{
    Todo span = dated(2026, 3, 2, 9);
    span.isPeriod = 1;
    span.dateYear2 = 2026;
    span.dateMonth2 = 3;
    span.dateDay2 = 3;
    span.timeHour2 = 11;
    span.timeMinute2 = 0;
    span.repeatMode = 2;
    span.selectedWeeks = QStringLiteral("[1]");
    Todo open = dated(2026, 3, 2, 9);
    open.isPeriod = 1;
    open.repeatMode = 1;
    for (const auto &[todo, length] :
        { std::pair { span, LocalMinutes(26 * 60) }, std::pair { open, LocalMinutes(30) } }) {
        const MyEventList events = expand(todo);
        ASSERT_GT(events.size(), 3);
        for (const MyEvent &e : events) {
            ASSERT_EQ(e.endTime - e.startTime, length);
            ASSERT_EQ(localMinuteOfDay(e.startTime), 9 * 60);
        }
    }
    EXPECT_EQ(expand(span)[1].startTime, at(2026, 3, 9, 9));
    EXPECT_EQ(expand(span)[1].endDate(), QDate(2026, 3, 10));
}

// A done or abandoned task is faded; with done tasks hidden a done task makes no event.
TEST_F(ScheduleEventsTest, DoneAndAbandonedTasks)
{
    Todo t = dated(2026, 3, 2);
    EXPECT_EQ(expand(t).first().color.alphaF(), 1.0f);
    t.complete = 1;
    EXPECT_NEAR(expand(t).first().color.alphaF(), 0.2, 0.01);
    EXPECT_TRUE(expand(t, { false, true }).isEmpty());
    t.complete = 0;
    t.deprecated = 1;
    EXPECT_NEAR(expand(t).first().color.alphaF(), 0.2, 0.01);
}

// A day lists the events whose days include it; an all-day event only its own day.
TEST_F(ScheduleEventsTest, EventsCoveringADay)
{
    Todo overnight = dated(2026, 3, 2, 22);
    overnight.isPeriod = 1;
    overnight.dateYear2 = 2026;
    overnight.dateMonth2 = 3;
    overnight.dateDay2 = 4;
    overnight.timeHour2 = 1;
    overnight.timeMinute2 = 0;
    const MyEventList events = expand(overnight) + expand(dated(2026, 3, 3));
    EXPECT_EQ(ScheduleEventSortUtil::eventsCovering(events, QDate(2026, 3, 2)).size(), 1);
    EXPECT_EQ(ScheduleEventSortUtil::eventsCovering(events, QDate(2026, 3, 3)).size(), 2);
    EXPECT_EQ(ScheduleEventSortUtil::eventsCovering(events, QDate(2026, 3, 4)).size(), 1);
    EXPECT_EQ(ScheduleEventSortUtil::eventsCovering(events, QDate(2026, 3, 5)).size(), 0);
    EXPECT_EQ(ScheduleEventSortUtil::eventsStartingOn(events, QDate(2026, 3, 3)).size(), 1);
}

// A timed event that ends at midnight covers the days up to the one before: the month grid, the
// day lists and the month timeline file it there. All-day periods keep their last day.
TEST_F(ScheduleEventsTest, EventsEndingAtMidnight)
{
    Todo late = dated(2025, 12, 19, 23, 30);
    Todo overnight = dated(2026, 3, 2, 22);
    overnight.isPeriod = 1;
    overnight.dateYear2 = 2026;
    overnight.dateMonth2 = 3;
    overnight.dateDay2 = 4;
    overnight.timeHour2 = 0;
    overnight.timeMinute2 = 0;
    Todo holiday = dated(2026, 3, 3);
    holiday.isPeriod = 1;
    holiday.isAllDay = 1;
    holiday.dateYear2 = 2026;
    holiday.dateMonth2 = 3;
    holiday.dateDay2 = 5;
    struct Row
    {
        const char *name;
        Todo todo;
        QDate first;
        QDate last;
    };
    const Row rows[] = {
        { "23:30 without an end", late, QDate(2025, 12, 19), QDate(2025, 12, 19) },
        { "Monday 22:00 to Wednesday 00:00", overnight, QDate(2026, 3, 2), QDate(2026, 3, 3) },
        { "all-day period 3-5 March", holiday, QDate(2026, 3, 3), QDate(2026, 3, 5) },
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        const MyEventList events = expand(r.todo);
        ASSERT_EQ(events.size(), 1);
        EXPECT_EQ(events.first().endDate().toString(Qt::ISODate).toStdString(),
            r.last.toString(Qt::ISODate).toStdString());
        const CalendarLayout::DateIndex index = CalendarLayout::indexByDate(events);
        const QDate weekStart = CalendarUtil::getWeekStart(r.first, 1);
        QStringList indexed;
        QStringList listed;
        for (int d = 0; d < 7; ++d) {
            const QDate day = weekStart.addDays(d);
            if (index.contains(day)) {
                indexed << day.toString(Qt::ISODate);
            }
            if (!ScheduleEventSortUtil::eventsCovering(events, day).isEmpty()) {
                listed << day.toString(Qt::ISODate);
            }
        }
        QStringList expected;
        for (QDate d = r.first; d <= r.last; d = d.addDays(1)) {
            expected << d.toString(Qt::ISODate);
        }
        EXPECT_EQ(indexed.join(u' ').toStdString(), expected.join(u' ').toStdString());
        EXPECT_EQ(listed.join(u' ').toStdString(), expected.join(u' ').toStdString());

        // The month grid's week row and the month timeline.
        const CalendarLayout::WeekRow row = CalendarLayout::layoutWeekRow(events, index, weekStart, 3);
        ASSERT_EQ(row.segments.size(), 1);
        EXPECT_EQ(row.segments.first().firstColumn, weekStart.daysTo(r.first));
        EXPECT_EQ(row.segments.first().lastColumn, weekStart.daysTo(r.last));
        QList<QDate> week;
        for (int d = 0; d < 7; ++d) {
            week << weekStart.addDays(d);
        }
        const QList<CalendarLayout::TimelineItem> items
            = CalendarLayout::layoutTimeline(events, index, week, true);
        ASSERT_EQ(items.size(), 1);
        EXPECT_EQ(items.first().to, (weekStart.daysTo(r.last) + 1) * 1440);
    }
}

// The order of a day's events: pinned, open before done, done by completion, importance when
// asked or in priority mode, the mode's key, then the time.
TEST_F(ScheduleEventsTest, SortOrder)
{
    const auto ev = [](const QString &title, int hour, auto edit) {
        Todo t = dated(2026, 3, 2, hour);
        t.todoIndexId = title;
        t.title = title;
        edit(t);
        return expand(t).first();
    };
    const auto titles = [](const MyEventList &list) {
        QStringList out;
        for (const MyEvent &e : list) {
            out << e.subject();
        }
        return out.join(QLatin1Char(','));
    };
    const auto none = [](Todo &) {};
    const MyEvent pinnedDone = ev(QStringLiteral("pinnedDone"), 9, [](Todo &t) {
        t.top = 1;
        t.complete = 1;
    });
    const MyEvent open = ev(QStringLiteral("open"), 9, none);
    const MyEvent doneEarly = ev(QStringLiteral("doneEarly"), 8, [](Todo &t) {
        t.complete = 1;
        t.completeTime = 100;
    });
    const MyEvent doneLate = ev(QStringLiteral("doneLate"), 8, [](Todo &t) {
        t.complete = 1;
        t.completeTime = 200;
    });
    EXPECT_EQ(titles(ScheduleEventSortUtil::sortScheduleEvents(
                  { doneEarly, open, doneLate, pinnedDone }, true, ScheduleEventSortMode::time)),
        QStringLiteral("pinnedDone,open,doneLate,doneEarly"));

    const MyEvent important = ev(QStringLiteral("important"), 18, [](Todo &t) { t.importantLevel = 2; });
    const MyEvent morning = ev(QStringLiteral("morning"), 8, none);
    EXPECT_EQ(titles(ScheduleEventSortUtil::sortScheduleEvents(
                  { morning, important }, true, ScheduleEventSortMode::time)),
        QStringLiteral("important,morning"));
    EXPECT_EQ(titles(ScheduleEventSortUtil::sortScheduleEvents(
                  { important, morning }, false, ScheduleEventSortMode::time)),
        QStringLiteral("morning,important"));
    EXPECT_EQ(titles(ScheduleEventSortUtil::sortScheduleEvents(
                  { morning, important }, false, ScheduleEventSortMode::priority)),
        QStringLiteral("important,morning"));

    const MyEvent a = ev(QStringLiteral("阿姨"), 10, none);
    const MyEvent b = ev(QStringLiteral("Banana"), 9, none);
    const MyEvent digit = ev(QStringLiteral("3件事"), 8, none);
    EXPECT_EQ(titles(ScheduleEventSortUtil::sortScheduleEvents(
                  { digit, b, a }, false, ScheduleEventSortMode::titleAz)),
        QStringLiteral("阿姨,Banana,3件事"));
    EXPECT_EQ(ScheduleEventSortUtil::sortScheduleEvents({}, false, ScheduleEventSortMode::time).size(), 0);
}

// Week starts, view numbers, titles and whole event rows per month cell.
TEST_F(ScheduleEventsTest, CalendarUtilTables)
{
    const QDate sunday(2026, 3, 15), monday(2026, 3, 16);
    EXPECT_EQ(CalendarUtil::getWeekStart(sunday, 0), sunday);
    EXPECT_EQ(CalendarUtil::getWeekStart(sunday, 1), QDate(2026, 3, 9));
    EXPECT_EQ(CalendarUtil::getWeekStart(monday, 0), sunday);
    EXPECT_EQ(CalendarUtil::getWeekStart(monday, 1), monday);

    const QDate today(2026, 6, 1);
    EXPECT_EQ(CalendarUtil::getCurrentTitle(QDate(2026, 3, 14), MyCalendarView::month, 1, today),
        QStringLiteral("3月"));
    EXPECT_EQ(CalendarUtil::getCurrentTitle(QDate(2026, 6, 14), MyCalendarView::month, 1, today),
        QStringLiteral("6月（本月）"));
    EXPECT_EQ(CalendarUtil::getCurrentTitle(QDate(2026, 3, 14), MyCalendarView::day, 1, today),
        QStringLiteral("3月14日"));
    EXPECT_EQ(CalendarUtil::getCurrentTitle(today, MyCalendarView::day, 1, today),
        QStringLiteral("6月1日（今天）"));
    EXPECT_EQ(CalendarUtil::getCurrentTitle(QDate(2025, 12, 31), MyCalendarView::week, 1, today),
        QStringLiteral("2025年12月29日-1月4日"));
    EXPECT_EQ(CalendarUtil::getCurrentTitle(QDate(2026, 3, 14), MyCalendarView::week, 1, today),
        QStringLiteral("3月9-15日"));

    EXPECT_EQ(CalendarUtil::value2MyCalendarView(99), MyCalendarView::month);
    EXPECT_EQ(CalendarUtil::value2MyCalendarView(12), MyCalendarView::gridWeek);
    EXPECT_EQ(CalendarUtil::getViewLine(MyCalendarView::month, true), 2);
    EXPECT_EQ(CalendarUtil::getViewLine(MyCalendarView::month, false), 6);
    // (600 − 24) ÷ 6 − 38 = 58 pixels hold three rows of 16, not four.
    EXPECT_EQ(CalendarUtil::calculateAppointmentDisplayCount(600, false), 3);
    EXPECT_EQ(CalendarUtil::calculateAppointmentDisplayCount(200, false), 0);
}

// Fresh settings take their defaults and store the order; an unknown stored order reads as
// by time and stays stored; the savers write their keys.
TEST_F(ScheduleEventsTest, SettingsDefaultsAndSavers)
{
    ScheduleSetting fresh = ScheduleSettingNotifier::load();
    EXPECT_EQ(fresh, ScheduleSetting {});
    EXPECT_EQ(SpUtil::getInt(QStringLiteral("schedule_order_type"), -5), 1);
    QCoro::waitFor(SpUtil::putInt(QStringLiteral("schedule_order_type"), 7));
    ScheduleSettingNotifier n;
    EXPECT_EQ(n.value().orderType, 1);
    EXPECT_EQ(SpUtil::getInt(QStringLiteral("schedule_order_type"), -5), 7);
    n.saveOrderType(4);
    n.saveStartFrom(1);
    n.saveShowLunar(false);
    EXPECT_EQ(SpUtil::getInt(QStringLiteral("schedule_order_type"), -5), 4);
    EXPECT_EQ(SpUtil::getInt(QStringLiteral("week_start_from"), -5), 1);
    EXPECT_FALSE(SpUtil::getBool(QStringLiteral("schedule_show_lunar"), true));
    EXPECT_EQ(ScheduleSettingNotifier::load().sortMode(), ScheduleEventSortMode::titleAz);
}

// A growing list view waits for the height animation before its rows change; a shrinking one
// changes at once; only saved changes reach "schedule_mode".
TEST_F(ScheduleEventsTest, ViewChangesAndTheirRows)
{
    Notifier<CalendarController> controller;
    ScheduleRunningNotifier running(controller, QDate(2026, 3, 2));
    EXPECT_EQ(running.value().myCalendarView, MyCalendarView::gridWeek);
    running.changeCalendarView(MyCalendarView::list1Line);
    EXPECT_EQ(running.value().weekLine, 1);
    running.changeCalendarView(MyCalendarView::listMultiLine);
    EXPECT_EQ(running.value().weekLine, 1);
    EXPECT_TRUE(running.hasPendingView());
    running.popCalendarView();
    EXPECT_EQ(running.value().weekLine, 6);
    EXPECT_EQ(SpUtil::getInt(QStringLiteral("schedule_mode"), -1), 2);
    running.changeCalendarViewAndShowBack(true, MyCalendarView::day);
    EXPECT_TRUE(running.value().showBack);
    EXPECT_EQ(controller.value().view, CalendarView::day);
    EXPECT_EQ(SpUtil::getInt(QStringLiteral("schedule_mode"), -1), 2);
    running.saveVisibleDates({ QDate(2026, 3, 1), QDate(2026, 3, 2), QDate(2026, 3, 3) });
    EXPECT_EQ(running.value().displayDate(QDate(2000, 1, 1)), QDate(2026, 3, 2));
}

// The month grid's week rows follow the window's size from the first layout on: a window below
// 500 × 500 shows two rows in every view but the list views, also when the page first learns its
// size after the state was made; a view waiting for the animation takes the rows when it lands.
TEST_F(ScheduleEventsTest, WeekRowsFollowTheWindowSize)
{
    using V = MyCalendarView;
    const struct
    {
        V view;
        bool outside;
        int weekLine;
    } cases[] = {
        { V::month, true, 2 },
        { V::month, false, 6 },
        { V::gridWeek, true, 2 },
        { V::day, true, 2 },
        { V::list1Line, true, 1 },
        { V::listMultiLine, true, 6 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.view));
        QCoro::waitFor(SpUtil::putInt(QStringLiteral("schedule_mode"), static_cast<qint64>(c.view)));
        Notifier<CalendarController> controller;
        ScheduleRunningNotifier running(controller, QDate(2026, 3, 2));
        running.setOutsideScreen(c.outside);
        EXPECT_EQ(running.value().weekLine, c.weekLine);
        EXPECT_EQ(running.value().weekLine, CalendarUtil::getViewLine(c.view, c.outside));
    }
    Notifier<CalendarController> controller;
    ScheduleRunningNotifier running(controller, QDate(2026, 3, 2));
    running.changeCalendarView(V::list1Line);
    running.changeCalendarView(V::month);
    ASSERT_TRUE(running.hasPendingView());
    running.setOutsideScreen(true);
    EXPECT_EQ(running.value().weekLine, 1);
    running.popCalendarView();
    EXPECT_EQ(running.value().weekLine, 2);
}

// Each step of a view change, with the height animation's end (pop) between them: a view with
// more rows waits for the end, one with fewer applies at once and shows its arrow at the end, and
// a change made while the animation runs is the one the calendar ends on.
TEST_F(ScheduleEventsTest, ViewChangeStepsAroundTheAnimation)
{
    using V = MyCalendarView;
    using C = CalendarView;
    struct Step
    {
        std::optional<V> change; // none: the animation ends
        int weekLine;
        bool showExpand;
        C controller;
        bool pending;
    };
    struct Row
    {
        const char *name;
        V start;
        bool outsideScreen;
        QList<Step> steps;
    };
    const QList<Row> rows {
        { "list grows after the animation", V::list1Line, false,
            { { V::listMultiLine, 1, true, C::month, true }, { {}, 6, true, C::month, false } } },
        { "list shrinks at once, arrow at the end", V::month, false,
            { { V::list1Line, 1, false, C::month, false }, { {}, 1, true, C::month, false } } },
        { "second change during the animation wins", V::list1Line, false,
            { { V::day, 1, false, C::month, true }, { V::week, 6, false, C::week, false },
                { {}, 6, false, C::week, false } } },
        { "grow then shrink before the end", V::list1Line, false,
            { { V::listMultiLine, 1, true, C::month, true }, { V::list2Line, 2, true, C::month, false },
                { {}, 2, true, C::month, false } } },
        { "shrink then grow before the end", V::listMultiLine, false,
            { { V::list1Line, 1, true, C::month, false }, { V::list2Line, 1, true, C::month, true },
                { {}, 2, true, C::month, false } } },
        { "small window: day view has two rows", V::list1Line, true,
            { { V::day, 1, false, C::month, true }, { {}, 2, false, C::day, false } } },
        { "grid week from a list view", V::list2Line, false,
            { { V::gridWeek, 2, false, C::month, true }, { {}, 6, false, C::week, false } } },
        { "nothing pending: the end changes nothing", V::week, false, { { {}, 6, false, C::week, false } } },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Notifier<CalendarController> controller;
        ScheduleRunningNotifier running(controller, QDate(2026, 3, 2));
        running.setOutsideScreen(row.outsideScreen);
        running.changeCalendarView(row.start);
        running.popCalendarView();
        for (int i = 0; i < row.steps.size(); ++i) {
            SCOPED_TRACE(i);
            const Step &step = row.steps.at(i);
            if (step.change) {
                running.changeCalendarView(*step.change);
                EXPECT_EQ(running.value().myCalendarView, *step.change);
            } else {
                running.popCalendarView();
            }
            EXPECT_EQ(running.value().weekLine, step.weekLine);
            EXPECT_EQ(running.value().showExpandButton, step.showExpand);
            EXPECT_EQ(controller.value().view, step.controller);
            EXPECT_EQ(running.hasPendingView(), step.pending);
        }
    }
}

// Tiles clamp the importance, fade done tasks, show the repeat mark on occurrences that do not
// start at their task's own midnight, and the time only on large windows.
TEST_F(ScheduleEventsTest, TileDecisions)
{
    Todo t = dated(2026, 3, 2);
    t.repeatMode = 1;
    t.importantLevel = 5;
    const MyEventList allDay = expand(t);
    auto first = ScheduleCellRule::tile(allDay[0], MyCalendarView::month, true);
    EXPECT_EQ(first.importance, 2);
    EXPECT_FALSE(first.repeatIcon);
    EXPECT_TRUE(first.timeText.isEmpty());
    EXPECT_TRUE(ScheduleCellRule::tile(allDay[1], MyCalendarView::month, true).repeatIcon);
    EXPECT_FALSE(ScheduleCellRule::tile(allDay[1], MyCalendarView::month, false).repeatIcon);
    EXPECT_TRUE(ScheduleCellRule::tile(allDay[1], MyCalendarView::list2Line, false).repeatIcon);

    Todo timed = dated(2026, 3, 2, 9, 5);
    timed.repeatMode = 1;
    timed.importantLevel = -3;
    timed.complete = 1;
    const auto tile = ScheduleCellRule::tile(expand(timed)[0], MyCalendarView::month, true);
    EXPECT_EQ(tile.importance, 0);
    EXPECT_DOUBLE_EQ(tile.opacity, 0.3);
    EXPECT_TRUE(tile.repeatIcon);
    EXPECT_EQ(tile.timeText, QStringLiteral("09:05"));
    EXPECT_TRUE(ScheduleCellRule::tile(expand(timed)[0], MyCalendarView::month, false).timeText.isEmpty());
}

// Month cells dim the neighbouring months, mark today, show the lunar line only when asked and
// the rest-day badge by the holiday mark.
TEST_F(ScheduleEventsTest, MonthCellDecisions)
{
    const QDate display(2026, 2, 15), today(2026, 2, 17);
    const auto outside = ScheduleCellRule::monthCell(QDate(2026, 3, 1), display, today, true, 0);
    EXPECT_DOUBLE_EQ(outside.opacity, 0.3);
    const auto springFestival = ScheduleCellRule::monthCell(today, display, today, true, 1);
    EXPECT_TRUE(springFestival.today);
    EXPECT_EQ(springFestival.label.kind, CalendarCellRule::LabelKind::festival);
    EXPECT_EQ(springFestival.badge, CalendarCellRule::Badge::rest);
    EXPECT_EQ(ScheduleCellRule::monthCell(today, display, today, false, 2).label.kind,
        CalendarCellRule::LabelKind::none);
    EXPECT_EQ(
        ScheduleCellRule::monthCell(today, display, today, false, 2).badge, CalendarCellRule::Badge::work);
}

// Adding a task on a day moves the pending entry there with its time of day, and a period's end
// moves with it, so the new task never ends before it starts.
TEST_F(ScheduleEventsTest, AddOnADayMovesThePeriod)
{
    Todo pending = dated(2025, 5, 5, 10);
    pending.isPeriod = 1;
    pending.dateYear2 = 2025;
    pending.dateMonth2 = 5;
    pending.dateDay2 = 6;
    pending.timeHour2 = 11;
    const Todo moved = ScheduleEntryPreset::onDate(pending, QDate(2025, 5, 12));
    EXPECT_EQ(moved.dateDay, 12);
    EXPECT_EQ(moved.timeHour, 10);
    EXPECT_EQ(QDate(moved.dateYear2, moved.dateMonth2, moved.dateDay2), QDate(2025, 5, 13));
    EXPECT_EQ(moved.timeHour2, 11);
    Todo plain = dated(2025, 5, 5, 14);
    plain.timeMinute = 30;
    const Todo onDay = ScheduleEntryPreset::onDate(plain, QDate(2025, 4, 1));
    EXPECT_EQ(QDate(onDay.dateYear, onDay.dateMonth, onDay.dateDay), QDate(2025, 4, 1));
    EXPECT_EQ(onDay.timeMinute, 30);
    EXPECT_EQ(onDay.dateYear2, 0);
}

} // namespace
} // namespace tarnwick::test
