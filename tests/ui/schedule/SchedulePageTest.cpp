#include "../lists/SidePanelTestSupport.h"

#include "core/entry/InputtingCoreDataNotifier.h"
#include "core/schedule/CalendarUtil.h"
#include "core/schedule/ScheduleDataStream.h"
#include "ui/schedule/DateDetailPage.h"
#include "ui/schedule/GridWeekWidget.h"
#include "ui/schedule/ScheduleAgendaView.h"
#include "ui/schedule/ScheduleDayWidget.h"
#include "ui/schedule/ScheduleEventRows.h"
#include "ui/schedule/ScheduleMonthView.h"
#include "ui/schedule/SchedulePage.h"
#include "ui/schedule/ScheduleRowTicks.h"
#include "ui/schedule/ScheduleSettingPage.h"
#include "ui/schedule/ScheduleTilePainter.h"
#include "ui/schedule/ScheduleTimeSlotView.h"
#include "ui/schedule/ScheduleTimelineView.h"
#include "ui/toolkit/HeightTransition.h"

#include <QScrollBar>
#include <QStackedWidget>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

// The schedule page over a database of its own; the clock stands at 2025-03-09 09:00 (a Sunday).
class SchedulePageTest : public ListsFixture
{
protected:
    SchedulePage *openPage(MyCalendarView view)
    {
        drive(SpUtil::putInt(QStringLiteral("schedule_mode"), static_cast<qint64>(view)));
        auto *page = new SchedulePage(window);
        window->layout()->addWidget(page);
        nav->hide();
        page->show();
        waitForData();
        return page;
    }
    static Todo task(const QString &id, int y, int m, int d, int hour = -1)
    {
        Todo t;
        t.todoIndexId = id;
        t.title = id;
        t.type = 1;
        t.userId = -1;
        t.dateYear = y;
        t.dateMonth = m;
        t.dateDay = d;
        t.timeHour = hour;
        t.timeMinute = hour == -1 ? -1 : 0;
        return t;
    }
    ScheduleRunningNotifier &running() { return globalProviderContainer().read(scheduleRunningProvider); }
    const Todo &entry() { return globalProviderContainer().read(inputtingCoreDataProvider).value(); }
    // A period from 9 March 22:00 to 10 March 06:00.
    static Todo nightShift()
    {
        Todo t = task(QStringLiteral("夜班"), 2025, 3, 9, 22);
        t.isPeriod = 1;
        t.dateYear2 = 2025;
        t.dateMonth2 = 3;
        t.dateDay2 = 10;
        t.timeHour2 = 6;
        return t;
    }
    static qint64 storedComplete(const QString &id)
    {
        return drive(CoreDataDao::instance().queryCoreDataWithIndexId(id)).value_or(Todo {}).complete;
    }
    static QPoint boxCentre(const QRectF &row)
    {
        return ScheduleTilePainter::rowBoxRect(row).center().toPoint();
    }
    // Waits until a tick on the task is stored and has ended, and the rows show the stored state:
    // only then does a further tap on its box count. A write may take long on a busy machine.
    static bool tickSettled(
        ScheduleRowTicks &ticks, const MyEventList &events, const QString &id, qint64 complete)
    {
        return QTest::qWaitFor(
            [&] {
                const bool shown = std::any_of(events.cbegin(), events.cend(), [&](const MyEvent &e) {
                    return e.id() == id && !e.isRepeatCopy && e.todo().complete == complete;
                });
                return shown && !ticks.isCompleting(id) && storedComplete(id) == complete;
            },
            10000);
    }
};

// The month grid shows a repeating task on each of its days until its end count, painted as
// tiles that a click on the day's cell finds.
TEST_F(SchedulePageTest, MonthShowsRepeatOccurrences)
{
    Todo daily = task(QStringLiteral("晨跑"), 2025, 3, 3, 7);
    daily.repeatMode = 1;
    daily.endMode = 1;
    daily.endCount = 4;
    putTodo(daily);
    putTodo(task(QStringLiteral("交报告"), 2025, 3, 20));
    SchedulePage *page = openPage(MyCalendarView::month);
    ASSERT_EQ(page->events().size(), 5);
    EXPECT_EQ(page->titleText(), QStringLiteral("3月（本月）"));
    ScheduleMonthView *month = page->monthView();
    ASSERT_TRUE(month->isVisible());
    ASSERT_EQ(month->state().dates.size(), 42);
    EXPECT_EQ(month->state().dates.first(), QDate(2025, 2, 23));
    month->grab();
    // 3 March is the ninth cell; its first lane holds the first occurrence.
    const QRectF cell = month->cellRect(8);
    EXPECT_EQ(month->eventAt(QPointF(cell.center().x(), cell.top() + 38 + 8)), 0);
    const QRectF thursday = month->cellRect(11);
    const int occurrence = month->eventAt(QPointF(thursday.center().x(), thursday.top() + 38 + 8));
    ASSERT_GE(occurrence, 0);
    EXPECT_TRUE(page->events().at(occurrence).isRepeatCopy);
    EXPECT_EQ(month->eventAt(QPointF(month->cellRect(12).center().x(), month->cellRect(12).top() + 46)), -1);
}

// Tapping a day of the month opens it in the day view with a back arrow, presets the new task's
// date and leaves the stored view alone; the back arrow returns to the month.
TEST_F(SchedulePageTest, MonthDayTapOpensDayView)
{
    SchedulePage *page = openPage(MyCalendarView::month);
    page->selectDate(QDate(2025, 3, 12));
    settle();
    EXPECT_EQ(running().value().myCalendarView, MyCalendarView::day);
    EXPECT_TRUE(running().value().showBack);
    EXPECT_EQ(SpUtil::getInt(QStringLiteral("schedule_mode"), -1), 6);
    EXPECT_EQ(entry().dateDay, 12);
    EXPECT_TRUE(page->timeSlotView()->isVisible());
    EXPECT_EQ(page->timeSlotView()->dates(), QList<QDate> { QDate(2025, 3, 12) });
    EXPECT_EQ(page->titleText(), QStringLiteral("3月12日"));
    running().changeCalendarViewAndShowBack(false, MyCalendarView::month);
    settle();
    EXPECT_TRUE(page->monthView()->isVisible());
}

// A slot tap in the week view presets the new task's start and an end an hour later, or
// 23:59 from 23:00 so the end stays on the same day.
TEST_F(SchedulePageTest, SlotTapPresetsStartAndEnd)
{
    SchedulePage *page = openPage(MyCalendarView::week);
    EXPECT_EQ(page->timeSlotView()->dates().first(), QDate(2025, 3, 9));
    page->tapSlot(QDateTime(QDate(2025, 3, 11), QTime(10, 0)));
    EXPECT_EQ(entry().timeHour, 10);
    EXPECT_EQ(entry().timeHour2, 11);
    page->tapSlot(QDateTime(QDate(2025, 3, 11), QTime(23, 0)));
    EXPECT_EQ(entry().timeHour, 23);
    EXPECT_EQ(entry().timeHour2, 23);
    EXPECT_EQ(entry().timeMinute2, 59);
    EXPECT_EQ(entry().dateDay2, 11);
}

// Page Down and Page Up step the period, T returns to today, and the arrows move the selected
// day across week boundaries.
TEST_F(SchedulePageTest, KeyboardSteps)
{
    SchedulePage *page = openPage(MyCalendarView::month);
    page->setFocus();
    QTest::keyClick(page, Qt::Key_PageDown);
    EXPECT_EQ(page->titleText(), QStringLiteral("4月"));
    QTest::keyClick(page, Qt::Key_PageUp);
    QTest::keyClick(page, Qt::Key_PageUp);
    EXPECT_EQ(page->titleText(), QStringLiteral("2月"));
    QTest::keyClick(page, Qt::Key_T);
    EXPECT_EQ(page->titleText(), QStringLiteral("3月（本月）"));
    QTest::keyClick(page, Qt::Key_Right);
    QTest::keyClick(page, Qt::Key_Down);
    EXPECT_EQ(page->monthView()->state().selectedDate, QDate(2025, 3, 17));
    QTest::keyClick(page, Qt::Key_Return);
    EXPECT_EQ(running().value().myCalendarView, MyCalendarView::day);
}

// The grid week starts on the setting's first weekday, lists each event on its start day only,
// and adding on a card keeps the pending time and moves a period's end with the day.
TEST_F(SchedulePageTest, GridWeekDaysAndAdding)
{
    Todo span = task(QStringLiteral("出差"), 2025, 3, 14, 9);
    span.isPeriod = 1;
    span.dateYear2 = 2025;
    span.dateMonth2 = 3;
    span.dateDay2 = 17;
    span.timeHour2 = 18;
    putTodo(span);
    putTodo(task(QStringLiteral("下周的事"), 2025, 3, 20));
    SchedulePage *page = openPage(MyCalendarView::gridWeek);
    GridWeekWidget *grid = page->gridWeek();
    ASSERT_TRUE(grid->isVisible());
    EXPECT_EQ(grid->weekStart(), QDate(2025, 3, 9));
    EXPECT_EQ(grid->eventsOfDay(5).size(), 1); // Friday
    EXPECT_TRUE(grid->eventsOfDay(6).isEmpty()); // Saturday: the span shows on its first day only
    int listed = 0;
    for (int d = 0; d < 7; ++d) {
        listed += static_cast<int>(grid->eventsOfDay(d).size());
    }
    EXPECT_EQ(listed, 1);
    globalProviderContainer().read(scheduleSettingProvider).saveStartFrom(1);
    settle();
    EXPECT_EQ(grid->weekStart(), QDate(2025, 3, 3));

    auto &pending = globalProviderContainer().read(inputtingCoreDataProvider);
    Todo preset = task(QString(), 2025, 3, 5, 14);
    preset.timeMinute = 30;
    preset.isPeriod = 1;
    preset.dateYear2 = 2025;
    preset.dateMonth2 = 3;
    preset.dateDay2 = 6;
    preset.timeHour2 = 10;
    pending.setNewCoreData(preset);
    page->addTaskOn(QDate(2025, 3, 12));
    settle();
    EXPECT_EQ(QDate(entry().dateYear, entry().dateMonth, entry().dateDay), QDate(2025, 3, 12));
    EXPECT_EQ(entry().timeHour, 14);
    EXPECT_EQ(entry().timeMinute, 30);
    EXPECT_EQ(QDate(entry().dateYear2, entry().dateMonth2, entry().dateDay2), QDate(2025, 3, 13));
    for (int i = 0; i < 5 && top(); ++i) {
        pressEscape();
    }
}

// The day page lists the events that start on its date, later occurrences included; an event
// that only ends there is not listed; a day without events says so.
TEST_F(SchedulePageTest, DateDetailPageLists)
{
    Todo daily = task(QStringLiteral("喝水"), 2025, 3, 8, 10);
    daily.repeatMode = 1;
    putTodo(daily);
    putTodo(nightShift());
    auto *page = new DateDetailPage(QDate(2025, 3, 10), window);
    window->layout()->addWidget(page);
    waitForData();
    ASSERT_EQ(page->events().size(), 1);
    EXPECT_EQ(page->events().first().subject(), QStringLiteral("喝水"));
    EXPECT_TRUE(page->events().first().isRepeatCopy);
    EXPECT_EQ(DateDetailPage::titleOf(QDate(2025, 3, 10)), QStringLiteral("周一 · 3月10日"));
    auto *empty = new DateDetailPage(QDate(2025, 2, 1), window);
    waitForData();
    EXPECT_TRUE(empty->events().isEmpty());
}

// The box of a grid-week row or a day-page row completes its task; a later occurrence of a
// repeating task has no box, so a click there never completes the stored (current) occurrence.
TEST_F(SchedulePageTest, TickingCompletesTheCurrentOccurrenceOnly)
{
    Todo daily = task(QStringLiteral("背单词"), 2025, 3, 12, 8);
    daily.repeatMode = 1;
    putTodo(daily);
    putTodo(task(QStringLiteral("取快递"), 2025, 3, 11, 18));

    // The day page: the row's box completes, a second click reopens.
    auto *day = new DateDetailPage(QDate(2025, 3, 11), window);
    window->layout()->addWidget(day);
    day->show();
    ASSERT_TRUE(QTest::qWaitFor([day] { return day->events().size() == 1; }, 10000));
    ScheduleEventRows *rows = day->eventRows();
    rows->grab();
    QTest::mouseClick(rows, Qt::LeftButton, {}, boxCentre(rows->rowRect(0)));
    EXPECT_TRUE(tickSettled(rows->ticks(), day->events(), QStringLiteral("取快递"), 1));
    rows->grab();
    QTest::mouseClick(rows, Qt::LeftButton, {}, boxCentre(rows->rowRect(0)));
    EXPECT_TRUE(tickSettled(rows->ticks(), day->events(), QStringLiteral("取快递"), 0));
    delete day;

    // The grid week: Thursday's occurrence is a later one and has no box; Wednesday's has.
    SchedulePage *page = openPage(MyCalendarView::gridWeek);
    GridWeekWidget *grid = page->gridWeek();
    ASSERT_TRUE(QTest::qWaitFor([grid] { return grid->eventsOfDay(4).size() == 1; }, 10000));
    grid->grab();
    const QList<int> thursday = grid->eventsOfDay(4);
    ASSERT_TRUE(page->events().at(thursday.first()).isRepeatCopy);
    EXPECT_FALSE(grid->ticks().tapBox(thursday.first()));
    EXPECT_FALSE(grid->ticks().isCompleting(QStringLiteral("背单词")));
    waitForData();
    EXPECT_EQ(storedComplete(QStringLiteral("背单词")), 0);
    const QList<int> wednesday = grid->eventsOfDay(3);
    ASSERT_EQ(wednesday.size(), 1);
    QTest::mouseClick(grid, Qt::LeftButton, {}, boxCentre(grid->rowRect(wednesday.first())));
    EXPECT_TRUE(tickSettled(grid->ticks(), page->events(), QStringLiteral("背单词"), 1));
    EXPECT_FALSE(top());
}

// The list views cut the grid to their week rows and list the selected day's events under it in
// the schedule's order (open by time, done last, a span on each day it covers); tapping a day
// changes the list without leaving the view, a day without events says so, and the arrow
// switches between one and six rows.
TEST_F(SchedulePageTest, ListViewShowsSelectedDay)
{
    putTodo(task(QStringLiteral("写周报"), 2025, 3, 9, 15));
    putTodo(task(QStringLiteral("早会"), 2025, 3, 9, 9));
    Todo done = task(QStringLiteral("买菜"), 2025, 3, 9, 7);
    done.complete = 1;
    putTodo(done);
    putTodo(nightShift());
    SchedulePage *page = openPage(MyCalendarView::list2Line);
    EXPECT_EQ(page->monthView()->state().dates.size(), 14);
    ScheduleDayWidget *list = page->dayList();
    ASSERT_TRUE(list->isVisible());
    const auto subjects = [list] {
        QStringList out;
        for (const MyEvent &e : list->events()) {
            out << e.subject();
        }
        return out;
    };
    EXPECT_EQ(subjects(),
        (QStringList { QStringLiteral("早会"), QStringLiteral("写周报"), QStringLiteral("夜班"),
            QStringLiteral("买菜") }));
    page->selectDate(QDate(2025, 3, 10));
    settle();
    EXPECT_EQ(subjects(), QStringList { QStringLiteral("夜班") });
    EXPECT_EQ(running().value().myCalendarView, MyCalendarView::list2Line);
    page->selectDate(QDate(2025, 3, 11));
    settle();
    EXPECT_TRUE(list->events().isEmpty());
    EXPECT_EQ(list->emptyTitle(), QStringLiteral("3月11日 没有日程"));

    auto *expand = page->findChild<QWidget *>(QStringLiteral("schedule_展开"));
    ASSERT_TRUE(expand && expand->isVisible());
    QTest::mouseClick(expand, Qt::LeftButton);
    page->calendarTransition()->finish();
    settle();
    EXPECT_EQ(running().value().myCalendarView, MyCalendarView::listMultiLine);
    EXPECT_EQ(page->monthView()->state().dates.size(), 42);
    EXPECT_TRUE(page->findChild<QWidget *>(QStringLiteral("schedule_收起"))->isVisible());
    EXPECT_FALSE(expand->isVisible());
}

// A change of view eases the calendar area to its new height and completes when that ends: a
// list view that grows keeps its rows until then, a change made meanwhile is the one the
// calendar ends on, and a page closed meanwhile still completes the change.
TEST_F(SchedulePageTest, ViewChangeCompletesWhenTheAreaAnimationEnds)
{
    SchedulePage *page = openPage(MyCalendarView::list1Line);
    settle();
    QWidget *area = page->monthView()->parentWidget();
    HeightTransition *transition = page->calendarTransition();
    EXPECT_EQ(area->height(), 56 + 24);
    EXPECT_EQ(page->monthView()->state().dates.size(), 7);

    page->changeView(MyCalendarView::listMultiLine);
    ASSERT_TRUE(transition->isRunning());
    EXPECT_EQ(running().value().weekLine, 1);
    EXPECT_EQ(page->monthView()->state().dates.size(), 7);
    transition->finish();
    settle();
    EXPECT_FALSE(transition->isRunning());
    EXPECT_EQ(running().value().weekLine, 6);
    EXPECT_EQ(page->monthView()->state().dates.size(), 42);
    EXPECT_EQ(area->height(), 6 * 56 + 24);
    EXPECT_TRUE(page->dayList()->isVisible());

    // Fewer rows apply at once; the grid week then waits, and the week view chosen before the end
    // is where the calendar stays.
    page->changeView(MyCalendarView::list1Line);
    EXPECT_EQ(page->monthView()->state().dates.size(), 7);
    transition->finish();
    page->changeView(MyCalendarView::gridWeek);
    ASSERT_TRUE(transition->isRunning());
    EXPECT_EQ(globalProviderContainer().read(calendarControllerProvider).value().view, CalendarView::month);
    page->changeView(MyCalendarView::week);
    transition->finish();
    settle();
    EXPECT_EQ(running().value().myCalendarView, MyCalendarView::week);
    EXPECT_EQ(running().value().weekLine, 6);
    EXPECT_FALSE(running().hasPendingView());
    EXPECT_EQ(globalProviderContainer().read(calendarControllerProvider).value().view, CalendarView::week);
    EXPECT_TRUE(page->timeSlotView()->isVisible());
    EXPECT_FALSE(page->dayList()->isVisible());
    EXPECT_EQ(area->height(), page->calendarAreaHeight());

    page->changeView(MyCalendarView::list1Line);
    transition->finish();
    page->changeView(MyCalendarView::listMultiLine);
    ASSERT_TRUE(running().hasPendingView());
    delete page;
    settle();
    EXPECT_FALSE(running().hasPendingView());
    EXPECT_EQ(running().value().weekLine, 6);
    EXPECT_EQ(SpUtil::getInt(QStringLiteral("schedule_mode"), -1), 2);
}

// The timeline lays the week's events on one hour axis and a tap on an empty hour presets the
// new task there; the month timeline counts whole days; the agenda lists the shown month under
// its header with week lines and the days that have events; the wide window's menu offers the
// work week and the agenda but not the list views, and the work week shows Monday to Friday.
TEST_F(SchedulePageTest, TimelineAgendaAndWorkWeek)
{
    putTodo(task(QStringLiteral("周会"), 2025, 3, 11, 10));
    putTodo(task(QStringLiteral("下月的事"), 2025, 4, 2));
    SchedulePage *page = openPage(MyCalendarView::timelineWeek);
    ScheduleTimelineView *timeline = page->timelineView();
    ASSERT_TRUE(timeline->isVisible());
    EXPECT_EQ(timeline->dates().first(), QDate(2025, 3, 9));
    ASSERT_EQ(timeline->items().size(), 1);
    EXPECT_EQ(timeline->items().first().from, 2 * 1440 + 600);
    // Wednesday 14:00, in the empty area under the lanes.
    timeline->scrollToMinute(3 * 1440 + 14 * 60);
    const QPoint empty(3, static_cast<int>(ScheduleTimelineView::kHeaderHeight + 120));
    QTest::mouseClick(timeline->viewport(), Qt::LeftButton, {}, empty);
    EXPECT_EQ(QDate(entry().dateYear, entry().dateMonth, entry().dateDay), QDate(2025, 3, 12));
    EXPECT_EQ(entry().timeHour, 14);
    EXPECT_EQ(entry().timeHour2, 15);

    page->changeView(MyCalendarView::timelineMonth);
    settle();
    EXPECT_TRUE(timeline->wholeDays());
    EXPECT_EQ(timeline->dates().size(), 31);
    ASSERT_EQ(timeline->items().size(), 1);
    EXPECT_EQ(timeline->items().first().from, 10 * 1440);
    EXPECT_EQ(timeline->items().first().to, 11 * 1440);

    page->changeView(MyCalendarView::schedule);
    settle();
    ScheduleAgendaView *agenda = page->agendaView();
    ASSERT_TRUE(agenda->isVisible());
    const auto &rows = agenda->rows();
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_EQ(rows.first().kind, ScheduleAgendaView::Row::month);
    EXPECT_EQ(rows.first().date, QDate(2025, 3, 1));
    QList<QDate> days;
    int months = 0;
    for (const auto &r : rows) {
        days << (r.kind == ScheduleAgendaView::Row::day ? r.date : QDate());
        months += r.kind == ScheduleAgendaView::Row::month ? 1 : 0;
    }
    days.removeAll(QDate());
    EXPECT_EQ(days, (QList<QDate> { QDate(2025, 3, 11), QDate(2025, 4, 2) }));
    EXPECT_EQ(months, ScheduleAgendaView::kMonths);

    const QList<MyCalendarView> menu = page->menuViews();
    EXPECT_TRUE(menu.contains(MyCalendarView::workWeek));
    EXPECT_TRUE(menu.contains(MyCalendarView::schedule));
    EXPECT_FALSE(menu.contains(MyCalendarView::list1Line));
    page->changeView(MyCalendarView::workWeek);
    settle();
    EXPECT_EQ(page->timeSlotView()->dates(),
        (QList<QDate> { QDate(2025, 3, 10), QDate(2025, 3, 11), QDate(2025, 3, 12), QDate(2025, 3, 13),
            QDate(2025, 3, 14) }));
}

// Tapping a switch row toggles its setting; the order and week-start rows show their choices.
TEST_F(SchedulePageTest, SettingsPageRows)
{
    auto *page = new ScheduleSettingPage(window);
    EXPECT_EQ(page->valueOf(QStringLiteral("事件排序方式")), QStringLiteral("按时间排序"));
    EXPECT_EQ(page->valueOf(QStringLiteral("一周起始于")), QStringLiteral("周日"));
    EXPECT_EQ(page->valueOf(QStringLiteral("显示农历")), QStringLiteral("on"));
    page->tapRow(QStringLiteral("显示农历"));
    EXPECT_EQ(page->valueOf(QStringLiteral("显示农历")), QStringLiteral("off"));
    EXPECT_FALSE(SpUtil::getBool(QStringLiteral("schedule_show_lunar"), true));
    globalProviderContainer().read(scheduleSettingProvider).saveStartFrom(1);
    EXPECT_EQ(page->valueOf(QStringLiteral("一周起始于")), QStringLiteral("周一"));
}

} // namespace

// After each kind of edit (a title, a date, a repeat rule, a completion, a deletion, a new task),
// the page's events equal the full expansion of the whole list read anew, though the schedule
// reads and expands only the tasks that changed.
TEST_F(SchedulePageTest, EventsAfterEditsEqualTheFullExpansion)
{
    const auto describe = [](const MyEventList &events) {
        QStringList out;
        for (const MyEvent &e : events) {
            out << QStringLiteral("%1 %2 %3 %4 %5 %6")
                       .arg(e.id(), e.subject())
                       .arg(e.startTime)
                       .arg(e.endTime)
                       .arg(e.isAllDay)
                       .arg(e.isRepeatCopy);
        }
        return out.join('\n').toStdString();
    };
    const auto fullExpansion = [] {
        const ScheduleSetting setting = globalProviderContainer().read(scheduleSettingProvider).value();
        const qint64 user = globalProviderContainer().read(userInfoProvider).value().userId;
        const ScheduleEvents::Options options { setting.showComplete, setting.showRepeat };
        return ScheduleEvents::getDataSource(options,
            drive(CoreDataDao::instance().queryTodoWithCategoryList(
                ScheduleDataStream::buildQuery(setting, user))));
    };
    Todo weekly = task(QStringLiteral("周会"), 2025, 3, 3, 10);
    weekly.repeatMode = 2;
    weekly.selectedWeeks = QStringLiteral("[1,3]");
    weekly.endMode = 1;
    weekly.endCount = 6;
    putTodo(weekly);
    for (int d = 1; d <= 12; ++d) {
        putTodo(task(QStringLiteral("事%1").arg(d), 2025, 3, d, d % 2 ? 9 : -1));
    }
    SchedulePage *page = openPage(MyCalendarView::month);
    ASSERT_EQ(describe(page->events()), describe(fullExpansion()));

    auto &dao = CoreDataDao::instance();
    const auto stored = [&dao](const QString &id) { return *drive(dao.queryCoreDataWithIndexId(id)); };
    const QList<std::function<void()>> edits {
        [&] { drive(dao.update(stored("事3").copyWith({ .title = QStringLiteral("事3改") }), true)); },
        [&] { drive(dao.update(stored("事5").copyWith({ .dateDay = 28 }), true)); },
        [&] {
            drive(dao.update(stored("周会").copyWith({ .selectedWeeks = QStringLiteral("[2,4,6]") }), true));
        },
        [&] { drive(dao.update(stored("事7").copyWith({ .completeTime = 1, .complete = 1 }), true)); },
        [&] { drive(dao.update(stored("事9").copyWith({ .syncState = -1 }), true)); },
        [&] { drive(dao.insert(task(QStringLiteral("新事"), 2025, 3, 1, 8), true)); },
    };
    for (qsizetype i = 0; i < edits.size(); ++i) {
        edits[i]();
        waitForData();
        ASSERT_EQ(describe(page->events()), describe(fullExpansion())) << "edit " << i;
    }
}
