/*
 * Checks how reordering, completing, reopening and undoing tasks change the stored rows. The tests
 * store rows with put(), run operations through drive(), then read the rows back with stored() and
 * look at what else came out: toasts, queued intents, pushes and completion events. The first two
 * tests deal with the sort key `trend`, the others with the complete flag and how far it spreads
 * along parent links. Tests about rights call setUser() before they store their rows.
 */
#include "TaskTestSupport.h"

#include "core/base/EventBus.h"
#include "core/tasks/CoreDataOperations.h"
#include "core/tasks/TaskCompletedEvent.h"

using namespace tarnwick;
using namespace tarnwick::test;

namespace {
// Records the id of each completed task announced on the event bus, in order of arrival.
// GoogleTest builds a new fixture object for each test, so the record starts empty every time.
class ReorderAndCompleteTest : public TaskDbTest
{
protected:
    void SetUp() override
    {
        TaskDbTest::SetUp();
        m_events = eventBus().subscribe<TaskCompletedEvent>(
            nullptr, [this](const TaskCompletedEvent &e) { completedEvents.append(e.todo.todoIndexId); });
    }
    // Stores one row per pair and returns the rows in the order given, which is the list order
    // that reorder() works on.
    QList<TodoWithCategory> group(std::initializer_list<std::pair<const char *, qint64>> rows)
    {
        QList<TodoWithCategory> out;
        for (const auto &[id, trend] : rows) {
            out.append(TodoWithCategory {
                .todo = put(Todo { .todoIndexId = QString::fromLatin1(id), .trend = trend }) });
        }
        return out;
    }
    // Lets pending Qt events run before reading, so that announcements still waiting in the event
    // loop are counted. The list is never cleared and covers the whole test up to this call.
    QStringList eventsSoFar()
    {
        QCoreApplication::processEvents();
        return completedEvents;
    }

    CoreDataOperations &ops = globalProviderContainer().read(coreDataOperationsProvider);
    QStringList completedEvents;
    // Declared after completedEvents and therefore destroyed before it, so the subscription goes
    // before the list its callback appends to.
    EventSubscription m_events;
};
} // namespace

// A drop writes the moved row's key and reports it with the rows pushed out of its way.
TEST_F(ReorderAndCompleteTest, ReorderWritesAndReports)
{
    // No whole number fits between b (10) and c (11), and c and d share a key, so a drop between b
    // and c has to push rows upward.
    const auto rows
        = group({ { "a", 5 }, { "b", 10 }, { "c", 11 }, { "d", 11 }, { "e", 12 }, { "f", 90000 } });
    // Target 2 counts positions before the move, so a, taken from 0, lands between b and c. With a
    // step of 10000, c and d become 10011 and e 10012, while a gets the middle of 10 and 10011,
    // which is 5010. f at 90000 is out of the way and keeps its key.
    const ReorderResult result = drive(ops.reorder(rows, 2, 0));
    EXPECT_TRUE(result.accepted);
    EXPECT_EQ(result.changedIds,
        (QStringList { QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("e") }));
    // The exact step is left open: it is measured on c, and the other keys are checked against it.
    const qint64 step = stored(QStringLiteral("c")).trend - 11;
    EXPECT_GE(step, 10000);
    EXPECT_EQ(stored(QStringLiteral("d")).trend, 11 + step);
    EXPECT_EQ(stored(QStringLiteral("e")).trend, 12 + step);
    EXPECT_EQ(stored(QStringLiteral("a")).trend, 10 + step / 2);
    EXPECT_EQ(stored(QStringLiteral("f")).trend, 90000);
    // The row is marked as changed at once, although no intent has been queued for it yet.
    EXPECT_EQ(stored(QStringLiteral("a")).syncState, 1);
    EXPECT_TRUE(intents.calls.isEmpty());

    // Queuing happens later, once per distinct id.
    drive(ops.syncAfterReorder({ QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("a") }));
    EXPECT_EQ(intents.calls, (QStringList { QStringLiteral("todo:a"), QStringLiteral("todo:c") }));
    EXPECT_EQ(pushes, 1);
    // An empty list must not cause a push, so the count stays at 1.
    drive(ops.syncAfterReorder({}));
    EXPECT_EQ(pushes, 1);
}

// A refused reorder writes nothing and says why.
TEST_F(ReorderAndCompleteTest, ReorderRefused)
{
    setUser(7);
    // User 7 is neither the creator (5) nor the assignee (6) of x, the row being moved.
    QList<TodoWithCategory> rows {
        TodoWithCategory {
            .todo = put(Todo {
                .todoIndexId = QStringLiteral("x"), .trend = 100, .ownerId = 5, .assignedToUserId = 6 }) },
        TodoWithCategory { .todo = put(Todo { .todoIndexId = QStringLiteral("y"), .trend = 200 }) }
    };
    EXPECT_EQ(drive(ops.reorder(rows, 2, 0)), ReorderResult::refused());
    EXPECT_EQ(stored(QStringLiteral("x")).trend, 100);
    EXPECT_EQ(toastTexts(), QStringList { QStringLiteral("已指派，仅创建者与被指派者可操作") });
}

// Completing completes the open live task sub-tree, announcing the item first, then depth first.
TEST_F(ReorderAndCompleteTest, CompleteCascadesDown)
{
    const Todo root = put(Todo { .todoIndexId = QStringLiteral("root"), .repeatMode = 0 });
    put(Todo { .todoIndexId = QStringLiteral("c1"), .parentIndexId = QStringLiteral("root"), .top = 1 });
    put(Todo { .todoIndexId = QStringLiteral("c1a"), .parentIndexId = QStringLiteral("c1") });
    put(Todo { .todoIndexId = QStringLiteral("c2"), .parentIndexId = QStringLiteral("root") });
    put(Todo { .todoIndexId = QStringLiteral("memo"), .parentIndexId = QStringLiteral("root"), .type = 2 });
    // Differs from c1a only in its parent: the walk down does not pass through a memo, so this row
    // is never reached.
    put(Todo { .todoIndexId = QStringLiteral("underMemo"), .parentIndexId = QStringLiteral("memo") });
    put(Todo {
        .todoIndexId = QStringLiteral("arch"), .parentIndexId = QStringLiteral("root"), .archived = 1 });
    put(Todo {
        .todoIndexId = QStringLiteral("trash"), .parentIndexId = QStringLiteral("root"), .syncState = -1 });

    drive(ops.completeTask(TodoWithCategory { .todo = root }, true));
    for (const char *id : { "root", "c1", "c1a", "c2" }) {
        EXPECT_EQ(stored(QString::fromLatin1(id)).complete, 1) << id;
        EXPECT_EQ(stored(QString::fromLatin1(id)).completeTime, clock->nowMs()) << id;
    }
    for (const char *id : { "memo", "underMemo", "arch", "trash" }) {
        EXPECT_EQ(stored(QString::fromLatin1(id)).complete, 0) << id;
    }
    EXPECT_EQ(eventsSoFar(),
        (QStringList {
            QStringLiteral("root"), QStringLiteral("c1"), QStringLiteral("c1a"), QStringLiteral("c2") }));
    // Only the item itself is queued, although four rows were completed.
    EXPECT_EQ(intents.calls, QStringList { QStringLiteral("todo:root") });
    EXPECT_EQ(pushes, 1);
}

// Reopening reopens the whole parent chain (rewriting open ancestors too), never the siblings.
TEST_F(ReorderAndCompleteTest, ReopenCascadesUp)
{
    put(Todo { .todoIndexId = QStringLiteral("top"), .complete = 1, .version = 1 });
    // Already open, between two completed rows: the walk up must not stop here, or `top` would
    // stay complete.
    put(Todo { .todoIndexId = QStringLiteral("mid"),
        .parentIndexId = QStringLiteral("top"),
        .complete = 0,
        .version = 1 });
    const Todo leaf = put(Todo { .todoIndexId = QStringLiteral("leaf"),
        .parentIndexId = QStringLiteral("mid"),
        .complete = 1,
        .repeatMode = 2,
        .selectedWeeks = QStringLiteral("[1]") });
    put(Todo {
        .todoIndexId = QStringLiteral("sibling"), .parentIndexId = QStringLiteral("mid"), .complete = 1 });

    drive(ops.completeTask(TodoWithCategory { .todo = leaf }, false));
    EXPECT_EQ(stored(QStringLiteral("leaf")).complete, 0);
    // Reopening also ends the repetition that the leaf was stored with.
    EXPECT_EQ(stored(QStringLiteral("leaf")).repeatMode, 0);
    EXPECT_EQ(stored(QStringLiteral("top")).complete, 0);
    // The version rises from 1 to 2 although the row was open before, which shows that it was
    // written again.
    EXPECT_EQ(stored(QStringLiteral("mid")).version, 2);
    EXPECT_EQ(stored(QStringLiteral("mid")).syncState, 1);
    EXPECT_EQ(stored(QStringLiteral("sibling")).complete, 1);
    EXPECT_TRUE(eventsSoFar().isEmpty());
}

// Loops of parent ids end both cascades.
TEST_F(ReorderAndCompleteTest, CascadesSurviveParentLoops)
{
    const Todo a = put(
        Todo { .todoIndexId = QStringLiteral("a"), .parentIndexId = QStringLiteral("b"), .complete = 1 });
    put(Todo { .todoIndexId = QStringLiteral("b"), .parentIndexId = QStringLiteral("a"), .complete = 1 });
    drive(ops.completeTask(TodoWithCategory { .todo = a }, false));
    EXPECT_EQ(stored(QStringLiteral("b")).complete, 0);
    // Reads the row again because the local `a` still says complete from before the reopening. The
    // walk goes from a to b and ends when b leads back to a, so each is announced once.
    drive(ops.completeTask(TodoWithCategory { .todo = stored(QStringLiteral("a")) }, true));
    EXPECT_EQ(stored(QStringLiteral("b")).complete, 1);
    EXPECT_EQ(eventsSoFar(), (QStringList { QStringLiteral("a"), QStringLiteral("b") }));
}

// A sub-task the user may not write keeps its state and shields its sub-tree, without a toast.
TEST_F(ReorderAndCompleteTest, CascadeSkipsRefusedRows)
{
    setUser(7);
    const Todo root = put(Todo { .todoIndexId = QStringLiteral("root"), .userId = 7, .ownerId = 7 });
    put(Todo { .todoIndexId = QStringLiteral("theirs"),
        .parentIndexId = QStringLiteral("root"),
        .userId = 7,
        .ownerId = 5 });
    // User 7 owns this row and could write it; it stays open only because its parent was refused.
    put(Todo { .todoIndexId = QStringLiteral("below"),
        .parentIndexId = QStringLiteral("theirs"),
        .userId = 7,
        .ownerId = 7 });
    drive(ops.completeTask(TodoWithCategory { .todo = root }, true));
    EXPECT_EQ(stored(QStringLiteral("root")).complete, 1);
    EXPECT_EQ(stored(QStringLiteral("theirs")).complete, 0);
    EXPECT_EQ(stored(QStringLiteral("below")).complete, 0);
    EXPECT_TRUE(toasts.isEmpty());
}

// Undoing reopens the listed rows as stored, skipping rows that are gone, and queues them all.
TEST_F(ReorderAndCompleteTest, ResetCompleteList)
{
    const Todo done = put(
        Todo { .todoIndexId = QStringLiteral("done"), .completeTime = 5, .complete = 1, .repeatMode = 0 });
    put(Todo {
        .todoIndexId = QStringLiteral("child"), .parentIndexId = QStringLiteral("done"), .complete = 1 });
    // The second record has no stored row, so the undo must neither fail on it nor create it.
    drive(ops.resetCompleteList({ done, Todo { .todoIndexId = QStringLiteral("gone") } }));
    EXPECT_EQ(
        std::tuple(stored(QStringLiteral("done")).complete, stored(QStringLiteral("done")).completeTime),
        std::tuple(0, 0));
    // Undo does not go down the tree: a sub-task that is not listed stays complete.
    EXPECT_EQ(stored(QStringLiteral("child")).complete, 1);
    EXPECT_FALSE(exists(QStringLiteral("gone")));
    EXPECT_EQ(intents.calls, (QStringList { QStringLiteral("todo:done"), QStringLiteral("todo:gone") }));
}
