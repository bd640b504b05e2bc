/*
 * Drives the real window through one chain of input: a task is typed into the entry panel, marked
 * from its row's right-click menu, then looked up on the board. Each step first waits for the
 * state it depends on, so the steps cannot be reordered: the row must exist before it is clicked,
 * and the mark must reach the list's model before the board is opened. Model and widget state are
 * checked first, and the screen's pixels last.
 */
#include "RealWindow.h"

#include "core/lists/TaskListModel.h"
#include "ui/entry/EntryPanelTextField.h"
#include "ui/entry/MyInputWidget.h"
#include "ui/lists/MemoNoteListView.h"
#include "ui/lists/TaskListWidget.h"
#include "ui/shell/IndexPage.h"
#include "ui/shell/MainWindow.h"
#include "ui/trob/TrobCenterWidget.h"
#include "ui/trob/TrobPage.h"

#include <QListView>
#include <QMenu>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

// The titles of the rows the board's list shows.
QStringList boardTitles(TrobCenterWidget *center)
{
    QStringList titles;
    MemoNoteSectionModel *model = center->listView()->sectionModel();
    for (int r = 0; r < model->rowCount(); ++r) {
        // A row for which the model gives no item is left out, so positions in the result need not
        // match row numbers.
        if (const TodoWithCategory *item = model->item(r)) {
            titles.append(item->todo.title);
        }
    }
    return titles;
}

} // namespace

// A task marked as a key task of today from its row's menu is found on the board's day tab,
// counted there, and its row is painted on screen.
TEST(TrobJourney, MarkFromRowAndFindOnBoard)
{
    MainWindow *window = startWindow({ .returning = true });
    // No window means a skip, not a failure, and this must be settled before the pointer is used
    // below.
    if (!window) {
        GTEST_SKIP() << kOwnProcess;
    }
    ASSERT_NE(passWelcomePages(window), nullptr);
    TaskListWidget *list = shownTaskList(window);
    ASSERT_NE(list, nullptr);

    // The sample tasks cannot be key tasks: a task of the user's own.
    ASSERT_TRUE(sendThroughEntryPanel(window, findShown<QToolButton>(window, QStringLiteral("listAdd")),
        QStringLiteral("Plan the week kt4")));
    ASSERT_TRUE(waitUntil([&] { return rowOfTask(list->model(), QStringLiteral("kt4")) >= 0; }))
        << "the new task is not in the list";

    // The panel could cover the list, so the row is looked up and clicked only once the panel is
    // gone.
    ASSERT_TRUE(waitUntil([&] { return !findShown<MyInputWidget>(window); }));
    const int row = rowOfTask(list->model(), QStringLiteral("kt4"));
    clickAt(rowTitlePoint(list, row), Qt::RightButton);
    QAction *mark = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        // The assignment inside the condition keeps what the last poll found, so the pointer is
        // not null once the assertion has passed. The later waits for the period choice and the
        // board do the same.
        return (mark = shownMenuAction(window, QStringLiteral("设为Trob"))) != nullptr;
    })) << "the row's menu did not open with 设为Trob";
    clickMenuAction(mark);
    QWidget *today = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        return (today = findShown<QWidget>(window, QStringLiteral("listItem0"))) != nullptr;
    })) << "no choice of periods";
    click(today);
    ASSERT_TRUE(waitUntil([&] {
        // The row is looked up again on each poll because marking may move it. A negative row
        // gives no task, and the wait goes on.
        const int r = rowOfTask(list->model(), QStringLiteral("kt4"));
        const TodoWithCategory *task = r >= 0 ? list->model()->taskAt(r) : nullptr;
        return task && task->trob.has_value();
    })) << "the row does not show the task as a key task";

    auto *boardButton = findShown<QToolButton>(window, QStringLiteral("index_side_nav_trob_button"));
    ASSERT_NE(boardButton, nullptr);
    click(boardButton);
    TrobPage *board = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (board = findShown<TrobPage>(window)) != nullptr; }))
        << "the board did not open";
    TrobCenterTab *dayTab = board->center()->tabButton(1);
    // The whole text must match, so the task just marked has to be the only one counted. With a
    // second key task today the number would not be 1 and the wait would run out.
    ASSERT_TRUE(waitUntil([&] { return dayTab->isVisible() && dayTab->text() == QStringLiteral("今日·1"); }))
        << "the day tab counts " << dayTab->text().toStdString();
    click(dayTab);
    ASSERT_TRUE(waitUntil([&] {
        return board->center()->state() == QStringLiteral("list")
            && boardTitles(board->center()).contains(QStringLiteral("Plan the week kt4"));
    })) << "the key task is not in the board's day list";

    QListView *rows = board->center()->listView()->rowsView();
    // visualRect() answers in viewport coordinates, so the corner is mapped to the screen before
    // the pixels are read. Row 0 will do, since the tab counted a single task.
    const QRect rowRect = rows->visualRect(rows->model()->index(0, 0));
    const QRect onScreen(rows->viewport()->mapToGlobal(rowRect.topLeft()), rowRect.size());
    const ColourCensus seen = censusOncePainted(onScreen);
    EXPECT_FALSE(isFlat(seen)) << keepPicture(seen.image, QStringLiteral("trob-board-row")).toStdString();
}
