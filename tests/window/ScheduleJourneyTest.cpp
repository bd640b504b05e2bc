#include "RealWindow.h"

#include "core/schedule/MyEvent.h"
#include "ui/entry/EntryPanelTextField.h"
#include "ui/entry/MyInputWidget.h"
#include "ui/schedule/SchedulePage.h"
#include "ui/schedule/ScheduleTimeSlotView.h"
#include "ui/shell/MainWindow.h"

#include <QToolButton>
#include <gtest/gtest.h>

using namespace tarnwick;
using namespace tarnwick::test;

// On the calendar page the view menu switches to the week view; a click on a day's title there
// picks the day, and a task added next lands on that day and shows in the week view.
TEST(ScheduleJourney, WeekViewDayAndAddTask)
{
    MainWindow *window = startWindow({ .returning = true });
    if (!window) {
        GTEST_SKIP() << kOwnProcess;
    }
    ASSERT_NE(passWelcomePages(window), nullptr);
    auto *calendarButton = findShown<QToolButton>(window, QStringLiteral("index_side_nav_calendar_button"));
    ASSERT_NE(calendarButton, nullptr);
    click(calendarButton);
    SchedulePage *page = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (page = findShown<SchedulePage>(window)) != nullptr; }))
        << "the calendar page did not open";

    auto *menuButton = findShown<QWidget>(page, QStringLiteral("schedule_切换视图"));
    ASSERT_NE(menuButton, nullptr);
    click(menuButton);
    QAction *week = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        return (week = shownMenuAction(window, QStringLiteral("周视图"))) != nullptr;
    })) << "the view menu did not open with 周视图";
    clickMenuAction(week);
    ScheduleTimeSlotView *weekView = page->timeSlotView();
    ASSERT_TRUE(waitUntil([&] { return weekView->isVisible() && weekView->dates().size() == 7; }))
        << "the week view did not show";

    // The fifth day of the shown week.
    const QDate day = weekView->dates().at(4);
    click(weekView->header(), weekView->dayTitleRect(4).center());
    ASSERT_TRUE(waitUntil([&] { return weekView->header()->isVisible(); }));
    ASSERT_TRUE(sendThroughEntryPanel(window, findShown<QWidget>(page, QStringLiteral("schedule_添加")),
        QStringLiteral("Review the plan wk8")));
    QDate addedOn;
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
    const ColourCensus seen = censusOncePainted(globalRect(weekView->header()));
    EXPECT_FALSE(isFlat(seen))
        << keepPicture(seen.image, QStringLiteral("schedule-week-header")).toStdString();
}
