#include "ListRowsSupport.h"

#include "core/account/UserInfo.h"
#include "core/categories/CurrentShowWhatNotifier.h"
#include "core/db/ChangeHub.h"
#include "core/db/DBHelper.h"
#include "core/lists/ListState.h"
#include "core/lists/SubTodoListController.h"
#include "core/lists/TaskListModel.h"
#include "core/lists/TaskListStream.h"
#include "core/lists/TodoListSortMode.h"
#include "core/lists/TodoSettingNotifier.h"
#include "core/tasks/CoreDataOperations.h"
#include "core/tasks/TodoWritePermission.h"

#include "core/tasks/TaskTestSupport.h"

namespace tarnwick::test {
namespace {

Todo modelTask(const QString &id, QDate date = {}, qint64 trend = 0)
{
    return storedTask(id, date, trend);
}

// An undated sub-task of `parent` (so it is listed only under its parent).
Todo subTask(const QString &id, const QString &parent, qint64 trend = 0)
{
    Todo t = storedTask(id, {}, trend);
    t.parentIndexId = parent;
    return t;
}

// The model over the real task list of a task database, with a settings file of its own.
class TaskListModelTest : public TaskDbTest
{
protected:
    void SetUp() override
    {
        TaskDbTest::SetUp();
        SpUtil::resetForTests();
        ASSERT_NE(QCoro::waitFor(SpUtil::initAt(m_dir.filePath(QStringLiteral("model-settings.json")))), nullptr);
        setUser(-1);
        c().read(currentShowWhatProvider).setShowWhat(TaskPageShowWhat::all);
    }
    void TearDown() override
    {
        model.reset();
        TaskDbTest::TearDown();
        SpUtil::resetForTests();
    }
    ProviderContainer &c() { return m_container.container(); }
    TaskListModel &open()
    {
        model = std::make_unique<TaskListModel>(c().read(taskListStreamProvider), c().read(titleExpandedProvider),
            c().read(todoSettingProvider), c().read(coreDataOperationsProvider));
        EXPECT_TRUE(processEventsUntil([&] { return model->rowCount() > 0; }));
        return *model;
    }
    // "#title (count)" for a title row, the task id for a task row, after one ">" per sub-task
    // level.
    QStringList rows() const
    {
        QStringList out;
        for (int r = 0; r < model->rowCount(); ++r) {
            const QModelIndex i = model->index(r);
            if (const TodoWithCategory *t = model->taskAt(r)) {
                out.append(QString(model->subTasksAt(r).level, QLatin1Char('>')) + t->todo.todoIndexId
                    + (t->todo.complete == 1 ? QStringLiteral("✓") : QString()));
            } else {
                out.append(QStringLiteral("#%1 (%2)").arg(i.data(TaskListModel::TitleRole).toString()).arg(
                    i.data(TaskListModel::CountRole).toInt()));
            }
        }
        return out;
    }
    bool rowsBecome(const QStringList &want)
    {
        const bool ok = processEventsUntil([&] { return rows() == want; });
        EXPECT_EQ(rows(), want);
        return ok;
    }

    std::unique_ptr<TaskListModel> model;
};

// A collapsed group keeps its title row with its count and stores the flag; expanding it again
// forgets the flag, so flags of groups that come and go do not pile up in the settings file.
TEST_F(TaskListModelTest, GroupsCollapseAndRemember)
{
    put(modelTask("a", QDate(2025, 3, 7)));
    put(modelTask("b", QDate(2025, 3, 7)));
    Todo done = modelTask("c", QDate(2025, 3, 6));
    done.complete = 1;
    put(done);
    TaskListModel &m = open();
    rowsBecome({ "#今天 (2)", "b", "a", "#已完成 (1)", "c✓" });

    const QString key = QStringLiteral("title_expanded_state_task_group_title_completed");
    m.toggleExpanded(m.rowOfKey(QStringLiteral("group:task_group_title_completed")));
    EXPECT_EQ(rows(), (QStringList { "#今天 (2)", "b", "a", "#已完成 (1)" }));
    EXPECT_EQ(SpUtil::contains(key), std::optional<bool>(true));
    EXPECT_FALSE(SpUtil::getBool(key, true));
    // Toggling a task row does nothing.
    m.toggleExpanded(1);
    EXPECT_EQ(rows().size(), 4);

    m.toggleExpanded(m.rowOfKey(QStringLiteral("group:task_group_title_completed")));
    EXPECT_EQ(rows(), (QStringList { "#今天 (2)", "b", "a", "#已完成 (1)", "c✓" }));
    SpUtil::flush();
    QCoreApplication::processEvents();
    EXPECT_EQ(SpUtil::contains(key), std::optional<bool>(false));
}

// A move shows at once; a second move made before the first is stored waits for it, so both
// positions are taken from the same order, and the stored order ends as shown.
TEST_F(TaskListModelTest, OptimisticReorderAndASecondMove)
{
    c().read(todoSettingProvider).saveOrderType(static_cast<qint64>(TodoListSortMode::manual));
    put(modelTask("A", {}, 1000));
    put(modelTask("B", {}, 2000));
    put(modelTask("C", {}, 3000));
    put(modelTask("D", {}, 4000));
    TaskListModel &m = open();
    rowsBecome({ "#未完成 (4)", "A", "B", "C", "D" });

    // A to between C and D, then at once D up by one.
    m.requestReorder(1, 4);
    EXPECT_EQ(rows(), (QStringList { "#未完成 (4)", "B", "C", "A", "D" }));
    m.requestReorder(4, 3);
    rowsBecome({ "#未完成 (4)", "B", "C", "D", "A" });
    EXPECT_TRUE(processEventsUntil([&] { return m.optimisticOrder().isEmpty(); }));
    EXPECT_EQ(rows(), (QStringList { "#未完成 (4)", "B", "C", "D", "A" }));
    QList<qint64> trends;
    for (const char *id : { "B", "C", "D", "A" }) {
        trends.append(stored(QString::fromLatin1(id)).trend);
    }
    EXPECT_TRUE(std::is_sorted(trends.begin(), trends.end())) << trends.size();

    // A move the rules refuse changes nothing and says why.
    m.requestReorder(0, 2);
    EXPECT_EQ(toastTexts().last(), QStringLiteral("仅支持拖拽待办项"));
    EXPECT_EQ(rows(), (QStringList { "#未完成 (4)", "B", "C", "D", "A" }));
}

// Completing shows the row completed before the database answers; the regrouped list follows.
TEST_F(TaskListModelTest, CompletionShowsAtOnceThenRegroups)
{
    put(modelTask("a", QDate(2025, 3, 7)));
    put(modelTask("b", QDate(2025, 3, 7)));
    TaskListModel &m = open();
    rowsBecome({ "#今天 (2)", "b", "a" });
    m.toggleComplete(QStringLiteral("a"));
    EXPECT_EQ(rows(), (QStringList { "#今天 (2)", "b", "a✓" }));
    rowsBecome({ "#今天 (1)", "b", "#已完成 (1)", "a✓" });
    EXPECT_EQ(stored(QStringLiteral("a")).complete, 1);
}

// A batch over a group with a row the user may not write reports the refusal, not a success.
TEST_F(TaskListModelTest, BatchWithARefusedRowReportsIt)
{
    setUser(8);
    UserInfo info = c().read(userInfoProvider).value();
    info.userId = 8;
    c().read(userInfoProvider).set(info);
    Todo mine = modelTask("mine", QDate(2025, 3, 1));
    mine.userId = 8;
    mine.ownerId = 8;
    put(mine);
    Todo theirs = modelTask("theirs", QDate(2025, 3, 2));
    theirs.userId = 8;
    theirs.ownerId = 9;
    theirs.assignedToUserId = 5;
    put(theirs);
    TaskListModel &m = open();
    EXPECT_TRUE(processEventsUntil([&] { return m.deliveredTasks(QStringLiteral("task_group_title_expired")).size() == 2; }));

    toasts.clear();
    drive(c().read(coreDataOperationsProvider).deleteAll(m.deliveredTasks(QStringLiteral("task_group_title_expired")), true));
    EXPECT_FALSE(toastTexts().contains(QStringLiteral("已删除")));
    EXPECT_TRUE(toastTexts().contains(TodoWritePermission::refusalText(theirs))) << toastTexts().join(u'|').toStdString();
    EXPECT_EQ(stored(QStringLiteral("mine")).syncState, -1);
    EXPECT_NE(stored(QStringLiteral("theirs")).syncState, -1);
}

// An expanded task is followed by its live sub-tasks one level deeper, a sub-task's own expanded
// sub-tasks one further; the parent's mark counts the completed ones. Collapsing removes them
// at once, stores the flag and ends the sub-task queries; expanding brings them back.
TEST_F(TaskListModelTest, ExpandedTasksShowTheirSubTasks)
{
    Todo parent = modelTask("p");
    parent.expanded = 1;
    put(parent);
    put(modelTask("q"));
    // Inserted last first: sub-tasks in this order come by larger id first.
    put(subTask("s3", "p"));
    Todo done = subTask("s2", "p");
    done.complete = 1;
    put(done);
    Todo nested = subTask("s1", "p");
    nested.expanded = 1;
    put(nested);
    put(subTask("s1a", "s1"));
    TaskListModel &m = open();
    m.showSubTasks(c().read(subTodoListControllerProvider));
    rowsBecome({ "#无日期 (2)", "q", "p", ">s1", ">>s1a", ">s2✓", ">s3" });

    const int p = m.rowOfKey(QStringLiteral("p"));
    const TaskRowAccess::SubTaskShape shape = m.subTasksAt(p);
    EXPECT_TRUE(shape.expanded);
    EXPECT_EQ(shape.count, 3);
    EXPECT_EQ(shape.completed, 1);
    EXPECT_EQ(m.subTasksAt(p + 1).count, 1);
    EXPECT_EQ(m.subTasksAt(m.rowOfKey(QStringLiteral("q"))).count, 0);
    EXPECT_EQ(c().read(subTodoListControllerProvider).liveCount(), 2);
    // The last sub-task of the group's last task closes the card.
    EXPECT_FALSE(m.index(p + 1).data(TaskListModel::LastInGroupRole).toBool());
    EXPECT_TRUE(m.index(p + 4).data(TaskListModel::LastInGroupRole).toBool());

    // A sub-row completes like any task row: ticked at once, counted once stored.
    m.toggleComplete(QStringLiteral("s3"));
    EXPECT_EQ(rows().at(6), QStringLiteral(">s3✓"));
    EXPECT_TRUE(processEventsUntil([&] { return m.subTasksAt(m.rowOfKey(QStringLiteral("p"))).completed == 2; }));
    EXPECT_EQ(stored(QStringLiteral("s3")).complete, 1);

    m.toggleSubTasks(m.rowOfKey(QStringLiteral("p")));
    EXPECT_EQ(rows(), (QStringList { "#无日期 (2)", "q", "p" }));
    EXPECT_FALSE(m.subTasksAt(m.rowOfKey(QStringLiteral("p"))).expanded);
    EXPECT_EQ(c().read(subTodoListControllerProvider).liveCount(), 0);
    EXPECT_TRUE(processEventsUntil([&] { return stored(QStringLiteral("p")).expanded == 0; }));

    m.toggleSubTasks(m.rowOfKey(QStringLiteral("p")));
    rowsBecome({ "#无日期 (2)", "q", "p", ">s1", ">>s1a", ">s2✓", ">s3✓" });
    EXPECT_TRUE(processEventsUntil([&] { return stored(QStringLiteral("p")).expanded == 1; }));
}

// Sub-task rows are never moved, and a task moves with its sub-tasks: one row up passes the whole
// task above, one row down the whole task below.
TEST_F(TaskListModelTest, ReorderMovesWholeTasksPastSubTasks)
{
    c().read(todoSettingProvider).saveOrderType(static_cast<qint64>(TodoListSortMode::manual));
    Todo a = modelTask("A", {}, 1000);
    a.expanded = 1;
    put(a);
    put(modelTask("B", {}, 2000));
    put(modelTask("C", {}, 3000));
    put(subTask("a1", "A", 1));
    put(subTask("a2", "A", 2));
    TaskListModel &m = open();
    m.showSubTasks(c().read(subTodoListControllerProvider));
    rowsBecome({ "#未完成 (3)", "A", ">a1", ">a2", "B", "C" });

    m.requestReorder(2, 1);
    EXPECT_EQ(rows(), (QStringList { "#未完成 (3)", "A", ">a1", ">a2", "B", "C" }));

    // B up by one row: before A, not between A and its sub-tasks.
    m.requestReorder(4, 3);
    EXPECT_EQ(rows(), (QStringList { "#未完成 (3)", "B", "A", ">a1", ">a2", "C" }));
    EXPECT_TRUE(processEventsUntil([&] { return m.optimisticOrder().isEmpty(); }));
    // A down by one row: past C.
    m.requestReorder(2, 4);
    rowsBecome({ "#未完成 (3)", "B", "C", "A", ">a1", ">a2" });
    EXPECT_TRUE(processEventsUntil([&] { return m.optimisticOrder().isEmpty(); }));
    EXPECT_LT(stored(QStringLiteral("B")).trend, stored(QStringLiteral("C")).trend);
    EXPECT_LT(stored(QStringLiteral("C")).trend, stored(QStringLiteral("A")).trend);
}


// An opened task's row waits as an empty box until its sub-tasks have arrived; a failing sub-task
// list stands in the row's place as its text (no sub-rows) until a later run delivers again.
TEST_F(TaskListModelTest, SubTaskRowsWaitForTheirListAndShowItsFailure)
{
    put(modelTask("p"));
    put(subTask("s1", "p"));
    TaskListModel &m = open();
    m.showSubTasks(c().read(subTodoListControllerProvider));
    rowsBecome({ "#无日期 (1)", "p" });
    const auto shapeOfP = [&] { return m.subTasksAt(m.rowOfKey(QStringLiteral("p"))); };
    EXPECT_FALSE(shapeOfP().loading);

    m.toggleSubTasks(m.rowOfKey(QStringLiteral("p")));
    EXPECT_TRUE(shapeOfP().loading);
    EXPECT_EQ(rows(), (QStringList { "#无日期 (1)", "p" }));
    rowsBecome({ "#无日期 (1)", "p", ">s1" });
    EXPECT_FALSE(shapeOfP().loading);
    EXPECT_TRUE(shapeOfP().error.isEmpty());

    // A sub-task that no longer reads fails the list: the row shows why, and no sub-rows.
    const std::shared_ptr<Database> db = drive(DBHelper::getDB());
    drive(db->execute(QStringLiteral("UPDATE Todo SET complete = 'x' WHERE todoIndexId = 's1'")));
    Q_EMIT ChangeHub::instance().coreDataChanged();
    rowsBecome({ "#无日期 (1)", "p" });
    EXPECT_FALSE(shapeOfP().error.isEmpty());
    EXPECT_FALSE(shapeOfP().loading);

    drive(db->execute(QStringLiteral("UPDATE Todo SET complete = 0 WHERE todoIndexId = 's1'")));
    Q_EMIT ChangeHub::instance().coreDataChanged();
    rowsBecome({ "#无日期 (1)", "p", ">s1" });
    EXPECT_TRUE(shapeOfP().error.isEmpty());
}

} // namespace
} // namespace tarnwick::test
