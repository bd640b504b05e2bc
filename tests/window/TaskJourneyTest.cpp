#include "RealWindow.h"

#include "core/lists/TaskListModel.h"
#include "ui/detail/DetailTitleEdit.h"
#include "ui/detail/RichTextEdit.h"
#include "ui/detail/TaskDetailPage.h"
#include "ui/entry/EntryPanelTextField.h"
#include "ui/lists/ListMainPage.h"
#include "ui/lists/TaskItemDelegate.h"
#include "ui/lists/TaskLeftSliderWidget.h"
#include "ui/lists/TaskListWidget.h"
#include "ui/lists/TaskRowPainter.h"
#include "ui/shell/IndexPage.h"
#include "ui/shell/MainWindow.h"
#include "ui/toolkit/ProxyDropableReorderableListView.h"
#include "ui/toolkit/RealWindowButtons.h"
#include "ui/toolkit/ToastCard.h"

#include <QToolButton>
#include <gtest/gtest.h>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

QPoint rowBoxPoint(TaskListWidget *list, int row)
{
    const QModelIndex index = list->model()->index(row, 0);
    const QRect rect = list->list()->rowsView()->visualRect(index);
    const QRect box
        = TaskRowPainter::boxRect(rect, list->delegate()->options(), list->delegate()->stateOf(index));
    return list->list()->rowsView()->viewport()->mapToGlobal(box.center());
}

} // namespace

// A click into the title and into the body of an open task puts the caret there, and typed text
// arrives in each.
TEST(TaskJourney, ClickIntoTitleAndBodyAndType)
{
    MainWindow *window = startWindow({ .returning = true });
    if (!window) {
        GTEST_SKIP() << kOwnProcess;
    }
    ASSERT_NE(passWelcomePages(window), nullptr);
    TaskDetailPage *detail = openFirstTask(window);
    ASSERT_NE(detail, nullptr);
    ASSERT_TRUE(waitUntil([&] {
        detail = findShown<TaskDetailPage>(window);
        return detail && detail->item() && detail->titleEdit()->isVisible();
    })) << "the task's detail did not open";

    DetailTitleEdit *title = detail->titleEdit();
    const QString before = title->text();
    click(title, QPoint(title->width() - 8, title->height() / 2));
    ASSERT_TRUE(waitUntil([&] { return title->hasFocus(); })) << "a click into the title gave it no focus";
    pressKeys({ QStringLiteral("End") });
    typeText(QStringLiteral(" xq7"));
    EXPECT_TRUE(waitUntil([&] { return title->text() == before + QStringLiteral(" xq7"); }))
        << "typed text did not arrive in the title: " << title->text().toStdString();

    RichTextEdit *body = detail->contentEdit();
    click(body->viewport(), QPoint(body->viewport()->width() / 2, qMin(12, body->viewport()->height() / 2)));
    ASSERT_TRUE(waitUntil([&] { return body->hasFocus(); })) << "a click into the body gave it no focus";
    typeText(QStringLiteral("zv5"));
    EXPECT_TRUE(waitUntil([&] { return body->toPlainText().contains(QStringLiteral("zv5")); }))
        << "typed text did not arrive in the body: " << body->toPlainText().toStdString();
    EXPECT_TRUE(title->text().endsWith(QStringLiteral(" xq7"))) << "typing into the body changed the title";
}

// A task typed into the entry panel and sent shows in the list; its success card keeps clear of
// the caption buttons.
TEST(TaskJourney, AddTaskThroughEntryPanel)
{
    MainWindow *window = startWindow({ .returning = true });
    if (!window) {
        GTEST_SKIP() << kOwnProcess;
    }
    ASSERT_NE(passWelcomePages(window), nullptr);
    TaskListWidget *list = shownTaskList(window);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(sendThroughEntryPanel(window, findShown<QToolButton>(window, QStringLiteral("listAdd")),
        QStringLiteral("Water the plants kq3")));
    EXPECT_TRUE(waitUntil([&] { return rowOfTask(list->model(), QStringLiteral("kq3")) >= 0; }))
        << "the new task is not in the list";

    ToastCard *card = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (card = findShown<ToastCard>(window)) != nullptr; }))
        << "no success card";
    auto *caption = window->findChild<RealWindowButtons *>();
    ASSERT_NE(caption, nullptr);
    EXPECT_TRUE(waitUntil([&] { return card->geometry() == card->target(); }));
    EXPECT_FALSE(card->geometry().intersects(caption->geometry())) << "the card covers the caption buttons";
}

// Completing a task from its box offers the undo button beside the side panel (not over its add
// button); pressing it reopens the task.
TEST(TaskJourney, CompleteAndUndo)
{
    MainWindow *window = startWindow({ .returning = true });
    if (!window) {
        GTEST_SKIP() << kOwnProcess;
    }
    IndexPage *index = passWelcomePages(window);
    ASSERT_NE(index, nullptr);
    TaskListWidget *list = shownTaskList(window);
    ASSERT_NE(list, nullptr);
    const int row = rowOfTask(list->model());
    ASSERT_GE(row, 0);
    const QString id = list->model()->taskAt(row)->todo.todoIndexId;
    const auto completeOf = [&]() -> std::optional<qint64> {
        const int r = list->model()->rowOfKey(id);
        const TodoWithCategory *task = r >= 0 ? list->model()->taskAt(r) : nullptr;
        return task ? std::optional<qint64>(task->todo.complete) : std::nullopt;
    };
    clickAt(rowBoxPoint(list, row));
    QToolButton *undo = index->undoButton();
    ASSERT_TRUE(waitUntil([&] { return undo->isVisible() && undo->width() == 56 && completeOf() != 0; }))
        << "completing showed no undo button";

    auto *panel = findShown<TaskLeftSliderWidget>(window);
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(globalRect(undo).intersects(globalRect(panel->addButton())))
        << "the undo button covers the side panel's add button";

    click(undo);
    EXPECT_TRUE(waitUntil([&] { return completeOf() == 0; })) << "undo did not reopen the task";
    EXPECT_TRUE(waitUntil([&] { return !undo->isVisible(); })) << "the undo button stayed";
}
