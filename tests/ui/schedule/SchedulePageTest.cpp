#include "../lists/SidePanelTestSupport.h"
#include "../toolkit/CountingHolidayFetcher.h"

#include "common/PixelContrast.h"
#include "core/calendar/ChineseHolidayNotifier.h"
#include "core/detail/CurrentTodoIndexIdProvider.h"
#include "core/entry/InputtingCoreDataNotifier.h"
#include "core/lists/TaskRowsModel.h"
#include "core/schedule/CalendarUtil.h"
#include "core/schedule/ScheduleDataStream.h"
#include "core/schedule/SummaryOperations.h"
#include "core/shell/ReadableColors.h"
#include "core/shell/ThemeInfo.h"
#include "ui/lists/TaskItemDelegate.h"
#include "ui/lists/TaskRowInput.h"
#include "ui/lists/TaskRowPainter.h"
#include "ui/lists/TaskRowSwipe.h"
#include "ui/schedule/DateDetailPage.h"
#include "ui/schedule/GridWeekWidget.h"
#include "ui/schedule/ScheduleAgendaView.h"
#include "ui/schedule/ScheduleBarFade.h"
#include "ui/schedule/ScheduleDayWidget.h"
#include "ui/schedule/ScheduleEventList.h"
#include "ui/schedule/ScheduleExpandArrow.h"
#include "ui/schedule/ScheduleMonthView.h"
#include "ui/schedule/SchedulePage.h"
#include "ui/schedule/ScheduleSettingPage.h"
#include "ui/schedule/ScheduleTilePainter.h"
#include "ui/schedule/ScheduleTimeSlotView.h"
#include "ui/schedule/ScheduleTimelineView.h"
#include "ui/schedule/WeekSummaryCell.h"
#include "ui/shell/Responsive.h"
#include "ui/toolkit/AppBarRightCloseWidget.h"
#include "ui/toolkit/DateRangePicker.h"
#include "ui/toolkit/HeightTransition.h"
#include "ui/toolkit/PageUtil.h"
#include "ui/toolkit/ToolkitTheme.h"

#include <QMenu>
#include <QScrollBar>
#include <QToolButton>
#include <QStackedWidget>
#include <QVariantAnimation>

#include <cmath>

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
    // Every day at 07:00 from 10 March, `count` times, skipping statutory holidays.
    static Todo dailySkippingHolidays(int count)
    {
        Todo t = task(QStringLiteral("晨读"), 2025, 3, 10, 7);
        t.repeatMode = 1;
        t.festivalMode = 2;
        t.endMode = 1;
        t.endCount = count;
        return t;
    }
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
    // The completion box of a task row of a day's list, in its rows view.
    static QPoint listBox(ScheduleEventList *list, int row)
    {
        const QModelIndex index = list->rowsView()->model()->index(row, 0);
        return TaskRowPainter::boxRect(list->rowRect(row), list->delegate()->optionsAt(index),
            list->delegate()->stateOf(index))
            .center();
    }
    static qint64 shownComplete(ScheduleEventList *list, int row)
    {
        const TodoWithCategory *t = list->rows()->taskAt(row);
        return t ? t->todo.complete : -1;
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

// The previous and next arrows stay where they are while the title changes its width (this
// month, another month, another year) and while a tapped day's back arrow comes and goes, so
// that clicks on one spot keep stepping the same way.
TEST_F(SchedulePageTest, ArrowsStayUnderThePointer)
{
    for (const QSize size : { QSize(800, 600), QSize(1000, 750), QSize(1920, 1080) }) {
        SCOPED_TRACE(size.width());
        window->resize(size);
        SchedulePage *page = openPage(MyCalendarView::month);
        // The first round left a day open.
        running().changeCalendarViewAndShowBack(false, MyCalendarView::month);
        page->goToday();
        auto *back = page->findChild<QWidget *>(QStringLiteral("schedule_返回月视图"));
        auto *previous = page->findChild<QWidget *>(QStringLiteral("schedule_上一页"));
        auto *next = page->findChild<QWidget *>(QStringLiteral("schedule_下一页"));
        ASSERT_TRUE(back && previous && next);
        const auto arrows = [&] {
            settle();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            return std::pair { previous->mapTo(page, QPoint()).x(), next->mapTo(page, QPoint()).x() };
        };
        const auto first = arrows();
        ASSERT_EQ(page->titleText(), QStringLiteral("3月（本月）"));
        page->stepPeriod(false);
        ASSERT_EQ(page->titleText(), QStringLiteral("2月"));
        EXPECT_EQ(arrows(), first) << page->titleText().toStdString();
        for (int i = 0; i < 11; ++i) {
            page->stepPeriod(true);
        }
        ASSERT_EQ(page->titleText(), QStringLiteral("2026年1月"));
        EXPECT_EQ(arrows(), first) << page->titleText().toStdString();
        page->selectDate(QDate(2026, 1, 14));
        settle();
        ASSERT_TRUE(back->isVisible());
        EXPECT_EQ(arrows(), first) << page->titleText().toStdString();
        page->stepPeriod(true);
        EXPECT_EQ(arrows(), first) << page->titleText().toStdString();
        delete page;
    }
}

// A page hidden under another keeps its size, so it gets no resize while the window goes wide
// and narrow again; a theme change in between must not leave it the wide window's title width.
TEST_F(SchedulePageTest, ArrowsFollowTheWindowWhileThePageIsHidden)
{
    window->resize(700, 800);
    SchedulePage *page = openPage(MyCalendarView::listMultiLine);
    auto *next = page->findChild<QWidget *>(QStringLiteral("schedule_下一页"));
    ASSERT_TRUE(next);
    const auto arrow = [&] {
        settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        return next->mapTo(page, QPoint()).x();
    };
    const int narrow = arrow();
    page->hide();
    window->resize(1280, 800);
    settle();
    ToolkitTheme::setDataForTests(ThemeInfoNotifier::buildThemeData(ThemeInfo { 2, 0 }, true));
    ToolkitTheme::setDataForTests(std::nullopt);
    window->resize(700, 800);
    settle();
    page->show();
    EXPECT_EQ(arrow(), narrow);
}

// The grid week moves its own week: next and previous by seven days, the title's date picker to
// the picked day's week and today back to this week, each selecting the week's first day; the
// calendar's period never follows, so the month view opens on the month it showed, and coming
// back from a month opens the week of the month grid's middle day, today's month or not, with
// the today button leading to this week. The today button shows while another week is shown.
TEST_F(SchedulePageTest, GridWeekStepsItsOwnWeek)
{
    SchedulePage *page = openPage(MyCalendarView::gridWeek);
    GridWeekWidget *grid = page->gridWeek();
    auto &controller = globalProviderContainer().read(calendarControllerProvider);
    const CalendarController before = controller.value();
    ScheduleBarFade *today = page->todayFade();
    EXPECT_FALSE(today->isShown());
    const auto week = [](const QDate &first) {
        QList<QDate> days;
        for (int i = 0; i < 7; ++i) {
            days << first.addDays(i);
        }
        return days;
    };

    page->stepPeriod(true);
    EXPECT_EQ(grid->weekStart(), QDate(2025, 3, 16));
    EXPECT_EQ(running().value().visibleDates, week(QDate(2025, 3, 16)));
    EXPECT_EQ(running().value().selectedDate.date(), QDate(2025, 3, 16));
    EXPECT_TRUE(today->isShown());
    page->stepPeriod(false);
    page->stepPeriod(false);
    EXPECT_EQ(grid->weekStart(), QDate(2025, 3, 2));
    page->pickDate(QDate(2025, 5, 21));
    EXPECT_EQ(grid->weekStart(), QDate(2025, 5, 18));
    EXPECT_EQ(page->titleText(), QStringLiteral("5月18-24日"));
    EXPECT_EQ(controller.value(), before);
    page->goToday();
    EXPECT_EQ(grid->weekStart(), QDate(2025, 3, 9));
    EXPECT_FALSE(today->isShown());
    page->stepPeriod(true);
    EXPECT_EQ(controller.value(), before);

    page->changeView(MyCalendarView::month);
    page->calendarTransition()->finish();
    settle();
    EXPECT_EQ(page->titleText(), QStringLiteral("3月（本月）"));
    EXPECT_EQ(running().value().visibleDates.first(), QDate(2025, 2, 23));
    // Back in the grid week: the week of the month grid's middle (its 22nd day, 16 March), not
    // today's, though the month showed today; today then steps to this week.
    ASSERT_EQ(running().value().visibleDates.size(), 42);
    EXPECT_TRUE(running().value().visibleDates.contains(QDate(2025, 3, 9)));
    page->changeView(MyCalendarView::gridWeek);
    page->calendarTransition()->finish();
    settle();
    EXPECT_EQ(grid->weekStart(), QDate(2025, 3, 16));
    EXPECT_EQ(running().value().visibleDates, week(QDate(2025, 3, 16)));
    EXPECT_EQ(page->titleText(), QStringLiteral("3月16-22日"));
    EXPECT_TRUE(today->isShown());
    page->goToday();
    EXPECT_EQ(grid->weekStart(), QDate(2025, 3, 9));
    EXPECT_FALSE(today->isShown());

    // From another month the same: April's grid (30 March to 10 May) opens on 20 April's week.
    page->changeView(MyCalendarView::month);
    page->calendarTransition()->finish();
    settle();
    page->stepPeriod(true);
    settle();
    EXPECT_EQ(page->titleText(), QStringLiteral("4月"));
    page->changeView(MyCalendarView::gridWeek);
    page->calendarTransition()->finish();
    settle();
    EXPECT_EQ(grid->weekStart(), QDate(2025, 4, 20));
}

// A week's summary is found by the week's first day: after the week start changes the grid
// week's summary card no longer finds the summary written for the former first day (not even
// for the week that shares six days with it), and finds it again once the setting is back.
TEST_F(SchedulePageTest, WeekSummaryFollowsTheWeekStart)
{
    drive(globalProviderContainer().read(summaryOperationsProvider)
              .createOrUpdateWeekSummary(QDateTime(QDate(2025, 3, 16), QTime(0, 0)),
                  QStringLiteral("[{\"insert\":\"周日起的一周\\n\"}]")));
    SchedulePage *page = openPage(MyCalendarView::gridWeek);
    GridWeekWidget *grid = page->gridWeek();
    WeekSummaryCell *cell = grid->summaryCell();
    const auto shows = [cell](const QString &text) {
        return QTest::qWaitFor([&] { return cell->shownText() == text; }, 10000);
    };
    page->stepPeriod(true);
    EXPECT_TRUE(shows(QStringLiteral("周日起的一周")));
    auto &settings = globalProviderContainer().read(scheduleSettingProvider);
    settings.saveStartFrom(1);
    settle();
    EXPECT_EQ(grid->weekStart(), QDate(2025, 3, 17));
    EXPECT_TRUE(shows(QStringLiteral("点击按钮编辑周总结")));
    settings.saveStartFrom(0);
    settle();
    EXPECT_EQ(grid->weekStart(), QDate(2025, 3, 16));
    EXPECT_TRUE(shows(QStringLiteral("周日起的一周")));
}

// Until the events first arrive the page shows the list pages' loading view, then the view.
TEST_F(SchedulePageTest, LoadingViewUntilTheEventsArrive)
{
    auto *page = new SchedulePage(window);
    window->layout()->addWidget(page);
    nav->hide();
    page->show();
    auto *loading = page->findChild<QWidget *>(QStringLiteral("schedule_loading"));
    ASSERT_NE(loading, nullptr);
    EXPECT_TRUE(loading->isVisible());
    EXPECT_FALSE(page->gridWeek()->isVisible());
    waitForData();
    EXPECT_FALSE(loading->isVisible());
    EXPECT_TRUE(page->gridWeek()->isVisible());
}

// When the event query fails the body is the list pages' error view with the error's text, in
// the list views as well (no expand arrow, no day list), while the title bar stays usable.
TEST_F(SchedulePageTest, ErrorViewWhenTheEventsCannotBeRead)
{
    for (MyCalendarView view : { MyCalendarView::month, MyCalendarView::list1Line }) {
        SCOPED_TRACE(static_cast<int>(view));
        window->resize(700, 800);
        SchedulePage *page = openPage(view);
        running().changeCalendarViewAndShowBack(false, view);
        settle();
        ASSERT_EQ(running().value().myCalendarView, view);
        auto *error = page->findChild<QWidget *>(QStringLiteral("schedule_error"));
        ASSERT_NE(error, nullptr);
        EXPECT_FALSE(error->isVisible());
        // The task table is gone; the next query (a setting changed) fails.
        drive(drive(DBHelper::getDB())->execute(QStringLiteral("ALTER TABLE Todo RENAME TO TodoAside")));
        auto &settings = globalProviderContainer().read(scheduleSettingProvider);
        settings.saveShowComplete(!settings.value().showComplete);
        ASSERT_TRUE(QTest::qWaitFor([&] { return error->isVisible(); }, 10000));
        auto *shown = error->findChild<QWidget *>(QStringLiteral("errorWidget"));
        ASSERT_NE(shown, nullptr);
        QStringList texts;
        for (QLabel *label : shown->findChildren<QLabel *>()) {
            texts << label->text();
        }
        EXPECT_TRUE(texts.join(u' ').contains(QStringLiteral("Todo"))) << texts.join(u'|').toStdString();
        EXPECT_FALSE(page->gridWeek()->isVisible());
        EXPECT_FALSE(page->findChild<ScheduleExpandArrow *>()->isVisible());
        EXPECT_FALSE(page->dayList()->isVisible());
        QWidget *settingsButton = page->findChild<QWidget *>(QStringLiteral("schedule_日程设置"));
        ASSERT_NE(settingsButton, nullptr);
        EXPECT_TRUE(settingsButton->isVisible() && settingsButton->isEnabled());
        EXPECT_TRUE(page->findChild<QWidget *>(QStringLiteral("schedule_title_bar"))->isVisible());

        // With the table back the next query fills the page again.
        drive(drive(DBHelper::getDB())->execute(QStringLiteral("ALTER TABLE TodoAside RENAME TO Todo")));
        settings.saveShowComplete(!settings.value().showComplete);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !error->isVisible(); }, 10000));
        delete page;
        settle();
    }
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
    // Weeks from Monday: the week of the shown week's middle day (Wednesday 12 March).
    globalProviderContainer().read(scheduleSettingProvider).saveStartFrom(1);
    settle();
    EXPECT_EQ(grid->weekStart(), QDate(2025, 3, 10));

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

// The grid week's own week steps pick no day for a new task: opening it, its arrows, today and
// the date picker leave the pending entry undated, so the title bar's add opens without a date;
// a card's add gives the card's day.
TEST_F(SchedulePageTest, GridWeekPresetsOnlyACardsDay)
{
    const auto pendingDate = [this] {
        return QDate(static_cast<int>(entry().dateYear), static_cast<int>(entry().dateMonth),
            static_cast<int>(entry().dateDay));
    };
    SchedulePage *page = openPage(MyCalendarView::gridWeek);
    EXPECT_FALSE(pendingDate().isValid());
    page->stepPeriod(true);
    page->pickDate(QDate(2025, 5, 21));
    page->goToday();
    settle();
    EXPECT_FALSE(pendingDate().isValid());
    EXPECT_EQ(running().value().selectedDate.date(), QDate(2025, 3, 9));

    QTest::mouseClick(page->findChild<QWidget *>(QStringLiteral("schedule_添加")), Qt::LeftButton);
    settle();
    ASSERT_NE(top(), nullptr);
    EXPECT_FALSE(pendingDate().isValid());
    pressEscape();
    page->addTaskOn(QDate(2025, 3, 12));
    settle();
    EXPECT_EQ(pendingDate(), QDate(2025, 3, 12));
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

// The day page can be left by its own control at every width: on a small window, where it is a
// pushed route, by the back arrow at the left; on wider ones, where it is a dialog, by the
// close control at the right.
TEST_F(SchedulePageTest, DatePageLeavesByItsOwnControl)
{
    const QMap<QString, QString> date { { QStringLiteral("targetDate"), QStringLiteral("2025-03-12T00:00:00") } };
    const auto shownPage = [this] {
        for (auto *page : window->findChildren<DateDetailPage *>()) {
            if (page->isVisible()) {
                return page;
            }
        }
        return static_cast<DateDetailPage *>(nullptr);
    };
    for (const QSize size : { QSize(700, 800), QSize(1000, 750), QSize(1920, 1080) }) {
        SCOPED_TRACE(size.width());
        window->resize(size);
        settle();
        PageUtil::openPage(nav, QStringLiteral("datedetailpage"), date);
        settle();
        DateDetailPage *page = shownPage();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->targetDate(), QDate(2025, 3, 12));
        const bool small = size.width() < 768;
        EXPECT_EQ(page->backButton()->isVisible(), small);
        auto *close = page->findChild<AppBarRightCloseWidget *>();
        ASSERT_NE(close, nullptr);
        EXPECT_EQ(close->button()->isVisible(), !small);
        QTest::mouseClick(small ? static_cast<QWidget *>(page->backButton()) : close->button(), Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return shownPage() == nullptr; }, 5000));
    }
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
    ScheduleEventList *rows = day->eventList();
    for (const qint64 complete : { 1, 0 }) {
        rows->grab();
        QTest::mouseClick(rows->rowsView()->viewport(), Qt::LeftButton, {}, listBox(rows, 0));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return storedComplete(QStringLiteral("取快递")) == complete && day->events().size() == 1
                    && day->events().first().todo().complete == complete && shownComplete(rows, 0) == complete;
            },
            10000))
            << complete;
    }
    delete day;

    // A later occurrence on its day page refuses, saying why.
    auto *later = new DateDetailPage(QDate(2025, 3, 13), window);
    window->layout()->addWidget(later);
    later->show();
    ASSERT_TRUE(QTest::qWaitFor([later] { return later->events().size() == 1; }, 10000));
    ASSERT_TRUE(later->events().first().isRepeatCopy);
    later->eventList()->grab();
    QTest::mouseClick(later->eventList()->rowsView()->viewport(), Qt::LeftButton, {}, listBox(later->eventList(), 0));
    ASSERT_FALSE(toasts.isEmpty());
    EXPECT_EQ(toasts.last().second, QStringLiteral("重复任务需要按时间顺序完成"));
    waitForData();
    EXPECT_EQ(storedComplete(QStringLiteral("背单词")), 0);
    delete later;

    // The grid week: Thursday's occurrence is a later one and refuses; Wednesday's completes.
    SchedulePage *page = openPage(MyCalendarView::gridWeek);
    GridWeekWidget *grid = page->gridWeek();
    ScheduleEventList *thursday = grid->dayRows(4);
    ScheduleEventList *wednesday = grid->dayRows(3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return thursday->events().size() == 1 && wednesday->events().size() == 1; }, 10000));
    ASSERT_TRUE(thursday->events().first().isRepeatCopy);
    grid->grab();
    toasts.clear();
    QTest::mouseClick(thursday->rowsView()->viewport(), Qt::LeftButton, {}, listBox(thursday, 0));
    ASSERT_FALSE(toasts.isEmpty());
    EXPECT_EQ(toasts.last().second, QStringLiteral("重复任务需要按时间顺序完成"));
    waitForData();
    EXPECT_EQ(storedComplete(QStringLiteral("背单词")), 0);
    QTest::mouseClick(wednesday->rowsView()->viewport(), Qt::LeftButton, {}, listBox(wednesday, 0));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return storedComplete(QStringLiteral("背单词")) == 1 && shownComplete(wednesday, 0) == 1; }, 10000));
    EXPECT_FALSE(top());
}

// A grid-week row is the task lists' small row, without category, swipe panes or end mark: a
// right press on it, even on its completion box, opens the row's menu (with "设为Trob") and
// completes nothing.
TEST_F(SchedulePageTest, GridWeekRightPressOpensTheRowMenu)
{
    putTodo(task(QStringLiteral("取快递"), 2025, 3, 11, 18));
    SchedulePage *page = openPage(MyCalendarView::gridWeek);
    ScheduleEventList *tuesday = page->gridWeek()->dayRows(2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tuesday->events().size() == 1; }, 10000));
    const TaskItemOptions &options = tuesday->delegate()->options();
    EXPECT_TRUE(options.small());
    EXPECT_FALSE(options.showCategory || options.slidable || options.showTomatoIcon);
    EXPECT_EQ(tuesday->footer(), nullptr);
    page->grab();

    // As the window system delivers it: the press, and the menu event it brings.
    const QPoint box = tuesday->rowsView()->viewport()->mapTo(window, listBox(tuesday, 0));
    QTest::mousePress(window->windowHandle(), Qt::RightButton, {}, box);
    QTest::mouseRelease(window->windowHandle(), Qt::RightButton, {}, box);
    QApplication::processEvents();
    auto *menu = window->findChild<QMenu *>(QStringLiteral("secondaryTapMenu"));
    ASSERT_NE(menu, nullptr);
    QStringList entries;
    for (QAction *a : menu->actions()) {
        entries << a->text();
    }
    EXPECT_TRUE(entries.contains(QStringLiteral("设为Trob"))) << entries.join(u',').toStdString();
    menu->close();
    waitForData();
    EXPECT_EQ(storedComplete(QStringLiteral("取快递")), 0);
    EXPECT_EQ(shownComplete(tuesday, 0), 0);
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

    ScheduleExpandArrow *arrow = page->expandArrow();
    ASSERT_TRUE(arrow->isVisible());
    EXPECT_FALSE(arrow->pointsUp());
    QTest::mouseClick(arrow, Qt::LeftButton);
    page->calendarTransition()->finish();
    settle();
    EXPECT_EQ(running().value().myCalendarView, MyCalendarView::listMultiLine);
    EXPECT_EQ(page->monthView()->state().dates.size(), 42);
    EXPECT_TRUE(arrow->isVisible());
    EXPECT_TRUE(arrow->pointsUp());
}

// The title bar's back arrow, title, today button and view menu fade in and out over 500 ms,
// and the list views' arrow turns over 500 ms between pointing down and up; each ends in its
// new state.
TEST_F(SchedulePageTest, TitleBarFadesAndTheArrowTurns)
{
    const auto ends = [](QVariantAnimation *a, double end) {
        EXPECT_EQ(a->duration(), 500);
        EXPECT_EQ(a->state(), QAbstractAnimation::Running);
        EXPECT_EQ(a->endValue().toDouble(), end);
        a->setCurrentTime(a->duration());
        EXPECT_EQ(a->state(), QAbstractAnimation::Stopped);
    };
    SchedulePage *page = openPage(MyCalendarView::month);
    auto *back = page->findChild<QWidget *>(QStringLiteral("schedule_返回月视图"));
    auto *menu = page->findChild<QWidget *>(QStringLiteral("schedule_切换视图"));
    auto *title = page->findChild<QWidget *>(QStringLiteral("schedule_title"));
    auto *today = page->findChild<QWidget *>(QStringLiteral("schedule_今天"));
    ASSERT_TRUE(back && menu && title && today);
    EXPECT_TRUE(back->isHidden());
    EXPECT_TRUE(today->isHidden());

    // A tapped day: the back arrow fades in, the menu out.
    page->selectDate(QDate(2025, 3, 12));
    EXPECT_TRUE(back->isVisible());
    ends(page->backFade()->animation(), 1.0);
    EXPECT_TRUE(menu->isVisible());
    ends(page->menuFade()->animation(), 0.0);
    EXPECT_TRUE(menu->isHidden());
    EXPECT_FALSE(back->isHidden());
    // Another day out of view: today fades in.
    page->stepPeriod(true);
    ends(page->todayFade()->animation(), 1.0);
    EXPECT_FALSE(today->isHidden());
    // The agenda has no title.
    page->changeView(MyCalendarView::schedule);
    page->calendarTransition()->finish();
    ends(page->titleFade()->animation(), 0.0);
    EXPECT_TRUE(title->isHidden());

    window->resize(700, 800);
    page->changeView(MyCalendarView::list1Line);
    page->calendarTransition()->finish();
    settle();
    ScheduleExpandArrow *arrow = page->expandArrow();
    ASSERT_TRUE(arrow->isVisible());
    EXPECT_EQ(arrow->angle(), 90);
    page->changeView(MyCalendarView::listMultiLine);
    QVariantAnimation *turn = arrow->turn();
    EXPECT_EQ(turn->endValue().toDouble(), 270);
    ends(turn, 270);
    EXPECT_EQ(arrow->angle(), 270);
    EXPECT_TRUE(arrow->pointsUp());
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
// its header with week lines and the days that have events; the wide window's menu offers neither
// the work week, the agenda nor the list views, and the work week shows Monday to Friday.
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
    // The whole week shows, without scrolling; its shortest bars keep room for their titles.
    EXPECT_LE(timeline->dates().size() * 1440 * timeline->pixelsPerMinute(), timeline->viewport()->width() + 0.5);
    EXPECT_GE(timeline->barRect(timeline->items().first()).width(), 47.5);
    // Wednesday 14:00, in the empty area under the lanes.
    const QPoint empty(static_cast<int>(std::ceil((3 * 1440 + 14 * 60) * timeline->pixelsPerMinute())) + 1,
        static_cast<int>(ScheduleTimelineView::kHeaderHeight + 120));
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
    // A day the wide window cannot bring to its left edge comes there once the window narrows.
    timeline->scrollToMinute(14 * 1440);
    EXPECT_LT(timeline->horizontalScrollBar()->value() / timeline->pixelsPerMinute(), 14 * 1440);
    window->resize(700, 800);
    settle();
    EXPECT_NEAR(timeline->horizontalScrollBar()->value() / timeline->pixelsPerMinute(), 14 * 1440, 30);
    window->resize(1280, 800);
    settle();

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

    // The desktop's menu offers neither the work week nor the agenda; a stored view still opens.
    const QList<MyCalendarView> menu = page->menuViews();
    EXPECT_FALSE(menu.contains(MyCalendarView::workWeek));
    EXPECT_FALSE(menu.contains(MyCalendarView::schedule));
    EXPECT_FALSE(menu.contains(MyCalendarView::list1Line));
    page->changeView(MyCalendarView::workWeek);
    settle();
    EXPECT_EQ(page->timeSlotView()->dates(),
        (QList<QDate> { QDate(2025, 3, 10), QDate(2025, 3, 11), QDate(2025, 3, 12), QDate(2025, 3, 13),
            QDate(2025, 3, 14) }));

    // A day's timeline opens at its working hours: an all-day event that began off screen shows
    // its title at the view's left edge.
    drive(CoreDataDao::instance().insert(task(QStringLiteral("全天的事"), 2025, 3, 9), true));
    page->changeView(MyCalendarView::timelineDay);
    waitForData();
    timeline->scrollToMinute(8 * 60);
    ASSERT_EQ(timeline->items().size(), 1);
    EXPECT_LT(timeline->barRect(timeline->items().first()).left(), 0);
    EXPECT_EQ(timeline->shownBarRect(timeline->items().first()).left(), 0);
    EXPECT_GT(timeline->shownBarRect(timeline->items().first()).width(), 100);

}

// An event late on the week's last day lies inside the week timeline, drawn at its shortest
// length up to the week's end, with its title's first character shown (a repeating one with its
// repeat mark too), in a narrow, a usual and a wide window.
TEST_F(SchedulePageTest, TimelineWeekShowsTheLastDaysLateEvents)
{
    Todo late = task(QStringLiteral("夜读"), 2025, 3, 15, 23);
    late.timeMinute = 30;
    putTodo(late);
    Todo daily = task(QStringLiteral("复盘"), 2025, 3, 15, 20);
    daily.repeatMode = 1;
    putTodo(daily);
    for (const QSize size : { QSize(800, 600), QSize(1000, 750), QSize(1920, 1080) }) {
        SCOPED_TRACE(size.width());
        window->resize(size);
        SchedulePage *page = openPage(MyCalendarView::timelineWeek);
        ScheduleTimelineView *timeline = page->timelineView();
        ASSERT_EQ(timeline->dates().last(), QDate(2025, 3, 15));
        const QRectF view(timeline->viewport()->rect());
        int seen = 0;
        for (const auto &item : timeline->items()) {
            const MyEvent &e = page->events().at(item.event);
            if (e.startDate() != QDate(2025, 3, 15)) {
                continue;
            }
            ++seen;
            SCOPED_TRACE(e.subject().toStdString());
            const QRectF bar = timeline->barRect(item);
            EXPECT_TRUE(view.contains(bar)) << bar.x() << "+" << bar.width() << " in " << view.width();
            EXPECT_EQ(timeline->shownBarRect(item), bar);
            const QString title = ScheduleTilePainter::shownTitle(bar, e, ScheduleTilePainter::compactSize(),
                MyCalendarView::timelineWeek, Responsive::isLarge(page), ScheduleSetting {});
            EXPECT_TRUE(title.startsWith(e.subject().left(1))) << title.toStdString();
        }
        EXPECT_EQ(seen, 2);
        delete page;
    }
}

// A bar's title too long for it is cut where a line may break, never through a character: with
// an ellipsis on a large window, at its last whole character below that; what shows fits the
// bar's room. In the week and month timelines, in a narrow, the smallest, a usual and a wide
// window.
TEST_F(SchedulePageTest, TimelineTitlesAreCutAtWholeCharacters)
{
    putTodo(task(QStringLiteral("回复客户邮件并附上报价单"), 2025, 3, 11, 10));
    putTodo(task(QStringLiteral("Review the quarterly report"), 2025, 3, 12, 15));
    const QFontMetricsF fm(ToolkitTheme::font(ToolkitTheme::data().labelMedium));
    for (const MyCalendarView view : { MyCalendarView::timelineWeek, MyCalendarView::timelineMonth }) {
        for (const QSize size : { QSize(700, 800), QSize(800, 600), QSize(1000, 750), QSize(1920, 1080) }) {
            SCOPED_TRACE(size.width());
            SCOPED_TRACE(static_cast<int>(view));
            window->resize(size);
            SchedulePage *page = openPage(view);
            ScheduleTimelineView *timeline = page->timelineView();
            timeline->scrollToMinute(8 * 1440);
            const bool large = Responsive::isLarge(page);
            int cut = 0;
            for (const auto &item : timeline->items()) {
                const QRectF bar = timeline->shownBarRect(item);
                if (bar.isEmpty()) {
                    continue;
                }
                const QString subject = page->events().at(item.event).subject();
                SCOPED_TRACE(subject.toStdString());
                double room = 0;
                const QString title = ScheduleTilePainter::shownTitle(bar, page->events().at(item.event),
                    ScheduleTilePainter::compactSize(), view, large, ScheduleSetting {}, false, false, &room);
                EXPECT_LE(fm.horizontalAdvance(title), room + 0.5) << title.toStdString();
                if (title == subject) {
                    continue;
                }
                ++cut;
                if (large) {
                    ASSERT_TRUE(title.endsWith(QChar(0x2026))) << title.toStdString();
                    EXPECT_TRUE(subject.startsWith(title.chopped(1))) << title.toStdString();
                } else {
                    EXPECT_TRUE(subject.startsWith(title)) << title.toStdString();
                    EXPECT_FALSE(title.isEmpty());
                }
            }
            EXPECT_GE(cut, 2) << "no long title was cut";
            delete page;
        }
    }
}

// A month timeline's bar too short for both its title and its time keeps the title's first two
// characters: the time yields to them (at 1920 px the bar read 「…」 and 「10:00」; from 1000 to
// 1600 px it reads 「回复客…」 alone), and shows again on a bar with room for both.
TEST_F(SchedulePageTest, TimelineTimeYieldsToTheTitlesFirstCharacters)
{
    const QString subject = QStringLiteral("回复客户邮件并安排下周的评审会议");
    putTodo(task(subject, 2025, 3, 11, 10));
    const struct
    {
        QSize size;
        // Added to the bar's width as the window shows it.
        double wider;
        QString time;
    } rows[] = {
        { QSize(1000, 750), 0, {} },
        { QSize(1280, 800), 0, {} },
        { QSize(1600, 900), 0, {} },
        { QSize(1920, 1080), 0, {} },
        { QSize(1920, 1080), 10, QStringLiteral("10:00") },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::Message() << row.size.width() << " px, the bar " << row.wider << " wider");
        window->resize(row.size);
        SchedulePage *page = openPage(MyCalendarView::timelineMonth);
        ScheduleTimelineView *timeline = page->timelineView();
        timeline->scrollToMinute(8 * 1440);
        ASSERT_EQ(timeline->items().size(), 1);
        const auto &item = timeline->items().first();
        const QRectF bar = timeline->shownBarRect(item).adjusted(0, 0, row.wider, 0);
        ASSERT_GT(bar.width(), row.wider);
        QString time;
        const QString title = ScheduleTilePainter::shownTitle(bar, page->events().at(item.event),
            ScheduleTilePainter::compactSize(), MyCalendarView::timelineMonth, Responsive::isLarge(page),
            ScheduleSetting {}, false, false, nullptr, &time);
        EXPECT_TRUE(title.startsWith(subject.left(2))) << title.toStdString() << " beside " << time.toStdString();
        EXPECT_EQ(time.toStdString(), row.time.toStdString()) << title.toStdString();
        delete page;
    }
}

// The week timeline's day headings read whole in a narrow, the smallest, a usual and a wide
// window: each day has one, and none runs into its day's edges or the view's.
TEST_F(SchedulePageTest, TimelineWeekHeadingsReadWhole)
{
    for (const QSize size : { QSize(700, 800), QSize(800, 600), QSize(1000, 750), QSize(1920, 1080) }) {
        SCOPED_TRACE(size.width());
        window->resize(size);
        SchedulePage *page = openPage(MyCalendarView::timelineWeek);
        ScheduleTimelineView *timeline = page->timelineView();
        // The headings' line, above the hours.
        const QImage line
            = timeline->viewport()->grab(QRect(0, 4, timeline->viewport()->width(), 26)).toImage();
        const QRgb header = ToolkitTheme::color(ToolkitTheme::scheme().surfaceContainerLow).rgb();
        const auto inked = [&](int x) {
            for (int y = 0; y < line.height(); ++y) {
                if (line.pixel(x, y) != header) {
                    return true;
                }
            }
            return false;
        };
        const double dayWidth = 1440 * timeline->pixelsPerMinute();
        for (int day = 0; day < 7; ++day) {
            const int from = static_cast<int>(std::round(day * dayWidth));
            const int to = std::min(line.width(), static_cast<int>(std::round((day + 1) * dayWidth)));
            bool shown = false;
            for (int x = from + 2; x < to - 2; ++x) {
                shown = shown || inked(x);
            }
            EXPECT_TRUE(shown) << "day " << day;
            for (int x : { from, from + 1, to - 2, to - 1 }) {
                EXPECT_FALSE(inked(x)) << "day " << day << "'s heading reaches its edge at x = " << x;
            }
        }
        delete page;
    }
}

// Today's heading stands out from the other days' in the grid week and the week timeline, in
// every theme, light and dark: on a mark 3:1 apart from the headings' surface, its text at 4.5:1
// on the mark.
TEST_F(SchedulePageTest, TodayHeadingStandsOutInEveryTheme)
{
    // The colour shown most in a box: the surface under a heading's text.
    const auto under = [](const QImage &image, const QRect &box) {
        QHash<QRgb, int> counts;
        for (int y = box.top(); y <= box.bottom(); ++y) {
            for (int x = box.left(); x <= box.right(); ++x) {
                ++counts[image.pixel(x, y)];
            }
        }
        QRgb most = 0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            if (it.value() > counts.value(most)) {
                most = it.key();
            }
        }
        return most;
    };
    SchedulePage *page = openPage(MyCalendarView::gridWeek);
    for (MyCalendarView view : { MyCalendarView::gridWeek, MyCalendarView::timelineWeek }) {
        page->changeView(view);
        page->calendarTransition()->finish();
        settle();
        // The headings of today (Sunday, the week's first day) and of Monday, and a box on the
        // first characters of each.
        QWidget *painted = view == MyCalendarView::gridWeek ? static_cast<QWidget *>(page->gridWeek())
                                                            : page->timelineView()->viewport();
        QRect strip;
        QRect todayBox;
        QRect mondayBox;
        if (view == MyCalendarView::gridWeek) {
            const QRect sunday = page->gridWeek()->titleRect(0).toRect();
            const QRect monday = page->gridWeek()->titleRect(1).toRect();
            strip = sunday.united(monday);
            const int mid = sunday.center().y() - strip.top();
            todayBox = QRect(sunday.left() - strip.left() + 12, mid - 6, 36, 12);
            mondayBox = QRect(monday.left() - strip.left() + 12, mid - 6, 36, 12);
        } else {
            const int day = static_cast<int>(1440 * page->timelineView()->pixelsPerMinute());
            strip = QRect(0, 0, painted->width(), static_cast<int>(ScheduleTimelineView::kHeaderHeight));
            todayBox = QRect(12, 11, 36, 12);
            mondayBox = QRect(day + 12, 11, 36, 12);
        }
        for (int theme = 0; theme < 14; ++theme) {
            for (bool dark : { false, true }) {
                SCOPED_TRACE(testing::Message()
                    << static_cast<int>(view) << " theme " << theme << (dark ? " dark" : " light"));
                ToolkitTheme::setDataForTests(
                    ThemeInfoNotifier::buildThemeData(ThemeInfo { dark ? 2 : 1, theme }, dark));
                const QImage image = painted->grab(strip).toImage();
                const QRgb todayUnder = under(image, todayBox);
                EXPECT_GE(contrastRatio(todayUnder, under(image, mondayBox)), 3.0);
                EXPECT_GE(glyphContrast(image, todayBox, QColor(todayUnder)), 4.5);
            }
        }
        ToolkitTheme::setDataForTests(std::nullopt);
    }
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

// After each kind of edit (a title, a date, a repeat rule, a completion, a deletion, a new task)
// and each change of what an expansion reads besides the task (the week start, the holiday
// calendar, the theme colour), the page's events equal the full expansion of the whole list read
// anew, though the schedule reads and expands only the tasks that changed.
TEST_F(SchedulePageTest, EventsAfterEditsEqualTheFullExpansion)
{
    const auto describe = [](const MyEventList &events) {
        QStringList out;
        for (const MyEvent &e : events) {
            out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                       .arg(e.id(), e.subject())
                       .arg(e.startTime)
                       .arg(e.endTime)
                       .arg(e.isAllDay)
                       .arg(e.isRepeatCopy)
                       .arg(e.color.name(QColor::HexArgb));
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
    // Every other Sunday from a Saturday: which Sundays depends on the week start.
    Todo fortnightly = task(QStringLiteral("双周日"), 2025, 3, 1, 20);
    fortnightly.repeatMode = 2;
    fortnightly.repeatPeriod = 2;
    fortnightly.selectedWeeks = QStringLiteral("[7]");
    putTodo(fortnightly);
    putTodo(dailySkippingHolidays(5));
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
        [&] { globalProviderContainer().read(scheduleSettingProvider).saveStartFrom(1); },
        [&] {
            ChineseHolidayState holidays;
            holidays.holidays = { 20250312 };
            globalProviderContainer().read(chineseHolidayProvider).set(holidays);
        },
        [&] { drive(globalProviderContainer().read(themeInfoProvider).setThemeIndex(3)); },
    };
    for (qsizetype i = 0; i < edits.size(); ++i) {
        edits[i]();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return describe(page->events()) == describe(fullExpansion()); }, 10000))
            << "edit " << i << "\n"
            << describe(page->events()) << "\n-- should be --\n"
            << describe(fullExpansion());
    }
}

// One selected day, whatever sets it (the title's date picker, today): the list views list it and
// a new task starts on it; the month view, a newly shown period, marks no day. A picked month
// selects no day, and the date the page gave the new task goes with it.
TEST_F(SchedulePageTest, OneSelectedDayDrivesTheGridTheListAndTheNewTask)
{
    const auto pendingDate = [this] {
        return QDate(static_cast<int>(entry().dateYear), static_cast<int>(entry().dateMonth),
            static_cast<int>(entry().dateDay));
    };
    const auto finishViewChange = [](SchedulePage *page) {
        page->calendarTransition()->finish();
        settle();
    };
    SchedulePage *page = openPage(MyCalendarView::day);
    page->pickDate(QDate(2027, 10, 13));
    settle();
    EXPECT_EQ(running().value().selectedDate.date(), QDate(2027, 10, 13));
    EXPECT_EQ(page->timeSlotView()->dates(), QList<QDate> { QDate(2027, 10, 13) });
    EXPECT_EQ(pendingDate(), QDate(2027, 10, 13));

    page->changeView(MyCalendarView::month);
    finishViewChange(page);
    EXPECT_FALSE(page->monthView()->state().selectedDate.isValid());
    EXPECT_EQ(running().value().selectedDate.date(), QDate(2027, 10, 13));
    EXPECT_EQ(pendingDate(), QDate(2027, 10, 13));
    page->pickDate(QDate(2027, 6, 1));
    settle();
    EXPECT_EQ(page->titleText(), QStringLiteral("2027年6月"));
    EXPECT_FALSE(page->monthView()->state().selectedDate.isValid());
    EXPECT_FALSE(pendingDate().isValid());

    page->changeView(MyCalendarView::list2Line);
    finishViewChange(page);
    page->pickDate(QDate(2027, 1, 8));
    settle();
    EXPECT_EQ(page->monthView()->state().selectedDate, QDate(2027, 1, 8));
    EXPECT_EQ(page->dayList()->emptyTitle(), QStringLiteral("2027年1月8日 没有日程"));
    EXPECT_EQ(pendingDate(), QDate(2027, 1, 8));

    page->goToday();
    settle();
    EXPECT_EQ(page->monthView()->state().selectedDate, QDate(2025, 3, 9));
    EXPECT_EQ(page->dayList()->emptyTitle(), QStringLiteral("3月9日（今天） 没有日程"));
    EXPECT_EQ(pendingDate(), QDate(2025, 3, 9));
}

// The title's date picker tells today from the shown day: the shown day on the selected day's
// fill, today on its own mark a tone apart.
TEST_F(SchedulePageTest, DatePickerMarksTodayApartFromTheShownDay)
{
    SchedulePage *page = openPage(MyCalendarView::day);
    page->pickDate(QDate(2025, 3, 12));
    settle();
    QTest::mouseClick(page->findChild<QWidget *>(QStringLiteral("schedule_title")), Qt::LeftButton);
    settle();
    auto *picker = window->findChild<DateRangePicker *>(QStringLiteral("datePicker"));
    ASSERT_NE(picker, nullptr);
    const QImage drawn = picker->grab().toImage();
    const QColor surface = drawn.pixelColor(2, drawn.height() - 2);
    // The fill of a day's cell: its most common colour besides the dialog's surface.
    const auto fillOf = [&](const QDate &date) {
        QMap<QRgb, int> counts;
        const QRect cell = picker->cellFor(date)->geometry();
        for (int y = cell.top(); y <= cell.bottom(); ++y) {
            for (int x = cell.left(); x <= cell.right(); ++x) {
                const QRgb c = drawn.pixel(x, y);
                if (c != surface.rgb()) {
                    ++counts[c];
                }
            }
        }
        QRgb most = 0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            if (it.value() > counts.value(most)) {
                most = it.key();
            }
        }
        return QColor(most);
    };
    const ColorScheme &scheme = ToolkitTheme::scheme();
    EXPECT_EQ(fillOf(QDate(2025, 3, 12)), ToolkitTheme::color(scheme.primary));
    EXPECT_EQ(fillOf(QDate(2025, 3, 9)), ToolkitTheme::color(ReadableColors::of(scheme).today));
    EXPECT_NE(fillOf(QDate(2025, 3, 9)), fillOf(QDate(2025, 3, 12)));
    pressEscape();
}

// The page asks for the holiday calendar when it is first built; what arrives repaints the month
// cells (their 休/班 marks) and takes the holidays out of a repeat that skips them.
TEST_F(SchedulePageTest, HolidayCalendarComesToThePage)
{
    for (const QString &key : { ChineseHolidayNotifier::kLastFetchDayKey, ChineseHolidayNotifier::kLastFailDayKey,
             ChineseHolidayNotifier::kHolidaysJsonKey, ChineseHolidayNotifier::kWorkdaysJsonKey }) {
        drive(SpUtil::remove(key));
    }
    CountingHolidayFetcher fetcher;
    ChineseHolidayData data;
    data.holidays = { { QStringLiteral("2025-03-12"), QStringLiteral("测试") } };
    fetcher.reply = { 200, QStringLiteral("ok"), data };
    HolidayFetcher::install(&fetcher);
    putTodo(dailySkippingHolidays(4));

    SchedulePage *page = openPage(MyCalendarView::month);
    const auto days = [page] {
        QList<QDate> out;
        for (const MyEvent &e : page->events()) {
            out << e.startDate();
        }
        return out;
    };
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return days() == QList<QDate> { QDate(2025, 3, 10), QDate(2025, 3, 11), QDate(2025, 3, 13), QDate(2025, 3, 14) };
        },
        10000))
        << fetcher.calls;
    EXPECT_EQ(fetcher.calls, 1);
    HolidayFetcher::install(nullptr);

    // Cells repaint when the holiday calendar changes, with nothing else changed.
    settle();
    const int paints = page->monthView()->paints();
    ChineseHolidayState more = globalProviderContainer().read(chineseHolidayProvider).value();
    more.workdays.insert(20250315);
    globalProviderContainer().read(chineseHolidayProvider).set(more);
    EXPECT_TRUE(QTest::qWaitFor([&] { return page->monthView()->paints() > paints; }, 5000));
}

// A grid-week card and the day page list a day's events in the event list's order, whatever the
// sort mode: a daily task begun on the 1st keeps its series' place before the day's own tasks
// (14:00 before 07:30), and the title order of the selected day's list does not reorder a card.
TEST_F(SchedulePageTest, DayListsOrder)
{
    Todo daily = task(QStringLiteral("下午茶"), 2025, 3, 1, 14);
    daily.repeatMode = 1;
    putTodo(daily);
    putTodo(task(QStringLiteral("全天"), 2025, 3, 12));
    putTodo(task(QStringLiteral("上午会"), 2025, 3, 12, 10));
    Todo early = task(QStringLiteral("早起"), 2025, 3, 12, 7);
    early.timeMinute = 30;
    putTodo(early);

    SchedulePage *page = openPage(MyCalendarView::gridWeek);
    const auto subjects = [page](const QList<int> &indices) {
        QStringList out;
        for (int e : indices) {
            out << page->events().at(e).subject();
        }
        return out.join(u',').toStdString();
    };
    const auto scheduled = [page] {
        QStringList out;
        for (const MyEvent &e : page->events()) {
            if (e.startDate() == QDate(2025, 3, 12)) {
                out << e.subject();
            }
        }
        return out.join(u',').toStdString();
    };
    // The time and title modes both read the tasks in time order; the creation order by the
    // list's own order (no creation times here, so the rows' ids).
    const std::pair<ScheduleEventSortMode, const char *> modes[] = {
        { ScheduleEventSortMode::time, "下午茶,全天,早起,上午会" },
        { ScheduleEventSortMode::titleAz, "下午茶,全天,早起,上午会" },
        { ScheduleEventSortMode::createTimeDesc, "早起,上午会,全天,下午茶" },
    };
    auto &settings = globalProviderContainer().read(scheduleSettingProvider);
    for (const auto &[mode, expected] : modes) {
        SCOPED_TRACE(static_cast<int>(mode));
        settings.saveOrderType(static_cast<qint64>(mode));
        waitForData();
        EXPECT_EQ(scheduled(), expected);
        EXPECT_EQ(subjects(page->gridWeek()->eventsOfDay(3)), expected);
    }

    auto *day = new DateDetailPage(QDate(2025, 3, 12), window);
    waitForData();
    QStringList listed;
    for (const MyEvent &e : day->events()) {
        listed << e.subject();
    }
    EXPECT_EQ(listed.join(u',').toStdString(), scheduled());
    delete day;
}

// A grid-week card whose events do not fit scrolls them (the wheel moves the card under the
// pointer) instead of hiding the rest; a click on a row scrolled into view opens its task.
TEST_F(SchedulePageTest, GridWeekCardScrollsItsRows)
{
    for (int i = 0; i < 12; ++i) {
        putTodo(task(QStringLiteral("事项%1").arg(i, 2, 10, QLatin1Char('0')), 2025, 3, 12, 8 + i));
    }
    SchedulePage *page = openPage(MyCalendarView::gridWeek);
    GridWeekWidget *grid = page->gridWeek();
    ScheduleEventList *rows = grid->dayRows(3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows->events().size() == 12; }, 10000));
    grid->grab();
    QWidget *viewport = rows->rowsView()->viewport();
    const auto shown = [&](int row) {
        const QRect r(viewport->mapTo(rows->viewport(), rows->rowRect(row).topLeft()), rows->rowRect(row).size());
        return rows->viewport()->rect().contains(r);
    };
    EXPECT_TRUE(shown(0));
    EXPECT_FALSE(shown(11)) << "the card is expected to be too short for 12 rows";

    const QPoint inCard = rows->viewport()->rect().center();
    for (int notch = 0; notch < 10; ++notch) {
        QWheelEvent wheel(inCard, rows->viewport()->mapToGlobal(inCard), QPoint(), QPoint(0, -120), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(rows->viewport(), &wheel);
    }
    EXPECT_GT(rows->verticalScrollBar()->value(), 0);
    EXPECT_EQ(grid->dayRows(2)->verticalScrollBar()->value(), 0);
    EXPECT_TRUE(shown(11));
    EXPECT_FALSE(shown(0));

    QTest::mouseClick(viewport, Qt::LeftButton, {}, rows->rowRect(11).center() + QPoint(40, 0));
    EXPECT_EQ(globalProviderContainer().read(currentTodoIndexIdProvider).value(), rows->events().at(11).id());
    for (int i = 0; i < 5 && top(); ++i) {
        pressEscape();
    }
}

// A press is matched against the events as they are now, not as the last paint saw them: after
// the list changed and before the next paint, the place of a tile finds the event shown there in
// the new list. (The grid week's rows are list rows, which follow their model.)
TEST_F(SchedulePageTest, PressesMeetTheCurrentEvents)
{
    putTodo(task(QStringLiteral("周三"), 2025, 3, 12, 9));
    SchedulePage *page = openPage(MyCalendarView::month);
    ScheduleMonthView *month = page->monthView();
    month->grab();
    const QRectF wednesday = month->cellRect(17); // the grid starts on Sunday 23 February
    const QPointF tile(wednesday.center().x(), wednesday.top() + 38 + 8);
    ASSERT_EQ(month->eventAt(tile), 0);

    // The same task now second in the list, behind another day's.
    MyEventList moved = page->events();
    Todo other = task(QStringLiteral("周五"), 2025, 3, 14, 9);
    moved.prepend(MyEvent { toLocalMinutes(QDate(2025, 3, 14), 540), toLocalMinutes(QDate(2025, 3, 14), 570), false,
        QColor(Qt::red), false, std::make_shared<const TodoWithCategory>(TodoWithCategory { other }) });
    const CalendarLayout::DateIndex index = CalendarLayout::indexByDate(moved);
    month->setEvents(&moved, &index);
    EXPECT_EQ(month->eventAt(tile), 1);

    month->setEvents(&page->events(), &page->eventIndex());
}
