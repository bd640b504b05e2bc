/*
 * Drives the task list, a task's detail and the entry panel of a running main window with clicks,
 * keys and composed text, then checks the widgets and the stored tasks. Each test starts its
 * window, skips itself when startWindow returns none, and passes the welcome pages before it looks
 * for a widget. The window reacts with a delay, so effects are mostly polled with waitUntil;
 * ASSERT guards what later steps build on, EXPECT the rest. The two helpers at the top turn a list
 * row and a task's body into places to click.
 */
#include "RealWindow.h"

#include "common/Drive.h"
#include "core/db/CoreDataDao.h"
#include "core/lists/TaskListModel.h"
#include "ui/detail/DetailTitleEdit.h"
#include "ui/detail/QuillToolbarButton.h"
#include "ui/detail/QuillToolbarWidget.h"
#include "ui/detail/RichTextEdit.h"
#include "ui/detail/TaskDetailPage.h"
#include "ui/entry/EntryPanelTextField.h"
#include "ui/entry/MyInputWidget.h"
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

#include <QApplication>
#include <QTextBlock>
#include <QTextList>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

// The centre of a row's box in screen coordinates. The box is painted by the delegate, so its
// place is worked out with the delegate's own options and the row's state; `row` must be an
// existing row of the model.
QPoint rowBoxPoint(TaskListWidget *list, int row)
{
    const QModelIndex index = list->model()->index(row, 0);
    const QRect rect = list->list()->rowsView()->visualRect(index);
    const QRect box
        = TaskRowPainter::boxRect(rect, list->delegate()->options(), list->delegate()->stateOf(index));
    // visualRect() answers in the coordinates of the viewport, so the mapping has to start there;
    // starting from the view would shift the point by whatever frame or margin surrounds the
    // viewport.
    return list->list()->rowsView()->viewport()->mapToGlobal(box.center());
}

// A click near the top of an open task's body; whether it gave the body the focus.
bool clickIntoBody(RichTextEdit *body)
{
    // At most 12 pixels down, and never below the middle: a viewport 200 high is clicked at y 12,
    // one 16 high at y 8, so the click stays inside a very short body.
    click(body->viewport(), QPoint(body->viewport()->width() / 2, qMin(12, body->viewport()->height() / 2)));
    return waitUntil([&] { return body->hasFocus(); });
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
    // The page is looked up again at each poll, so `detail` ends up as the page on screen now,
    // with its task loaded; the title and body below are taken from that one.
    ASSERT_TRUE(waitUntil([&] {
        detail = findShown<TaskDetailPage>(window);
        return detail && detail->item() && detail->titleEdit()->isVisible();
    })) << "the task's detail did not open";

    DetailTitleEdit *title = detail->titleEdit();
    const QString before = title->text();
    click(title, QPoint(title->width() - 8, title->height() / 2));
    ASSERT_TRUE(waitUntil([&] { return title->hasFocus(); })) << "a click into the title gave it no focus";
    // The click may land anywhere in the text. End brings the caret behind it, which the check for
    // the old text plus the suffix depends on.
    pressKeys({ QStringLiteral("End") });
    typeText(QStringLiteral(" xq7"));
    EXPECT_TRUE(waitUntil([&] { return title->text() == before + QStringLiteral(" xq7"); }))
        << "typed text did not arrive in the title: " << title->text().toStdString();

    RichTextEdit *body = detail->contentEdit();
    ASSERT_TRUE(clickIntoBody(body)) << "a click into the body gave it no focus";
    typeText(QStringLiteral("zv5"));
    // Only containment is checked: the click put the caret somewhere near the top, so the place of
    // the typed text within an existing body is not fixed.
    EXPECT_TRUE(waitUntil([&] { return body->toPlainText().contains(QStringLiteral("zv5")); }))
        << "typed text did not arrive in the body: " << body->toPlainText().toStdString();
    // Keys that still went to the title would have been added behind its suffix.
    EXPECT_TRUE(title->text().endsWith(QStringLiteral(" xq7"))) << "typing into the body changed the title";
}

// The formatting toolbar's buttons leave the caret in the body: a group opened, a bullet list and
// a check list started on an empty new line each take what is typed next.
TEST(TaskJourney, ToolbarPressesKeepTheCaretInTheBody)
{
    MainWindow *window = startWindow({ .returning = true });
    if (!window) {
        GTEST_SKIP() << kOwnProcess;
    }
    ASSERT_NE(passWelcomePages(window), nullptr);
    TaskDetailPage *detail = openFirstTask(window);
    ASSERT_NE(detail, nullptr);
    RichTextEdit *body = detail->contentEdit();
    ASSERT_TRUE(waitUntil([&] { return body->isVisible(); }));
    ASSERT_TRUE(clickIntoBody(body)) << "a click into the body gave it no focus";
    // From the end of the document, "abc" and Return leave an empty last line, which the list
    // buttons below are pressed on.
    pressKeys({ QStringLiteral("ctrl+End") });
    typeText(QStringLiteral("abc"));
    pressKeys({ QStringLiteral("Return") });
    QuillToolbarWidget *toolbar = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (toolbar = findShown<QuillToolbarWidget>(window)) != nullptr; }))
        << "no formatting toolbar while the body is edited";

    // Each press is followed by what it does: the group's row opens, the empty line becomes a
    // list item; then the keys typed land on that line.
    const auto lineIsList = [&] { return body->textCursor().block().textList() != nullptr; };
    // One press of the toolbar: the key its button is found by, the condition that shows the press
    // took effect, and the text typed afterwards, empty where nothing is typed.
    struct Step
    {
        QString button;
        std::function<bool()> done;
        QString typed;
    };
    // The order matters: the first step only opens a group and types nothing, so the line is still
    // empty when the bullet list starts on it. The conditions hold references to `toolbar` and
    // `body`, which must outlive the array.
    const Step steps[] {
        { QStringLiteral("序号列表"), [&] { return toolbar->openMenu() == QStringLiteral("numbering"); }, {} },
        { QStringLiteral("无序列表"), lineIsList, QStringLiteral("bul") },
        { QStringLiteral("任务列表"), lineIsList, QStringLiteral("chk") },
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.button.toStdString());
        QuillToolbarButton *button = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (button = toolbar->button(step.button)) && button->isVisible(); }));
        click(button);
        ASSERT_TRUE(waitUntil(step.done)) << "the press did nothing";
        EXPECT_TRUE(body->hasFocus()) << "the press took the focus to "
                                      << (QApplication::focusWidget()
                                                 ? QApplication::focusWidget()->metaObject()->className()
                                                 : "nothing");
        // Skips the Return as well, so no extra line is added before the next step.
        if (step.typed.isEmpty()) {
            continue;
        }
        // Taken after the press, so only the typed keys count as the difference: a body ending in
        // "abc" and an empty line must then end in "abc" and "bul". List markers are not part of
        // the plain text.
        const QString before = body->toPlainText();
        typeText(step.typed);
        EXPECT_TRUE(waitUntil([&] { return body->toPlainText() == before + step.typed; }))
            << "typed text did not arrive: " << body->toPlainText().toStdString();
        // Return opens a fresh line, and the wait makes sure the next button acts on an empty one
        // rather than on the text just typed.
        pressKeys({ QStringLiteral("Return") });
        ASSERT_TRUE(waitUntil([&] { return body->textCursor().block().text().isEmpty(); }));
    }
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
    // rowOfTask stays negative until a match turns up; the odd suffix "kq3" keeps other tasks from
    // matching.
    EXPECT_TRUE(waitUntil([&] { return rowOfTask(list->model(), QStringLiteral("kq3")) >= 0; }))
        << "the new task is not in the list";

    ToastCard *card = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (card = findShown<ToastCard>(window)) != nullptr; }))
        << "no success card";
    auto *caption = window->findChild<RealWindowButtons *>();
    ASSERT_NE(caption, nullptr);
    // The overlap is only meaningful once the card has arrived at its target; measured on the way
    // there, it would say nothing about where the card rests.
    EXPECT_TRUE(waitUntil([&] { return card->geometry() == card->target(); }));
    EXPECT_FALSE(card->geometry().intersects(caption->geometry())) << "the card covers the caption buttons";
}

// Chinese typed into the entry panel as an input method delivers it, and edited with the keys
// of the keyboard: a line break, a second line, select-all and Backspace, the same title again.
// The recognised phrase follows each edit: the task is 开会, tomorrow at 15:00.
TEST(TaskJourney, EntryPanelRecognisesThePhraseAfterEveryEdit)
{
    MainWindow *window = startWindow({ .returning = true });
    if (!window) {
        GTEST_SKIP() << kOwnProcess;
    }
    ASSERT_NE(passWelcomePages(window), nullptr);
    QToolButton *add = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (add = findShown<QToolButton>(window, QStringLiteral("listAdd"))); }));
    click(add);
    MyInputWidget *panel = nullptr;
    // composeText is given no widget, so the title must hold the focus before anything is
    // composed.
    ASSERT_TRUE(waitUntil([&] { return (panel = findShown<MyInputWidget>(window)) && panel->titleField()->hasFocus(); }))
        << "the entry panel did not open with the caret in its title";
    EntryPanelTextField *field = panel->titleField();
    // Five pieces that join to 明天下午3点开会; the digit comes without a composing string. It runs
    // twice, the second time into the emptied field, to show that recognition starts afresh.
    const auto typeTitle = [&] {
        composeText(QStringLiteral("明天"), QStringLiteral("mingtian"));
        composeText(QStringLiteral("下午"), QStringLiteral("xiawu"));
        composeText(QStringLiteral("3"), QString());
        composeText(QStringLiteral("点"), QStringLiteral("dian"));
        composeText(QStringLiteral("开会"), QStringLiteral("kaihui"));
    };
    // The phrase is relative, so the expected date is too: on 31 December it is 1 January of the
    // next year, which is why year, month and day are all compared.
    const QDate tomorrow = QDate::currentDate().addDays(1);
    typeTitle();
    ASSERT_EQ(field->toPlainText(), QStringLiteral("明天下午3点开会"));
    pressKeys({ QStringLiteral("Return") });
    composeText(QStringLiteral("带上资料"), QStringLiteral("daishangziliao"));
    ASSERT_TRUE(waitUntil([&] { return field->toPlainText() == QStringLiteral("明天下午3点开会\n带上资料"); }))
        << "Return did not break the line: " << field->toPlainText().toStdString();
    pressKeys({ QStringLiteral("ctrl+a"), QStringLiteral("BackSpace") });
    // The field must be empty before the title is typed again, or the new text would join what was
    // left.
    ASSERT_TRUE(waitUntil([&] { return field->toPlainText().isEmpty(); }))
        << "select-all and Backspace left " << field->toPlainText().toStdString();
    typeTitle();
    ASSERT_EQ(field->toPlainText(), QStringLiteral("明天下午3点开会"));
    // The same query serves before and after sending, so the two sizes can be compared.
    const auto stored = [] { return drive(CoreDataDao::instance().queryCoreDataList(CoreDataQueryDTO { .userId = -1 })); };
    const qsizetype before = stored().size();
    click(panel->sendButton());

    QList<Todo> tasks;
    // The profile may already hold tasks, so growth is awaited rather than a fixed number: with 3
    // stored before, the wait ends at 4.
    ASSERT_TRUE(waitUntil([&] { return (tasks = stored()).size() > before; })) << "no task was stored";
    // Picks the first task with a year set, which relies on the other stored tasks having no date.
    const auto task = std::find_if(tasks.cbegin(), tasks.cend(), [](const Todo &t) { return t.dateYear != 0; });
    ASSERT_NE(task, tasks.cend()) << "the stored task has no date";
    // The words for the time have left the title and become fields: 明天 gives the date, and 下午3点
    // gives 3 + 12 = 15 hours and 0 minutes.
    EXPECT_EQ(task->title, QStringLiteral("开会"));
    EXPECT_EQ(QDate(int(task->dateYear), int(task->dateMonth), int(task->dateDay)), tomorrow);
    EXPECT_EQ(task->timeHour, 15);
    EXPECT_EQ(task->timeMinute, 0);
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
    // The task is followed by its id, since its row can change or vanish once it is completed.
    const QString id = list->model()->taskAt(row)->todo.todoIndexId;
    // The task's complete value, where 0 means open, or nullopt while the list does not hold the
    // task.
    const auto completeOf = [&]() -> std::optional<qint64> {
        const int r = list->model()->rowOfKey(id);
        const TodoWithCategory *task = r >= 0 ? list->model()->taskAt(r) : nullptr;
        return task ? std::optional<qint64>(task->todo.complete) : std::nullopt;
    };
    clickAt(rowBoxPoint(list, row));
    QToolButton *undo = index->undoButton();
    // An empty optional also differs from 0, so a task that has left the list counts as completed.
    // The width must have reached 56, so the overlap below is measured at that size.
    ASSERT_TRUE(waitUntil([&] { return undo->isVisible() && undo->width() == 56 && completeOf() != 0; }))
        << "completing showed no undo button";

    auto *panel = findShown<TaskLeftSliderWidget>(window);
    ASSERT_NE(panel, nullptr);
    // Both rectangles are in screen coordinates, so they compare correctly whatever the parents of
    // the two buttons are.
    EXPECT_FALSE(globalRect(undo).intersects(globalRect(panel->addButton())))
        << "the undo button covers the side panel's add button";

    click(undo);
    // An empty optional does not equal 0, so this passes only when the task is in the list and
    // open again.
    EXPECT_TRUE(waitUntil([&] { return completeOf() == 0; })) << "undo did not reopen the task";
    EXPECT_TRUE(waitUntil([&] { return !undo->isVisible(); })) << "the undo button stayed";
}
