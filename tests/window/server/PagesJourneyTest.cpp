/*
 * Takes one signed-in user through three pages: the focus statistics, a week's summary and a
 * task's history. Data comes from two sides, since the focus period is put on the server as if
 * from a phone and must come down to the window, while the summary and the task are made here. The
 * parts share one window and one fresh user, so the summary page must be closed before the next
 * part clicks the side rail. For each part the test waits for the data first, then checks that the
 * screen area is not one flat colour.
 */
#include "../RealWindow.h"
#include "WindowServerSupport.h"

#include "core/base/Clock.h"
#include "core/model/Todo.h"
#include "core/tasks/CoreDataOperations.h"
#include "ui/detail/TodoHistoryListView.h"
#include "ui/detail/RichTextEdit.h"
#include "ui/focus/StatisticsBarChart.h"
#include "ui/focus/StatisticsSettingPage.h"
#include "ui/schedule/GridWeekWidget.h"
#include "ui/schedule/SchedulePage.h"
#include "ui/schedule/WeekSummaryCell.h"
#include "ui/schedule/WeekSummaryDetailPage.h"
#include "ui/shell/MainWindow.h"

#include <QAbstractButton>
#include <QCoroTask>
#include <QJsonArray>
#include <QLabel>
#include <gtest/gtest.h>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

// The visible labels under `root` whose text contains `part`.
bool showsText(const QWidget *root, const QString &part)
{
    // Hidden labels are passed over, since findChildren() also returns those of pages that are
    // built but not shown.
    for (const QLabel *label : root->findChildren<QLabel *>()) {
        if (label->isVisible() && label->text().contains(part)) {
            return true;
        }
    }
    return false;
}

} // namespace

// Signed in, the user opens the focus statistics from the side rail and reads the focus recorded
// on another device; writes this week's summary from the calendar's grid week and finds it in the
// week's card; and reads the two versions of a task it edited in the task's history.
TEST(PagesJourney, StatisticsWeekSummaryAndTaskHistory)
{
    ASSERT_FALSE(windowServerBase().isEmpty()) << "the test server is not running (TARNWICK_TEST_SERVER_STATE)";
    const qint64 userId = freshServerUserId();
    MainWindow *window = signedInWindow(userId, QStringLiteral("pages"), QStringLiteral("页面"));
    if (!window) {
        GTEST_SKIP() << kOwnProcess;
    }

    // The statistics count a focus period the user's phone uploaded.
    const qint64 end = Clock::instance().nowMs();
    // The times agree with each other: 1500 seconds are 25 minutes, and the start lies 1500 * 1000
    // milliseconds before the end. Ending now puts the period in the current statistics.
    const QJsonObject focus { { "entity_type", "tomato" }, { "action", "upsert" },
        { "mutation_id", QStringLiteral("phone:focus:%1").arg(userId) },
        { "payload",
            QJsonObject { { "tomatoIndexId", QStringLiteral("focus-%1").arg(userId) }, { "tomatoType", 1 },
                { "completeType", 1 }, { "focusLength", 1500 }, { "startTime", end - 1500 * 1000 },
                { "endTime", end } } } };
    // Sent under the device id "phone", so the period is not in this window's own data and has to
    // arrive by sync.
    windowServerCall(QStringLiteral("/__test/sync/apply"),
        { { "userId", userId }, { "deviceId", "phone" }, { "mutations", QJsonArray { focus } } });
    auto *statsButton = findShown<QWidget>(window, QStringLiteral("index_side_nav_stats_button"));
    ASSERT_NE(statsButton, nullptr);
    click(statsButton);
    StatisticsSettingPage *stats = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            // The page is looked up on every poll, and its data may still be absent when it first
            // shows, so both are tested before the count is read. The count can be exactly 1
            // because the user is new.
            stats = findShown<StatisticsSettingPage>(window);
            return stats && stats->state().statisticsData
                && stats->state().statisticsData->totalFocusDict.totalFocusTimes == 1;
        },
        30000))
        << "the statistics never counted the focus period: "
        << qPrintable(keepPicture(grabScreen(globalRect(window)), QStringLiteral("statistics")));
    EXPECT_TRUE(waitUntil([&] { return showsText(stats, QStringLiteral("专注次数")); }));
    EXPECT_FALSE(isFlat(census(grabSteadyScreen(globalRect(stats->hourChart())))));

    // The week's summary, written on its page from the grid week's summary card.
    auto *calendarButton = findShown<QWidget>(window, QStringLiteral("index_side_nav_calendar_button"));
    ASSERT_NE(calendarButton, nullptr);
    click(calendarButton);
    GridWeekWidget *grid = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (grid = findShown<GridWeekWidget>(window)) != nullptr; }))
        << "the calendar did not open on the grid week";
    // The button's rectangle has fractional coordinates, so its centre is rounded to a whole pixel
    // inside the grid.
    click(grid, grid->addButtonRect(7).center().toPoint());
    WeekSummaryDetailPage *summary = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        summary = findShown<WeekSummaryDetailPage>(window);
        // Being shown is not enough: text typed before the page has loaded could be lost when the
        // stored summary is filled in.
        return summary && summary->isLoaded();
    })) << "the week summary page did not open";
    click(summary->editor());
    // Typed keys go to the widget with the focus, so typing must wait for it.
    ASSERT_TRUE(waitUntil([&] { return summary->editor()->hasFocus(); })) << "the editor took no focus";
    typeText(QStringLiteral("Shipped the plan"));
    // Saved as typed: the week's card behind the page previews it.
    EXPECT_TRUE(waitUntil([&] { return grid->summaryCell()->shownText() == QStringLiteral("Shipped the plan"); }))
        << qPrintable(grid->summaryCell()->shownText()) << " "
        << qPrintable(keepPicture(grabScreen(globalRect(window)), QStringLiteral("week-summary")));
    pressKeys({ QStringLiteral("Escape") });
    // The card lies behind the page, so its pixels can only be judged once the page is gone.
    ASSERT_TRUE(waitUntil([&] { return !findShown<WeekSummaryDetailPage>(window); }))
        << "the week summary page stayed open";
    EXPECT_FALSE(isFlat(census(grabSteadyScreen(globalRect(grid->summaryCell())))));

    // A task created and then renamed here: its history lists both versions.
    const QString id = QStringLiteral("history-%1").arg(userId);
    QCoro::waitFor(coreDataOperations().add(Todo { .todoIndexId = id, .title = QStringLiteral("初版"), .type = 1 }));
    // The first title must be on the server before the rename. Otherwise both changes might go up
    // as one, and there would be no second version to list.
    ASSERT_TRUE(waitUntil([&] { return !serverTodo(userId, id).isEmpty(); }, 30000)) << "the task never went up";
    // The stored task is read back so that the update keeps its other fields. If it were not
    // found, the empty task would carry no id and the wait for the new title would fail.
    Todo renamed = QCoro::waitFor(coreDataOperations().queryCoreDataWithIndexId(id)).value_or(Todo {});
    renamed.title = QStringLiteral("改过的标题");
    QCoro::waitFor(coreDataOperations().update(renamed));
    ASSERT_TRUE(waitUntil(
        [&] { return serverTodo(userId, id).value(QStringLiteral("title")).toString() == renamed.title; }, 30000))
        << "the rename never went up";
    auto *taskButton = findShown<QWidget>(window, QStringLiteral("index_side_nav_task_button"));
    ASSERT_NE(taskButton, nullptr);
    click(taskButton);
    // Nothing here checks which task was opened. The wait for two versions does that, as the
    // renamed task is the one with a v2.
    ASSERT_NE(openFirstTask(window), nullptr);
    QAbstractButton *historyButton = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        return (historyButton = findShown<QAbstractButton>(window, QStringLiteral("change_history"))) != nullptr;
    }));
    click(historyButton);
    TodoHistoryListView *history = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            history = findShown<TodoHistoryListView>(window);
            // The space and dot after the number belong to the match: "v1" alone would also be
            // found in "v10 · ".
            return history && showsText(history, QStringLiteral("v1 · ")) && showsText(history, QStringLiteral("v2 · "));
        },
        30000))
        << "the history never listed both versions: "
        << qPrintable(keepPicture(grabScreen(globalRect(window)), QStringLiteral("task-history")));
    EXPECT_FALSE(isFlat(census(grabSteadyScreen(globalRect(history)))));
    // Escape is sent after the pixels are read, because it closes the list being checked.
    pressKeys({ QStringLiteral("Escape") });
    EXPECT_TRUE(waitUntil([&] { return !findShown<TodoHistoryListView>(window); })) << "the history stayed open";
}
