#include "RealWindow.h"

#include "FastAnimations.h"
#include "ScreenshotSeed.h"

#include "core/base/SpUtil.h"
#include "core/db/CategoryDao.h"
#include "core/db/CategoryMemberDao.h"
#include "core/db/CoreDataDao.h"
#include "core/lists/TaskListModel.h"
#include "core/tasks/CoreDataService.h"
#include "ui/detail/DetailNavigation.h"
#include "ui/detail/DetailTitleEdit.h"
#include "ui/detail/RichTextEdit.h"
#include "ui/detail/TaskDetailPage.h"
#include "ui/lists/TaskLeftSliderWidget.h"
#include "ui/lists/TaskListWidget.h"
#include "ui/shell/DetailPage.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/Navigator.h"
#include "ui/toolkit/ModalHost.h"
#include "ui/toolkit/ProxyDropableReorderableListView.h"
#include "ui/toolkit/ToastCard.h"
#include "ui/toolkit/ToastPresenter.h"

#include <QAbstractButton>
#include <QCoroTask>
#include <QItemSelectionModel>
#include <QListView>
#include <QPointer>
#include <QScrollArea>
#include <gtest/gtest.h>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

class DetailPaneJourney : public ::testing::TestWithParam<QSize>
{
};

class NarrowDetailColumn : public ::testing::TestWithParam<QSize>
{
};

class WideDetailJourney : public ::testing::TestWithParam<QSize>
{
};

class RefusedTitleJourney : public ::testing::TestWithParam<QSize>
{
};

// The task the shown detail page shows; empty while none shows.
QString shownTaskId(MainWindow *window)
{
    TaskDetailPage *detail = findShown<TaskDetailPage>(window);
    return detail && detail->item() ? detail->item()->todo.todoIndexId : QString();
}

// The ids of the tasks the list highlights.
QStringList highlightedTasks(TaskListWidget *list)
{
    QStringList ids;
    for (const QModelIndex &index : list->list()->rowsView()->selectionModel()->selectedIndexes()) {
        if (const TodoWithCategory *task = list->model()->taskAt(index.row())) {
            ids << task->todo.todoIndexId;
        }
    }
    return ids;
}

// The row of another task than `id` in the list; -1 if none.
int rowOfOtherTask(const TaskListWidget *list, const QString &id)
{
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        const TodoWithCategory *task = list->model()->taskAt(row);
        if (task && task->todo.todoIndexId != id) {
            return row;
        }
    }
    return -1;
}

// The title of `id` as the database holds it.
QString storedTitle(const QString &id)
{
    const std::optional<Todo> row = QCoro::waitFor(CoreDataService::instance().queryCoreDataWithIndexId(id));
    return row ? row->title : QString();
}

// Message cards with `text` the window shows, each counted once however long it stays.
class CardsSeen
{
public:
    CardsSeen(MainWindow *window, QString text)
        : m_window(window)
        , m_text(std::move(text))
    {
    }
    // Whether a card with the text came up since the last call that found one.
    bool newOne()
    {
        ToastPresenter *presenter = ToastPresenter::of(m_window);
        for (ToastCard *card : presenter ? presenter->cards() : QList<ToastCard *> {}) {
            if (card->message() == m_text && !m_seen.contains(card)) {
                m_seen.append(card);
                return true;
            }
        }
        return false;
    }

private:
    MainWindow *m_window;
    QString m_text;
    QList<QPointer<ToastCard>> m_seen;
};

} // namespace

// Escape on a task's detail, in a drawer over the list (the smallest window) as beside the list
// (wider ones): an open pop-up of the page closes first and the task stays; then each Escape steps
// back to the task opened before, wherever the keyboard is (the list the task was opened from, or
// the task's own text), and the last one closes the detail.
TEST_P(DetailPaneJourney, EscapeClosesAPopUpThenStepsBackThroughTheOpenedTasks)
{
    MainWindow *window = startWindow({ .returning = true, .size = GetParam() });
    if (!window) {
        GTEST_SKIP() << kOwnProcess;
    }
    ASSERT_NE(passWelcomePages(window), nullptr);
    TaskListWidget *list = shownTaskList(window);
    ASSERT_NE(list, nullptr);
    TaskDetailPage *detail = openFirstTask(window);
    ASSERT_NE(detail, nullptr);
    const QString first = shownTaskId(window);
    QString second;
    for (int row = 0; row < list->model()->rowCount() && second.isEmpty(); ++row) {
        const TodoWithCategory *task = list->model()->taskAt(row);
        if (task && task->todo.todoIndexId != first) {
            second = task->todo.todoIndexId;
        }
    }
    ASSERT_FALSE(second.isEmpty()) << "the list holds one task only";

    auto *importance = findShown<QAbstractButton>(detail, QStringLiteral("importance_button"));
    ASSERT_NE(importance, nullptr);
    click(importance);
    ASSERT_TRUE(waitUntil([&] { return ModalHost::of(window)->topLayer() != nullptr; }))
        << "the importance levels did not open";
    pressKeys({ QStringLiteral("Escape") });
    EXPECT_TRUE(waitUntil([&] { return ModalHost::of(window)->topLayer() == nullptr; }))
        << "Escape did not close the importance levels";
    EXPECT_EQ(shownTaskId(window), first) << "Escape left the task instead of closing its pop-up first";

    // A task opened from the first one, as its sub-tasks and its parent open.
    DetailNavigation::open(second, 1);
    ASSERT_TRUE(waitUntil([&] { return shownTaskId(window) == second; })) << "the second task did not show";
    pressKeys({ QStringLiteral("Escape") });
    EXPECT_TRUE(waitUntil([&] { return shownTaskId(window) == first; }))
        << "Escape did not step back to the task opened before";

    detail = findShown<TaskDetailPage>(window);
    ASSERT_NE(detail, nullptr);
    RichTextEdit *body = detail->contentEdit();
    click(body->viewport(), QPoint(body->viewport()->width() / 2, qMin(12, body->viewport()->height() / 2)));
    ASSERT_TRUE(waitUntil([&] { return body->hasFocus(); })) << "a click into the body gave it no focus";
    pressKeys({ QStringLiteral("Escape") });
    EXPECT_TRUE(waitUntil([&] {
        return !findShown<TaskDetailPage>(window) && DetailNavigation::currentId().isEmpty()
            && Navigator::root()->depth() == 1;
    })) << "Escape in the task's text did not close the detail";
    EXPECT_TRUE(window->isVisible()) << "the window closed";
}

INSTANTIATE_TEST_SUITE_P(Sizes, DetailPaneJourney,
    ::testing::Values(QSize(800, 600), QSize(1000, 750), QSize(1920, 1080)), windowSizeName);

// On the narrowest wide windows the detail column beside the list is about 300 pixels wide: a
// task with a date, a category and sub-tasks shows every control of its detail whole there (the
// chips under the title wrap instead of pushing the page wider than its column, which cut
// "添加子任务" and hid the importance flag).
TEST_P(NarrowDetailColumn, ShowsEveryControlOfATaskWhole)
{
    MainWindow *window = startWindow({ .returning = true, .size = GetParam() });
    if (!window) {
        GTEST_SKIP() << kOwnProcess;
    }
    QCoro::waitFor(shots::seedProfile());
    shots::speedUpAnimations(8);
    DetailNavigation::open(shots::seededId(QStringLiteral("准备演示文稿")), 1);
    TaskDetailPage *detail = nullptr;
    QAbstractButton *addSubTask = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        detail = findShown<TaskDetailPage>(window);
        addSubTask = detail ? findShown<QAbstractButton>(detail, QStringLiteral("add_sub_task")) : nullptr;
        return addSubTask != nullptr;
    })) << "the task's detail with its sub-tasks did not show";
    auto *pane = findShown<MediumDetailPage>(window);
    ASSERT_NE(pane, nullptr) << "the detail shows in no column beside the list";
    auto *scroll = findShown<QScrollArea>(detail, QStringLiteral("detail_scroll"));
    ASSERT_NE(scroll, nullptr);
    steadyGlobalRect(addSubTask);
    QStringList cut;
    for (QAbstractButton *control : scroll->widget()->findChildren<QAbstractButton *>()) {
        const QRect full(control->mapTo(window, QPoint(0, 0)), control->size());
        const QRect viewport(scroll->viewport()->mapTo(window, QPoint(0, 0)), scroll->viewport()->size());
        // Controls scrolled out of sight above or below are not cut sideways.
        if (!control->isVisible() || full.top() < viewport.top() || full.bottom() > viewport.bottom()) {
            continue;
        }
        const QRect shown = shownRect(control, window);
        if (shown != full) {
            cut << QStringLiteral("%1 %2 shows %3 of %4 px")
                       .arg(control->objectName(), control->text())
                       .arg(shown.width())
                       .arg(full.width());
        }
    }
    EXPECT_TRUE(cut.isEmpty())
        << "cut in a detail column " << pane->width()
        << " px wide: " << cut.join(QStringLiteral("; ")).toStdString() << "; picture "
        << keepPicture(grabScreen(globalRect(window)), QStringLiteral("narrow-detail")).toStdString();
    EXPECT_TRUE(
        shownRect(addSubTask, window) == QRect(addSubTask->mapTo(window, QPoint(0, 0)), addSubTask->size()))
        << "添加子任务 is cut";
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, NarrowDetailColumn, ::testing::Values(QSize(992, 744), QSize(1000, 750)), windowSizeName);

// On a wide window the list highlights the task the detail shows: two tasks opened one after the
// other by a click on their rows, then Escape steps back to the first, and the highlight goes back
// with it (it stayed on the task stepped back from).
TEST_P(WideDetailJourney, HighlightFollowsTheTaskEscapeStepsBackTo)
{
    MainWindow *window = startWindow({ .returning = true, .size = GetParam() });
    if (!window) {
        GTEST_SKIP() << kOwnProcess;
    }
    ASSERT_NE(passWelcomePages(window), nullptr);
    TaskListWidget *list = shownTaskList(window);
    ASSERT_NE(list, nullptr);
    ASSERT_NE(openFirstTask(window), nullptr);
    const QString first = shownTaskId(window);
    ASSERT_TRUE(waitUntil([&] { return highlightedTasks(list) == QStringList { first }; }))
        << "the row clicked is not highlighted";
    const int row = rowOfOtherTask(list, first);
    ASSERT_GE(row, 0) << "the list holds one task only";
    const QString second = list->model()->taskAt(row)->todo.todoIndexId;
    clickAt(rowTitlePoint(list, row));
    ASSERT_TRUE(waitUntil([&] { return shownTaskId(window) == second; })) << "the second task did not show";
    ASSERT_TRUE(waitUntil([&] { return highlightedTasks(list) == QStringList { second }; }))
        << "the second row clicked is not highlighted";
    pressKeys({ QStringLiteral("Escape") });
    ASSERT_TRUE(waitUntil([&] { return shownTaskId(window) == first; }))
        << "Escape did not step back to the task opened before";
    EXPECT_TRUE(waitUntil([&] { return highlightedTasks(list) == QStringList { first }; }))
        << "the list highlights " << highlightedTasks(list).join(QLatin1Char(',')).toStdString()
        << " while the detail shows " << first.toStdString();
}

// The detail in full screen (⤢) leaves out the side rail and the list; Escape closes the last
// open task, and with it the full-screen look: the rail, the category panel and the list come
// back, and the next task opens beside the list. The mode outlived the task and left every page
// without its rail, so 我的, the schedule, focus and search could not be reached.
TEST_P(WideDetailJourney, FullScreenEndsWithTheLastOpenTask)
{
    MainWindow *window = startWindow({ .returning = true, .size = GetParam() });
    if (!window) {
        GTEST_SKIP() << kOwnProcess;
    }
    ASSERT_NE(passWelcomePages(window), nullptr);
    ASSERT_NE(shownTaskList(window), nullptr);
    const auto railShown = [&] { return findShown<QWidget>(window, QStringLiteral("sideRail")) != nullptr; };
    const auto panelShown = [&] { return findShown<TaskLeftSliderWidget>(window) != nullptr; };
    const auto listShown = [&] { return findShown<TaskListWidget>(window) != nullptr; };
    ASSERT_TRUE(railShown() && panelShown()) << "the workspace shows no rail or no category panel";

    TaskDetailPage *detail = openFirstTask(window);
    ASSERT_NE(detail, nullptr);
    QAbstractButton *fullScreen = nullptr;
    for (QAbstractButton *b : detail->findChildren<QAbstractButton *>()) {
        if (b->isVisible() && b->accessibleName() == QStringLiteral("全屏")) {
            fullScreen = b;
        }
    }
    ASSERT_NE(fullScreen, nullptr) << "the detail shows no full-screen button";
    click(fullScreen);
    ASSERT_TRUE(waitUntil([&] { return !railShown() && !listShown() && findShown<TaskDetailPage>(window); }))
        << "the detail did not fill the window";

    pressKeys({ QStringLiteral("Escape") });
    ASSERT_TRUE(waitUntil(
        [&] { return !findShown<TaskDetailPage>(window) && DetailNavigation::currentId().isEmpty(); }))
        << "Escape did not close the detail";
    EXPECT_TRUE(waitUntil([&] { return railShown() && panelShown() && listShown(); }))
        << "after the detail closed: rail " << railShown() << ", category panel " << panelShown() << ", list "
        << listShown() << "; picture "
        << keepPicture(grabScreen(globalRect(window)), QStringLiteral("after-full-screen")).toStdString();

    ASSERT_NE(openFirstTask(window), nullptr);
    EXPECT_TRUE(railShown() && listShown()) << "the next task opened in full screen again";
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, WideDetailJourney, ::testing::Values(QSize(1000, 750), QSize(1280, 800), QSize(1920, 1080)), windowSizeName);

// A viewer of a shared list types into a task's title: the write check refuses it, the database
// keeps the title, and the field keeps what was typed while the detail stays open. Once the detail
// is closed (or another item is shown) and the task opened again, the field shows the stored title,
// so that a keystroke after the user may write again stores what the user sees, not the text
// refused before.
TEST_P(RefusedTitleJourney, ReopeningATaskShowsItsStoredTitle)
{
    MainWindow *window = startWindow({ .returning = true, .size = GetParam() });
    if (!window) {
        GTEST_SKIP() << kOwnProcess;
    }
    ASSERT_NE(passWelcomePages(window), nullptr);
    const qint64 owner = 5;
    const qint64 viewer = 7;
    const QString list = QStringLiteral("shared-list");
    const QString task = QStringLiteral("shared-task");
    const QString own = QStringLiteral("own-task");
    const QString title = QStringLiteral("共享的任务");
    QCoro::waitFor(SpUtil::putInt(QStringLiteral("userId"), viewer));
    QCoro::waitFor(CategoryDao::instance().insert(
        CategoryEntity { .categoryIndexId = list, .title = QStringLiteral("共享清单"), .userId = owner }, true));
    CategoryMember membership { .categoryId = list, .userId = viewer, .state = 1, .canWrite = 0 };
    QCoro::waitFor(CategoryMemberDao::instance().upsert(membership));
    QCoro::waitFor(CoreDataDao::instance().insert(
        Todo { .todoIndexId = task, .categoryIndexId = list, .title = title, .userId = owner, .ownerId = owner },
        true));
    QCoro::waitFor(CoreDataDao::instance().insert(
        Todo { .todoIndexId = own, .title = QStringLiteral("自己的任务"), .userId = viewer, .ownerId = viewer },
        true));
    CardsSeen refusals(window, QStringLiteral("没有写入权限，无法修改该待办"));

    TaskDetailPage *detail = nullptr;
    const auto open = [&](const QString &id) {
        DetailNavigation::open(id, 1);
        return waitUntil([&] {
            detail = findShown<TaskDetailPage>(window);
            return shownTaskId(window) == id && detail->titleEdit()->isVisible();
        });
    };
    const auto typeIntoTitle = [&](const QString &keys) {
        DetailTitleEdit *edit = detail->titleEdit();
        click(edit);
        if (!waitUntil([&] { return edit->hasFocus(); }, 3000)) {
            // In some layouts the click leaves the focus in the list.
            edit->setFocus(Qt::MouseFocusReason);
        }
        EXPECT_TRUE(waitUntil([&] { return edit->hasFocus(); })) << "the title took no focus";
        pressKeys({ QStringLiteral("End") });
        typeText(keys);
    };

    ASSERT_TRUE(open(task)) << "the shared task did not show";
    typeIntoTitle(QStringLiteral(" x9"));
    EXPECT_TRUE(waitUntil([&] { return refusals.newOne(); })) << "the edit was not refused";
    EXPECT_EQ(detail->titleEdit()->text(), title + QStringLiteral(" x9")) << "the open field lost the typed text";
    EXPECT_EQ(storedTitle(task), title);

    pressKeys({ QStringLiteral("Escape") });
    ASSERT_TRUE(waitUntil([&] { return DetailNavigation::currentId().isEmpty() && !findShown<TaskDetailPage>(window); }))
        << "Escape did not close the detail";
    ASSERT_TRUE(open(task)) << "the task did not show again";
    EXPECT_TRUE(waitUntil([&] { return detail->titleEdit()->text() == title; }))
        << "reopened after a close, the field shows " << detail->titleEdit()->text().toStdString();

    typeIntoTitle(QStringLiteral(" y8"));
    EXPECT_TRUE(waitUntil([&] { return refusals.newOne(); })) << "the second edit was not refused";
    ASSERT_TRUE(open(own)) << "another task did not show";
    ASSERT_TRUE(open(task)) << "the task did not show again";
    EXPECT_TRUE(waitUntil([&] { return detail->titleEdit()->text() == title; }))
        << "reopened after another task, the field shows " << detail->titleEdit()->text().toStdString();

    // The viewer may write now: the next keystroke goes on the stored title.
    membership.canWrite = 1;
    QCoro::waitFor(CategoryMemberDao::instance().upsert(membership));
    typeIntoTitle(QStringLiteral("k"));
    EXPECT_TRUE(waitUntil([&] { return storedTitle(task) == title + QStringLiteral("k"); }))
        << "stored " << storedTitle(task).toStdString();
}

// Wide windows, where the detail is a column of the workspace that stays when it is closed.
INSTANTIATE_TEST_SUITE_P(
    Sizes, RefusedTitleJourney, ::testing::Values(QSize(1000, 750), QSize(1920, 1080)), windowSizeName);
