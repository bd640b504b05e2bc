/*
 * Walks one window through a single journey in which each step starts from the state the last one
 * left. Input goes through the X server, so its effect arrives later and the test waits for it
 * before acting again. Results are read from three places: the pending entry held by the provider,
 * the events the page and its grid list, and finally the screen's pixels.
 */
#include "RealWindow.h"

#include "core/base/ProviderContainer.h"
#include "core/entry/InputtingCoreDataNotifier.h"
#include "core/schedule/MyEvent.h"
#include "ui/entry/EntryPanelTextField.h"
#include "ui/entry/MyInputWidget.h"
#include "ui/schedule/GridWeekWidget.h"
#include "ui/schedule/SchedulePage.h"
#include "ui/schedule/ScheduleTimeSlotView.h"
#include "ui/shell/MainWindow.h"

#include <QToolButton>

#include <algorithm>

#include <gtest/gtest.h>

using namespace tarnwick;
using namespace tarnwick::test;

// The calendar page opens in the grid week: its title bar's add opens the entry panel without a
// date, and a card's own add makes a task on the card's day. The view menu then switches to the
// week view; a click on a day's title there picks the day, and a task added next lands on that
// day and shows in the week view.
TEST(ScheduleJourney, GridWeekAndWeekViewAddTasks)
{
    MainWindow *window = startWindow({ .returning = true });
    if (!window) {
        GTEST_SKIP() << kOwnProcess;
    }
    // With `returning` set the workspace is expected at once, so this call serves as the wait for
    // it and clicks nothing.
    ASSERT_NE(passWelcomePages(window), nullptr);
    auto *calendarButton = findShown<QToolButton>(window, QStringLiteral("index_side_nav_calendar_button"));
    ASSERT_NE(calendarButton, nullptr);
    click(calendarButton);
    SchedulePage *page = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (page = findShown<SchedulePage>(window)) != nullptr; }))
        << "the calendar page did not open";

    GridWeekWidget *grid = page->gridWeek();
    ASSERT_TRUE(waitUntil([&] { return grid->isVisible(); })) << "the grid week did not show";
    // Year, month and day of 0 form no calendar date, so an entry without a date comes back as an
    // invalid QDate.
    const auto entryDate = [] {
        const Todo &pending = globalProviderContainer().read(inputtingCoreDataProvider).value();
        return QDate(static_cast<int>(pending.dateYear), static_cast<int>(pending.dateMonth),
            static_cast<int>(pending.dateDay));
    };
    click(findShown<QWidget>(page, QStringLiteral("schedule_添加")));
    ASSERT_TRUE(waitUntil([&] { return findShown<MyInputWidget>(window) != nullptr; }))
        << "the title bar's add did not open the entry panel";
    EXPECT_FALSE(entryDate().isValid()) << entryDate().toString(Qt::ISODate).toStdString();
    pressKeys({ QStringLiteral("Escape") });
    // The next wait looks for any shown panel, so this one has to be gone first.
    ASSERT_TRUE(waitUntil([&] { return !findShown<MyInputWidget>(window); }));

    // Index 2 is the third day: a week starting on 1 June gives 3 June. The add button and the
    // day's event list below use the same index.
    const QDate cardDay = grid->weekStart().addDays(2);
    click(grid, grid->addButtonRect(2).center().toPoint());
    MyInputWidget *panel = nullptr;
    // Keys go to whatever has the focus, so typing must not start before the title has it.
    ASSERT_TRUE(waitUntil([&] {
        return (panel = findShown<MyInputWidget>(window)) && panel->titleField()->hasFocus();
    })) << "the card's add did not open the entry panel";
    EXPECT_EQ(entryDate(), cardDay);
    typeText(QStringLiteral("Card plan wk9"));
    // The marker ends the typed text, so once it shows the last keys have arrived and sending cuts
    // nothing off.
    ASSERT_TRUE(
        waitUntil([&] { return panel->titleField()->toPlainText().contains(QStringLiteral("wk9")); }));
    click(panel->sendButton());
    // The grid lists a day's events as indexes into the page's events, hence the lookup by
    // `at(e)`.
    ASSERT_TRUE(waitUntil([&] {
        const QList<int> listed = grid->eventsOfDay(2);
        return std::any_of(listed.cbegin(), listed.cend(),
            [&](int e) { return page->events().at(e).subject().contains(QStringLiteral("wk9")); });
    })) << "the card's task is not on the card's day";
    ASSERT_TRUE(waitUntil([&] { return !findShown<MyInputWidget>(window); }));

    auto *menuButton = findShown<QWidget>(page, QStringLiteral("schedule_切换视图"));
    ASSERT_NE(menuButton, nullptr);
    click(menuButton);
    QAction *week = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        return (week = shownMenuAction(window, QStringLiteral("周视图"))) != nullptr;
    })) << "the view menu did not open with 周视图";
    clickMenuAction(week);
    ScheduleTimeSlotView *weekView = page->timeSlotView();
    // Seven dates also keep the index 4 used next within range.
    ASSERT_TRUE(waitUntil([&] { return weekView->isVisible() && weekView->dates().size() == 7; }))
        << "the week view did not show";

    // The fifth day of the shown week.
    const QDate day = weekView->dates().at(4);
    click(weekView->header(), weekView->dayTitleRect(4).center());
    ASSERT_TRUE(waitUntil([&] { return weekView->header()->isVisible(); }));
    ASSERT_TRUE(sendThroughEntryPanel(window, findShown<QWidget>(page, QStringLiteral("schedule_添加")),
        QStringLiteral("Review the plan wk8")));
    QDate addedOn;
    // `addedOn` stays invalid until a match is found. Events of every day are searched, so a task
    // on the wrong day fails the comparison below with its actual date instead of timing out here.
    ASSERT_TRUE(waitUntil([&] {
        for (const MyEvent &e : page->events()) {
            if (e.subject().contains(QStringLiteral("wk8"))) {
                addedOn = e.startDate();
            }
        }
        return addedOn.isValid();
    })) << "the new task is not among the calendar's events";
    EXPECT_EQ(addedOn, day) << addedOn.toString(Qt::ISODate).toStdString();
    ASSERT_TRUE(waitUntil([&] { return !findShown<MyInputWidget>(window); }));
    EXPECT_TRUE(weekView->isVisible());
    // The picture comes from the screen, so a panel still open over the header would be in it. It
    // is saved only when the check fails.
    const ColourCensus seen = censusOncePainted(globalRect(weekView->header()));
    EXPECT_FALSE(isFlat(seen))
        << keepPicture(seen.image, QStringLiteral("schedule-week-header")).toStdString();
}
