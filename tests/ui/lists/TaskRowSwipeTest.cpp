#include "CountingPlayer.h"
#include "SidePanelTestSupport.h"

#include "../../core/lists/ListRowsSupport.h"

#include "common/TestEnvironment.h"
#include "core/categories/CurrentShowWhatNotifier.h"
#include "core/categories/StreamState.h"
#include "core/detail/CurrentTodoIndexIdProvider.h"
#include "core/lists/ListState.h"
#include "core/lists/TaskListModel.h"
#include "core/lists/TaskRowsModel.h"
#include "core/tasks/CoreDataOperations.h"
#include "ui/lists/MemoNoteListView.h"
#include "ui/lists/MemoPage.h"
#include "ui/lists/NotePage.h"
#include "ui/lists/SidePage.h"
#include "ui/lists/SidePageModel.h"
#include "ui/lists/TaskItemDelegate.h"
#include "ui/lists/TaskListWidget.h"
#include "ui/lists/TaskRowInput.h"
#include "ui/lists/TaskRowSwipe.h"
#include "ui/toolkit/ProxyDropableReorderableListView.h"

#include <QListView>
#include <QVariantAnimation>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

using Action = TaskRowSwipe::Action;
using Side = TaskRowSwipe::Side;

// Rows handed in by the test instead of a query.
class GivenRows : public StreamState<QList<TodoWithCategory>>
{
public:
    using StreamState::setValue;
};

// A plain list of given rows, with the list options under test.
struct PlainList
{
    PlainList(QWidget *window, const QList<TodoWithCategory> &rows, const TaskItemOptions &options)
    {
        stream.setValue(rows);
        model = new TaskRowsModel(stream, globalProviderContainer().read(coreDataOperationsProvider),
            QStringLiteral("t:"), window);
        view = new QListView(window);
        view->setModel(model);
        delegate = new TaskItemDelegate(*model, options, view);
        view->setItemDelegate(delegate);
        input = new TaskRowInput(view, *model, *delegate, window);
        view->setGeometry(window->rect());
        delegate->setRowWidth(view->viewport()->width());
        view->show();
        view->doItemsLayout();
    }
    ~PlainList()
    {
        delete view;
        delete model;
    }
    TaskRowSwipe *swipe() const { return input->swipe(); }

    GivenRows stream;
    TaskRowsModel *model;
    QListView *view;
    TaskItemDelegate *delegate;
    TaskRowInput *input;
};

class TaskRowSwipeTest : public ListsFixture
{
protected:
    void SetUp() override
    {
        ListsFixture::SetUp();
        MediaUtil::setPlayerFactory([this] { return std::make_unique<CountingPlayer>(sounds); });
        globalProviderContainer().read(currentShowWhatProvider).setShowWhat(TaskPageShowWhat::all);
    }
    void TearDown() override
    {
        delete list;
        settle();
        MediaUtil::setPlayerFactory({});
        ListsFixture::TearDown();
    }
    // The task list page over the stored tasks, once it shows `id`.
    TaskListWidget *showTaskList(const QString &id)
    {
        list = new TaskListWidget(window);
        list->setGeometry(window->rect());
        list->show();
        list->raise();
        settle();
        EXPECT_TRUE(processEventsUntil([&] { return list->model()->rowOfKey(id) >= 0; }));
        return list;
    }
    static std::optional<Todo> stored(const QString &id)
    {
        return drive(CoreDataDao::instance().queryCoreDataWithIndexId(id));
    }
    bool toasted(const QString &text) const
    {
        return std::any_of(toasts.cbegin(), toasts.cend(), [&](const auto &t) { return t.second == text; });
    }
    static QRect rowRect(QListView *view, int row) { return view->visualRect(view->model()->index(row, 0)); }
    // Drags a row sideways by `share` of its width (negative: towards the leading side) and
    // lets go.
    static void drag(QListView *view, int row, double share)
    {
        const QRect r = rowRect(view, row);
        const QPoint from(r.left() + r.width() / 2, r.top() + 12);
        const int dx = qRound(r.width() * share);
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, from);
        for (int i = 1; i <= 4; ++i) {
            QTest::mouseMove(view->viewport(), from + QPoint(dx * i / 4, 0));
        }
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, from + QPoint(dx, 0));
    }
    // Lets a slide of the row come to rest.
    static void rest(const TaskRowSwipe *swipe)
    {
        EXPECT_TRUE(processEventsUntil([swipe] { return !swipe->isSliding(); }));
        settle();
    }
    static void clickCell(QListView *view, TaskRowSwipe *swipe, int cell)
    {
        const QList<QRect> cells = swipe->cellRects();
        ASSERT_LT(cell, cells.size());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cells.at(cell).center());
        settle();
    }
    static QList<Action> actionsOf(const QList<TaskRowSwipe::Cell> &cells)
    {
        QList<Action> out;
        for (const TaskRowSwipe::Cell &c : cells) {
            out.append(c.action);
        }
        return out;
    }

    // The row of an item in a list of memos, notes or side-page rows.
    static int rowOf(const TaskRowAccess &rows, const QAbstractItemModel *model, const QString &id)
    {
        for (int r = 0; r < model->rowCount(); ++r) {
            if (const TodoWithCategory *item = rows.itemAt(r); item && item->todo.todoIndexId == id) {
                return r;
            }
        }
        return -1;
    }
    // Shows a page over the window until it is closed with the window.
    template <typename Page> Page *showPage(Page *page)
    {
        page->setGeometry(window->rect());
        page->show();
        page->raise();
        settle();
        return page;
    }
    static Todo memoOrNote(const char *id, CoreDataType type, qint64 syncState = 1)
    {
        return Todo { .todoIndexId = QString::fromLatin1(id),
            .generateTime = QDateTime(QDate(2025, 3, 8), QTime(9, 0)).toMSecsSinceEpoch(),
            .title = QString::fromLatin1(id),
            .content = QStringLiteral("内容"),
            .syncState = syncState,
            .type = qint64(type),
            .deleteTime
            = syncState < 0 ? QDateTime(QDate(2025, 3, 8), QTime(10, 0)).toMSecsSinceEpoch() : 0 };
    }

    QPointer<TaskListWidget> list;
    QStringList sounds;
};

} // namespace

// Dragging a row past three quarters towards the trailing side completes it without a sound,
// and again reopens it; towards the leading side it asks the delete confirmation, which on no
// lets the row spring back and on yes moves the task to the trash.
TEST_F(TaskRowSwipeTest, FullDragsCompleteReopenAndDelete)
{
    putTodo(storedTask(QStringLiteral("A")));
    TaskListWidget *w = showTaskList(QStringLiteral("A"));
    TaskListModel &m = *w->model();
    QListView *view = w->list()->rowsView();
    TaskRowSwipe *swipe = w->input()->swipe();
    ASSERT_NE(swipe, nullptr);

    const int row = m.rowOfKey(QStringLiteral("A"));
    drag(view, row, 0.8);
    EXPECT_TRUE(swipe->isBusy(QStringLiteral("A")));
    ASSERT_TRUE(processEventsUntil([&] { return !swipe->isBusy(QStringLiteral("A")); }));
    EXPECT_EQ(stored(QStringLiteral("A"))->complete, 1);
    EXPECT_EQ(swipe->shiftedRow(), -1);
    EXPECT_TRUE(sounds.isEmpty());

    ASSERT_TRUE(processEventsUntil([&] {
        const TodoWithCategory *t = m.taskAt(m.rowOfKey(QStringLiteral("A")));
        return t && t->todo.complete == 1;
    }));
    drag(view, m.rowOfKey(QStringLiteral("A")), 0.8);
    ASSERT_TRUE(processEventsUntil([&] { return stored(QStringLiteral("A"))->complete == 0; }));
    ASSERT_TRUE(processEventsUntil([&] {
        const TodoWithCategory *t = m.taskAt(m.rowOfKey(QStringLiteral("A")));
        return t && t->todo.complete == 0;
    }));

    drag(view, m.rowOfKey(QStringLiteral("A")), -0.8);
    settle();
    EXPECT_EQ(topTitle(), QStringLiteral("删除待办"));
    closeBy(QStringLiteral("cancel"));
    rest(swipe);
    EXPECT_EQ(swipe->offset(), 0);
    EXPECT_EQ(stored(QStringLiteral("A"))->deleteTime, 0);

    drag(view, m.rowOfKey(QStringLiteral("A")), -0.8);
    settle();
    closeBy(QStringLiteral("ok"));
    ASSERT_TRUE(processEventsUntil([&] { return stored(QStringLiteral("A"))->deleteTime != 0; }));
    EXPECT_EQ(swipe->shiftedRow(), -1);
}

// A confirmed full drag: the row slides out of sight, then shrinks away over 300 ms, the rows
// under it following; the deletion is stored only once it has no height left, and the list then
// drops the row.
TEST_F(TaskRowSwipeTest, DeletedRowShrinksAwayBeforeItIsStored)
{
    putTodo(storedTask(QStringLiteral("A")));
    putTodo(storedTask(QStringLiteral("B")));
    TaskListWidget *w = showTaskList(QStringLiteral("A"));
    TaskListModel &m = *w->model();
    ASSERT_TRUE(processEventsUntil([&] { return m.rowOfKey(QStringLiteral("B")) >= 0; }));
    QListView *view = w->list()->rowsView();
    TaskRowSwipe *swipe = w->input()->swipe();
    ASSERT_NE(swipe, nullptr);
    auto *shrink = const_cast<QVariantAnimation *>(swipe->shrinkAnimation());
    EXPECT_EQ(shrink->duration(), 300);
    EXPECT_EQ(shrink->endValue().toDouble(), 0.0);
    // Held where it starts, so that each stage is looked at in turn.
    QObject::connect(shrink, &QAbstractAnimation::stateChanged, shrink, [shrink](QAbstractAnimation::State s) {
        if (s == QAbstractAnimation::Running) {
            shrink->pause();
        }
    });

    // The upper of the two rows goes; the other is under it.
    const bool aFirst = m.rowOfKey(QStringLiteral("A")) < m.rowOfKey(QStringLiteral("B"));
    const QString gone = aFirst ? QStringLiteral("A") : QStringLiteral("B");
    const QString kept = aFirst ? QStringLiteral("B") : QStringLiteral("A");
    const int row = m.rowOfKey(gone);
    const QRect full = rowRect(view, row);
    const auto bTop = [&] { return rowRect(view, m.rowOfKey(kept)).top(); };
    const int bFrom = bTop();
    drag(view, row, -0.8);
    settle();
    EXPECT_EQ(topTitle(), QStringLiteral("删除待办"));
    closeBy(QStringLiteral("ok"));
    // The shrink follows the slide out.
    ASSERT_TRUE(processEventsUntil([&] { return shrink->state() == QAbstractAnimation::Paused; }));
    EXPECT_EQ(swipe->animation()->endValue().toDouble(), -full.width());

    shrink->setCurrentTime(150);
    settle();
    const int half = rowRect(view, m.rowOfKey(gone)).height();
    EXPECT_GT(half, 0);
    EXPECT_LT(half, full.height());
    EXPECT_EQ(bTop(), bFrom - (full.height() - half));
    EXPECT_EQ(stored(gone)->deleteTime, 0);

    shrink->setCurrentTime(300);
    EXPECT_EQ(shrink->state(), QAbstractAnimation::Stopped);
    ASSERT_TRUE(processEventsUntil([&] { return stored(gone)->deleteTime != 0; }));
    ASSERT_TRUE(processEventsUntil([&] { return m.rowOfKey(gone) < 0; }));
    EXPECT_EQ(bTop(), bFrom - full.height());
}

// A full drag that completes a task dismisses the row the same way: it slides out towards the
// trailing side, shrinks away over 300 ms, and only then is the completion stored; the list then
// shows the task where it belongs now, at its height.
TEST_F(TaskRowSwipeTest, CompletedRowShrinksAwayBeforeItIsStored)
{
    putTodo(storedTask(QStringLiteral("A")));
    TaskListWidget *w = showTaskList(QStringLiteral("A"));
    TaskListModel &m = *w->model();
    QListView *view = w->list()->rowsView();
    TaskRowSwipe *swipe = w->input()->swipe();
    ASSERT_NE(swipe, nullptr);
    auto *shrink = const_cast<QVariantAnimation *>(swipe->shrinkAnimation());
    QObject::connect(shrink, &QAbstractAnimation::stateChanged, shrink, [shrink](QAbstractAnimation::State s) {
        if (s == QAbstractAnimation::Running) {
            shrink->pause();
        }
    });

    const int row = m.rowOfKey(QStringLiteral("A"));
    const QRect full = rowRect(view, row);
    drag(view, row, 0.8);
    ASSERT_TRUE(processEventsUntil([&] { return shrink->state() == QAbstractAnimation::Paused; }));
    EXPECT_EQ(swipe->animation()->duration(), 300);
    EXPECT_EQ(swipe->animation()->endValue().toDouble(), full.width());
    shrink->setCurrentTime(150);
    settle();
    const int half = rowRect(view, m.rowOfKey(QStringLiteral("A"))).height();
    EXPECT_GT(half, 0);
    EXPECT_LT(half, full.height());
    EXPECT_EQ(stored(QStringLiteral("A"))->complete, 0);

    shrink->setCurrentTime(300);
    ASSERT_TRUE(processEventsUntil([&] { return stored(QStringLiteral("A"))->complete == 1; }));
    ASSERT_TRUE(processEventsUntil([&] {
        const TodoWithCategory *t = m.taskAt(m.rowOfKey(QStringLiteral("A")));
        return t && t->todo.complete == 1 && !swipe->isBusy(QStringLiteral("A"));
    }));
    EXPECT_EQ(swipe->heightShare(m.taskAt(m.rowOfKey(QStringLiteral("A")))->todo), 1.0);
    EXPECT_GT(rowRect(view, m.rowOfKey(QStringLiteral("A"))).height(), 0);
}

// A completion by a full drag is stored also when the list closes while the row is on its way.
TEST_F(TaskRowSwipeTest, ListClosedMidDismissalStillCompletes)
{
    putTodo(storedTask(QStringLiteral("A")));
    TaskListWidget *w = showTaskList(QStringLiteral("A"));
    TaskListModel &m = *w->model();
    drag(w->list()->rowsView(), m.rowOfKey(QStringLiteral("A")), 0.8);
    EXPECT_EQ(w->input()->swipe()->animation()->state(), QAbstractAnimation::Running);
    delete std::exchange(list, nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return stored(QStringLiteral("A"))->complete == 1; }));
}

// A deletion the write check refuses leaves the record as it was: the row that shrank away
// comes back at its height, and the refusal is told.
TEST_F(TaskRowSwipeTest, RefusedDeletionBringsTheRowBack)
{
    signIn(5);
    Todo t = storedTask(QStringLiteral("R"));
    t.ownerId = 9;
    t.assignedToUserId = 7;
    t = putTodo(t);
    PlainList plain(window, { TodoWithCategory { .todo = t } }, TaskItemOptions {});
    const int height = rowRect(plain.view, 0).height();
    ASSERT_GT(height, 0);

    drag(plain.view, 0, -0.8);
    settle();
    closeBy(QStringLiteral("ok"));
    // The write is tried once the row has shrunk away; refused, it says so.
    ASSERT_TRUE(processEventsUntil([&] { return !toasts.isEmpty(); }));
    EXPECT_EQ(plain.swipe()->shrinkAnimation()->state(), QAbstractAnimation::Stopped);
    ASSERT_TRUE(processEventsUntil([&] { return rowRect(plain.view, 0).height() == height; }));
    EXPECT_EQ(stored(QStringLiteral("R"))->deleteTime, 0);
    EXPECT_EQ(plain.swipe()->heightShare(t), 1.0);
}

// A full drag on a row that may not be completed springs back and changes nothing; a later
// occurrence of a repeating task says why.
TEST_F(TaskRowSwipeTest, RefusedRowsSpringBack)
{
    const QString laterToast = QStringLiteral("重复任务需要按时间顺序完成");
    const struct
    {
        const char *name;
        qint64 deprecated, archived;
        bool picker, later;
    } cases[] = {
        { "given up", 1, 0, false, false },
        { "archived", 0, 1, false, false },
        { "focus picker", 0, 0, true, false },
        { "later occurrence", 0, 0, false, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        toasts.clear();
        Todo t = storedTask(QString::fromLatin1(c.name));
        t.deprecated = c.deprecated;
        t.archived = c.archived;
        t = putTodo(t);
        TaskItemOptions options;
        options.showTomatoIcon = c.picker;
        options.isLaterRepeat = c.later;
        PlainList plain(window, { TodoWithCategory { .todo = t } }, options);

        drag(plain.view, 0, 0.8);
        EXPECT_FALSE(plain.swipe()->isBusy(t.todoIndexId));
        rest(plain.swipe());
        EXPECT_EQ(plain.swipe()->shiftedRow(), -1);
        EXPECT_EQ(plain.model->taskAt(0)->todo, t);
        settle();
        EXPECT_EQ(stored(t.todoIndexId)->complete, 0);
        EXPECT_EQ(toasted(laterToast), c.later);
    }
}

// A drag past half the pane keeps it open; Escape or a click elsewhere closes it without
// opening the task, and a click on a cell runs its action and closes it.
TEST_F(TaskRowSwipeTest, PartialDragOpensThePane)
{
    putTodo(storedTask(QStringLiteral("A"), {}, 1000));
    putTodo(storedTask(QStringLiteral("B"), {}, 2000));
    TaskListWidget *w = showTaskList(QStringLiteral("B"));
    TaskListModel &m = *w->model();
    QListView *view = w->list()->rowsView();
    TaskRowSwipe *swipe = w->input()->swipe();
    const int row = m.rowOfKey(QStringLiteral("A"));
    const int width = rowRect(view, row).width();

    // Short of half the pane the row springs back.
    drag(view, row, 0.2);
    rest(swipe);
    EXPECT_FALSE(swipe->isOpen());
    EXPECT_EQ(swipe->offset(), 0);

    drag(view, row, 0.4);
    // Let go, the row slides to its pane over 300 ms.
    EXPECT_EQ(swipe->animation()->duration(), 300);
    EXPECT_NEAR(swipe->animation()->endValue().toDouble(), width * 4.0 / 7.0, 1.0);
    rest(swipe);
    ASSERT_TRUE(swipe->isOpen());
    EXPECT_EQ(swipe->side(), Side::leading);
    EXPECT_NEAR(swipe->offset(), width * 4.0 / 7.0, 1.0);
    EXPECT_EQ(swipe->cellRects().size(), 4);

    QTest::keyClick(view, Qt::Key_Escape);
    rest(swipe);
    EXPECT_FALSE(swipe->isOpen());

    drag(view, row, 0.4);
    rest(swipe);
    ASSERT_TRUE(swipe->isOpen());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rowRect(view, m.rowOfKey(QStringLiteral("B"))).center());
    rest(swipe);
    EXPECT_FALSE(swipe->isOpen());
    EXPECT_TRUE(globalProviderContainer().read(currentTodoIndexIdProvider).value().isEmpty());

    // The pin cell pins the task.
    drag(view, row, 0.4);
    rest(swipe);
    clickCell(view, swipe, 1);
    ASSERT_TRUE(processEventsUntil([&] { return stored(QStringLiteral("A"))->top == 1; }));
    rest(swipe);
    EXPECT_EQ(swipe->shiftedRow(), -1);

    // The trailing pane's importance cell asks with its own title. The list first shows the pin
    // (a delivery during the drag would start the list afresh under the pointer).
    ASSERT_TRUE(processEventsUntil([&] {
        const TodoWithCategory *t = m.taskAt(m.rowOfKey(QStringLiteral("A")));
        return t && t->todo.top == 1;
    }));
    settle();
    drag(view, m.rowOfKey(QStringLiteral("B")), -0.4);
    rest(swipe);
    ASSERT_TRUE(swipe->isOpen());
    EXPECT_EQ(swipe->side(), Side::trailing);
    EXPECT_NEAR(swipe->offset(), -width * 4.0 / 7.0, 1.0);
    clickCell(view, swipe, 1);
    EXPECT_TRUE(topShows(QStringLiteral("重要程度")));
}

// A pane standing open keeps its share of the row when the list is laid out at another width
// (the window resized), as a pane opened at that width would.
TEST_F(TaskRowSwipeTest, OpenPaneFollowsTheRowWidth)
{
    putTodo(storedTask(QStringLiteral("A"), {}, 1000));
    TaskListWidget *w = showTaskList(QStringLiteral("A"));
    QListView *view = w->list()->rowsView();
    TaskRowSwipe *swipe = w->input()->swipe();
    const int row = w->model()->rowOfKey(QStringLiteral("A"));
    swipe->open(row, Side::trailing);
    rest(swipe);
    ASSERT_TRUE(swipe->isOpen());
    const int before = rowRect(view, row).width();
    for (const int grow : { 240, -360 }) {
        SCOPED_TRACE(grow);
        w->resize(w->width() + grow, w->height());
        settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        settle();
        const QRect r = rowRect(view, row);
        ASSERT_NE(r.width(), before);
        EXPECT_TRUE(swipe->isOpen());
        EXPECT_NEAR(swipe->offset(), -r.width() * 4.0 / 7.0, 1.0);
        EXPECT_EQ(swipe->cellRects().size(), 4);
    }
}

// In the trash a row has no leading pane; its trailing pane restores ("已恢复") or deletes for
// good after the permanent confirmation, which a full drag asks as well.
TEST_F(TaskRowSwipeTest, TrashRowsRestoreOrDeleteForGood)
{
    auto trashed = [](const QString &id) {
        Todo t = storedTask(id);
        t.syncState = -1;
        t.deleteTime = 1741400000000;
        return TodoWithCategory { .todo = putTodo(t) };
    };
    const TodoWithCategory a = trashed(QStringLiteral("A"));
    const TodoWithCategory b = trashed(QStringLiteral("B"));
    TaskItemOptions options;
    options.inDeletedPage = true;
    EXPECT_TRUE(TaskRowSwipe::cellsOf(Side::leading, a, options).isEmpty());
    EXPECT_EQ(actionsOf(TaskRowSwipe::cellsOf(Side::trailing, a, options)),
        (QList<Action> { Action::restore, Action::forceDelete }));
    PlainList plain(window, { a, b }, options);
    TaskRowSwipe *swipe = plain.swipe();

    // Towards the trailing side the row does not move.
    drag(plain.view, 0, 0.4);
    EXPECT_EQ(swipe->offset(), 0);
    rest(swipe);
    EXPECT_FALSE(swipe->isOpen());

    drag(plain.view, 1, -0.8);
    settle();
    EXPECT_EQ(topTitle(), QStringLiteral("永久删除待办"));
    closeBy(QStringLiteral("cancel"));
    rest(swipe);
    EXPECT_EQ(swipe->offset(), 0);
    EXPECT_EQ(stored(QStringLiteral("B"))->deleteTime, b.todo.deleteTime);

    const int width = rowRect(plain.view, 0).width();
    drag(plain.view, 0, -0.2);
    rest(swipe);
    ASSERT_TRUE(swipe->isOpen());
    EXPECT_NEAR(swipe->offset(), -width * 2.0 / 7.0, 1.0);
    ASSERT_EQ(swipe->cellRects().size(), 2);
    clickCell(plain.view, swipe, 0);
    ASSERT_TRUE(processEventsUntil([&] { return toasted(QStringLiteral("已恢复")); }));
    EXPECT_EQ(stored(QStringLiteral("A"))->deleteTime, 0);

    rest(swipe);
    drag(plain.view, 1, -0.2);
    rest(swipe);
    clickCell(plain.view, swipe, 1);
    EXPECT_EQ(topTitle(), QStringLiteral("永久删除待办"));
    closeBy(QStringLiteral("ok"));
    ASSERT_TRUE(processEventsUntil([&] {
        const std::optional<Todo> t = stored(QStringLiteral("B"));
        return !t || t->deleteTime == 1;
    }));
}

// Memo and note rows carry panes of their own: a memo only the trailing one (change type,
// delete), a note a narrow leading pin and a trailing move and delete; in the trash each kind
// has only the trailing restore and delete for good.
TEST_F(TaskRowSwipeTest, MemoAndNotePanes)
{
    const TodoWithCategory memo { .todo = memoOrNote("m", CoreDataType::memo) };
    const TodoWithCategory note { .todo = memoOrNote("n", CoreDataType::note) };
    TaskItemOptions trash;
    trash.inDeletedPage = true;
    const struct
    {
        const char *name;
        TodoWithCategory item;
        TaskItemOptions options;
        QList<Action> leading, trailing;
        double leadingShare, trailingShare;
    } cases[] = {
        { "memo", memo, {}, {}, { Action::changeType, Action::remove }, 0.0, 0.4 },
        { "note", note, {}, { Action::pin }, { Action::moveCategory, Action::remove }, 0.2, 0.4 },
        { "memo in the trash", memo, trash, {}, { Action::restore, Action::forceDelete }, 0.0, 0.4 },
        { "note in the trash", note, trash, {}, { Action::restore, Action::forceDelete }, 0.0, 0.4 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(actionsOf(TaskRowSwipe::cellsOf(Side::leading, c.item, c.options)), c.leading);
        EXPECT_EQ(actionsOf(TaskRowSwipe::cellsOf(Side::trailing, c.item, c.options)), c.trailing);
        EXPECT_EQ(TaskRowSwipe::paneShare(Side::leading, c.item, c.options), c.leadingShare);
        EXPECT_EQ(TaskRowSwipe::paneShare(Side::trailing, c.item, c.options), c.trailingShare);
    }
}

// In the trash a memo row and a note row each restore or delete for good on their own: the memo's
// pane restores it ("已恢复"), a memo whose deletion the server confirmed included; a full drag
// on the note asks the permanent confirmation and then deletes it for good. A right click still
// offers no menu there.
TEST_F(TaskRowSwipeTest, TrashMemoAndNoteRowsRestoreOrDeleteForGood)
{
    putTodo(memoOrNote("memo", CoreDataType::memo, -2));
    putTodo(memoOrNote("note", CoreDataType::note, -1));
    ProviderContainer &c = globalProviderContainer();
    c.read(listTabIndexProvider).setTabIndex(1);
    SidePage *page = showPage(new SidePage(SidePageKind::deleted, window));
    QListView *view = page->list()->rowsView();
    TaskRowSwipe *swipe = page->input()->swipe();
    ASSERT_NE(swipe, nullptr);
    ASSERT_TRUE(processEventsUntil(
        [&] { return rowOf(*page->model(), page->model(), QStringLiteral("memo")) >= 0; }));

    int row = rowOf(*page->model(), page->model(), QStringLiteral("memo"));
    QTest::mouseClick(view->viewport(), Qt::RightButton, {}, rowRect(view, row).center());
    settle();
    EXPECT_EQ(top(), nullptr);
    const int width = rowRect(view, row).width();
    drag(view, row, -0.3);
    rest(swipe);
    ASSERT_TRUE(swipe->isOpen());
    EXPECT_NEAR(swipe->offset(), -width * 0.4, 1.0);
    ASSERT_EQ(swipe->cellRects().size(), 2);
    clickCell(view, swipe, 0);
    ASSERT_TRUE(processEventsUntil([&] { return toasted(QStringLiteral("已恢复")); }));
    EXPECT_EQ(stored(QStringLiteral("memo"))->deleteTime, 0);
    EXPECT_TRUE(
        processEventsUntil([&] { return rowOf(*page->model(), page->model(), QStringLiteral("memo")) < 0; }));

    c.read(listTabIndexProvider).setTabIndex(2);
    ASSERT_TRUE(processEventsUntil(
        [&] { return rowOf(*page->model(), page->model(), QStringLiteral("note")) >= 0; }));
    settle();
    row = rowOf(*page->model(), page->model(), QStringLiteral("note"));
    drag(view, row, -0.8);
    settle();
    EXPECT_EQ(topTitle(), QStringLiteral("永久删除笔记"));
    closeBy(QStringLiteral("ok"));
    ASSERT_TRUE(processEventsUntil([&] {
        const std::optional<Todo> t = stored(QStringLiteral("note"));
        return !t || t->deleteTime == 1;
    }));
    EXPECT_EQ(swipe->shiftedRow(), -1);
}

// On the memo tab a memo slides to its trailing pane only: its change-type cell asks "变更类型为",
// and a full drag asks the delete confirmation and moves the memo to the trash. On the note tab a
// full drag the other way pins a note without asking, once the row has slid out and shrunk away.
TEST_F(TaskRowSwipeTest, MemoAndNoteTabRowsSlide)
{
    putTodo(memoOrNote("memo", CoreDataType::memo));
    putTodo(memoOrNote("note", CoreDataType::note));
    MemoPage *memos = showPage(new MemoPage(window));
    MemoNoteListView *list = memos->listView();
    QListView *view = list->rowsView();
    TaskRowSwipe *swipe = list->taskInput()->swipe();
    ASSERT_NE(swipe, nullptr);
    ASSERT_TRUE(processEventsUntil(
        [&] { return rowOf(*list->sectionModel(), list->sectionModel(), QStringLiteral("memo")) >= 0; }));
    int row = rowOf(*list->sectionModel(), list->sectionModel(), QStringLiteral("memo"));

    // Towards the trailing side a memo does not move.
    drag(view, row, 0.5);
    EXPECT_EQ(swipe->offset(), 0);
    rest(swipe);
    drag(view, row, -0.3);
    rest(swipe);
    ASSERT_TRUE(swipe->isOpen());
    clickCell(view, swipe, 0);
    EXPECT_EQ(topTitle(), QStringLiteral("变更类型为"));
    pressEscape();
    rest(swipe);

    drag(view, row, -0.8);
    settle();
    EXPECT_EQ(topTitle(), QStringLiteral("删除小记"));
    closeBy(QStringLiteral("ok"));
    ASSERT_TRUE(processEventsUntil([&] { return stored(QStringLiteral("memo"))->deleteTime != 0; }));
    delete memos;

    NotePage *notes = showPage(new NotePage(window));
    list = notes->listView();
    view = list->rowsView();
    swipe = list->taskInput()->swipe();
    ASSERT_TRUE(processEventsUntil(
        [&] { return rowOf(*list->sectionModel(), list->sectionModel(), QStringLiteral("note")) >= 0; }));
    row = rowOf(*list->sectionModel(), list->sectionModel(), QStringLiteral("note"));
    const int width = rowRect(view, row).width();
    drag(view, row, 0.8);
    EXPECT_EQ(top(), nullptr);
    // The row slides out and shrinks away; the pin is written after.
    EXPECT_EQ(swipe->animation()->endValue().toDouble(), width);
    EXPECT_EQ(stored(QStringLiteral("note"))->top, 0);
    ASSERT_TRUE(processEventsUntil([&] { return stored(QStringLiteral("note"))->top == 1; }));
    EXPECT_EQ(swipe->shrinkAnimation()->state(), QAbstractAnimation::Stopped);
    ASSERT_TRUE(processEventsUntil([&] {
        const int r = rowOf(*list->sectionModel(), list->sectionModel(), QStringLiteral("note"));
        return r >= 0 && rowRect(view, r).height() > 0;
    }));
    EXPECT_EQ(swipe->shiftedRow(), -1);
}
