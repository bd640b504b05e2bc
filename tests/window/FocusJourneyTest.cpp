/*
 * Drives the focus page by clicks in a real window. The first test goes from a new task through
 * its detail and sheet to a running period, and compares what the page shows with the timer and
 * the current task id held in the global provider container. The second opens the page from the
 * side navigation, without starting a period, and shrinks the window in two steps, using the
 * ring's size in the large window as the measure.
 */
#include "RealWindow.h"

#include "core/base/ProviderContainer.h"
#include "core/focus/CurrentFocusTodoNotifier.h"
#include "core/focus/TomatoController.h"
#include "core/lists/TaskListModel.h"
#include "ui/detail/TaskDetailPage.h"
#include "ui/entry/EntryPanelTextField.h"
#include "ui/entry/MyInputWidget.h"
#include "ui/focus/CircleWidget.h"
#include "ui/focus/TomatoPage.h"
#include "ui/focus/WhiteNoiseWidget.h"
#include "ui/lists/TaskListWidget.h"
#include "ui/shell/IndexPage.h"
#include "ui/shell/IndexSideNav.h"
#include "ui/shell/MainWindow.h"

#include <QAbstractButton>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace tarnwick;
using namespace tarnwick::test;

// A period started from a task's detail runs on the focus page bound to that task, with its ring
// painted on screen; the main button pauses it (the time stands) and resumes it, and the
// white-noise control sits in the title bar while it runs.
TEST(FocusJourney, StartFromATaskPauseAndResume)
{
    MainWindow *window = startWindow({ .returning = true });
    if (!window) {
        GTEST_SKIP() << kOwnProcess;
    }
    ASSERT_NE(passWelcomePages(window), nullptr);
    TaskListWidget *list = shownTaskList(window);
    ASSERT_NE(list, nullptr);

    // The "fj7" in the title is the mark by which the row is found again in the list.
    ASSERT_TRUE(sendThroughEntryPanel(window, findShown<QToolButton>(window, QStringLiteral("listAdd")),
        QStringLiteral("Write the report fj7")));
    ASSERT_TRUE(waitUntil([&] { return rowOfTask(list->model(), QStringLiteral("fj7")) >= 0; }))
        << "the new task is not in the list";
    // The row is clicked at a point on the screen, so the entry panel has to be gone first or it
    // could take the click.
    ASSERT_TRUE(waitUntil([&] { return !findShown<MyInputWidget>(window); }));

    // The row number is asked for afresh, as the one found by the wait above may have changed
    // since.
    clickAt(rowTitlePoint(list, rowOfTask(list->model(), QStringLiteral("fj7"))));
    TaskDetailPage *detail = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (detail = findShown<TaskDetailPage>(window)) && detail->item(); }))
        << "the task's detail did not open";
    // The id is copied while the detail is open, to be compared once the focus page has taken
    // over.
    const QString taskId = detail->item()->todo.todoIndexId;
    auto *more = findShown<QAbstractButton>(window, QStringLiteral("more_settings"));
    ASSERT_NE(more, nullptr);
    click(more);
    QWidget *startRow = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        // The assignment inside the condition keeps the last lookup: null prolongs the wait, and a
        // found row is the one clicked below.
        return (startRow = findShown<QWidget>(window, QStringLiteral("sheetItem5")));
    })) << "the detail's sheet did not offer 开始专注";
    click(startRow);

    TomatoPage *focus = nullptr;
    // Held by reference, so each value() in the waits below reads the controller's present state.
    auto &timer = globalProviderContainer().read(tomatoTimerControllerProvider);
    ASSERT_TRUE(waitUntil([&] {
        focus = findShown<TomatoPage>(window);
        return focus && timer.value().runningState == TomatoRunningState::running;
    })) << "the focus page did not open with a running period";
    EXPECT_EQ(globalProviderContainer().read(currentFocusTodoIndexIdProvider).value(), taskId);
    ASSERT_TRUE(waitUntil([&] { return focus->taskTitle() == QStringLiteral("Write the report fj7"); }));
    EXPECT_EQ(focus->titleText(), QStringLiteral("番茄钟专注中"));
    EXPECT_TRUE(focus->whiteNoiseShown());
    const ColourCensus ring = censusOncePainted(globalRect(focus->ring()));
    // The streamed text is evaluated only when the check fails, so a passing run keeps no picture.
    EXPECT_FALSE(isFlat(ring)) << keepPicture(ring.image, QStringLiteral("focus-ring")).toStdString();

    auto *main = findShown<QToolButton>(window, QStringLiteral("focusMain"));
    ASSERT_NE(main, nullptr);
    click(main);
    ASSERT_TRUE(waitUntil([&] { return timer.value().runningState == TomatoRunningState::paused; }))
        << "the main button did not pause the period";
    const QString pausedAt = focus->ring()->timeText();
    // Here the wait is meant to run out: a pass uses up the whole 1500 limit without the text once
    // differing from pausedAt.
    EXPECT_FALSE(waitUntil([&] { return focus->ring()->timeText() != pausedAt; }, 1500))
        << "the time ran on while paused";
    EXPECT_TRUE(focus->whiteNoiseShown());

    click(main);
    ASSERT_TRUE(waitUntil([&] { return timer.value().runningState == TomatoRunningState::running; }))
        << "the main button did not resume the period";
    // Any text other than pausedAt proves that the time moves again. This is an EXPECT so that the
    // period is still stopped below when it fails.
    EXPECT_TRUE(waitUntil([&] { return focus->ring()->timeText() != pausedAt; }, 20000))
        << "the time does not run after the resume";
    // The controller belongs to the global container, not to the window, so the period is ended
    // here explicitly.
    timer.stopAndSwitchToWork();
}

// A window the focus page was shown in at 1920 × 1080 can be made smaller again: it then has
// exactly the size asked for, and the page lies in it laid out anew, its ring inside it.
TEST(FocusJourney, AWindowShownLargeWithTheFocusPageCanBeMadeSmall)
{
    MainWindow *window = startWindow({ .returning = true, .size = QSize(1920, 1080) });
    if (!window) {
        GTEST_SKIP() << kOwnProcess;
    }
    IndexPage *index = passWelcomePages(window);
    ASSERT_NE(index, nullptr);
    click(index->sideNav()->button(IndexSideNav::focus));
    TomatoPage *focus = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (focus = findShown<TomatoPage>(window)); })) << "the focus page did not open";
    const QRect large = steadyGlobalRect(focus->ring());
    // Guards the comparison in the loop: a ring that never grew large would make "smaller than
    // before" meaningless.
    ASSERT_GT(large.height(), 600) << "the ring was not laid out for the large window";

    // The sizes go downwards in the same window, so the second step starts from the layout the
    // first one left.
    for (const QSize size : { QSize(1280, 800), QSize(800, 600) }) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        window->resize(size);
        // A widget's resize is bounded by its minimum size, so a page that demanded too much room
        // would hold the window above the size asked for and let this wait run out.
        EXPECT_TRUE(waitUntil([&] { return window->size() == size; }, 5000))
            << "the window stayed " << window->width() << "x" << window->height();
        const QRect page = steadyGlobalRect(focus);
        const QRect ring = steadyGlobalRect(focus->ring());
        // Once laid out, the window has not grown back.
        EXPECT_EQ(window->size(), size) << "the window went back to " << window->width() << "x" << window->height();
        EXPECT_TRUE(globalRect(window).contains(page));
        EXPECT_TRUE(page.contains(ring)) << "ring " << ring.y() << "+" << ring.height() << " in page "
                                         << page.y() << "+" << page.height();
        // At 800 x 600 the two containments already limit the ring to 600, below the large one; at
        // 1280 x 800 this line is what shows that it shrank.
        EXPECT_LT(ring.height(), large.height());
    }
}
